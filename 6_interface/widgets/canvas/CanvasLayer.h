#pragma once
// The graphics item of one layer of the project on the editing canvas. It draws nothing: it only
// groups and stacks its fixture items, which are its children, so that hiding it hides them and
// its z value orders whole layers. The canvas scene owns it. GUI thread only.

#include <QGraphicsItem>
#include <QRectF>
#include <QtGlobal>

class CanvasLayer : public QGraphicsItem
{
public:
    static constexpr int Type = QGraphicsItem::UserType + 3;

    explicit CanvasLayer(quint32 layerId, QGraphicsItem *parent = nullptr);
    ~CanvasLayer() override;
    CanvasLayer(const CanvasLayer &) = delete;
    CanvasLayer &operator=(const CanvasLayer &) = delete;

    quint32 layerId() const { return m_layerId; }

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return Type; }

private:
    QRectF m_rect = QRectF(0, 0, -1, -1);
    quint32 m_layerId;
};

#pragma once
// A small label on the canvas: a translucent box holding one line of bold text, kept at its size
// on screen at every zoom. The corner says on which side of the item's position the box grows:
// 0 above and left, 1 above and right, 2 below and left, 3 below and right. GUI thread only.

#include <QGraphicsRectItem>

class QGraphicsSimpleTextItem;

class CanvasToolTip : public QGraphicsRectItem
{
public:
    explicit CanvasToolTip(QGraphicsItem *parent = nullptr);
    ~CanvasToolTip() override;
    CanvasToolTip(const CanvasToolTip &) = delete;
    CanvasToolTip &operator=(const CanvasToolTip &) = delete;

    void setText(const QString &text);
    QString text() const;
    // 0 to 3, as above.
    void setCorner(int corner);
    int corner() const { return m_corner; }
    const QGraphicsSimpleTextItem *textItem() const { return m_text; }

private:
    void layOut();

    QGraphicsSimpleTextItem *m_text;
    int m_corner = 3;
};

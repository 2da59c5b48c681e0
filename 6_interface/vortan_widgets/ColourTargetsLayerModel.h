#pragma once
// The model behind a chromaticity chart layer of draggable colour targets: how many targets, where
// each sits (CIE 1931 x, y), its fill and outline, and whether it may be dragged. The layer item
// reads everything again on targetCountChanged (rebuilding its target items) and on
// targetDataChanged (updating them); a press and a release of a target come back as
// setTargetPressed, every step of a drag as moveTarget. The base's brush is half-transparent white,
// its pen a cosmetic solid white line, and it refuses moves. Main thread only.

#include <QBrush>
#include <QObject>
#include <QPen>
#include <QPointF>

#include <cstddef>

class ColourTargetsLayerModel : public QObject
{
    Q_OBJECT

public:
    explicit ColourTargetsLayerModel(QObject *parent = nullptr);

    virtual size_t count() const = 0;
    virtual QPointF position(size_t index) const = 0;
    // A target is being dragged to xy: true lets the item follow, false keeps it where it is.
    virtual bool moveTarget(size_t index, const QPointF &xy);
    // Mouse press (true) and release (false) on a target.
    virtual void setTargetPressed(size_t index, bool pressed);
    virtual QBrush brush(size_t index) const;
    virtual QPen pen(size_t index) const;
    // A target that is not movable stays where it is and shows the forbidden cursor.
    virtual bool isMovable(size_t index) const;

    const QBrush &defaultBrush() const { return m_defaultBrush; }
    const QPen &defaultPen() const { return m_defaultPen; }

signals:
    void targetCountChanged();
    void targetDataChanged();

protected:
    QBrush m_defaultBrush;
    QPen m_defaultPen;
};

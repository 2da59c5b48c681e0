#pragma once
// The model behind a chromaticity chart layer of draggable colour targets: how many targets, where
// each sits (CIE 1931 x, y), its fill and outline, and whether it may be dragged. The layer item
// reads everything again on targetCountChanged (rebuilding its target items) and on
// targetDataChanged (updating them); a press, a release and a drag of a target item come back as
// targetPressed and requestTargetMove. The base has a default brush and pen and refuses moves.
// Main thread only.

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

    virtual size_t targetCount() const = 0;
    virtual QPointF targetPosition(size_t index) const = 0;
    // A target is being dragged to xy: true lets the item follow, false keeps it where it is.
    virtual bool requestTargetMove(size_t index, const QPointF &xy);
    // Mouse press (true) and release (false) on a target.
    virtual void targetPressed(size_t index, bool pressed);
    virtual QBrush targetBrush(size_t index) const;
    virtual QPen targetPen(size_t index) const;
    // A disabled target cannot be dragged.
    virtual bool isTargetEnabled(size_t index) const;

    const QBrush &defaultBrush() const { return m_defaultBrush; }
    const QPen &defaultPen() const { return m_defaultPen; }

signals:
    void targetCountChanged();
    void targetDataChanged();

protected:
    QBrush m_defaultBrush;
    QPen m_defaultPen;
};

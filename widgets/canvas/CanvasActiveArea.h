#pragma once
// The canvas's active area as the views beside the canvas follow it: its rectangle in fractions
// of the canvas size (x, y, width, height in 0 to 1) and a signal with the old and the new
// rectangle when it moves. Main thread.

#include <QObject>
#include <QRectF>

class CanvasActiveArea : public QObject
{
    Q_OBJECT

public:
    explicit CanvasActiveArea(QObject *parent = nullptr) : QObject(parent) { }

    // The whole canvas until set.
    QRectF fractionRect() const { return m_rect; }
    // Emits geometryChanged when the rectangle differs.
    void setFractionRect(const QRectF &rect);

signals:
    void geometryChanged(const QRectF &oldRect, const QRectF &newRect);

private:
    QRectF m_rect{0, 0, 1, 1};
};

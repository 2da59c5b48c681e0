#pragma once
// An invisible item that fences off a run of draggable widgets in a DragBoxLayout: a widget
// cannot be dragged past its middle. It takes no space (always empty, no size of its own, no
// expansion) and keeps the rectangle the layout gives it, a null rectangle before the first pass.
// Main thread only.

#include <QLayoutItem>
#include <QRect>

class DragStopLayoutItem : public QLayoutItem
{
public:
    DragStopLayoutItem() = default;
    ~DragStopLayoutItem() override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect &rect) override;
    QRect geometry() const override;
    bool isEmpty() const override;

private:
    QRect m_rect;
};

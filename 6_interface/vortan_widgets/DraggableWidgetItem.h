#pragma once
// The layout item of a widget in a DragBoxLayout. Its geometry() is the slot the box layout
// assigned; the widget itself sits at the slot displaced by the drag offset. When the layout moves
// the slot while the offset is not zero, the offset absorbs the movement, so a dragged widget
// stays under the pointer. minimum and maximum bound the slot's drag along the layout's direction,
// in parent-widget coordinates (unbounded until the layout's first pass). Main thread only.

#include <QPoint>
#include <QRect>
#include <QWidgetItem>

#include <climits>

class DraggableWidgetItem : public QWidgetItem
{
public:
    explicit DraggableWidgetItem(QWidget *widget);

    void setGeometry(const QRect &rect) override;
    QRect geometry() const override;

    QPoint offset() const { return m_offset; }
    void setOffset(const QPoint &offset) { m_offset = offset; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setMinimum(int minimum) { m_minimum = minimum; }
    void setMaximum(int maximum) { m_maximum = maximum; }

private:
    QRect m_slot;
    QPoint m_offset;
    int m_minimum = INT_MIN;
    int m_maximum = INT_MAX;
};

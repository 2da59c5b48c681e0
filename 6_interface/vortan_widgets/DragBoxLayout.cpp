/*
 * Turns mouse events of the managed widgets into an offset for the dragged item and, where needed,
 * a new item order. insertWidget installs the layout as event filter, and eventFilter passes on to
 * press, move and release. setGeometry supplies what move works with: the slot centres, the items'
 * limits and the drag's reference point m_start. move ends by invalidating the layout, so the next
 * layout pass refreshes these for the new order. press must come first, since move and release do
 * nothing without a dragged item.
 */
#include "vortan_widgets/DragBoxLayout.h"

#include "vortan_widgets/DragStopLayoutItem.h"
#include "vortan_widgets/DraggableWidgetItem.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

DragBoxLayout::DragBoxLayout(Direction direction, QWidget *parent) : QBoxLayout(direction, parent) { }

DragBoxLayout::~DragBoxLayout() = default;

void DragBoxLayout::addWidget(QWidget *widget)
{
    insertWidget(-1, widget);
}

void DragBoxLayout::insertWidget(int index, QWidget *widget)
{
    // addChildWidget takes the widget out of a layout that already manages it, so it runs before
    // the new item exists.
    addChildWidget(widget);
    insertItem(index, new DraggableWidgetItem(widget));
    widget->installEventFilter(this);
}

void DragBoxLayout::setOption(int option, bool on)
{
    m_options = on ? (m_options | option) : (m_options & ~option);
}

bool DragBoxLayout::isHorizontal() const
{
    return direction() == LeftToRight || direction() == RightToLeft;
}

int DragBoxLayout::along(const QPoint &point) const
{
    return isHorizontal() ? point.x() : point.y();
}

// Limits are set in one walk: a draggable item gets its minimum at once, from the last stop or the
// leading margin, and its maximum when the next stop or the end is reached.
void DragBoxLayout::setGeometry(const QRect &rect)
{
    QBoxLayout::setGeometry(rect);

    m_centres.clear();
    const QMargins margins = contentsMargins();
    int bound = 0;
    switch (direction()) {
    case LeftToRight:
        bound = margins.left();
        break;
    case RightToLeft:
        bound = margins.right();
        break;
    case TopToBottom:
        bound = margins.top();
        break;
    case BottomToTop:
        bound = margins.bottom();
        break;
    }
    const bool horizontal = isHorizontal();
    std::vector<DraggableWidgetItem *> pending;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        const QRect slot = item->geometry();
        // Summed in 64 bits so that large coordinates cannot overflow; a slot from 0 to 99 has its
        // centre at 49.
        const int centre = horizontal ? int((std::int64_t(slot.left()) + slot.right()) / 2)
                                      : int((std::int64_t(slot.top()) + slot.bottom()) / 2);
        if (dynamic_cast<DragStopLayoutItem *>(item)) {
            bound = centre;
            for (DraggableWidgetItem *run : pending)
                run->setMaximum(centre);
            pending.clear();
            continue;
        }
        if (horizontal ? slot.right() >= slot.left() : slot.bottom() >= slot.top())
            m_centres[centre] = i;
        if (auto *draggable = dynamic_cast<DraggableWidgetItem *>(item)) {
            draggable->setMinimum(bound);
            pending.push_back(draggable);
            // Where the pointer would be with the widget resting in its slot. When a reorder moves
            // the slot from 100 to 160, a press 10 pixels in moves m_start from 110 to 170.
            if (draggable == m_dragged)
                m_start = slot.topLeft() + m_pressPos;
        }
    }
    QWidget *parent = parentWidget();
    const int end = parent ? (horizontal ? parent->width() : parent->height()) - 1 : INT_MAX;
    for (DraggableWidgetItem *run : pending)
        run->setMaximum(end);
}

QLayoutItem *DragBoxLayout::takeAt(int index)
{
    QLayoutItem *item = QBoxLayout::takeAt(index);
    if (!item)
        return nullptr;
    // The caller may delete the item, so the drag must let go of it.
    if (item == m_dragged) {
        m_dragged = nullptr;
        m_dragging = false;
    }
    if (auto *widgetItem = dynamic_cast<QWidgetItem *>(item))
        if (QWidget *widget = widgetItem->widget())
            widget->removeEventFilter(this);
    return item;
}

bool DragBoxLayout::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            press(widget, mouse->localPos().toPoint());
        break;
    }
    case QEvent::MouseMove:
        // Moves over another widget would be read in the wrong coordinates.
        if (m_dragged && m_dragged->widget() == widget)
            move(static_cast<QMouseEvent *>(event)->localPos().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            release();
        break;
    default:
        break;
    }
    return false;
}

void DragBoxLayout::updateDrag(const QPoint &)
{
    if (m_dragged && m_dragging)
        move(m_dragged->widget()->mapFromGlobal(QCursor::pos()));
}

void DragBoxLayout::press(QWidget *widget, const QPoint &pos)
{
    auto *item = dynamic_cast<DraggableWidgetItem *>(itemAt(indexOf(widget)));
    if (!item)
        return;
    m_dragged = item;
    m_dragging = false;
    m_pressPos = pos;
    // Kept in the parent's coordinates, because the widget itself moves during the drag.
    m_start = m_last = widget->mapTo(parentWidget(), pos);
    if (m_options & RaiseOnDrag)
        widget->raise();
    emit dragStarted();
}

void DragBoxLayout::move(const QPoint &pos)
{
    if (!m_dragged)
        return;
    QWidget *widget = m_dragged->widget();
    const int index = indexOf(widget);
    const QPoint p = widget->mapTo(parentWidget(), pos);
    int delta = along(p) - along(m_start);
    // The distance matters only until the drag has begun; afterwards the smallest movement counts.
    if (!m_dragging && std::abs(delta) < QApplication::startDragDistance()) {
        m_last = p;
        return;
    }
    if (along(p) == along(m_last)) {
        m_dragging = true;
        m_last = p;
        return;
    }

    const QRect slot = m_dragged->geometry();
    const bool horizontal = isHorizontal();
    const int lead = horizontal ? slot.left() : slot.top();
    const int trail = horizontal ? slot.right() : slot.bottom();
    // The minimum is applied last and wins when both limits cannot hold. With a slot from 100 to
    // 149 and a maximum of 299, a delta of 200 becomes 150.
    if (trail + delta >= m_dragged->maximum())
        delta = m_dragged->maximum() - trail;
    if (lead + delta < m_dragged->minimum())
        delta = m_dragged->minimum() - lead;
    m_dragged->setOffset(horizontal ? QPoint(delta, 0) : QPoint(0, delta));

    // The new index: forward, behind the last neighbour whose centre the trailing edge passed;
    // back, in front of the first neighbour whose centre the leading edge has not reached.
    int target = index;
    if (!m_centres.empty() && along(p) > along(m_last)) {
        // upper_bound finds the first centre beyond the edge, so the entry before it is the last
        // one passed. With centres 49, 149 and 249, item 0 (slot 0 to 99) dragged by 60 has its
        // trailing edge at 159 and takes index 1.
        auto next = m_centres.upper_bound(trail + delta);
        if (next != m_centres.begin())
            --next;
        if (index < next->second)
            target = next->second;
    } else if (!m_centres.empty() && along(p) < along(m_last)) {
        const auto next = m_centres.upper_bound(lead + delta);
        if (next != m_centres.end() && next->second < index)
            target = next->second;
    }
    if (target != index && index >= 0) {
        // The base version is called on purpose: the override would end the drag and remove the
        // event filter. Removal shifts the later indices, so inserting at target gives the item
        // that index in both directions.
        QLayoutItem *item = QBoxLayout::takeAt(index);
        insertItem(target, item);
    }

    invalidate();
    m_dragging = true;
    m_last = p;
}

void DragBoxLayout::release()
{
    if (!m_dragged)
        return;
    // A press that never became a drag ends here too, so every dragStarted has its dragEnded.
    m_dragged->setOffset(QPoint());
    m_dragged = nullptr;
    m_dragging = false;
    invalidate();
    emit dragEnded();
}

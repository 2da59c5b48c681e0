/*
 * Keeps the layout's slot apart from the widget's place: slot x 0 with offset 30, moved to 50,
 * gives offset -20.
 */
#include "vortan_widgets/DraggableWidgetItem.h"

DraggableWidgetItem::DraggableWidgetItem(QWidget *widget) : QWidgetItem(widget) { }

void DraggableWidgetItem::setGeometry(const QRect &rect)
{
    if (!m_offset.isNull())
        m_offset += m_slot.topLeft() - rect.topLeft();
    m_slot = rect;
    QWidgetItem::setGeometry(rect.translated(m_offset));
}

QRect DraggableWidgetItem::geometry() const
{
    return m_slot;
}

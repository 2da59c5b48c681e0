/*
 * Every size is QSize(-1, -1), Qt's invalid size, so none states a wish. The rectangle is the only
 * state, written by setGeometry and read back by geometry, where DragBoxLayout takes its middle.
 */
#include "vortan_widgets/DragStopLayoutItem.h"

DragStopLayoutItem::~DragStopLayoutItem() = default;

QSize DragStopLayoutItem::sizeHint() const
{
    return QSize(-1, -1);
}

QSize DragStopLayoutItem::minimumSize() const
{
    return QSize(-1, -1);
}

QSize DragStopLayoutItem::maximumSize() const
{
    return QSize(-1, -1);
}

Qt::Orientations DragStopLayoutItem::expandingDirections() const
{
    return {};
}

void DragStopLayoutItem::setGeometry(const QRect &rect)
{
    m_rect = rect;
}

QRect DragStopLayoutItem::geometry() const
{
    return m_rect;
}

bool DragStopLayoutItem::isEmpty() const
{
    return true;
}

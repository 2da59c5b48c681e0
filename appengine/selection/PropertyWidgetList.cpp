/*
 * Applies selection flags to the list of open ids, then reports the net change once.
 */
#include "appengine/selection/PropertyWidgetList.h"

PropertyWidgetList::PropertyWidgetList(StateMachine *, QObject *parent) : QObject(parent) { }

void PropertyWidgetList::select(const PropertyWidgetIdList &ids, uint flags)
{
    const PropertyWidgetIdList before = m_ids;
    if (flags & 4)
        m_ids.clear();
    for (const qint32 id : ids) {
        if (id == 0)
            continue;
        const bool open = m_ids.contains(id);
        // An open id that is only selected again stays in place and is reported as activated.
        if (!open && flags & 1)
            m_ids.append(id);
        else if (open && (flags & 3) == 1)
            emit activated(id);
        else if (open && flags & 2)
            m_ids.removeAll(id);
    }
    // Closing and reopening the same ids, as flags 5 with 7 on the list 7, emits nothing.
    if (m_ids != before)
        emit changed(before, m_ids);
}

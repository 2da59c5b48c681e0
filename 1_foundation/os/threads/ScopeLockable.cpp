/*
 * Counts nested holds and calls the virtual hooks only on the steps between zero and one.
 */
#include "os/threads/ScopeLockable.h"

void ScopeLockable::acquire()
{
    if (m_count++ == 0)
        onAcquired();
}

void ScopeLockable::release()
{
    if (m_count == 0)
        return;
    if (--m_count == 0)
        onReleased();
}

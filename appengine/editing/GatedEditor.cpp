/*
 * Gathers edits to one target into commits: scheduleCommit starts a delay, and the commit it ends
 * in starts a hold-off. Commits within that hold-off share a sequence number.
 */
#include "appengine/editing/GatedEditor.h"

namespace Vortan::Deprecated {

GatedEditor::GatedEditor(QObject *parent, int holdOffMs) : QObject(parent)
{
    m_commitTimer.setSingleShot(true);
    m_holdOffTimer.setSingleShot(true);
    m_holdOffTimer.setInterval(holdOffMs);
    connect(&m_commitTimer, &QTimer::timeout, this, &GatedEditor::commit);
    connect(&m_holdOffTimer, &QTimer::timeout, this, [this] { ++m_sequence; });
}

void GatedEditor::setTarget(int target)
{
    if (target == m_target)
        return;
    // The pending change must reach apply with the old target and sequence, before both move on.
    if (m_commitTimer.isActive()) {
        m_commitTimer.stop();
        commit();
    }
    m_target = target;
    ++m_sequence;
}

void GatedEditor::scheduleCommit(int delayMs)
{
    // A running delay is not restarted, so continuous edits cannot postpone the commit: ten calls
    // 10 ms apart with 200 ms commit once, about 200 ms after the first.
    if (!m_commitTimer.isActive())
        m_commitTimer.start(delayMs);
}

bool GatedEditor::commitNow()
{
    m_commitTimer.stop();
    return commit();
}

bool GatedEditor::commit()
{
    const bool result = apply(m_target, m_sequence);
    // Each commit restarts the hold-off, whatever apply returned, so the sequence moves on only
    // after a full quiet interval.
    m_holdOffTimer.start();
    return result;
}

} // namespace Vortan::Deprecated

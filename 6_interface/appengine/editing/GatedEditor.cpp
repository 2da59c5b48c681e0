/*
 * Runs two single-shot timers over one target and sequence number: the first delays a commit, and
 * the second, restarted by each commit, advances the sequence once its whole interval passes
 * without another.
 */
#include "appengine/editing/GatedEditor.h"

namespace Vortan::Deprecated {

GatedEditor::GatedEditor(QObject *parent, int holdOffMs, WaitClock &clock)
    : QObject(parent), m_commitTimer(clock, this), m_holdOffTimer(clock, this)
{
    m_commitTimer.setSingleShot(true);
    m_holdOffTimer.setSingleShot(true);
    m_holdOffTimer.setInterval(holdOffMs);
    connect(&m_commitTimer, &ClockTimer::timeout, this, &GatedEditor::commit);
    connect(&m_holdOffTimer, &ClockTimer::timeout, this, [this] { ++m_sequence; });
}

void GatedEditor::setTarget(int target)
{
    if (target == m_target)
        return;
    // The pending commit runs before the target changes, so that apply receives the old target and
    // sequence.
    if (m_commitTimer.isActive()) {
        m_commitTimer.stop();
        commit();
    }
    m_target = target;
    ++m_sequence;
}

void GatedEditor::scheduleCommit(int delayMs)
{
    if (m_commitTimer.isActive())
        return;
    m_commitTimer.setInterval(delayMs);
    m_commitTimer.start();
}

bool GatedEditor::commitNow()
{
    // Stopped first, or a pending delay would commit a second time.
    m_commitTimer.stop();
    return commit();
}

bool GatedEditor::commit()
{
    const bool result = apply(m_target, m_sequence);
    m_holdOffTimer.start();
    return result;
}

} // namespace Vortan::Deprecated

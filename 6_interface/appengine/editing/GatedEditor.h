#pragma once
// Paces the commits of an editor whose value changes continuously (a slider drag, a spin box):
// the editor schedules a commit after every change, and at most one commit happens per scheduled
// delay. Each commit carries the edited target and an edit sequence number, which stays the same
// while commits on one target follow each other within the hold-off (5000 ms) and changes when the
// target changes or the hold-off passes, so that a subclass can group the commits of one burst.
//
// Main thread only (timers). The delays run on a WaitClock (a test hands a manual one).

#include "os/threads/ClockTimer.h"

#include <QObject>

#include <cstdint>

namespace Vortan::Deprecated {

class GatedEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr int HoldOffMs = 5000;

    // holdOffMs: the silence after a commit that ends a burst (shorter in tests).
    explicit GatedEditor(QObject *parent = nullptr, int holdOffMs = HoldOffMs, WaitClock &clock = systemWaitClock());

    int target() const { return m_target; }
    uint32_t sequence() const { return m_sequence; }
    bool commitPending() const { return m_commitTimer.isActive(); }

    // A different target first commits a pending change for the old target and sequence, then
    // starts a new sequence.
    void setTarget(int target);
    // Starts the commit delay unless one is running; a running delay keeps its expiry.
    void scheduleCommit(int delayMs);
    // Commits at once, also when nothing was scheduled; returns what apply returned.
    bool commitNow();

public slots:
    // The commit timer's slot: apply, then restart the hold-off.
    bool commit();

protected:
    // Performs one commit of the target's current value.
    virtual bool apply(int target, uint32_t sequence) = 0;

private:
    int m_target = 0;
    uint32_t m_sequence = 0;
    // Children of the editor, so they follow it to another thread and die with it.
    ClockTimer m_commitTimer;
    ClockTimer m_holdOffTimer;
};

} // namespace Vortan::Deprecated

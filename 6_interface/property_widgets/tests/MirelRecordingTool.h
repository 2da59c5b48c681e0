#pragma once
// What the Mirel adjustment tests share: a tool installed on the link for its lifetime that records
// every nudge and reset and reports the held types it is given, and the firing of a timer by a
// sent timer event (no real time passes).

#include "property_widgets/MirelAdjustmentLink.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>

#include <set>
#include <utility>
#include <vector>

namespace mirel_test {

class MirelRecordingTool : public MirelAdjustmentTool
{
public:
    MirelRecordingTool() { MirelAdjustmentLink::instance().setTool(this); }
    ~MirelRecordingTool() override { MirelAdjustmentLink::instance().setTool(nullptr); }
    MirelRecordingTool(const MirelRecordingTool &) = delete;
    MirelRecordingTool &operator=(const MirelRecordingTool &) = delete;

    void nudgeAdjustment(int type, int steps) override { nudges.emplace_back(type, steps); }
    void resetAdjustment(int type) override { resets.push_back(type); }
    bool isAdjustmentHeld(int type) const override { return held.count(type) != 0; }

    std::vector<std::pair<int, int>> nudges;
    std::vector<int> resets;
    std::set<int> held;
};

// Fires a running timer once, as its interval ending would.
inline void fireTimer(QTimer *timer)
{
    if (!timer->isActive())
        return;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

} // namespace mirel_test

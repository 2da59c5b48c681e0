#pragma once
// The front-panel LEDs that the processor tick requests every 100 ms, computed from plain inputs
// so that every case is a table row: the management interface's traffic (LED 1, from the "eth0"
// byte counters of "/proc/net/dev"), the project's live-control, input, timing and failover state
// (LEDs 2 to 5) and the output, Blackout and Freeze button LEDs (6 to 8). LED 0 is the heartbeat,
// requested on every tick. Bit n of a mask is LED n. Pure functions; any thread.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace FrontPanelLeds {

constexpr quint32 led(int n)
{
    return 1u << n;
}
constexpr quint32 ProjectLeds = 0x1FC; // LEDs 2 to 8
constexpr quint32 BlackoutFeedback = 128;
constexpr quint32 FreezeFeedback = 256;
constexpr int FeedbackTicks = 6; // three blinks

struct Masks
{
    quint32 on = 0;
    quint32 off = 0;
};

struct NetCounters
{
    quint64 receivedBytes = 0;
    quint64 transmittedBytes = 0;
    bool operator==(const NetCounters &other) const
    {
        return receivedBytes == other.receivedBytes && transmittedBytes == other.transmittedBytes;
    }
};

// An LED blinking for a press that was not taken: LED bit 128 (Blackout) or 256 (Freeze) and the
// ticks left; count 0 is no request.
struct Feedback
{
    quint32 ledBit = 0;
    int count = 0;
};

// What the project and the cached front-panel state say, read once per tick.
struct ProjectInputs
{
    bool liveControlFlag = false;
    bool inputSignal = false;
    bool inputRateKnown = false;
    bool failoverFlag = false;
    bool standby = false;
    bool configuredFixtures = false;
    // VideoModeState.
    bool blackout = false;
    bool freeze = false;
    bool mirelMode = false;
    bool outputMode = false;
    bool outputModePending = false;
    bool frameSelected = false;
    quint32 selectedFrame = 0;
    // 0 freeze, 1 recall a stored frame.
    quint32 freezeButtonBehaviour = 0;
    std::optional<quint32> freezeButtonFrame;
};

// Lit during the last four of every ten ticks.
constexpr bool blinkPhase(int tickCounter)
{
    return tickCounter % 10 > 5;
}

// The received (first field) and transmitted (ninth field) bytes of the last "  eth0:" line, 0
// where none is found; none when the file does not open.
std::optional<NetCounters> readNetDevCounters(const QString &path);

// LEDs 0 and 1 from the counters read this tick against the last ones, which are updated. A file
// that could not be read leaves LED 1 alone.
Masks networkLeds(const std::optional<NetCounters> &counters, NetCounters &last);

// Adds LEDs 2 to 8 to the masks; none open darkens them all. A running feedback request blinks its
// LED and counts down (only while a project is open).
void addProjectLeds(Masks &masks, const std::optional<ProjectInputs> &project, int tickCounter, Feedback &feedback);

} // namespace FrontPanelLeds

#pragma once
// Histograms of the HDMI and the SDI input for whoever subscribed to them: the histogram generator
// (region 0, 0x4E000) is pointed at one subscribed input at a time, armed (region 0, 0x700A0,
// register 0 = 0) and its 4,112 bytes collected through push slot 1 into a shared HistogramData.
// With several subscribers the inputs are measured in turn, one histogram each; an input without
// signal is reported as an empty pointer.
//
// The generator's read-back of a new selection is waited for at most SelectWaitMs on the capture's
// clock (and SelectMinReads reads); when it does not follow, the source counts as not selected, the wait is
// logged once and the subscriber gets an empty pointer.
//
// Threads: tick on the thread that updates the video pipeline; setSubscribed and inputChanged
// from any thread. The subscribers, the current key and the selection are under the capture's
// mutex; the callback runs on the tick's thread, or on the caller's thread for the empty pointers
// of setSubscribed and inputChanged.

#include "hardware/AsyncPushHandle.h"
#include "hardware/GatedVideoInput.h"
#include "hardware/HistogramData.h"
#include "hardware/HistogramGenerator.h"
#include "hardware/RegisterHandle.h"
#include "os/threads/WaitClock.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QMutex>

#include <cstdint>
#include <functional>
#include <set>

namespace Hardware {

class HistogramCapture
{
public:
    // An empty pointer: no histogram for this input.
    using Callback = std::function<void(const VideoInputKey &key, const HistogramDataPtr &data)>;

    static constexpr unsigned PushSlot = 1;
    static constexpr uint32_t BufferBytes = 8192;
    static constexpr uint32_t BufferCount = 2;
    static constexpr uint64_t ArmOffset = 0x700A0;
    static constexpr uint32_t ArmBytes = 8;
    static constexpr uint64_t SelectWaitMs = 10;
    static constexpr int SelectMinReads = 64;

    // clock bounds the wait for a new selection.
    explicit HistogramCapture(const WaitClock &clock = systemWaitClock()) : m_clock(clock) { }

    // Refuses an empty callback or input; false when a window or the ring does not open.
    bool open(Callback callback, const Nerin::GatedVideoInput *hdmiInput, const Nerin::GatedVideoInput *sdiInput);
    void setSubscribed(const VideoInputKey &key, bool on);
    void inputChanged(const VideoInputKey &key);
    void tick();

    VideoInputKey currentKey() const;

private:
    // Both under m_lock.
    void selectSource(const VideoInputKey &key);
    void advance();

    const WaitClock &m_clock;
    Callback m_callback;
    const Nerin::GatedVideoInput *m_hdmiInput = nullptr;
    const Nerin::GatedVideoInput *m_sdiInput = nullptr;
    Nerin::HistogramGenerator m_generator;
    RegisterHandle m_arm;
    AsyncPushHandle m_push;

    mutable QMutex m_lock; // m_subscribers, m_current, m_sourceSelected, m_target
    std::set<VideoInputKey> m_subscribers;
    VideoInputKey m_current;
    bool m_sourceSelected = false;
    uint32_t m_target = 0;
    bool m_inFlight = false; // the tick's thread only
};

} // namespace Hardware

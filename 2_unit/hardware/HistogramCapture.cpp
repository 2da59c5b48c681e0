/*
 * Shares one histogram generator among the subscribed inputs by taking turns. One tick starts a
 * transfer and arms the generator; a later one hands the result to the callback under the current
 * key, and only then moves to the next subscriber, so that data and key stay paired. m_lock covers
 * the subscribers, the current key and the selection. Callbacks with a null histogram run with it
 * held, those with data without it.
 */
#include "hardware/HistogramCapture.h"

#include "vortan_core/Log.h"

#include <QMutexLocker>

namespace Hardware {

bool HistogramCapture::open(Callback callback, const Nerin::GatedVideoInput *hdmiInput,
                            const Nerin::GatedVideoInput *sdiInput)
{
    if (!callback || !hdmiInput || !sdiInput)
        return false;
    m_callback = std::move(callback);
    m_hdmiInput = hdmiInput;
    m_sdiInput = sdiInput;
    return m_generator.open(0, Nerin::HistogramGenerator::Offset, Nerin::HistogramGenerator::Bytes) &&
        m_arm.open(0, ArmOffset, ArmBytes) && m_push.open(PushSlot, BufferBytes, BufferCount);
}

VideoInputKey HistogramCapture::currentKey() const
{
    QMutexLocker locker(&m_lock);
    return m_current;
}

void HistogramCapture::selectSource(const VideoInputKey &key)
{
    const Nerin::GatedVideoInput *input = nullptr;
    if (key.kind == VideoInputKey::Hdmi)
        input = m_hdmiInput;
    else if (key.kind == VideoInputKey::Sdi)
        input = m_sdiInput;

    // An input that is missing or unlocked gets a null histogram instead, and the cleared
    // m_sourceSelected keeps tick from arming.
    if (input && input->isLocked()) {
        m_target = key.kind == VideoInputKey::Sdi ? 1 : 0;
        m_sourceSelected = true;
        m_generator.selectInput(m_target);
        // The generator takes the selection at its next frame; a selection that never shows would
        // otherwise hold the engine thread.
        const uint64_t startMs = m_clock.nowMs();
        // Starts as a value that differs from the target, so it cannot pass for a match before a
        // read has filled it.
        uint32_t selected = ~m_target;
        int reads = 1;
        for (;; ++reads) {
            if (m_generator.selectedInput(selected) && selected == m_target)
                return;
            if (busyWaitBoundReached(m_clock, startMs, SelectWaitMs, reads, SelectMinReads))
                break;
        }
        debugPrintf("HistogramCapture: the generator still measures input %u, not %u, after %u ms and %d reads\n",
                    selected, m_target, unsigned(m_clock.nowMs() - startMs), reads);
        m_sourceSelected = false;
    }
    if (m_callback)
        m_callback(key, nullptr);
    m_sourceSelected = false;
}

// Goes round the subscribers in set order: after the last comes the first, which also follows a
// current key that has unsubscribed. Needs m_lock held.
void HistogramCapture::advance()
{
    VideoInputKey next;
    if (!m_subscribers.empty()) {
        auto found = m_subscribers.find(m_current);
        if (found == m_subscribers.end()) {
            next = *m_subscribers.begin();
        } else {
            ++found;
            next = found == m_subscribers.end() ? *m_subscribers.begin() : *found;
        }
    }
    if (next == m_current)
        return;
    m_current = next;
    selectSource(next);
}

void HistogramCapture::setSubscribed(const VideoInputKey &key, bool on)
{
    QMutexLocker locker(&m_lock);
    if (on) {
        m_subscribers.insert(key);
        return;
    }
    m_subscribers.erase(key);
    if (m_callback)
        m_callback(key, nullptr);
}

void HistogramCapture::inputChanged(const VideoInputKey &key)
{
    QMutexLocker locker(&m_lock);
    // A sole subscriber stays current, so advance never selects it again; with several, each turn
    // does so anyway.
    if (m_subscribers.size() == 1 && *m_subscribers.begin() == key)
        selectSource(key);
}

void HistogramCapture::tick()
{
    if (!m_push.isOpen())
        return;
    if (m_inFlight) {
        // Asks without waiting; a transfer still running stays in flight for a later tick.
        const int result = m_push.takeNext(0);
        if (result == AsyncPushHandle::TimedOut)
            return;
        if (result == AsyncPushHandle::Completed && m_push.byteCount() == HistogramData::Size && m_callback) {
            const VideoInputKey key = currentKey();
            if (key.kind != VideoInputKey::Internal)
                m_callback(key, HistogramData::fromBuffer(m_push.buffer(), m_push.byteCount()));
        }
        m_inFlight = false;
    }

    bool selected = false;
    {
        QMutexLocker locker(&m_lock);
        advance();
        selected = m_sourceSelected;
    }
    // The transfer is started before the arm write, so that it is already pending when the
    // generator delivers.
    if (!selected || !m_push.start())
        return;
    m_arm.write(0, 0);
    m_inFlight = true;
}

} // namespace Hardware

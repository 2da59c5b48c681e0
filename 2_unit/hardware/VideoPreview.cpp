#include "hardware/VideoPreview.h"

#include "hardware/WholePages.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <cstdio>
#include <cstring>

namespace Hardware {

VideoPreview::~VideoPreview()
{
    stop();
}

uint32_t VideoPreview::bufferBytes()
{
    return wholePages(MaxPictureBytes);
}

bool VideoPreview::start(Callback continuous)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_continuousCallback = std::move(continuous);
    }
    if (m_firstStart) {
        m_firstStart = false;
        if (!m_push.open(PushSlot, bufferBytes(), BufferCount)) {
            debugPrintf("VideoPreview: Failed to init async push handle\n");
            return false;
        }
        if (!m_rasterReader.open(0, RasterReaderOffset, RasterReaderBytes)) {
            debugPrintf("VideoPreview: Failed to init raster reader handle\n");
            m_push.close();
            return false;
        }
        m_opened = true;
    }
    if (!m_opened)
        return false;
    m_stop = false;
    m_continuous = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void VideoPreview::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void VideoPreview::setContinuous(bool on)
{
    if (!on) {
        m_continuous = false;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_continuous.exchange(true))
            return;
    }
    m_wake.notify_all();
}

void VideoPreview::requestFrame(Callback callback)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_oneShot = std::move(callback);
    }
    if (!m_continuous)
        m_wake.notify_all();
}

void VideoPreview::run()
{
    while (!m_stop) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || m_continuous || m_oneShot; });
            if (m_stop)
                return;
            // The spacing bounds the load of a 35 MB transfer; a stop cuts the wait short.
            const uint64_t now = monotonicMs();
            if (m_lastStartMs && now - m_lastStartMs < MinSpacingMs) {
                if (m_wake.wait_for(lock, std::chrono::milliseconds(MinSpacingMs - (now - m_lastStartMs)),
                                    [this] { return bool(m_stop); }))
                    return;
            }
            m_lastStartMs = monotonicMs();
        }
        transfer();
    }
}

void VideoPreview::transfer()
{
    if (!m_push.isStarted() && !m_push.start())
        debugPrintf("VideoPreview: Failed to start transfer\n");
    m_rasterReader.write(0, 1);

    bool done = false;
    for (int attempt = 0; attempt < TakeAttempts && !done; ++attempt) {
        const int result = m_push.takeNext(TakeTimeoutMs);
        if (result == AsyncPushHandle::Completed)
            done = true;
        else if (result == AsyncPushHandle::Failed)
            debugPrintf("VideoPreview: Transfer failed\n");
    }
    if (!done) {
        debugPrintf("VideoPreview: Transfer timed out\n");
        return;
    }
    const uint32_t bytes = m_push.byteCount();
    if (bytes == 0) {
        debugPrintf("VideoPreview: Got 0 bytes\n");
        return;
    }
    const uint8_t *buffer = m_push.buffer();
    if (!buffer) {
        std::printf("VideoPreview: Transfer buffer is NULL");
        std::fflush(stdout);
        return;
    }
    uint32_t header = 0;
    if (bytes < sizeof header) {
        debugPrintf("VideoPreview: Picture of %u bytes has no header\n", bytes);
        return;
    }
    std::memcpy(&header, buffer, sizeof header);
    const uint16_t upper = uint16_t(header >> 16);
    const uint16_t lower = uint16_t(header);
    // The header's dimensions are read by the callbacks as the size of the pixels behind it: a
    // wrong header would send them past the pushed bytes.
    if (4 + uint64_t(upper) * lower * 4 > bytes) {
        debugPrintf("VideoPreview: Picture of %ux%u does not fit the %u bytes received\n", upper, lower, bytes);
        return;
    }
    const uint8_t *pixels = header ? buffer + 4 : nullptr;

    Callback continuous;
    Callback oneShot;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_continuous)
            continuous = m_continuousCallback;
        oneShot = std::move(m_oneShot);
        m_oneShot = nullptr;
    }
    if (continuous)
        continuous(upper, lower, pixels);
    if (oneShot)
        oneShot(upper, lower, pixels);
}

VideoPreview &videoPreview()
{
    static VideoPreview preview;
    return preview;
}

} // namespace Hardware

#pragma once
// The video preview: whole video-on-canvas pictures fetched from the FPGA through push slot 2, on
// demand (requestFrame) or continuously (setContinuous), at most one transfer every 66 ms, on a
// thread of its own. Writing 1 to the raster reader (region 0, 0x80000) makes the FPGA send one
// picture into the push stream: a 32-bit header word (width in the upper half, height in the
// lower as the video engine reads them), then 4 bytes a pixel.
//
// The callbacks get a pointer into the mapped ring buffer, never a copy: the picture stays valid
// until the second following transfer fills the same buffer, so a callback hands it over (the
// video engine posts an event) and returns. A picture whose header promises more pixels than the
// push delivered is dropped.
//
// Threads: start, stop, setContinuous and requestFrame from any thread (start and stop from one
// at a time); the callbacks run on the preview thread, which alone uses the handles. The program
// has one preview (videoPreview()); the handles open at the first start and live with it.

#include "hardware/AsyncPushHandle.h"
#include "hardware/RegisterHandle.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Hardware {

class VideoPreview
{
public:
    // (upper half of the header, lower half, pixels or null when the header is 0)
    using Callback = std::function<void(uint16_t upper, uint16_t lower, const uint8_t *pixels)>;

    static constexpr unsigned PushSlot = 2;
    static constexpr uint32_t MaxPictureBytes = 4 + 4096 * 2160 * 4; // 35,389,444
    static constexpr uint32_t BufferCount = 2;
    static constexpr uint64_t RasterReaderOffset = 0x80000;
    static constexpr uint32_t RasterReaderBytes = 8;
    static constexpr uint64_t MinSpacingMs = 66;
    static constexpr uint32_t TakeTimeoutMs = 10;
    static constexpr int TakeAttempts = 10;

    VideoPreview() = default;
    ~VideoPreview();
    VideoPreview(const VideoPreview &) = delete;
    VideoPreview &operator=(const VideoPreview &) = delete;

    // Stores the continuous callback, opens the handles on the first start only and starts the
    // thread; false when the first start could not open them (later starts do not try again).
    bool start(Callback continuous);
    // Stops and joins the thread; nothing when it is not running.
    void stop();
    void setContinuous(bool on);
    // The next picture goes to callback once; a newer request replaces an older one not yet met.
    void requestFrame(Callback callback);

    bool isRunning() const { return m_thread.joinable(); }

    // The ring's buffer size: MaxPictureBytes rounded up to whole pages.
    static uint32_t bufferBytes();

private:
    void run();
    // One transfer and its delivery.
    void transfer();

    AsyncPushHandle m_push;
    RegisterHandle m_rasterReader;
    bool m_firstStart = true;
    bool m_opened = false;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_continuous{false};
    std::mutex m_lock; // the callbacks and the wake-up
    std::condition_variable m_wake;
    Callback m_continuousCallback;
    Callback m_oneShot;
    uint64_t m_lastStartMs = 0;
    std::thread m_thread;
};

// The program's preview.
VideoPreview &videoPreview();

} // namespace Hardware

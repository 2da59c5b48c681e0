#pragma once
// Thumbnails of the HDMI and the SDI input, taken in turn through push slot 0: two thumbnailers
// (SDI at 0x4C1C0, HDMI at 0x4C180) and a selector (region 0, 0x70040; register 0 = 0 HDMI, 1 SDI)
// that says which of them feeds the push stream. One tick per update of the video pipeline starts
// or collects one push; only a push of exactly width x height x 4 bytes of its thumbnailer reaches
// the callback, with a pointer into the ring buffer (valid until the callback returns).
//
// Threads: the thread that updates the video pipeline (the engine thread).

#include "hardware/AsyncPushHandle.h"
#include "hardware/GatedVideoInput.h"
#include "hardware/RegisterHandle.h"
#include "hardware/Thumbnailer.h"
#include "zentavo_objects/VideoInputKey.h"

#include <cstdint>
#include <functional>

namespace Hardware {

class ThumbnailCapture
{
public:
    using Callback = std::function<void(const VideoInputKey &key, const uint8_t *pixels, uint32_t width,
                                        uint32_t height, uint32_t bytes)>;

    static constexpr unsigned PushSlot = 0;
    static constexpr uint32_t MaxThumbnailBytes = 192 * 108 * 4;
    static constexpr uint32_t BufferCount = 2;
    static constexpr uint64_t SelectOffset = 0x70040;
    static constexpr uint32_t SelectBytes = 8;

    // Refuses an empty callback or input; false when a window or the ring does not open.
    bool open(Callback callback, const Nerin::GatedVideoInput *hdmiInput, const Nerin::GatedVideoInput *sdiInput);
    void setScale(uint32_t level);
    // Sets the thumbnailer of the input (HDMI for kind 6, SDI otherwise) to its picture size.
    void configureInput(quint32 kind);
    void tick();

    const Nerin::Thumbnailer &hdmiThumbnailer() const { return m_hdmiThumbnailer; }
    const Nerin::Thumbnailer &sdiThumbnailer() const { return m_sdiThumbnailer; }

private:
    const Nerin::GatedVideoInput *inputOf(quint32 kind) const;
    const Nerin::Thumbnailer &thumbnailerOf(quint32 kind) const;
    bool isUsable(quint32 kind) const;

    Callback m_callback;
    const Nerin::GatedVideoInput *m_hdmiInput = nullptr;
    const Nerin::GatedVideoInput *m_sdiInput = nullptr;
    Nerin::Thumbnailer m_sdiThumbnailer;
    Nerin::Thumbnailer m_hdmiThumbnailer;
    AsyncPushHandle m_push;
    RegisterHandle m_select;
    quint32 m_source = VideoInputKey::Internal; // Internal: none
    bool m_inFlight = false;
    bool m_started = false;
};

} // namespace Hardware

#include "hardware/ThumbnailCapture.h"

#include "hardware/WholePages.h"

namespace Hardware {

bool ThumbnailCapture::open(Callback callback, const Nerin::GatedVideoInput *hdmiInput,
                            const Nerin::GatedVideoInput *sdiInput)
{
    if (!callback || !hdmiInput || !sdiInput)
        return false;
    m_callback = std::move(callback);
    m_hdmiInput = hdmiInput;
    m_sdiInput = sdiInput;
    return m_sdiThumbnailer.open(0, Nerin::Thumbnailer::SdiOffset, Nerin::Thumbnailer::Bytes) &&
        m_hdmiThumbnailer.open(0, Nerin::Thumbnailer::HdmiOffset, Nerin::Thumbnailer::Bytes) &&
        m_push.open(PushSlot, wholePages(MaxThumbnailBytes), BufferCount) &&
        m_select.open(0, SelectOffset, SelectBytes);
}

void ThumbnailCapture::setScale(uint32_t level)
{
    m_sdiThumbnailer.setScale(level);
    m_hdmiThumbnailer.setScale(level);
}

void ThumbnailCapture::configureInput(quint32 kind)
{
    const Nerin::GatedVideoInput *input = kind == VideoInputKey::Hdmi ? m_hdmiInput : m_sdiInput;
    if (!input)
        return;
    auto &thumbnailer = kind == VideoInputKey::Hdmi ? m_hdmiThumbnailer : m_sdiThumbnailer;
    thumbnailer.setSourceSize(input->activeWidth(), input->activeHeight());
}

const Nerin::GatedVideoInput *ThumbnailCapture::inputOf(quint32 kind) const
{
    if (kind == VideoInputKey::Hdmi)
        return m_hdmiInput;
    if (kind == VideoInputKey::Sdi)
        return m_sdiInput;
    return nullptr;
}

const Nerin::Thumbnailer &ThumbnailCapture::thumbnailerOf(quint32 kind) const
{
    return kind == VideoInputKey::Hdmi ? m_hdmiThumbnailer : m_sdiThumbnailer;
}

bool ThumbnailCapture::isUsable(quint32 kind) const
{
    const Nerin::GatedVideoInput *input = inputOf(kind);
    return input && input->isLocked();
}

void ThumbnailCapture::tick()
{
    if (!m_select.isOpen())
        return;
    if (m_inFlight) {
        const int result = m_push.takeNext(0);
        if (result == AsyncPushHandle::Completed) {
            const auto &thumbnailer = thumbnailerOf(m_source);
            const uint32_t width = thumbnailer.thumbnailWidth();
            const uint32_t height = thumbnailer.thumbnailHeight();
            const uint32_t bytes = m_push.byteCount();
            if (bytes != 0 && uint64_t(width) * height * 4 == bytes && m_push.buffer() && m_callback)
                m_callback(VideoInputKey{m_source, 0}, m_push.buffer(), width, height, bytes);
            m_inFlight = false;
            m_started = false;
        } else if (result != AsyncPushHandle::TimedOut) {
            m_inFlight = false;
            m_started = false;
        }
    }
    if (m_inFlight) {
        if (m_source == VideoInputKey::Internal || isUsable(m_source))
            return;
        // The push already started stays started and serves the next source.
        m_inFlight = false;
    }

    if (m_source != VideoInputKey::Hdmi && isUsable(VideoInputKey::Hdmi))
        m_source = VideoInputKey::Hdmi;
    else if (isUsable(VideoInputKey::Sdi))
        m_source = VideoInputKey::Sdi;
    else
        m_source = VideoInputKey::Internal;
    if (m_source == VideoInputKey::Internal)
        return;

    if (!m_started) {
        if (!m_push.start())
            return;
        m_started = true;
    }
    m_select.write(0, m_source == VideoInputKey::Hdmi ? 0 : 1);
    m_inFlight = true;
}

} // namespace Hardware

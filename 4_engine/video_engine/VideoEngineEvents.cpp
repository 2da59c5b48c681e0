/*
 * Fills the events that carry pictures, thumbnails and histograms; every class gets its event
 * number from Qt in a function-local static, so the number stays the same for the whole process.
 */
#include "video_engine/VideoEngineEvents.h"

#include <cstring>

VideoPreviewEvent::VideoPreviewEvent(uint16_t width, uint16_t height, const uint8_t *pixels)
    : QEvent(eventType()), width(width), height(height)
{
    // Without pixels the event keeps its size but an empty vector.
    if (!pixels)
        return;
    // 1920 x 1080 gives 2,073,600 words, 8,294,400 bytes copied.
    this->pixels.resize(size_t(width) * height);
    std::memcpy(this->pixels.data(), pixels, this->pixels.size() * sizeof(uint32_t));
}

QEvent::Type VideoPreviewEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

VideoEvent::VideoEvent(const VideoInputKey &key, QVariant image)
    : QEvent(eventType()), key(key), image(std::move(image))
{ }

QEvent::Type VideoEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

HistogramEvent::HistogramEvent(const VideoInputKey &key, HistogramDataPtr data)
    : QEvent(eventType()), key(key), data(std::move(data))
{ }

QEvent::Type HistogramEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

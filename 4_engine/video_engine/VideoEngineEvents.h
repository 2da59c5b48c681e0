#pragma once
// The events through which the engine hands video data to the interface, posted to the
// application object. Each event type is registered once, on first use.

#include "hardware/HistogramData.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QEvent>
#include <QVariant>

#include <cstdint>
#include <vector>

// One preview picture: width x height pixels (32-bit words, the FPGA's layout), copied out of
// the preview transfer buffer, which the next transfers overwrite.
class VideoPreviewEvent : public QEvent
{
public:
    VideoPreviewEvent(uint16_t width, uint16_t height, const uint8_t *pixels);
    static QEvent::Type eventType();

    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint32_t> pixels;
};

// An input's thumbnail (a QImage), or a null variant that clears it.
class VideoEvent : public QEvent
{
public:
    VideoEvent(const VideoInputKey &key, QVariant image);
    static QEvent::Type eventType();

    uint32_t word = 0;
    VideoInputKey key;
    QVariant image;
};

// An input's histograms; an empty pointer: none for this input.
class HistogramEvent : public QEvent
{
public:
    HistogramEvent(const VideoInputKey &key, HistogramDataPtr data);
    static QEvent::Type eventType();

    VideoInputKey key;
    HistogramDataPtr data;
};

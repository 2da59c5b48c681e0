#pragma once
// The processing settings that a preset keeps for one video input: the processing amplifier
// (black level, contrast, hue, saturation, shadows red, green, blue, highlights red, green,
// blue), the input window (x, y, width, height), the colour-space choice, for DVI and HDMI inputs
// the colour format and quantisation range, the transfer function (1 from input, 2 SDR, 3 PQ,
// 4 HLG) and the PQ settings. Registered as "VideoInputPreset" (106); the preset frames it in a
// block of that code.

#include "zentavo_objects/PqLuminanceSettings.h"
#include "zentavo_objects/VideoInputKey.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>

class InStream;
class OutStream;

struct VideoInputPreset
{
    static constexpr uint32_t staticTypeId() { return 106; }
    uint32_t typeId() const { return staticTypeId(); }

    explicit VideoInputPreset(const VideoInputKey &inputKey = VideoInputKey()) : key(inputKey) { resetForKind(); }

    // The defaults of the key's kind (the key stays).
    void resetForKind();
    // Keys, processing, window, colour space, transfer function and PQ settings; the colour
    // format and range only for DVI and HDMI inputs.
    bool operator==(const VideoInputPreset &other) const;
    bool operator!=(const VideoInputPreset &other) const { return !(*this == other); }
    // Another input or another window: the input must be set up again.
    bool differsInGeometry(const VideoInputPreset &other) const { return key != other.key || window != other.window; }

    // Reads the block as the preset holds it: in streams up to version 5 the key stands before
    // the block, and up to 249 the old active area (a QRect and, from 14, a uint8 mode) follows
    // it; that goes to the ActiveAreaPreset pointer held in context value 1, or is dropped. A NULL
    // block gives null (and is followed by nothing).
    static std::unique_ptr<VideoInputPreset> readBlock(InStream &in);

    VideoInputKey key;
    std::array<qint16, 10> procAmp{};
    std::array<qint16, 4> window{};
    quint32 colourSpace = 3;
    quint8 hdmiColourFormat = 0;
    quint8 quantisationRange = 0;
    quint8 hdrFormat = 2;
    PqLuminanceSettings pq;
};

// The body of the block: uint8 kind and index; ten int16 processing values; four int16 window
// values; uint8 colour space; for DVI and HDMI uint8 colour format and range; the transfer
// function byte and the PQ settings. Older layouts are read by the stream's version.
InStream &operator>>(InStream &in, VideoInputPreset &preset);
OutStream &operator<<(OutStream &out, const VideoInputPreset &preset);

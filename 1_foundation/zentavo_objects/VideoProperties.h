#pragma once
// The project's output video settings (array 0, object 1): output colour space and bit depth,
// frame delay, genlock, input rotation and low latency (the network properties, which the
// reset-network command swaps as one block), then the camera properties: frame remapping, camera
// shutter synchronisation and the hidden markers for camera tracking.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/FrameRemappingSettings.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/PhaseOffsetType.h"
#include "zentavo_objects/QuentSettings.h"
#include "zentavo_objects/VideoInputKey.h"

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <cstddef>
#include <map>
#include <vector>

// The camera part of VideoProperties, copied, moved and compared as one.
struct VideoCameraProperties
{
    // Equal flags, frame-remapping entries in order, settings, global parameters, and override
    // maps with the same ids and parameters.
    bool operator==(const VideoCameraProperties &other) const;
    bool operator!=(const VideoCameraProperties &other) const { return !(*this == other); }

    bool frameRemappingEnabled = true;
    std::vector<FrameRemappingSettings> frameRemapping;
    QuentSettings quentSettings;
    bool hiddenMarkerLockEnabled = false;
    HiddenMarkerParameters hiddenMarkers;
    // Per-fixture overrides by fixture id.
    std::map<quint32, HiddenMarkerParameters> hiddenMarkerOverrides;
};

class VideoProperties : public Archive::ObjectBase, public VideoCameraProperties
{
public:
    static constexpr uint32_t staticTypeId() { return 109; }

    using CameraProperties = VideoCameraProperties;

    // Streams up to these versions lack a field, hold it in an older form or end early.
    static constexpr uint16_t LastVersionWithExtraDepthByte = 3;
    static constexpr uint16_t LastVersionWithByteGenlockSource = 8;
    static constexpr uint16_t LastVersionWithFrameRateCode = 14;
    static constexpr uint16_t LastVersionWithPlainFrameRate = 301;
    static constexpr uint16_t LastVersionWithoutPhaseOffset = 303;
    static constexpr uint16_t LastVersionWithoutMultiplication = 304;
    static constexpr uint16_t LastVersionWithoutFrameRemapping = 349;
    static constexpr uint16_t LastVersionWithoutRemappingFlag = 363;
    static constexpr uint16_t LastVersionWithoutLowLatencyRequired = 280;
    static constexpr uint16_t LastVersionWithoutQuentSettings = 359;
    static constexpr uint16_t LastVersionWithoutHiddenMarkers = 380;
    // Streams of versions 61 to 125 hold an encoded image, which goes to legacyVideoImage().
    static constexpr uint16_t FirstVersionWithVideoImage = 61;
    static constexpr uint16_t LastVersionWithVideoImage = 125;
    // Frame rates read from plain doubles are raised to this.
    static constexpr double LowestPlainFrameRate = 23.5;

    VideoProperties() = default;
    VideoProperties(const VideoProperties &) = default;
    VideoProperties &operator=(const VideoProperties &) = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    void setGenlockSettings(const VideoInputKey &source, const FrameRate &frameRate, PhaseOffsetType offsetType,
                            double offset);

    // A copy of the entry, or a new video entry when the index is past the end.
    FrameRemappingSettings frameRemappingSettings(size_t index) const;
    const std::vector<FrameRemappingSettings> &frameRemappingList() const { return frameRemapping; }
    // Grows the list with new video entries up to the index, then replaces the entry there.
    void setFrameRemappingSettings(size_t index, const FrameRemappingSettings &settings);
    void clearFrameRemapping() { frameRemapping.clear(); }

    bool hasHiddenMarkerOverride(quint32 fixtureId) const { return hiddenMarkerOverrides.count(fixtureId) != 0; }

    // Replaces the whole camera part; the source is left empty (no entries, no overrides).
    void takeCameraProperties(CameraProperties &&source);

    // The network properties equal (colour space, depth, delay, genlock source, rate and phase
    // offset exactly, multiplication, rotation, both low-latency flags) and the camera parts equal.
    bool operator==(const VideoProperties &other) const;
    bool operator!=(const VideoProperties &other) const { return !(*this == other); }

    ColourSpace outputColourSpace;
    quint8 outputBitDepth = 12;
    quint8 frameDelay = 0;
    VideoInputKey genlockSource{VideoInputKey::Internal, 0};
    FrameRate genlockFrameRate;
    PhaseOffsetType phaseOffsetType = PhaseOffsetType::None;
    double phaseOffsetFraction = 0.0;
    // Output frames per input frame.
    quint8 frameRateMultiplicationFactor = 1;
    quint16 inputRotation = 0;
    // Chosen by the user; low latency is in effect when either flag is set.
    bool lowLatencyEnabled = false;
    // Forced by the platform for the current canvas capacity.
    bool lowLatencyRequired = false;
};

// The genlock frame rate of streams up to version 14, a one-byte code: 0 24 fractional, 1 24,
// 2 25, 3 30 fractional, 4 30, 5 50, 6 60 fractional, anything else 60.
FrameRate frameRateFromLegacyCode(quint8 code);

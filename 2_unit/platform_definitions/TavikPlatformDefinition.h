#pragma once
// The definition base of the smaller processing units (Casko, Ferro, Dunlo): DVI 1 as the default
// input, frame rates 23.5 to 61 Hz, five canvas presets at 60 Hz and no custom canvases, one
// trunk of direct outputs. Never made by itself. Immutable once its configuration is built; any
// thread.

#include "platform_definitions/PlatformDefinition.h"

class TavikPlatformDefinition : public PlatformDefinition
{
public:
    VideoInputKey defaultVideoInput() const override;
    double minimumFrameRate() const override;
    double maximumFrameRate() const override;
    quint32 testPatternPixelRate() const override;
    VideoInputKey defaultGenlockSource() const override;
    // 1920 × 1080, 1600 × 1200, 1080 × 1920, 2880 × 720, 720 × 2880, all at 60 Hz.
    std::vector<CanvasCapacityPreset> canvasCapacityPresets() const override;
    CanvasCapacity defaultCanvasCapacity() const override;
    quint32 maximumFrameDelay() const override;
    quint32 maximumStoredFrames() const override;

protected:
    TavikPlatformDefinition() = default;

    // True unless the canvas's capacity equals the default capacity in every field.
    bool differsFromDefaultCanvas(const CanvasProperties &canvas) const;
    // The low-latency texts of the Casko and the Dunlo (context "QObject"); null for others.
    static QString lowLatencyMessage(PlatformMessage message);
};

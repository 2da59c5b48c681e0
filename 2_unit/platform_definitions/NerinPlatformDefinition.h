#pragma once
// The definition base of the processing units built on the Nerin FPGA board: two inputs (SDI 1,
// HDMI 1), frame rates 23.5 to 251 Hz, eight canvas presets up to 4096 × 2160 and custom canvases
// within the pipeline's pixel budget. Its models are Orlen (through Brisal) and Varro; it is never
// made by itself. Immutable; any thread.

#include "platform_definitions/PlatformDefinition.h"

class NerinPlatformDefinition : public PlatformDefinition
{
public:
    static constexpr quint64 Features = 0x1F7FE7EFEA4;
    static constexpr int MinimumCanvasSide = 720;
    static constexpr int MaximumCanvasWidth = 4094;
    static constexpr int MaximumCanvasHeight = 4095;
    static constexpr qint64 MaximumCanvasPixels = 9000000;

    bool isVideoInputSupported(const VideoInputKey &key) const override;
    std::vector<VideoInputKey> videoInputs() const override;
    VideoInputKey defaultVideoInput() const override;
    double minimumFrameRate() const override;
    double maximumFrameRate() const override;
    quint32 testPatternPixelRate() const override;
    std::vector<VideoInputKey> genlockSources() const override;
    VideoInputKey defaultGenlockSource() const override;
    quint32 maximumFrameRateMultiplier() const override;
    std::vector<CanvasCapacityPreset> canvasCapacityPresets() const override;
    // A preset, or a custom capacity of 720-4094 (even) × 720-4095 pixels within 9,000,000 and the
    // frame rate's pixel budget.
    bool isCanvasCapacityAllowed(const CanvasCapacity &capacity) const override;
    // A custom capacity: width and height into their ranges (width even), then the height cut to
    // the pixel budget. The height may end below 720, which is then refused.
    void clampCanvasCapacity(CanvasCapacity &capacity) const override;
    CanvasCapacity defaultCanvasCapacity() const override;
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override;
    quint32 maximumFrameDelay() const override;
    quint32 maximumStoredFrames() const override;

protected:
    NerinPlatformDefinition();
};

#pragma once
// A platform definition for the tests of the application object: an Orlen with four outputs and
// the given feature bits, accepting every canvas capacity.

#include "platform_configurations/PlatformDefinition.h"
#include "zentavo_objects/CanvasCapacity.h"

// A platform with the features given and nothing else.
class FeaturePlatform : public PlatformDefinition
{
public:
    explicit FeaturePlatform(quint64 featureBits) { features = featureBits; }
    PlatformType platformType() const override { return PlatformType::Orlen; }
    quint32 outputCount() const override { return 4; }
    bool isVideoInputSupported(const VideoInputKey &) const override { return true; }
    std::vector<VideoInputKey> videoInputs() const override { return {}; }
    VideoInputKey defaultVideoInput() const override { return {}; }
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 61.0; }
    quint32 testPatternPixelRate() const override { return 500000000; }
    std::vector<VideoInputKey> genlockSources() const override { return {}; }
    VideoInputKey defaultGenlockSource() const override { return VideoInputKey{VideoInputKey::Internal, 0}; }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    bool isCanvasCapacityAllowed(const CanvasCapacity &) const override { return true; }
    CanvasCapacity defaultCanvasCapacity() const override
    {
        return CanvasCapacity(QSize(1920, 1080), FrameRate(60, false));
    }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return false; }
    quint32 maximumFrameDelay() const override { return 5; }
    quint32 maximumStoredFrames() const override { return 4; }
};

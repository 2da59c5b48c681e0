#pragma once
// The Ferro processing unit (model 2): four outputs in pairs (outputs 2n and 2n + 1 form loop n),
// DVI 1 only, no source scaling or genlock, rotation in steps of 90 degrees, and low latency
// always required. Immutable; any thread.

#include "platform_definitions/PairedOutputLoops.h"
#include "platform_definitions/TavikPlatformDefinition.h"

class FerroPlatformDefinition : public PairedOutputLoops<TavikPlatformDefinition>
{
public:
    static constexpr quint64 Features = 0x10601C82;

    FerroPlatformDefinition();

    PlatformType platformType() const override { return PlatformType::Ferro; }
    quint32 outputCount() const override;
    quint32 redundantLoopCount() const override;
    bool isVideoInputSupported(const VideoInputKey &key) const override;
    std::vector<VideoInputKey> videoInputs() const override;
    std::vector<VideoInputKey> genlockSources() const override;
    quint32 maximumFrameRateMultiplier() const override;
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override;
};

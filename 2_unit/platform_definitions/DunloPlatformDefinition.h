#pragma once
// The Dunlo processing unit (model 1): one output without cable redundancy, DVI 1 only, and low
// latency required for any canvas other than 1920 × 1080 at 60 Hz. Immutable; any thread.

#include "platform_definitions/TavikPlatformDefinition.h"

class DunloPlatformDefinition : public TavikPlatformDefinition
{
public:
    static constexpr quint64 Features = 0x14504F47;
    static constexpr quint64 LowLatencyRestrictions = 0x4104004;

    DunloPlatformDefinition();

    PlatformType platformType() const override { return PlatformType::Dunlo; }
    quint32 outputCount() const override;
    bool isVideoInputSupported(const VideoInputKey &key) const override;
    std::vector<VideoInputKey> videoInputs() const override;
    std::vector<VideoInputKey> genlockSources() const override;
    quint32 maximumFrameRateMultiplier() const override;
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override;
    QString message(PlatformMessage message) const override;
};

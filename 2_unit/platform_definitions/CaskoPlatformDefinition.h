#pragma once
// The Casko processing unit (model 0): four outputs, six with the Ethernet expansion I/O card, in
// pairs (outputs 2n and 2n + 1 form loop n); DVI 1, SDI 1 and SDI 2; low latency required for any
// canvas other than 1920 × 1080 at 60 Hz. The output count is set once by its configuration while
// it is being built, before anyone else sees the definition; immutable afterwards, any thread.

#include "platform_definitions/PairedOutputLoops.h"
#include "platform_definitions/TavikPlatformDefinition.h"

class CaskoPlatformDefinition : public PairedOutputLoops<TavikPlatformDefinition>
{
public:
    static constexpr quint64 Features = 0x14774F7F;
    static constexpr quint64 LowLatencyRestrictions = 0x417401C;
    static constexpr quint32 OutputsWithoutCard = 4;
    static constexpr quint32 OutputsWithCard = 6;

    CaskoPlatformDefinition();

    PlatformType platformType() const override { return PlatformType::Casko; }
    quint32 outputCount() const override;
    // Only the configuration, during its construction.
    void setOutputCount(quint32 count) { m_outputCount = count; }
    quint32 redundantLoopCount() const override; // outputs / 2
    bool isVideoInputSupported(const VideoInputKey &key) const override;
    std::vector<VideoInputKey> videoInputs() const override;
    std::vector<VideoInputKey> genlockSources() const override;
    quint32 maximumFrameRateMultiplier() const override;
    bool isLowLatencyRequired(const CanvasProperties &canvas) const override;
    QString message(PlatformMessage message) const override;

private:
    quint32 m_outputCount = OutputsWithoutCard;
};

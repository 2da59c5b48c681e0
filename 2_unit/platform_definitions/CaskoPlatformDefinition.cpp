/*
 * Answers capability queries from constants and one stored number, the output count, from which
 * the loop count follows. The low-latency rule and its message go to inherited helpers. The
 * support test and the input list name the same three keys separately, so they must be changed
 * together.
 */
#include "platform_definitions/CaskoPlatformDefinition.h"

namespace {

constexpr VideoInputKey caskoDvi1{VideoInputKey::Dvi, 0};
constexpr VideoInputKey caskoSdi1{VideoInputKey::Sdi, 0};
constexpr VideoInputKey caskoSdi2{VideoInputKey::Sdi, 1};

} // namespace

CaskoPlatformDefinition::CaskoPlatformDefinition()
{
    features = Features;
    lowLatencyRestrictions = LowLatencyRestrictions;
}

quint32 CaskoPlatformDefinition::outputCount() const
{
    return m_outputCount;
}

quint32 CaskoPlatformDefinition::redundantLoopCount() const
{
    // Follows the configured count: 4 outputs give 2 loops, 6 give 3.
    return m_outputCount / 2;
}

bool CaskoPlatformDefinition::isVideoInputSupported(const VideoInputKey &key) const
{
    return key == caskoDvi1 || key == caskoSdi1 || key == caskoSdi2;
}

std::vector<VideoInputKey> CaskoPlatformDefinition::videoInputs() const
{
    return {caskoDvi1, caskoSdi1, caskoSdi2};
}

std::vector<VideoInputKey> CaskoPlatformDefinition::genlockSources() const
{
    // The reference input can drive genlock although isVideoInputSupported rejects it, so that
    // method can't validate a genlock source.
    return {caskoDvi1, caskoSdi1, caskoSdi2, VideoInputKey{VideoInputKey::Internal, VideoInputKey::ReferenceInput}};
}

quint32 CaskoPlatformDefinition::maximumFrameRateMultiplier() const
{
    return 6;
}

bool CaskoPlatformDefinition::isLowLatencyRequired(const CanvasProperties &canvas) const
{
    return differsFromDefaultCanvas(canvas);
}

QString CaskoPlatformDefinition::message(PlatformMessage message) const
{
    return lowLatencyMessage(message);
}

/*
 * Holds the fixed limits, presets and default canvas common to the smaller units, plus two helpers
 * for the models derived from it. The default capacity ties these together: it is the first
 * preset, and differsFromDefaultCanvas measures a canvas against it.
 */
#include "platform_definitions/TavikPlatformDefinition.h"

#include "zentavo_objects/CanvasProperties.h"

#include <QCoreApplication>

namespace {

CanvasCapacityPreset tavikPreset(int width, int height)
{
    return CanvasCapacityPreset{CanvasCapacity(QSize(width, height), FrameRate(60, false)), QString()};
}

} // namespace

VideoInputKey TavikPlatformDefinition::defaultVideoInput() const
{
    return VideoInputKey{VideoInputKey::Dvi, 0};
}

double TavikPlatformDefinition::minimumFrameRate() const
{
    return 23.5;
}

double TavikPlatformDefinition::maximumFrameRate() const
{
    return 61.0;
}

quint32 TavikPlatformDefinition::testPatternPixelRate() const
{
    // Every preset fits under this at 60 Hz: 1920 × 1080 × 60 is 124,416,000 pixels per second.
    return 135000000;
}

VideoInputKey TavikPlatformDefinition::defaultGenlockSource() const
{
    return VideoInputKey{VideoInputKey::Internal, VideoInputKey::InternalSource};
}

std::vector<CanvasCapacityPreset> TavikPlatformDefinition::canvasCapacityPresets() const
{
    // The base class accepts presets only, so the default capacity has to stay in this list or it
    // would be refused.
    return {tavikPreset(1920, 1080), tavikPreset(1600, 1200), tavikPreset(1080, 1920), tavikPreset(2880, 720),
            tavikPreset(720, 2880)};
}

CanvasCapacity TavikPlatformDefinition::defaultCanvasCapacity() const
{
    return CanvasCapacity(QSize(1920, 1080), FrameRate(60, false));
}

quint32 TavikPlatformDefinition::maximumFrameDelay() const
{
    return 5;
}

quint32 TavikPlatformDefinition::maximumStoredFrames() const
{
    return 1;
}

bool TavikPlatformDefinition::differsFromDefaultCanvas(const CanvasProperties &canvas) const
{
    // FrameRate compares its rate exactly, so a rate that is not a number differs too.
    return canvas.capacity != defaultCanvasCapacity();
}

// The first text spells out 1920x1080, so it must follow any change to defaultCanvasCapacity.
QString TavikPlatformDefinition::lowLatencyMessage(PlatformMessage message)
{
    switch (message) {
    case PlatformMessage::CanvasSizeLowLatency:
        return QCoreApplication::translate("QObject",
                                           "Canvas sizes other than 1920x1080 will enforce Low Latency mode.");
    case PlatformMessage::ScalerLowLatency:
        return QCoreApplication::translate("QObject", "Scaler is not available in Low Latency mode.");
    }
    return QString();
}

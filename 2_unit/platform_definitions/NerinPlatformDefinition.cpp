/*
 * Gives a board family its shared answers: constants for inputs, genlock and rates, and two
 * methods that work on a canvas capacity, one judging it and one correcting it. Both apply the
 * same limits on side lengths, even width and pixel count, so a limit changed in one must change
 * in the other. Presets are accepted without those checks, and clamping touches only capacities
 * marked as custom resolution.
 */
#include "platform_definitions/NerinPlatformDefinition.h"

#include <algorithm>

namespace {

constexpr VideoInputKey nerinSdi1{VideoInputKey::Sdi, 0};
constexpr VideoInputKey nerinHdmi1{VideoInputKey::Hdmi, 0};
constexpr VideoInputKey nerinReferenceInput{VideoInputKey::Internal, VideoInputKey::ReferenceInput};
constexpr VideoInputKey nerinActiveInput{VideoInputKey::Internal, VideoInputKey::ActiveInput};

CanvasCapacityPreset nerinPreset(const char *name, int width, int height, double rate)
{
    return CanvasCapacityPreset{CanvasCapacity(QSize(width, height), FrameRate(rate, false)),
                                QString::fromLatin1(name)};
}

} // namespace

NerinPlatformDefinition::NerinPlatformDefinition()
{
    features = Features;
    // A derived board can replace this in its own constructor, which runs later, as Brisal does.
    lowLatencyRestrictions = 0;
}

bool NerinPlatformDefinition::isVideoInputSupported(const VideoInputKey &key) const
{
    return key == nerinSdi1 || key == nerinHdmi1;
}

std::vector<VideoInputKey> NerinPlatformDefinition::videoInputs() const
{
    return {nerinSdi1, nerinHdmi1};
}

VideoInputKey NerinPlatformDefinition::defaultVideoInput() const
{
    return nerinHdmi1;
}

double NerinPlatformDefinition::minimumFrameRate() const
{
    return 23.5;
}

double NerinPlatformDefinition::maximumFrameRate() const
{
    // Leaves room above the fastest preset, which runs at 250 Hz.
    return 251.0;
}

quint32 NerinPlatformDefinition::testPatternPixelRate() const
{
    return 540000000;
}

std::vector<VideoInputKey> NerinPlatformDefinition::genlockSources() const
{
    return {nerinSdi1, nerinHdmi1, nerinReferenceInput, nerinActiveInput};
}

VideoInputKey NerinPlatformDefinition::defaultGenlockSource() const
{
    // Belongs to the genlock list but is not a supported video input, so the two sets of keys must
    // not be mixed.
    return nerinActiveInput;
}

quint32 NerinPlatformDefinition::maximumFrameRateMultiplier() const
{
    return 10;
}

std::vector<CanvasCapacityPreset> NerinPlatformDefinition::canvasCapacityPresets() const
{
    // Names are not unique: "Full HD" appears at 60, 144 and 250 Hz, so an entry can't be looked
    // up by name alone.
    return {
        nerinPreset("4K DCI", 4096, 2160, 60),   nerinPreset("4K UHD", 3840, 2160, 60),
        nerinPreset("Full HD", 1920, 1080, 60),  nerinPreset("3K", 3072, 1728, 100),
        nerinPreset("2.8K", 2800, 1575, 120),    nerinPreset("QHD", 2560, 1440, 144),
        nerinPreset("Full HD", 1920, 1080, 144), nerinPreset("Full HD", 1920, 1080, 250),
    };
}

bool NerinPlatformDefinition::isCanvasCapacityAllowed(const CanvasCapacity &capacity) const
{
    if (isCanvasCapacityPreset(capacity))
        return true;
    // A capacity that is neither a preset nor marked custom is refused, even if its size would
    // fit.
    if (!capacity.customResolution)
        return false;
    const int width = capacity.resolution.width();
    const int height = capacity.resolution.height();
    if (width < MinimumCanvasSide || width > MaximumCanvasWidth || width % 2 != 0)
        return false;
    if (height < MinimumCanvasSide || height > MaximumCanvasHeight)
        return false;
    // Widened before multiplying, so the product is computed in 64 bits.
    const qint64 pixels = qint64(width) * height;
    // Two ceilings apply: a fixed one, and one that depends on the frame rate and the
    // ultra-low-latency setting.
    return pixels <= MaximumCanvasPixels && pixels <= capacity.frameRate.pixelCapacity(capacity.ultraLowLatency);
}

void NerinPlatformDefinition::clampCanvasCapacity(CanvasCapacity &capacity) const
{
    if (!capacity.customResolution)
        return;
    int width = std::clamp(capacity.resolution.width(), MinimumCanvasSide, MaximumCanvasWidth);
    // Rounds an odd width down, since the check demands an even one: 2561 becomes 2560.
    width -= width % 2;
    int height = std::clamp(capacity.resolution.height(), MinimumCanvasSide, MaximumCanvasHeight);
    const qint64 limit =
        std::min<qint64>(capacity.frameRate.pixelCapacity(capacity.ultraLowLatency), MaximumCanvasPixels);
    // Only the height gives way when there are too many pixels; the width is kept. With a limit of
    // 8000000 and a width of 3840, the division rounds down to 2083, giving 7998720 pixels;
    // rounding up would exceed the limit.
    if (limit < qint64(width) * height)
        height = int(limit / width);
    capacity.setResolution(QSize(width, height));
}

CanvasCapacity NerinPlatformDefinition::defaultCanvasCapacity() const
{
    // Same size and rate as the "4K UHD" preset, so a change to either should consider the other.
    return CanvasCapacity(QSize(3840, 2160), FrameRate(60, false));
}

bool NerinPlatformDefinition::isLowLatencyRequired(const CanvasProperties &) const
{
    return false;
}

quint32 NerinPlatformDefinition::maximumFrameDelay() const
{
    return 4;
}

quint32 NerinPlatformDefinition::maximumStoredFrames() const
{
    return 12;
}

/*
 * Streams the output overrides and sums them up in one number. The still image is a variant,
 * written as an index followed by the value of that alternative, while older streams give a bare
 * pattern number. The image and the flag that shows it are independent: the setters change the
 * flag and leave the image.
 */
#include "zentavo_objects/VideoModeState.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"

namespace {

constexpr uint16_t LastVersionWithPatternNumber = 426;
constexpr uint16_t LastVersionWithoutOverrideFlags = 440;

// The "variant" block of the registry.
constexpr uint32_t VariantCode = 39;

// Both are stream values, so changing them would make existing streams read as the other
// alternative.
constexpr quint32 PatternIndex = 0;
constexpr quint32 FrameIndex = 1;

} // namespace

void VideoModeState::read(InStream &in)
{
    readBaseBlock(in);
    const uint16_t version = in.version();
    if (version > LastVersionWithPatternNumber) {
        in.beginType(VariantCode);
        quint32 index = 0;
        in >> index;
        // The width of the value depends on the index: one byte for a pattern, four for a frame.
        // Any other index leaves the still image as it was.
        if (index == PatternIndex) {
            quint8 pattern = 0;
            in >> pattern;
            stillImage = TestPatternType(pattern);
        } else if (index == FrameIndex) {
            quint32 frame = 0;
            in >> frame;
            stillImage = frame;
        }
        in.endType(VariantCode);
    } else {
        quint16 pattern = 0;
        in >> pattern;
        stillImage = TestPatternType(pattern);
    }
    in >> testPatternEnabled >> freeze >> blackout >> mirelVideo;
    if (version > LastVersionWithoutOverrideFlags)
        in >> overrideFlag >> fallbackFlag;
}

void VideoModeState::write(OutStream &out) const
{
    out.beginType(VariantCode, true);
    if (const TestPatternType *pattern = std::get_if<TestPatternType>(&stillImage))
        out << PatternIndex << quint8(*pattern);
    else
        out << FrameIndex << std::get<quint32>(stillImage);
    out.endType(VariantCode);
    out << testPatternEnabled << freeze << blackout << mirelVideo << overrideFlag << fallbackFlag;
}

std::unique_ptr<Archive::ObjectBase> VideoModeState::clone() const
{
    auto copy = std::make_unique<VideoModeState>(*this);
    copy->setId(Archive::INVALID_OBJECT);
    return copy;
}

void VideoModeState::setMode(bool enabled)
{
    testPatternEnabled = enabled;
    fallbackFlag = false;
}

void VideoModeState::clearStillImage()
{
    testPatternEnabled = false;
    fallbackFlag = false;
}

int VideoModeState::overridePriority() const
{
    // The order does not affect the result, as each flag gives the same 1; the fallback flag does
    // not count.
    for (bool flag : {overrideFlag, testPatternEnabled, freeze, blackout, mirelVideo})
        if (flag)
            return 1;
    return 0;
}

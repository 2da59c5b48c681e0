/*
 * Reads, writes, compares and edits the video output settings. Reading walks the stream strictly
 * in order and uses the version to decide which fields are present and in which form; a setting
 * missing from an old stream keeps the value the object already had. Writing knows just the newest
 * layout and must match the newest path of read field by field. The camera part is a base class
 * with its own comparison and can be moved in as a whole.
 */
#include "zentavo_objects/VideoProperties.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include <algorithm>

namespace {

// A frame-remapping block (its alternative at the least) and an override entry (a fixture id and
// a parameters block).
constexpr uint64_t MinimumRemappingBlockBytes = Archive::minimumBytes<Archive::TypeBlock, quint8>();
constexpr uint64_t MinimumOverrideBytes = Archive::minimumBytes<quint32, Archive::TypeBlock>();

void readFrameRemapping(InStream &in, std::vector<FrameRemappingSettings> &list)
{
    // Reading replaces the list instead of appending to what the object held.
    list.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Vector, MinimumRemappingBlockBytes, [&] {
        FrameRemappingSettings settings;
        readValueBlock(in, settings);
        list.push_back(settings);
    });
}

void writeFrameRemapping(OutStream &out, const std::vector<FrameRemappingSettings> &list)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Vector, list,
                               [&](const FrameRemappingSettings &settings) { writeValueBlock(out, settings); });
}

void readOverrides(InStream &in, std::map<quint32, HiddenMarkerParameters> &overrides)
{
    overrides.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumOverrideBytes, [&] {
        quint32 fixtureId = 0;
        in >> fixtureId;
        // A repeated id reads into the entry already there.
        readValueBlock(in, overrides[fixtureId]);
    });
}

void writeOverrides(OutStream &out, const std::map<quint32, HiddenMarkerParameters> &overrides)
{
    // The map yields ascending fixture ids, so the order in the stream does not depend on how the
    // entries were added.
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, overrides, [&](const auto &entry) {
        out << entry.first;
        writeValueBlock(out, entry.second);
    });
}

} // namespace

FrameRate frameRateFromLegacyCode(quint8 code)
{
    // Codes 0, 3 and 6 are the flagged forms of 24, 30 and 60. Code 7 and all higher values give
    // 60 without the flag, so an unknown code still yields a rate.
    switch (code) {
    case 0:
        return {24, true};
    case 1:
        return {24, false};
    case 2:
        return {25, false};
    case 3:
        return {30, true};
    case 4:
        return {30, false};
    case 5:
        return {50, false};
    case 6:
        return {60, true};
    default:
        return {60, false};
    }
}

bool VideoCameraProperties::operator==(const VideoCameraProperties &other) const
{
    return frameRemappingEnabled == other.frameRemappingEnabled && frameRemapping == other.frameRemapping &&
        quentSettings == other.quentSettings && hiddenMarkerLockEnabled == other.hiddenMarkerLockEnabled &&
        hiddenMarkers == other.hiddenMarkers && hiddenMarkerOverrides == other.hiddenMarkerOverrides;
}

void VideoProperties::read(InStream &in)
{
    const uint16_t version = in.version();
    readBaseBlock(in);
    readValueBlock(in, outputColourSpace);
    in >> outputBitDepth;
    if (version <= LastVersionWithExtraDepthByte) {
        // The extra byte sits between bit depth and frame delay and has to be consumed to keep the
        // following fields aligned.
        quint8 dropped = 0;
        in >> dropped;
    }
    in >> frameDelay;

    if (version > LastVersionWithByteGenlockSource) {
        in >> genlockSource;
    } else {
        // The kind takes one byte here, so the key's own stream operator, which reads a uint32,
        // does not fit.
        quint8 kind = 0;
        quint8 index = 0;
        in >> kind >> index;
        // These streams wrote "no internal source" as index 255; it means the internal source.
        if (kind == VideoInputKey::Internal && index == 255)
            index = 0;
        genlockSource = VideoInputKey{kind, index};
    }

    if (version > LastVersionWithPlainFrameRate) {
        in >> genlockFrameRate;
    } else if (version > LastVersionWithFrameRateCode) {
        double rate = 0.0;
        in >> rate;
        // Rates below LowestPlainFrameRate are raised to it. The plain number comes without a
        // flag, so false is passed.
        genlockFrameRate = FrameRate(std::max(rate, LowestPlainFrameRate), false);
    } else {
        quint8 code = 0;
        in >> code;
        genlockFrameRate = frameRateFromLegacyCode(code);
    }

    if (version > LastVersionWithoutPhaseOffset) {
        phaseOffsetType = readEnum8<PhaseOffsetType>(in);
        in >> phaseOffsetFraction;
    }
    if (version > LastVersionWithoutMultiplication)
        in >> frameRateMultiplicationFactor;
    if (version > LastVersionWithoutRemappingFlag)
        in >> frameRemappingEnabled;
    if (version > LastVersionWithoutFrameRemapping)
        readFrameRemapping(in, frameRemapping);

    in >> inputRotation >> lowLatencyEnabled;
    if (version > LastVersionWithoutLowLatencyRequired)
        in >> lowLatencyRequired;

    // Fields of old streams that nothing uses any more.
    if (version >= 3 && version <= 124) {
        quint32 dropped = 0;
        in >> dropped;
    }
    // Version 12 holds all three dropped fields in this order, version 11 the first two, and
    // version 20 the first alone.
    if (version == 11 || version == 12) {
        quint16 dropped = 0;
        in >> dropped;
    }
    if (version == 12) {
        bool dropped = false;
        in >> dropped;
    }
    // This value is not dropped: it is read into what legacyVideoImage() refers to.
    if (version >= FirstVersionWithVideoImage && version <= LastVersionWithVideoImage)
        in >> legacyVideoImage();

    // These versions hold nothing more of this object, and reading on would consume bytes that
    // belong to whatever comes next.
    if (version <= LastVersionWithoutQuentSettings)
        return;
    readValueBlock(in, quentSettings);
    if (version <= LastVersionWithoutHiddenMarkers)
        return;
    readValueBlock(in, hiddenMarkers);
    readOverrides(in, hiddenMarkerOverrides);
    in >> hiddenMarkerLockEnabled;
}

void VideoProperties::write(OutStream &out) const
{
    writeValueBlock(out, outputColourSpace);
    out << outputBitDepth << frameDelay << genlockSource << genlockFrameRate;
    writeEnum8(out, phaseOffsetType);
    out << phaseOffsetFraction << frameRateMultiplicationFactor << frameRemappingEnabled;
    writeFrameRemapping(out, frameRemapping);
    out << inputRotation << lowLatencyEnabled << lowLatencyRequired;
    writeValueBlock(out, quentSettings);
    writeValueBlock(out, hiddenMarkers);
    writeOverrides(out, hiddenMarkerOverrides);
    out << hiddenMarkerLockEnabled;
}

std::unique_ptr<Archive::ObjectBase> VideoProperties::clone() const
{
    return copyWithoutId(*this);
}

void VideoProperties::setGenlockSettings(const VideoInputKey &source, const FrameRate &frameRate,
                                         PhaseOffsetType offsetType, double offset)
{
    // The four values are stored as given, without the lower bound that read applies to plain
    // rates.
    genlockSource = source;
    genlockFrameRate = frameRate;
    phaseOffsetType = offsetType;
    phaseOffsetFraction = offset;
}

FrameRemappingSettings VideoProperties::frameRemappingSettings(size_t index) const
{
    // An index past the end gives default settings and does not grow the list.
    return index < frameRemapping.size() ? frameRemapping[index] : FrameRemappingSettings();
}

void VideoProperties::setFrameRemappingSettings(size_t index, const FrameRemappingSettings &settings)
{
    // Index 2 on an empty list makes three entries, with 0 and 1 at their defaults, which is what
    // frameRemappingSettings returned for them before. The longer list still compares as different
    // from a shorter one.
    if (index >= frameRemapping.size())
        frameRemapping.resize(index + 1);
    frameRemapping[index] = settings;
}

void VideoProperties::takeCameraProperties(CameraProperties &&source)
{
    // The cast limits the move to the camera part; the genlock, colour space and other output
    // settings stay.
    static_cast<CameraProperties &>(*this) = std::move(source);
    // A moved-from container has unspecified content, so both are emptied explicitly. The source
    // must therefore not be this object's own camera part, whose lists would be emptied too.
    source.frameRemapping.clear();
    source.hiddenMarkerOverrides.clear();
}

bool VideoProperties::operator==(const VideoProperties &other) const
{
    // The camera part is compared through its base class, so a new camera field belongs in that
    // operator and a new output field in this one.
    return outputColourSpace == other.outputColourSpace && outputBitDepth == other.outputBitDepth &&
        frameDelay == other.frameDelay && genlockSource == other.genlockSource &&
        genlockFrameRate == other.genlockFrameRate && phaseOffsetType == other.phaseOffsetType &&
        phaseOffsetFraction == other.phaseOffsetFraction &&
        frameRateMultiplicationFactor == other.frameRateMultiplicationFactor && inputRotation == other.inputRotation &&
        lowLatencyEnabled == other.lowLatencyEnabled && lowLatencyRequired == other.lowLatencyRequired &&
        static_cast<const CameraProperties &>(*this) == static_cast<const CameraProperties &>(other);
}

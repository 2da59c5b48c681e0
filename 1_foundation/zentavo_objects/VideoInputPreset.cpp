/*
 * Compares, resets and streams the processing settings of one video input. readBlock builds a
 * preset with defaults, lets the stream operator fill in the body, then consumes what old streams
 * put behind the block. Fields that an old layout lacks either keep those defaults or are set
 * explicitly, so construction has to come before reading. The kind of the key decides whether the
 * colour format and range are streamed and compared. Writing knows just the newest layout.
 */
#include "zentavo_objects/VideoInputPreset.h"

#include "zentavo_objects/ActiveAreaPreset.h"
#include "zentavo_objects/ColourSpace.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

constexpr uint16_t LastVersionWithKeyOutside = 5;
constexpr uint16_t LastVersionWithInternalFormat = 7;
constexpr uint16_t LastVersionWithOldActiveAreaMode = 13;
constexpr uint16_t LastVersionWithForcedColourSpace = 15;
constexpr uint16_t LastVersionWithoutShadows = 16;
constexpr uint16_t LastVersionWithOldActiveArea = 249;
constexpr uint16_t LastVersionWithColourSpaceBlock = 319;

constexpr std::array<qint16, 10> DefaultProcAmp{{100, 100, 0, 100, 100, 100, 100, 100, 100, 100}};
constexpr std::array<qint16, 4> DefaultWindow{{0, 0, 1920, 1080}};
constexpr quint32 DefaultColourSpace = 3;
constexpr quint8 FromInput = 1;
constexpr quint8 Sdr = 2;

bool hasHdmiFormat(quint32 kind)
{
    return kind == VideoInputKey::Dvi || kind == VideoInputKey::Hdmi;
}

// Whether an HDMI input's stream of this version holds its colour format and range.
bool hdmiStreamHoldsFormat(uint16_t version)
{
    // Versions 300 to 305 lie in a gap without the two bytes: 299 holds them, 302 does not, 306
    // does again.
    return (version >= 291 && version <= 299) || version >= 306;
}

} // namespace

void VideoInputPreset::resetForKind()
{
    procAmp = DefaultProcAmp;
    window = DefaultWindow;
    colourSpace = DefaultColourSpace;
    // Other kinds keep whatever format and range they had; operator== ignores both for them.
    if (hasHdmiFormat(key.kind)) {
        hdmiColourFormat = 0;
        quantisationRange = 0;
    }
    hdrFormat = key.kind == VideoInputKey::Hdmi ? FromInput : Sdr;
    pq = PqLuminanceSettings();
}

bool VideoInputPreset::operator==(const VideoInputPreset &other) const
{
    if (key != other.key || procAmp != other.procAmp || window != other.window || colourSpace != other.colourSpace)
        return false;
    if (hasHdmiFormat(key.kind) &&
        (hdmiColourFormat != other.hdmiColourFormat || quantisationRange != other.quantisationRange))
        return false;
    return hdrFormat == other.hdrFormat && pq == other.pq;
}

std::unique_ptr<VideoInputPreset> VideoInputPreset::readBlock(InStream &in)
{
    const uint16_t version = in.version();
    VideoInputKey outsideKey;
    // The outside key is read before the null check, because it is there even when the block is
    // null.
    if (version <= LastVersionWithKeyOutside) {
        quint8 kind = 0;
        in >> kind >> outsideKey.index;
        outsideKey.kind = kind;
    }
    if (in.peekType() == Archive::TypeCode::Null) {
        in.beginType(Archive::TypeCode::Null);
        in.endType(Archive::TypeCode::Null);
        return nullptr;
    }
    auto preset = std::make_unique<VideoInputPreset>(outsideKey);
    readValueBlock(in, *preset);
    if (version <= LastVersionWithOldActiveArea) {
        // The area is read even when no target takes it, so that the stream moves past it. The
        // mode stays 0 up to version 13.
        QRect area;
        quint8 mode = 0;
        in >> area;
        if (version > LastVersionWithOldActiveAreaMode)
            in >> mode;
        const QVariant target = in.context(1);
        if (target.userType() == qMetaTypeId<ActiveAreaPreset *>()) {
            if (ActiveAreaPreset *activeArea = target.value<ActiveAreaPreset *>()) {
                activeArea->area = area;
                activeArea->modeByte = mode;
            }
        }
    }
    return preset;
}

InStream &operator>>(InStream &in, VideoInputPreset &preset)
{
    const uint16_t v = in.version();
    // Up to version 5 the key that readBlock passed to the constructor stays in place, and the
    // steps below that depend on the kind use it.
    if (v > LastVersionWithKeyOutside) {
        quint8 kind = 0;
        in >> kind >> preset.key.index;
        preset.key.kind = kind;
    }
    if (v <= LastVersionWithColourSpaceBlock) {
        ColourSpace dropped;
        readValueBlock(in, dropped);
    }
    for (int i = 0; i < 4; ++i)
        in >> preset.procAmp[size_t(i)];
    // These streams hold four processing values and three unused ones; the six shadow and
    // highlight values keep what the preset had, 100 each after construction.
    if (v <= LastVersionWithoutShadows) {
        qint16 dropped = 0;
        in >> dropped >> dropped >> dropped;
    } else {
        for (size_t i = 4; i < preset.procAmp.size(); ++i)
            in >> preset.procAmp[i];
    }
    for (qint16 &value : preset.window)
        in >> value;
    quint8 colourSpace = 0;
    in >> colourSpace;
    preset.colourSpace = v <= LastVersionWithForcedColourSpace ? DefaultColourSpace : colourSpace;

    const quint32 kind = preset.key.kind;
    bool readFormat = false;
    if (kind == VideoInputKey::Dvi)
        readFormat = v > LastVersionWithInternalFormat;
    else if (kind == VideoInputKey::Hdmi)
        readFormat = hdmiStreamHoldsFormat(v);
    if (readFormat) {
        in >> preset.hdmiColourFormat >> preset.quantisationRange;
    } else if (hasHdmiFormat(kind)) {
        // The stream had no format for this kind and version, for example HDMI at 302, so both
        // fall back to 0.
        preset.hdmiColourFormat = 0;
        preset.quantisationRange = 0;
    }

    if (v > LastVersionWithColourSpaceBlock) {
        readPqLuminanceSettingsWithFormat(in, preset.hdrFormat, preset.pq);
    } else {
        // The constructor chose the transfer function before the key was read from the block, so
        // it is derived again from the kind now known: 1 for HDMI, 2 otherwise.
        preset.hdrFormat = kind == VideoInputKey::Hdmi ? FromInput : Sdr;
        preset.pq.scale = 1.0;
        preset.pq.capToContent = true;
    }
    return in;
}

OutStream &operator<<(OutStream &out, const VideoInputPreset &preset)
{
    // The kind takes one byte here, unlike the uint32 of the key's own stream operator, so that
    // operator does not fit.
    out << quint8(preset.key.kind) << preset.key.index;
    for (qint16 value : preset.procAmp)
        out << value;
    for (qint16 value : preset.window)
        out << value;
    out << quint8(preset.colourSpace);
    if (hasHdmiFormat(preset.key.kind))
        out << preset.hdmiColourFormat << preset.quantisationRange;
    writePqLuminanceSettingsWithFormat(out, preset.hdrFormat, preset.pq);
    return out;
}

#include "zentavo_objects/Preset.h"

#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/ObsoleteMaskProperties.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

// Stream form, in order: string name; uint8 kinds; uint32 fade time; uint8 transition; bool
// recorded; the colour block (104 or NULL); the position block (105 or NULL); the video input
// key; a map block (tag 8) of a uint32 count and per entry the key and a block of 106; the active
// area block (170 or NULL); the Spectrel block (211 or NULL).
//
// Older streams: up to 99 the transition byte is dropped; before 283 there is no recorded flag;
// up to 249 a single input preset block (with the old active area behind it) stands in place of
// the key, the map and the active area; 300 to 500 hold an obsolete masking block (200 or NULL)
// after the active area; up to 319 there is no Spectrel block and the edit preset (id 0) gets an
// empty one; up to 6 the edit preset takes over the group placements the groups of the stream
// held (legacyGroupPlacements).

namespace {

constexpr uint16_t LastVersionWithoutTransition = 99;
constexpr uint16_t LastVersionWithSingleInput = 249;
constexpr uint16_t FirstVersionWithRecordedFlag = 283;
constexpr uint16_t FirstVersionWithMaskingBlock = 300;
constexpr uint16_t LastVersionWithMaskingBlock = 500;
constexpr uint16_t FirstVersionWithSpectrel = 320;
constexpr uint16_t LastVersionWithGroupPlacements = 6;

constexpr uint32_t ObsoleteMaskingPresetCode = 200;
constexpr Archive::ObjectId EditPresetId = 0;

// An input key (kind, index) and its settings block or the NULL block.
constexpr uint64_t MinimumPresetEntryBytes = Archive::minimumBytes<quint32, quint8, Archive::TypeBlock>();

// True (and the NULL block consumed) when the next block is NULL.
bool readNull(InStream &in)
{
    if (in.peekType() != Archive::TypeCode::Null)
        return false;
    in.beginType(Archive::TypeCode::Null);
    in.endType(Archive::TypeCode::Null);
    return true;
}

void writeNull(OutStream &out)
{
    out.beginType(Archive::TypeCode::Null, false);
    out.endType(Archive::TypeCode::Null);
}

// An optional part: NULL frees it; otherwise a fresh part is read from a block of its own code
// and replaces it. A block of any other code fails with the stream's tag mismatch.
template<class T> void readPart(InStream &in, std::unique_ptr<T> &part)
{
    if (readNull(in)) {
        part.reset();
        return;
    }
    auto fresh = std::make_unique<T>();
    readValueBlock(in, *fresh);
    part = std::move(fresh);
}

template<class T> void writePart(OutStream &out, const std::unique_ptr<T> &part)
{
    if (part)
        writeValueBlock(out, *part);
    else
        writeNull(out);
}

void skipObsoleteMaskingBlock(InStream &in)
{
    if (readNull(in))
        return;
    in.beginType(ObsoleteMaskingPresetCode);
    ObsoleteMaskProperties dropped;
    readValueBlock(in, dropped);
    in.endType(ObsoleteMaskingPresetCode);
}

template<class T> std::unique_ptr<T> copyOf(const T &part)
{
    return std::make_unique<T>(part);
}

// Resets context value 1 however the read of an old input block ends.
class ContextGuard
{
public:
    ContextGuard(InStream &in, int index, const QVariant &value) : m_in(in), m_index(index)
    {
        m_in.setContext(index, value);
    }
    ~ContextGuard() { m_in.setContext(m_index, QVariant()); }
    ContextGuard(const ContextGuard &) = delete;
    ContextGuard &operator=(const ContextGuard &) = delete;

private:
    InStream &m_in;
    int m_index;
};

} // namespace

Preset::Preset(const Preset &other)
    : Archive::ObjectBase(other),
      name(other.name),
      kinds(other.kinds),
      fadeTimeMs(other.fadeTimeMs),
      transition(other.transition),
      recorded(other.recorded),
      videoInput(other.videoInput)
{
    setId(Archive::INVALID_OBJECT);
    mergeFrom(other);
}

Preset &Preset::operator=(const Preset &other)
{
    if (this == &other)
        return *this;
    name = other.name;
    kinds = other.kinds;
    fadeTimeMs = other.fadeTimeMs;
    transition = other.transition;
    recorded = other.recorded;
    videoInput = other.videoInput;
    mergeFrom(other);
    return *this;
}

Preset::~Preset() = default;

std::optional<quint32> Preset::idBeingRead(const InStream &in)
{
    const QVariant id = in.context(0);
    if (!id.isValid())
        return std::nullopt;
    return id.toUInt();
}

void Preset::read(InStream &in)
{
    readBaseBlock(in);
    const uint16_t version = in.version();
    const std::optional<quint32> id = idBeingRead(in);
    const bool isEditPreset = id && *id == EditPresetId;

    quint8 kindBits = 0;
    quint8 transitionByte = 0;
    in >> name >> kindBits >> fadeTimeMs >> transitionByte;
    kinds = Kinds(kindBits);
    transition = Transition::Fade;
    if (version > LastVersionWithoutTransition) {
        if (transitionByte <= quint8(Transition::FadeThroughBlack))
            transition = Transition(transitionByte);
        else
            logMessage(LogPriorities::Warning, "Preset %s: unknown transition %u; fading is taken", qPrintable(name),
                       unsigned(transitionByte));
    }
    if (version >= FirstVersionWithRecordedFlag)
        in >> recorded;
    readPart(in, colourPreset);
    readPart(in, positionPreset);

    if (version > LastVersionWithSingleInput) {
        in >> videoInput;
        videoInputPresets.clear();
        Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumPresetEntryBytes, [&] {
            VideoInputKey key;
            in >> key;
            std::unique_ptr<VideoInputPreset> settings;
            readPart(in, settings);
            // An entry without settings (never written by this system) is dropped: every entry
            // of the map has settings.
            if (settings)
                videoInputPresets[key] = std::move(settings);
            else
                videoInputPresets.erase(key);
        });
        readPart(in, activeAreaPreset);
    } else {
        auto area = std::make_unique<ActiveAreaPreset>();
        std::unique_ptr<VideoInputPreset> settings;
        {
            const ContextGuard guard(in, 1, QVariant::fromValue(area.get()));
            settings = VideoInputPreset::readBlock(in);
        }
        if (settings) {
            videoInput = settings->key;
            videoInputPresets[settings->key] = std::move(settings);
            activeAreaPreset = std::move(area);
        }
    }

    if (version >= FirstVersionWithMaskingBlock && version <= LastVersionWithMaskingBlock)
        skipObsoleteMaskingBlock(in);

    if (version >= FirstVersionWithSpectrel) {
        readPart(in, spectrelPreset);
    } else if (isEditPreset) {
        spectrelPreset = std::make_unique<SpectrelPreset>();
        kinds |= SpectrelColourSpace;
    }

    if (version <= LastVersionWithGroupPlacements && isEditPreset) {
        // The edit preset takes the placements over, so none is left for a later project.
        std::map<quint32, GroupPlacement> &placements = legacyGroupPlacements();
        if (positionPreset)
            positionPreset->addGroupPlacements(placements);
        placements.clear();
    }
}

void Preset::write(OutStream &out) const
{
    out << name << quint8(kinds) << fadeTimeMs << quint8(transition) << recorded;
    writePart(out, colourPreset);
    writePart(out, positionPreset);
    out << videoInput;
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, videoInputPresets, [&](const auto &entry) {
        out << entry.first;
        writePart(out, entry.second);
    });
    writePart(out, activeAreaPreset);
    writePart(out, spectrelPreset);
}

std::unique_ptr<Archive::ObjectBase> Preset::clone() const
{
    return std::make_unique<Preset>(*this);
}

const VideoInputPreset *Preset::videoInputPreset(const VideoInputKey &key) const
{
    const auto found = videoInputPresets.find(key);
    return found == videoInputPresets.end() ? nullptr : found->second.get();
}

VideoInputPreset *Preset::videoInputPreset(const VideoInputKey &key)
{
    const auto found = videoInputPresets.find(key);
    return found == videoInputPresets.end() ? nullptr : found->second.get();
}

void Preset::setColourPreset(std::unique_ptr<ColourPreset> &part)
{
    colourPreset.swap(part);
    updateKind(Colour, bool(colourPreset));
}

void Preset::setPositionPreset(std::unique_ptr<PositionPreset> &part)
{
    positionPreset.swap(part);
    updateKind(Position, bool(positionPreset));
}

void Preset::setActiveAreaPreset(std::unique_ptr<ActiveAreaPreset> &part)
{
    activeAreaPreset.swap(part);
    updateVideoInputKind();
}

void Preset::setSpectrelPreset(std::unique_ptr<SpectrelPreset> &part)
{
    spectrelPreset.swap(part);
    updateKind(SpectrelColourSpace, bool(spectrelPreset));
}

void Preset::setVideoInput(const VideoInputKey &key)
{
    if (key == videoInput)
        return;
    videoInput = key;
    updateVideoInputKind();
}

void Preset::setVideoInputPreset(std::unique_ptr<VideoInputPreset> &part)
{
    if (!part)
        return;
    std::unique_ptr<VideoInputPreset> &stored = videoInputPresets[part->key];
    stored.swap(part);
    updateVideoInputKind();
}

void Preset::updateKind(Kind kind, bool present)
{
    kinds.setFlag(kind, present);
}

void Preset::updateVideoInputKind()
{
    updateKind(VideoInput, videoInputPresets.count(videoInput) ? true : bool(activeAreaPreset));
}

void Preset::swapContent(Kinds &otherKinds, std::unique_ptr<VideoInputPreset> &input,
                         std::unique_ptr<ActiveAreaPreset> &area, std::unique_ptr<ColourPreset> &colour,
                         std::unique_ptr<PositionPreset> &position, std::unique_ptr<SpectrelPreset> &spectrel)
{
    std::swap(kinds, otherKinds);
    setVideoInputPreset(input);
    setActiveAreaPreset(area);
    setColourPreset(colour);
    setPositionPreset(position);
    setSpectrelPreset(spectrel);
}

void Preset::mergePositionPreset(std::unique_ptr<PositionPreset> &holder)
{
    if (!holder)
        return;
    auto previous = std::make_unique<PositionPreset>();
    for (const auto &[groupId, placement] : holder->placements()) {
        const GroupPlacement replaced =
            positionPreset ? positionPreset->replaceGroupPlacement(groupId, placement) : GroupPlacement();
        previous->addGroupPlacement(groupId, replaced.offset, replaced.anchorPos, replaced.rotation);
    }
    holder = std::move(previous);
}

quint32 Preset::mergeFrom(const Preset &source)
{
    quint32 changes = 0;
    if (source.colourPreset && (!colourPreset || *colourPreset != *source.colourPreset)) {
        colourPreset = copyOf(*source.colourPreset);
        changes |= ColourChanged;
    }
    if (source.positionPreset && (!positionPreset || positionPreset->differs(*source.positionPreset))) {
        positionPreset = copyOf(*source.positionPreset);
        changes |= PositionChanged;
    }
    for (const auto &[key, settings] : source.videoInputPresets) {
        std::unique_ptr<VideoInputPreset> &here = videoInputPresets[key];
        if (!here || *here != *settings) {
            here = copyOf(*settings);
            changes |= InputSettingsChanged;
        }
    }
    if (source.activeAreaPreset && (!activeAreaPreset || activeAreaPreset->differs(*source.activeAreaPreset))) {
        activeAreaPreset = copyOf(*source.activeAreaPreset);
        changes |= ActiveAreaChanged;
    }
    if (source.spectrelPreset && (!spectrelPreset || *spectrelPreset != *source.spectrelPreset)) {
        spectrelPreset = copyOf(*source.spectrelPreset);
        changes |= SpectrelChanged;
    }
    return changes;
}

QString presetDisplayName(const Preset &preset, std::optional<double> userNumber)
{
    if (!preset.name.isEmpty())
        return preset.name;
    qint64 number = std::numeric_limits<qint32>::max();
    if (userNumber && std::isfinite(*userNumber))
        number = qint64(std::trunc(std::clamp(*userNumber, double(std::numeric_limits<qint32>::min()),
                                              double(std::numeric_limits<qint32>::max()))));
    return QCoreApplication::translate("QObject", "Preset %1").arg(number);
}

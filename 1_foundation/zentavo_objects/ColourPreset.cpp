/*
 * Resolves which colour settings apply to a fixture or group, edits the overrides, turns the
 * enabled global stages into a corrector list, and streams the whole record. Lookups go from the
 * most specific level to the global one: a reference is first resolved to its group, which for a
 * fixture means reading it from the database, and then the map of that setting is searched by
 * object id. Edits go to the map of the reference's own level and resolve no group. The stream
 * operators share the map and block helpers, and their order of parts is the format.
 */
#include "zentavo_objects/ColourPreset.h"

#include "zentavo_objects/ColourCurveCorrector.h"
#include "zentavo_objects/ColourLutColourCorrector.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/ColourReplaceCorrector.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FourteenWayColourCorrector.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"

namespace {

// The versions from which each part of the record is in the stream.
constexpr uint16_t LastVersionWithSecondParameterMap = 4;
constexpr uint16_t FirstVersionWithGains = 5;
constexpr uint16_t FirstVersionWithReplaceAndCorrection = 161;
constexpr uint16_t FirstVersionWithCurves = 301;
constexpr uint16_t FirstVersionWithLut = 361;
constexpr uint16_t FirstVersionWithVeridel = 500;

// A uint32 key and a value block at the least.
constexpr uint64_t MinimumOverrideEntryBytes = Archive::minimumBytes<quint32, Archive::TypeBlock>();

bool isFixture(const Archive::ObjectRef &ref)
{
    return !ref.isNull() && ref.arrayId == FIXTURE_ARRAY_ID;
}

bool isGroup(const Archive::ObjectRef &ref)
{
    return !ref.isNull() && ref.arrayId == GROUP_ARRAY_ID;
}

template<class Value> void writeMap(OutStream &out, const std::map<quint32, Value> &map)
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, map, [&](const auto &entry) {
        out << entry.first;
        writeValueBlock(out, entry.second);
    });
}

// Old entries are cleared first, so the map ends up with the stream's entries alone and not a
// mixture with what the record held.
template<class Value> void readMap(InStream &in, std::map<quint32, Value> &map)
{
    map.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, MinimumOverrideEntryBytes, [&] {
        quint32 key = 0;
        in >> key;
        // A new entry starts from the value type's defaults, so fields that an older block lacks
        // keep those defaults and not the global settings.
        readValueBlock(in, map.try_emplace(key).first->second);
    });
}

// The override of the resolved group, or null.
template<class Value> const Value *groupEntry(const std::map<quint32, Value> &map, const Archive::ObjectRef &ref)
{
    const std::optional<Archive::ObjectRef> group = ColourPreset::groupOverrideRef(ref);
    if (!group)
        return nullptr;
    const auto found = map.find(group->objectId);
    return found == map.end() ? nullptr : &found->second;
}

template<class Value> bool mapsEqual(const std::map<quint32, Value> &a, const std::map<quint32, Value> &b)
{
    // The sizes are compared first because std::equal walks the second map by the length of the
    // first and would run past a shorter one. Both maps are sorted by key, so equal maps pair up
    // entry by entry.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
               return x.first == y.first && x.second == y.second;
           });
}

} // namespace

// A group reference comes back as it is, without a check that the group exists; a fixture
// reference costs a database read on each call. Callers that need several settings of one fixture
// repeat that read.
std::optional<Archive::ObjectRef> ColourPreset::groupOverrideRef(const Archive::ObjectRef &ref)
{
    if (isGroup(ref))
        return ref;
    if (!isFixture(ref))
        return std::nullopt;
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(ref);
        const Fixture *fixture = object.as<Fixture>();
        // The pointer is null when the object is not a Fixture, so it is tested before the group
        // id is read through it.
        if (!fixture || fixture->groupId == Archive::INVALID_OBJECT)
            return std::nullopt;
        // The group is taken from the fixture's own database, which need not be the current one.
        return Archive::ObjectRef(ref.databaseId, GROUP_ARRAY_ID, fixture->groupId);
    } catch (const Archive::archive_exception &) {
        // A database or array that does not exist holds no fixture.
        return std::nullopt;
    }
}

const ColourParameters &ColourPreset::parametersFor(const Archive::ObjectRef &ref) const
{
    const ColourParameters *entry = groupEntry(groupParameters, ref);
    return entry ? *entry : parameters;
}

ColourParameters &ColourPreset::editableParametersFor(const Archive::ObjectRef &ref)
{
    // The cast is sound because this method is not const, so the record itself may be changed. No
    // entry is created: without an override the result is the global parameters, and an edit
    // through it reaches every group that falls back to them. The reference to an override ends
    // when its entry is removed.
    return const_cast<ColourParameters &>(parametersFor(ref));
}

const VeridelParameters &ColourPreset::veridelParametersFor(const Archive::ObjectRef &ref) const
{
    const VeridelParameters *entry = groupEntry(groupVeridel, ref);
    return entry ? *entry : veridel;
}

VeridelParameters &ColourPreset::editableVeridelParametersFor(const Archive::ObjectRef &ref)
{
    return const_cast<VeridelParameters &>(veridelParametersFor(ref));
}

const ColourGains &ColourPreset::gainsFor(const Archive::ObjectRef &ref) const
{
    // The fixture's own entry is tried first, which also spares the database read. For fixture 7
    // in group 2 the order is fixtureGains[7], groupGains[2], then the global gains.
    if (isFixture(ref)) {
        const auto own = fixtureGains.find(ref.objectId);
        if (own != fixtureGains.end())
            return own->second;
    }
    const ColourGains *entry = groupEntry(groupGains, ref);
    return entry ? *entry : gains;
}

qint32 ColourPreset::overrideGroupOf(const Archive::ObjectRef &ref) const
{
    return isGroup(ref) && groupParameters.count(ref.objectId) ? GroupLevel : NotOverridden;
}

qint32 ColourPreset::isGainsOverridden(const Archive::ObjectRef &ref) const
{
    // Tests the levels in the same order as gainsFor, so the level reported is the one whose gains
    // that method returns; the two have to change together.
    if (isFixture(ref) && fixtureGains.count(ref.objectId))
        return FixtureLevel;
    return groupEntry(groupGains, ref) ? GroupLevel : NotOverridden;
}

void ColourPreset::setGroupParameters(const Archive::ObjectRef &ref, const ColourParameters &value)
{
    // A fixture reference matches neither case and is ignored, although parametersFor accepts one
    // and answers with its group's entry.
    if (ref.isNull())
        parameters = value;
    else if (isGroup(ref))
        groupParameters[ref.objectId] = value;
}

void ColourPreset::removeGroupParameters(const Archive::ObjectRef &ref)
{
    if (isGroup(ref))
        groupParameters.erase(ref.objectId);
}

void ColourPreset::setGains(const Archive::ObjectRef &ref, const ColourGains &value)
{
    if (ref.isNull())
        gains = value;
    else if (isFixture(ref))
        fixtureGains[ref.objectId] = value;
    else if (isGroup(ref))
        groupGains[ref.objectId] = value;
}

void ColourPreset::removeGains(const Archive::ObjectRef &ref)
{
    if (isFixture(ref))
        fixtureGains.erase(ref.objectId);
    else if (isGroup(ref))
        groupGains.erase(ref.objectId);
}

// Stages are appended behind whatever the list already holds, and their order matters because each
// one changes the colours the next one sees.
void ColourPreset::buildColourCorrectors(ColourCorrectorList &list) const
{
    if (replace.enabled)
        list.push_back(std::make_shared<ColourReplaceCorrector>(replace));
    if (correction.enabled)
        list.push_back(std::make_shared<FourteenWayColourCorrector>(correction));
    if (curves.enabled)
        list.push_back(std::make_shared<ColourCurveCorrector>(curves));
    // Leaving here keeps a preset without a table from touching the database at all.
    if (!lut.enabled)
        return;
    Archive::ConstObjectPtr table;
    try {
        table = Archive::getObject(ColourLutData::TableArrayId, lut.dataId);
    } catch (const Archive::archive_exception &) {
        // A database without the table array has no table.
        return;
    }
    // Shared ownership is passed to the corrector, so the table does not depend on the local
    // object pointer. A strength of 500 thousandths arrives as 0.5.
    const std::shared_ptr<const ColourLutData> data = table.shareAs<ColourLutData>();
    if (data && data->size() != 0)
        list.push_back(std::make_shared<ColourLutColourCorrector>(data, float(lut.strength) / 1000.0f));
}

bool ColourPreset::operator==(const ColourPreset &other) const
{
    return parameters == other.parameters && veridel == other.veridel && gains == other.gains &&
        mapsEqual(groupParameters, other.groupParameters) && mapsEqual(groupVeridel, other.groupVeridel) &&
        mapsEqual(groupGains, other.groupGains) && mapsEqual(fixtureGains, other.fixtureGains) &&
        replace == other.replace && correction == other.correction && curves == other.curves && lut == other.lut;
}

// Each version test returns at the point where an older stream ends. A version 200 stream, for
// example, gives parameters, gains, replacement and correction, and stops before the curves. A new
// part therefore belongs at the end, behind its own version test.
InStream &operator>>(InStream &in, ColourPreset &preset)
{
    const uint16_t version = in.version();
    readValueBlock(in, preset.parameters);
    readMap(in, preset.groupParameters);
    if (version <= LastVersionWithSecondParameterMap) {
        std::map<quint32, ColourParameters> dropped;
        // The second map is read in full although its content is unused, because the stream has to
        // move past it.
        readMap(in, dropped);
    }
    if (version < FirstVersionWithGains)
        return in;
    readValueBlock(in, preset.gains);
    readMap(in, preset.groupGains);
    readMap(in, preset.fixtureGains);
    if (version < FirstVersionWithReplaceAndCorrection)
        return in;
    readValueBlock(in, preset.replace);
    readValueBlock(in, preset.correction);
    if (version < FirstVersionWithCurves)
        return in;
    readValueBlock(in, preset.curves);
    if (version < FirstVersionWithLut)
        return in;
    readValueBlock(in, preset.lut);
    if (version < FirstVersionWithVeridel)
        return in;
    readValueBlock(in, preset.veridel);
    readMap(in, preset.groupVeridel);
    return in;
}

// Writes every part without looking at a version. The order must match the reading operator, with
// the Veridel parts last although the struct declares them earlier.
OutStream &operator<<(OutStream &out, const ColourPreset &preset)
{
    writeValueBlock(out, preset.parameters);
    writeMap(out, preset.groupParameters);
    writeValueBlock(out, preset.gains);
    writeMap(out, preset.groupGains);
    writeMap(out, preset.fixtureGains);
    writeValueBlock(out, preset.replace);
    writeValueBlock(out, preset.correction);
    writeValueBlock(out, preset.curves);
    writeValueBlock(out, preset.lut);
    writeValueBlock(out, preset.veridel);
    writeMap(out, preset.groupVeridel);
    return out;
}

/*
 * Checks how a colour preset picks, edits, compares and streams its settings. The lookup tests put
 * real fixtures in a test database and ask the preset for values by object reference, which
 * resolves from a fixture to its group and then to the global values. The stream tests rebuild the
 * expected bytes by hand from smaller blocks and compare them with what the preset writes, or feed
 * them to its reader. Hand-written layouts for older stream versions show that parts absent from a
 * stream keep their defaults and that no bytes are left over.
 */
#include "ObjectTestSupport.h"
#include "ProjectTestDatabase.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/StandardColourSpaces.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TextInStream.h"
#include "archive/TextOutStream.h"
#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using object_test::BytesInStream;
using object_test::ProjectTestDatabase;
using object_test::streamOf;
using testing_support::bytes;

// A default-constructed reference names no object; the lookups and setGains treat it as the global
// level.
constexpr Archive::ObjectRef globalRef;

Archive::ObjectRef fixtureRef(Archive::ObjectId id)
{
    return {Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, id};
}

Archive::ObjectRef groupRef(Archive::ObjectId id)
{
    return {Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, id};
}

// Only the boost differs from the defaults, so a test can tell from this one number which entry a
// lookup returned.
ColourParameters parametersWithBoost(quint16 boost)
{
    ColourParameters parameters;
    parameters.lowEndBoost = boost;
    return parameters;
}

ColourGains gainsOf(quint16 intensity)
{
    ColourGains gains;
    gains.intensity = intensity;
    return gains;
}

VeridelParameters veridelWithBoost(double boost)
{
    VeridelParameters parameters;
    parameters.spectralBoost = boost;
    return parameters;
}

// Gives each level its own numbers so that a result shows where it came from: group 7 uses 7 and
// 0x7777, the fixture in it 0x1111, group 9 0x9999, and the global values 1 and 0x0101. Group 9
// has gains but no parameters or veridel entry, which lets the tests see that each kind of setting
// falls back separately.
class ColourPresetLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inGroup7 = addFixture(7);
        ungrouped = addFixture(Archive::INVALID_OBJECT);
        inGroup9 = addFixture(9);
        ASSERT_EQ(database.add(GROUP_ARRAY_ID, std::make_unique<Archive::ObjectBase>(), 40), 40u);
        // Sits in the fixture array at id 50 but is a plain ObjectBase, so a lookup that trusted
        // the array id without checking the object's type would be caught.
        notAFixture = Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_ARRAY_ID, 50);
        database.add(FIXTURE_ARRAY_ID, std::make_unique<Archive::ObjectBase>(), 50);

        preset.groupParameters[7] = parametersWithBoost(7);
        preset.groupVeridel[7] = veridelWithBoost(7.0);
        preset.groupGains[7] = gainsOf(0x7777);
        preset.fixtureGains[inGroup7.objectId] = gainsOf(0x1111);
        preset.groupGains[9] = gainsOf(0x9999);
        preset.parameters = parametersWithBoost(1);
        preset.veridel = veridelWithBoost(1.0);
        preset.gains = gainsOf(0x0101);
    }

    // Stores a fixture with the given group id and returns a reference built from the id the
    // database assigned. Passing INVALID_OBJECT makes a fixture that belongs to no group.
    Archive::ObjectRef addFixture(quint32 group)
    {
        auto fixture = std::make_unique<Fixture>(0);
        fixture->groupId = group;
        return fixtureRef(database.add(FIXTURE_ARRAY_ID, std::move(fixture)));
    }

    ProjectTestDatabase database;
    ColourPreset preset;
    Archive::ObjectRef inGroup7, ungrouped, inGroup9, notAFixture;
};

TEST_F(ColourPresetLookupTest, GroupsResolveFromFixtures)
{
    EXPECT_EQ(ColourPreset::groupOverrideRef(inGroup7), groupRef(7));
    // A group reference comes back unchanged even though no group 12 was added, so the group
    // object itself need not exist.
    EXPECT_EQ(ColourPreset::groupOverrideRef(groupRef(12)), groupRef(12));
    EXPECT_FALSE(ColourPreset::groupOverrideRef(ungrouped));
    EXPECT_FALSE(ColourPreset::groupOverrideRef(notAFixture));
    EXPECT_FALSE(ColourPreset::groupOverrideRef(fixtureRef(1999)));
    EXPECT_FALSE(ColourPreset::groupOverrideRef(globalRef));
    EXPECT_FALSE(ColourPreset::groupOverrideRef({Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 0}));
    // A fixture of a database that does not exist has no group either.
    EXPECT_FALSE(ColourPreset::groupOverrideRef({44, FIXTURE_ARRAY_ID, 0}));
}

TEST_F(ColourPresetLookupTest, LookupsFallBackFromFixtureToGroupToGlobal)
{
    // Each row gives the values expected for one reference. gainsLevel is 2 when the fixture's own
    // gains apply, 3 when a group's do and -1 when the global ones do. overrideGroup is 3 only for
    // the reference to group 7 itself; a fixture in that group gives -1, and so does group 9,
    // which has only gains.
    struct Case
    {
        const char *what;
        Archive::ObjectRef ref;
        quint16 boost;
        double veridelBoost;
        quint16 gain;
        qint32 gainsLevel;
        qint32 overrideGroup;
    } cases[] = {
        {"fixture with own gains in group 7", inGroup7, 7, 7.0, 0x1111, 2, -1},
        {"fixture without a group", ungrouped, 1, 1.0, 0x0101, -1, -1},
        {"fixture in group 9 with gains only", inGroup9, 1, 1.0, 0x9999, 3, -1},
        {"group 7", groupRef(7), 7, 7.0, 0x7777, 3, 3},
        {"group 9", groupRef(9), 1, 1.0, 0x9999, 3, -1},
        {"group without entries", groupRef(3), 1, 1.0, 0x0101, -1, -1},
        {"object that is not a fixture", notAFixture, 1, 1.0, 0x0101, -1, -1},
        {"missing fixture", fixtureRef(2000), 1, 1.0, 0x0101, -1, -1},
        {"global", globalRef, 1, 1.0, 0x0101, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(preset.parametersFor(c.ref).lowEndBoost, c.boost);
        // Comparing addresses proves that the editable lookup returns the very entry the read-only
        // one finds, not a copy and not a newly created entry.
        EXPECT_EQ(&preset.editableParametersFor(c.ref), &preset.parametersFor(c.ref));
        EXPECT_EQ(preset.veridelParametersFor(c.ref).spectralBoost, c.veridelBoost);
        EXPECT_EQ(&preset.editableVeridelParametersFor(c.ref), &preset.veridelParametersFor(c.ref));
        EXPECT_EQ(preset.gainsFor(c.ref).intensity, c.gain);
        EXPECT_EQ(preset.isGainsOverridden(c.ref), c.gainsLevel);
        EXPECT_EQ(preset.overrideGroupOf(c.ref), c.overrideGroup);
    }
    EXPECT_TRUE(preset.hasVeridelOverride(7));
    EXPECT_FALSE(preset.hasVeridelOverride(9));

    // With the fixture's own entry gone the same lookup moves one level up: the gain goes from
    // 0x1111 to 0x7777 and the level from 2 to 3.
    preset.removeGains(inGroup7);
    EXPECT_EQ(preset.gainsFor(inGroup7).intensity, 0x7777);
    EXPECT_EQ(preset.isGainsOverridden(inGroup7), 3);
    // An editable lookup changes the entry that applies.
    preset.editableParametersFor(inGroup7).lowEndBoost = 70;
    EXPECT_EQ(preset.groupParameters[7].lowEndBoost, 70);
}

TEST_F(ColourPresetLookupTest, EditsTouchOnlyTheirLevel)
{
    const ColourPreset before = preset;
    ColourPreset edited = preset;
    // Lookups resolve a fixture to its group, but these edits do not: inGroup7 is in group 7,
    // which has parameters, yet setting or removing through the fixture must leave that entry as
    // it was. Otherwise an edit aimed at one fixture would change its whole group.
    edited.setGroupParameters(inGroup7, parametersWithBoost(99));
    edited.setGroupParameters({Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 1}, parametersWithBoost(99));
    edited.removeGroupParameters(inGroup7);
    edited.removeGroupParameters(globalRef);
    edited.setGains({Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 1}, gainsOf(1));
    edited.removeGains(globalRef);
    EXPECT_EQ(edited, before) << "fixture, global and foreign references leave the maps alone";

    edited.setGroupParameters({Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, Archive::INVALID_OBJECT},
                              parametersWithBoost(42));
    EXPECT_EQ(edited.parameters.lowEndBoost, 42) << "a reference with id -1 is the global one";
    edited.setGroupParameters(groupRef(3), parametersWithBoost(3));
    EXPECT_EQ(edited.groupParameters.at(3).lowEndBoost, 3);
    edited.removeGroupParameters(groupRef(7));
    EXPECT_EQ(edited.groupParameters.count(7), 0u);
    // Unlike the group parameters, gains can be set at all three levels, so the fixture reference
    // here creates an entry of its own in fixtureGains.
    edited.setGains(globalRef, gainsOf(5));
    edited.setGains(ungrouped, gainsOf(6));
    edited.setGains(groupRef(3), gainsOf(7));
    EXPECT_EQ(edited.gains.intensity, 5);
    EXPECT_EQ(edited.fixtureGains.at(ungrouped.objectId).intensity, 6);
    EXPECT_EQ(edited.groupGains.at(3).intensity, 7);
    edited.removeGains(groupRef(3));
    EXPECT_EQ(edited.groupGains.count(3), 0u);
}

TEST(ColourPresetTest, ComparesEveryPartAndEntry)
{
    ColourPreset a;
    a.fixtureGains[3] = gainsOf(1);
    a.fixtureGains[1] = gainsOf(2);
    ColourPreset b;
    b.fixtureGains[1] = gainsOf(2);
    b.fixtureGains[3] = gainsOf(1);
    EXPECT_EQ(a, b) << "insertion order does not matter";

    // Each change alters one part or entry of a copy. Adding a default-valued entry under key 0
    // must also count as a difference, because an entry that exists stops the fallback to the
    // global values even when it holds defaults.
    const std::function<void(ColourPreset &)> changes[] = {
        [](ColourPreset &p) { p.fixtureGains[3].intensity = 9; },
        [](ColourPreset &p) { p.fixtureGains[4] = gainsOf(1); },
        [](ColourPreset &p) { p.groupGains[0] = ColourGains(); },
        [](ColourPreset &p) { p.groupParameters[0] = ColourParameters(); },
        [](ColourPreset &p) { p.groupVeridel[0] = VeridelParameters(); },
        [](ColourPreset &p) { p.parameters.overdrive = true; },
        [](ColourPreset &p) { p.veridel.enabled = true; },
        [](ColourPreset &p) { p.gains.red = 0; },
        [](ColourPreset &p) { p.replace.enabled = true; },
        [](ColourPreset &p) { p.correction.colours[4].hue = 1; },
        [](ColourPreset &p) { p.curves.enabled = true; },
        [](ColourPreset &p) { p.lut.strength = 1; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        ColourPreset changed = a;
        changes[i](changed);
        // The two checks go through operator!= and operator== separately, so the operators cannot
        // disagree unnoticed.
        EXPECT_NE(changed, a) << "change " << i;
        EXPECT_FALSE(changed == a) << "change " << i;
    }
}

// A preset with every part away from its defaults.
ColourPreset samplePreset()
{
    ColourPreset preset;
    preset.parameters.luminance = 800;
    preset.veridel = veridelWithBoost(1.5);
    preset.gains = gainsOf(0x8000);
    preset.replace.enabled = true;
    preset.replace.source = QColor(10, 20, 30);
    preset.correction.enabled = true;
    preset.correction.colours[2].saturation = -50;
    preset.curves.enabled = true;
    preset.curves.setControlPoints(ColourCurves::Curve::Red, {{0.0, 0.1}, {1.0, 0.9}});
    preset.lut = {500, 0, true};
    // Key 2 is inserted before key 1 on purpose: the stream test expects key 1 first, which shows
    // that entries are written in key order, not insertion order.
    preset.groupParameters[2] = parametersWithBoost(2);
    preset.groupParameters[1] = parametersWithBoost(1);
    preset.groupGains[4] = gainsOf(4);
    preset.fixtureGains[2199] = gainsOf(5);
    preset.groupVeridel[199] = veridelWithBoost(2.0);
    return preset;
}

TEST(ColourPresetTest, StreamsItsBlocksInOrder)
{
    const ColourPreset preset = samplePreset();
    const QByteArray stream = streamOf([&](OutStream &out) { out << preset; });
    // The stream is the sequence of the parts' own blocks and maps.
    const QByteArray expected = streamOf([&](OutStream &out) {
        // Writes a map the way the preset is expected to: the Map type, a 32-bit entry count, then
        // each key bare and each value in its own block.
        auto map = [&](const auto &entries) {
            out.beginType(Archive::TypeCode::Map, true);
            out << quint32(entries.size());
            for (const auto &[key, value] : entries) {
                out << key;
                writeValueBlock(out, value);
            }
            out.endType(Archive::TypeCode::Map);
        };
        writeValueBlock(out, preset.parameters);
        map(preset.groupParameters);
        writeValueBlock(out, preset.gains);
        map(preset.groupGains);
        map(preset.fixtureGains);
        writeValueBlock(out, preset.replace);
        writeValueBlock(out, preset.correction);
        writeValueBlock(out, preset.curves);
        writeValueBlock(out, preset.lut);
        // The veridel parts come last, after the LUT, although they belong with the parameters in
        // use. Parts added in later versions follow the earlier ones, so an older stream is simply
        // a shorter one.
        writeValueBlock(out, preset.veridel);
        map(preset.groupVeridel);
    });
    EXPECT_BYTES(stream, expected);
    // The map of group parameters: tag 8, two entries, key 1 first.
    const QByteArray parametersBlock = streamOf([&](OutStream &out) { writeValueBlock(out, preset.parameters); });
    // Skipping the global parameters block lands on the first map. The 12 bytes are a two-byte
    // tag, a four-byte count, a four-byte key and the first two bytes of the value block for key
    // 1, all with the high byte first.
    EXPECT_BYTES(stream.mid(parametersBlock.size(), 12), bytes({0x00, 0x08, 0, 0, 0, 2, 0, 0, 0, 1, 0x00, 0x7C}));

    ColourPreset read;
    // Key 77 is not in the stream, so it would survive in the result if the reader only added
    // entries.
    read.fixtureGains[77] = gainsOf(77);
    BytesInStream in(stream, ProjectStreamVersion);
    in.stream() >> read;
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_EQ(read, preset) << "each map is replaced, not merged";
}

TEST(ColourPresetTest, ReadsBackFromTextStreams)
{
    ZentavoObjects::registerTypes();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("preset.txt");
    const ColourPreset preset = samplePreset();
    {
        TextOutStream out(ProjectStreamVersion);
        out.open(path);
        writeValueBlock(out, preset);
        // The marker directly follows the record, so a reader that stopped early or read too far
        // would not find 12345 here.
        out << qint32(12345);
        out.close();
    }
    TextInStream in;
    in.open(path, ProjectStreamVersion);
    ColourPreset read;
    readValueBlock(in, read);
    qint32 marker = 0;
    in >> marker;
    EXPECT_EQ(marker, 12345) << "the record ends where its writer ended it";
    EXPECT_EQ(read, preset);
}

// The colour parameters block in the layout of the stream's version (see ColourParametersTest).
void parametersBlock(OutStream &out, quint16 luminance)
{
    // The version decides which fields exist. At 4 the luminance is a bare number and four more
    // numbers close the block; at 300 the luminance is followed by the boost and one flag. From
    // 320 a presence flag precedes the luminance, and from 404 flag and value are wrapped in an
    // Optional. The order of these steps is the stream layout and must not change.
    const uint16_t v = out.version();
    out.beginType(ColourParameters::staticTypeId(), true);
    writeValueBlock(out, *colourSpacePreset(1));
    if (v >= 404)
        out.beginType(Archive::TypeCode::Optional, true);
    if (v >= 320)
        out << true;
    out << luminance;
    if (v >= 404)
        out.endType(Archive::TypeCode::Optional);
    if (v >= 180)
        out << quint16(0) << true; // low end boost, Umbrel
    if (v >= 320)
        out << false << true; // overdrive, Calvio
    if (v >= 423)
        out << false << quint16(10000); // brightness limit
    if (v >= 403)
        out << true; // extended bit depth
    if (v <= 4)
        out << quint16(1) << quint16(2) << quint16(3) << quint16(4);
    out.endType(ColourParameters::staticTypeId());
}

// The replacement block; streams up to 163 hold two values where the colour tolerance is now.
void replaceBlock(OutStream &out, const ColourReplace &replace)
{
    out.beginType(ColourReplace::staticTypeId(), true);
    // With the bound at 163, version 161 is the only one in the version table that gets this extra
    // leading value; 160 and earlier have no replacement block at all.
    if (out.version() <= ColourReplace::LastVersionWithoutColourTolerance)
        out << qint16(0);
    out << replace;
    out.endType(ColourReplace::staticTypeId());
}

// The callback takes no arguments, so it has to write exactly one complete value to the same
// stream, between the key and the end of the map.
template<class Write> void oneEntryMap(OutStream &out, quint32 key, Write writeValue)
{
    out.beginType(Archive::TypeCode::Map, true);
    out << quint32(1) << key;
    writeValue();
    out.endType(Archive::TypeCode::Map);
}

TEST(ColourPresetTest, OlderStreamsHoldAPrefixOfTheParts)
{
    const ColourGains gains = gainsOf(0x1234);
    ColourReplace replace;
    replace.enabled = true;
    replace.strength = 400;
    ColourCorrection correction;
    correction.enabled = true;
    ColourCurves curves;
    curves.enabled = true;
    const ColourLut lut{10, 0, true};
    const VeridelParameters veridel = veridelWithBoost(3.0);
    // Each stream holds what its version had; the reader must stop where the stream ends.
    auto write = [&](OutStream &out) {
        const uint16_t v = out.version();
        parametersBlock(out, 300);
        // The luminances 300, 500 and 600 differ so that a global value, a group value and the
        // value of the discarded map cannot be mistaken for one another.
        oneEntryMap(out, 5, [&] { parametersBlock(out, 500); });
        // The reader has to consume this second map to reach the end of the stream, yet key 6 must
        // not appear in groupParameters.
        if (v <= 4)
            oneEntryMap(out, 6, [&] { parametersBlock(out, 600); });
        if (v < 5)
            return;
        writeValueBlock(out, gains);
        oneEntryMap(out, 5, [&] { writeValueBlock(out, gains); });
        oneEntryMap(out, 8, [&] { writeValueBlock(out, gains); });
        if (v < 161)
            return;
        replaceBlock(out, replace);
        writeValueBlock(out, correction);
        if (v < 301)
            return;
        writeValueBlock(out, curves);
        if (v < 361)
            return;
        writeValueBlock(out, lut);
        if (v < 500)
            return;
        writeValueBlock(out, veridel);
        oneEntryMap(out, 5, [&] { writeValueBlock(out, veridel); });
    };
    // The versions come in pairs around each step, such as 160 and 161, so a threshold that is off
    // by one fails on one side. A false flag means that the part must equal its default after
    // reading.
    const struct
    {
        uint16_t version;
        bool gains, replaceAndCorrection, curves, lut, veridel;
    } cases[] = {
        {4, false, false, false, false, false},
        {5, true, false, false, false, false},
        {160, true, false, false, false, false},
        {161, true, true, false, false, false},
        {300, true, true, false, false, false},
        {301, true, true, true, false, false},
        {360, true, true, true, false, false},
        {361, true, true, true, true, false},
        {499, true, true, true, true, false},
        {500, true, true, true, true, true},
        {ProjectStreamVersion, true, true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const QByteArray stream = streamOf(write, c.version);
        BytesInStream in(stream, c.version);
        ColourPreset read;
        in.stream() >> read;
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        EXPECT_EQ(read.parameters.luminance, std::optional<quint16>(300));
        ASSERT_EQ(read.groupParameters.size(), 1u) << "the second map of version 4 is dropped";
        EXPECT_EQ(read.groupParameters.at(5).luminance, std::optional<quint16>(500));
        EXPECT_EQ(read.gains, c.gains ? gains : ColourGains());
        EXPECT_EQ(read.groupGains.size(), c.gains ? 1u : 0u);
        EXPECT_EQ(read.fixtureGains.size(), c.gains ? 1u : 0u);
        EXPECT_EQ(read.replace, c.replaceAndCorrection ? replace : ColourReplace());
        EXPECT_EQ(read.correction, c.replaceAndCorrection ? correction : ColourCorrection());
        EXPECT_EQ(read.curves, c.curves ? curves : ColourCurves());
        EXPECT_EQ(read.lut, c.lut ? lut : ColourLut());
        EXPECT_EQ(read.veridel, c.veridel ? veridel : VeridelParameters());
        EXPECT_EQ(read.groupVeridel.size(), c.veridel ? 1u : 0u);
    }
}

TEST(ColourPresetTest, RepeatedKeysReadIntoTheSameEntry)
{
    ColourPreset preset;
    const QByteArray stream = streamOf([&](OutStream &out) {
        writeValueBlock(out, ColourParameters());
        out.beginType(Archive::TypeCode::Map, true);
        // The count is the number of stored pairs, not of distinct keys: two pairs follow, both
        // with key 4.
        out << quint32(2) << quint32(4);
        writeValueBlock(out, parametersWithBoost(1));
        out << quint32(4);
        writeValueBlock(out, parametersWithBoost(2));
        out.endType(Archive::TypeCode::Map);
        // The rest of a default preset: everything after its group parameters.
        const QByteArray all = streamOf([&](OutStream &o) { o << preset; });
        // Measures a default preset up to and including the zero count of its group parameters
        // map, so that the bytes after it can be appended to the handmade map. The map above has
        // already been ended, so the splice lines up only as long as endType adds no bytes to a
        // binary stream.
        const int head = streamOf([&](OutStream &o) {
                             writeValueBlock(o, preset.parameters);
                             o.beginType(Archive::TypeCode::Map, true);
                             o << quint32(0);
                         }).size();
        out.writeRaw(all.constData() + head, uint32_t(all.size() - head));
    });
    BytesInStream in(stream, ProjectStreamVersion);
    ColourPreset read;
    in.stream() >> read;
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    // Two pairs were read but one entry remains, and it holds the boost of the second pair, 2
    // instead of 1.
    ASSERT_EQ(read.groupParameters.size(), 1u);
    EXPECT_EQ(read.groupParameters.at(4).lowEndBoost, 2);
}

} // namespace

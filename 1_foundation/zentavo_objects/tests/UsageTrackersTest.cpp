/*
 * Tests the trackers that keep counts and reverse lookups for a project: fixtures by template and
 * node address, colour overrides and placements by group, and video inputs by key. The first tests
 * use trackers alone in memory and cover defaults, stream layouts, and what adding and removing
 * does to the counts. The tests on UsageTrackerDatabaseTest then put a small project into a
 * database and let fillUsageTrackers() derive the trackers from it. The last test builds a
 * database that lacks an array, to show that a fill that fails leaves the committed trackers as
 * they were.
 */
#include "ObjectTestSupport.h"
#include "ProjectTestDatabase.h"
#include "PythonStreams.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/UsageTrackerFill.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/CountedBlock.h"
#include "archive/EditTransaction.h"
#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace object_test;

namespace {

constexpr FixTemplateKey PanelKey(5, 5, 0x032c);
constexpr FixTemplateKey RootNodeKey(1, 2, 0x0100);
// Differs from RootNodeKey in its first part alone, so the two stay separate map entries only if
// that part is compared.
constexpr FixTemplateKey SubDeviceKey(7, 2, 0x0100);

// The id can be left out for a template that goes into the database, where the id is given on
// adding. A pitch of 0 leaves the dimensions at their defaults.
std::unique_ptr<FixtureTemplate> makeTemplate(const FixTemplateKey &key, FixtureClass fixtureClass,
                                              quint32 id = Archive::INVALID_OBJECT, double pitchMm = 0.0)
{
    auto fixtureTemplate = std::make_unique<FixtureTemplate>();
    fixtureTemplate->key = key;
    fixtureTemplate->fixtureClass = fixtureClass;
    fixtureTemplate->setId(id);
    // The size is the pixel count times the pitch, so the tracker gets the pitch back by division:
    // 2.5 gives 20 by 10 mm for 8 by 4 pixels. The pitches used in these tests have exact binary
    // forms, which lets them be compared as set members.
    if (pitchMm != 0.0)
        fixtureTemplate->setDimensions(8, 4, 8 * pitchMm, 4 * pitchMm);
    return fixtureTemplate;
}

// Node address 0 means that the fixture is not associated with a node.
std::unique_ptr<Fixture> makeFixture(quint32 templateId, quint64 nodeAddress = 0)
{
    auto fixture = std::make_unique<Fixture>(templateId);
    fixture->nodeAddress = nodeAddress;
    return fixture;
}

// A preset overriding the colour of `overridden` groups and placing `placed` groups.
std::unique_ptr<Preset> makePreset(quint32 id, std::initializer_list<quint32> overridden,
                                   std::initializer_list<quint32> placed = {})
{
    auto preset = std::make_unique<Preset>();
    preset->setId(id);
    // A part that is not asked for stays a null pointer, so the trackers also meet presets without
    // colours or without positions.
    if (overridden.size() != 0) {
        preset->colourPreset = std::make_unique<ColourPreset>();
        // Indexing the map is enough to create the entry. The tracker counts a group as overridden
        // because it is present, whatever its parameters are.
        for (quint32 group : overridden)
            preset->colourPreset->groupParameters[group];
    }
    if (placed.size() != 0) {
        preset->positionPreset = std::make_unique<PositionPreset>();
        // The coordinates are arbitrary; the tests look only at which groups are placed.
        for (quint32 group : placed)
            preset->positionPreset->addGroupPlacement(group, QPointF(1, 2), QPointF(), 0.0);
    }
    return preset;
}

// The tracker whose bytes usage_tracker_streams.py builds as "fixture tracker with two keys".
FixtureUsageTracker trackerWithTwoKeys()
{
    // The fields are set directly and not through addTemplate() and addFixture(), so the stream
    // tests do not depend on the counting code.
    FixtureUsageTracker tracker;
    tracker.fixtureCount = 3;
    tracker.rootNodeCount = 1;
    // The members are the template's object id, its use count and its two pitches: template 0 is
    // used three times at 2.5.
    tracker.templateUsage[PanelKey] = TemplateUsage{0, 3, 2.5, 2.5};
    tracker.templateUsage[RootNodeKey] = TemplateUsage{1, 1, 0.0, 0.0};
    tracker.templateIndices[PanelKey] = 0;
    tracker.templateIndices[RootNodeKey] = 1;
    // The bit number is the object id of the template, here 1 as in the usage entry of
    // RootNodeKey.
    tracker.rootNodeTemplates.set(1);
    tracker.nodeFixtures = {{0x0011223344550000ull, 7}, {0x0011223344550003ull, 9}};
    tracker.pitches = {2.5};
    return tracker;
}

// Compares field by field so that a failure names the field. The object id is not compared, and a
// new field of the tracker has to be added here to be covered.
void expectSameTracker(const FixtureUsageTracker &a, const FixtureUsageTracker &b)
{
    EXPECT_EQ(a.fixtureCount, b.fixtureCount);
    EXPECT_EQ(a.rootNodeCount, b.rootNodeCount);
    EXPECT_EQ(a.templateUsage, b.templateUsage);
    EXPECT_EQ(a.templateIndices, b.templateIndices);
    EXPECT_EQ(a.rootNodeTemplates, b.rootNodeTemplates);
    EXPECT_EQ(a.nodeFixtures, b.nodeFixtures);
    EXPECT_EQ(a.pitches, b.pitches);
}

} // namespace

// The answers of trackers that have counted nothing, which callers also meet for unknown keys,
// groups and slots.
TEST(UsageTrackersTest, NewTrackersAnswerTheirDefaults)
{
    const FixtureUsageTracker fixtures;
    // With nothing counted, the remaining capacities are the limits themselves: 2000 fixtures and,
    // counted apart, 200 root nodes.
    EXPECT_EQ(fixtures.remainingFixtureCapacity(), 2000);
    EXPECT_EQ(fixtures.remainingRootNodeCapacity(), 200);
    // Template lookups answer -1 when nothing is found, whereas the fixture lookup below answers
    // INVALID_OBJECT. Callers must test for the right one.
    EXPECT_EQ(fixtures.templateIndex(PanelKey), -1);
    EXPECT_EQ(fixtures.templateObjectId(PanelKey), -1);
    EXPECT_EQ(fixtures.fixtureOfNode(0x0011223344550000ull), Archive::INVALID_OBJECT);
    EXPECT_FALSE(fixtures.isTemplateKeyUsed(PanelKey));
    EXPECT_EQ(fixtures.rootNodeTemplates.size(), 128u);
    // The bits run from 0 to 127, so 128 is the first number past the end and must give a plain
    // no.
    EXPECT_FALSE(fixtures.isRootNodeTemplate(128));
    EXPECT_EQ(fixtures.id(), Archive::INVALID_OBJECT);

    const GroupUsageTracker groups;
    EXPECT_EQ(groups.usedSlotCount(), 0);
    // Covers free slots at both ends of the range, 0 and 63, and numbers outside it. The answer
    // does not tell the two situations apart.
    for (int slot : {-1, 0, 63, 64, 1000})
        EXPECT_EQ(groups.groupAtSlot(slot), -1) << slot;
    EXPECT_EQ(groups.groupSlot(5), -1);
    EXPECT_EQ(groups.overrideCount(5), 0);

    const VideoInputUsageTracker inputs;
    EXPECT_EQ(inputs.inputSlot(VideoInputKey{VideoInputKey::Hdmi, 0}), -1);
}

// Bytes built by usage_tracker_streams.py, apart from the stream code: written as they stand and
// read back into the same fields.
TEST(UsageTrackersTest, StreamsMatchTheIndependentBytes)
{
    QString whyNot;
    const QJsonObject cases = pythonStreams(QStringLiteral("usage_tracker_streams.py"), whyNot);
    // Without cases the test is skipped, with the reason from whyNot, and does not count as
    // failed.
    if (cases.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();

    const QByteArray defaultGroups = hexBytes(cases, "default group tracker");
    EXPECT_BYTES(streamOf([](OutStream &out) { GroupUsageTracker().write(out); }), defaultGroups);
    const std::unique_ptr<GroupUsageTracker> readGroups = readObject<GroupUsageTracker>(defaultGroups, 502);
    EXPECT_EQ(readGroups->usedSlotCount(), 0);

    const FixtureUsageTracker twoKeys = trackerWithTwoKeys();
    const QByteArray twoKeyBytes = hexBytes(cases, "fixture tracker with two keys");
    EXPECT_BYTES(streamOf([&](OutStream &out) { twoKeys.write(out); }), twoKeyBytes);
    // Read as version 320, while the other trackers in this test are read as 502: the same bytes
    // have to be understood for the older version too.
    expectSameTracker(*readObject<FixtureUsageTracker>(twoKeyBytes, 320), twoKeys);

    // Slot 0 holds group 5 with two overrides. In the other map, group 1 is placed by preset 3,
    // and group 2 by presets 3 and 8.
    GroupUsageTracker content;
    content.groupSlots[0] = GroupSlot{5, 2};
    content.presetsOfGroup = {{1, {3}}, {2, {3, 8}}};
    const QByteArray contentBytes = hexBytes(cases, "group tracker with content");
    EXPECT_BYTES(streamOf([&](OutStream &out) { content.write(out); }), contentBytes);
    const std::unique_ptr<GroupUsageTracker> readContent = readObject<GroupUsageTracker>(contentBytes, 502);
    EXPECT_EQ(readContent->groupSlots, content.groupSlots);
    EXPECT_EQ(readContent->presetsOfGroup, content.presetsOfGroup);

    // Added with the higher id first. The map by id is sorted, so the order of adding leaves no
    // trace in it.
    VideoInputUsageTracker inputs;
    inputs.addInput(4, VideoInputKey{VideoInputKey::Sdi, 1});
    inputs.addInput(0, VideoInputKey{VideoInputKey::Hdmi, 0});
    const QByteArray inputBytes = hexBytes(cases, "video input tracker");
    EXPECT_BYTES(streamOf([&](OutStream &out) { inputs.write(out); }), inputBytes);
    const std::unique_ptr<VideoInputUsageTracker> readInputs = readObject<VideoInputUsageTracker>(inputBytes, 502);
    EXPECT_EQ(readInputs->inputsById(), inputs.inputsById());
    // Asks in the other direction, from key to id, so the reverse lookup must also work after a
    // read.
    EXPECT_EQ(readInputs->inputSlot(VideoInputKey{VideoInputKey::Sdi, 1}), 4);
}

// Uses values at the edges of their ranges, where a field that is narrowed or skipped would be
// noticed.
TEST(UsageTrackersTest, ClonesAndRoundTripsKeepEveryField)
{
    FixtureUsageTracker fixtures = trackerWithTwoKeys();
    fixtures.setId(1);
    expectSameTracker(*cloneOf(fixtures), fixtures);
    expectSameTracker(*roundTrip(fixtures), fixtures);

    GroupUsageTracker groups;
    groups.setId(2);
    // The last slot, with the largest 16-bit count. The next line uses the largest 32-bit number
    // as a group id.
    groups.groupSlots[63] = GroupSlot{199, 65535};
    groups.presetsOfGroup[0xFFFFFFFF] = {128};
    // The list holds the clone and the round-trip copy, so both get the same checks. The loop
    // takes them by reference because a unique_ptr cannot be copied.
    for (const std::unique_ptr<GroupUsageTracker> &copy : {cloneOf(groups), roundTrip(groups)}) {
        EXPECT_EQ(copy->groupSlots, groups.groupSlots);
        EXPECT_EQ(copy->presetsOfGroup, groups.presetsOfGroup);
    }

    VideoInputUsageTracker inputs;
    inputs.addInput(19, VideoInputKey{VideoInputKey::Internal, VideoInputKey::ActiveInput});
    for (const std::unique_ptr<VideoInputUsageTracker> &copy : {cloneOf(inputs), roundTrip(inputs)}) {
        EXPECT_EQ(copy->inputsById(), inputs.inputsById());
        // Both maps are compared, since each could be lost or filled wrongly without the other
        // showing it.
        EXPECT_EQ(copy->inputsByKey(), inputs.inputsByKey());
    }
}

// Containers are emptied before a read; repeated keys keep the value read last.
TEST(UsageTrackersTest, ReadingReplacesAndRepeatedKeysKeepTheLastValue)
{
    // Written by hand because the tracker's own maps cannot hold a key twice, so its write() could
    // never produce this stream. The order is: two counts, usage by key, index by key, the
    // root-node bits, fixture by node, pitches.
    const QByteArray bytes = streamOf([](OutStream &out) {
        out << quint16(1) << quint16(0);
        // Two entries with the same key, first with id and count 1, then with 2. The second must
        // win, giving {2, 2, 0.0, 0.0}.
        Archive::writeCountedBlock(out, Archive::TypeCode::Map, std::vector<quint32>{1, 2}, [&](quint32 id) {
            writeValueBlock(out, PanelKey);
            writeValueBlock(out, TemplateUsage{id, id, 0.0, 0.0});
        });
        // Here the value is a bare number after the key block, not a block of its own as in the
        // usage map.
        Archive::writeCountedBlock(out, Archive::TypeCode::Map, std::vector<qint32>{4, 5}, [&](qint32 index) {
            writeValueBlock(out, PanelKey);
            out << index;
        });
        // A set with no bits, which has to clear the bit that the tracker held for template 1.
        out << Bitvector(128);
        Archive::writeCountedBlock(out, Archive::TypeCode::Map, std::vector<quint32>{7, 9},
                                   [&](quint32 fixture) { out << quint64(0x10000) << fixture; });
        Archive::writeCountedBlock(out, Archive::TypeCode::Set, std::vector<double>{2.5, 2.5},
                                   [&](double pitch) { out << pitch; });
    });
    // Starts out filled, so leftovers would be seen: its entry for RootNodeKey and its two node
    // addresses are not in the stream and must be gone afterwards.
    FixtureUsageTracker tracker = trackerWithTwoKeys();
    BytesInStream in(bytes, 502);
    tracker.read(in.stream());
    EXPECT_EQ(tracker.templateUsage, (std::map<FixTemplateKey, TemplateUsage>{{PanelKey, {2, 2, 0.0, 0.0}}}));
    EXPECT_EQ(tracker.templateIndices, (std::map<FixTemplateKey, qint32>{{PanelKey, 5}}));
    EXPECT_EQ(tracker.nodeFixtures, (std::map<quint64, quint32>{{0x10000, 9}}));
    EXPECT_EQ(tracker.pitches, std::set<double>{2.5});
    EXPECT_FALSE(tracker.isRootNodeTemplate(1));
}

// A root-node set of another size in the file comes back to one bit per template slot, so a
// later registration of template 100 finds its bit.
TEST(UsageTrackersTest, RootNodeSetOfAnySizeReadsAsOneHundredAndTwentyEightBits)
{
    // An empty set, a short one, one bit too few, the exact size and one that is too long.
    for (size_t stated : {size_t(0), size_t(8), size_t(127), size_t(128), size_t(300)}) {
        SCOPED_TRACE(stated);
        Bitvector bits(stated);
        // Bit 3 exists only in the larger sets. The expectation after the read uses the same
        // condition.
        if (stated > 3)
            bits.set(3);
        const QByteArray bytes = streamOf([&](OutStream &out) {
            out << quint16(0) << quint16(0);
            // The usage and index maps, each as a block that holds just a count of zero.
            for (uint32_t code : {Archive::TypeCode::Map, Archive::TypeCode::Map}) {
                out.beginType(code, true);
                out << quint32(0);
                out.endType(code);
            }
            out << bits;
            // The node map and the set of pitches, also empty, complete the stream after the
            // root-node bits.
            for (uint32_t code : {Archive::TypeCode::Map, Archive::TypeCode::Set}) {
                out.beginType(code, true);
                out << quint32(0);
                out.endType(code);
            }
        });
        std::unique_ptr<FixtureUsageTracker> tracker = readObject<FixtureUsageTracker>(bytes, 502);
        EXPECT_EQ(tracker->rootNodeTemplates.size(), 128u);
        EXPECT_EQ(tracker->isRootNodeTemplate(3), stated > 3);
        // For stated sizes 0 and 8, bit 100 exists only because reading brought the set to 128
        // bits.
        tracker->addTemplate(*makeTemplate(RootNodeKey, FixtureClass::RootNode, 100));
        EXPECT_TRUE(tracker->isRootNodeTemplate(100));
    }
}

// A slot array stating n elements fills slots 0 to n - 1; slots beyond keep what they held and
// elements beyond the 64th are read and dropped.
TEST(UsageTrackersTest, SlotArraysOfEveryLengthStayWithinSixtyFourSlots)
{
    // Lengths at and next to both limits, and one far beyond the 64 slots.
    for (quint32 stated : {0u, 1u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE(stated);
        const QByteArray bytes = streamOf([&](OutStream &out) {
            // The map of presets by group comes first in the stream and is left empty here.
            out.beginType(Archive::TypeCode::Map, true);
            out << quint32(0);
            out.endType(Archive::TypeCode::Map);
            out.beginType(Archive::TypeCode::Array, true);
            out << stated;
            // The group number gives away the element it came from: 1000 for the first, 1062 for
            // the 63rd.
            for (quint32 slot = 0; slot < stated; ++slot)
                writeValueBlock(out, GroupSlot{qint32(1000 + slot), 1});
            out.endType(Archive::TypeCode::Array);
        });
        GroupUsageTracker tracker;
        // Filled with a value that differs from both the stream and a default slot, so a slot left
        // alone can be told from one that was reset.
        tracker.groupSlots.fill(GroupSlot{7, 3});
        BytesInStream in(bytes, 502);
        tracker.read(in.stream());
        // Proves that the surplus elements were consumed. Had reading stopped after 64 of 65, the
        // rest would be taken for whatever follows in the stream.
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        for (quint32 slot = 0; slot < 64; ++slot) {
            // With 63 elements stated, slot 62 must hold group 1062 and slot 63 still {7, 3}.
            const GroupSlot expected = slot < stated ? GroupSlot{qint32(1000 + slot), 1} : GroupSlot{7, 3};
            EXPECT_EQ(tracker.groupSlots[slot], expected) << "slot " << slot;
        }
    }
}

// Registering a template records its key, id and pitches, while the use count belongs to the
// fixtures and must survive registering it again.
TEST(UsageTrackersTest, TemplateRegistrationKeepsUseCountsAndPitches)
{
    FixtureUsageTracker tracker;
    tracker.addTemplate(*makeTemplate(PanelKey, FixtureClass::Fixture, 4, 2.5));
    tracker.addTemplate(*makeTemplate(RootNodeKey, FixtureClass::RootNode, 5, 3.0));
    tracker.addTemplate(*makeTemplate(SubDeviceKey, FixtureClass::DistributionUnit, 6, 4.0));
    // The root node and the distribution unit have pitches of 3.0 and 4.0, but only those of class
    // Fixture enter the set.
    EXPECT_EQ(tracker.pitches, std::set<double>{2.5});
    EXPECT_TRUE(tracker.isRootNodeTemplate(5));
    EXPECT_FALSE(tracker.isRootNodeTemplate(6));
    // The usage entry of the root node also has pitches of 0.0, although the template was made
    // with 3.0.
    EXPECT_EQ(tracker.templateUsage[RootNodeKey], (TemplateUsage{5, 0, 0.0, 0.0}));

    // Registering the key again keeps its use count and replaces its id and pitches.
    tracker.templateUsage[PanelKey].useCount = 3;
    // The same key with another id and pitch, as after a template has been replaced.
    tracker.addTemplate(*makeTemplate(PanelKey, FixtureClass::Fixture, 9, 1.5));
    EXPECT_EQ(tracker.templateUsage[PanelKey], (TemplateUsage{9, 3, 1.5, 1.5}));
    EXPECT_EQ(tracker.templateObjectId(PanelKey), 9);
    EXPECT_TRUE(tracker.isTemplateKeyUsed(PanelKey));
    // The old pitch 2.5 remains in the set although no registered template has it now; adding does
    // not take pitches out.
    EXPECT_EQ(tracker.pitches, (std::set<double>{1.5, 2.5}));

    // The template index comes from the id of the state object, here 12, and is held apart from
    // the template's own object id.
    FixtureTemplateState state(PanelKey);
    state.setId(12);
    tracker.setTemplateIndex(state);
    // Removing rebuilds the pitches from what remains and keeps the template index.
    tracker.removeTemplate(*makeTemplate(PanelKey, FixtureClass::Fixture, 9));
    EXPECT_EQ(tracker.templateObjectId(PanelKey), -1);
    // The two templates still registered are not of class Fixture, so the rebuilt set has nothing
    // to hold.
    EXPECT_TRUE(tracker.pitches.empty());
    EXPECT_EQ(tracker.templateIndex(PanelKey), 12);
    // Removing a root node template must clear its bit as well as its usage entry, or its id would
    // still count as a root node.
    tracker.removeTemplate(*makeTemplate(RootNodeKey, FixtureClass::RootNode, 5));
    EXPECT_FALSE(tracker.isRootNodeTemplate(5));
}

// An address names one fixture at a time. Leaving an address removes its entry only if that entry
// belongs to the fixture that moves.
TEST(UsageTrackersTest, NodeMovesLeaveAnotherFixturesEntry)
{
    constexpr quint64 A = 0x0011223344550000ull;
    constexpr quint64 B = 0x0011223344560000ull;
    // Each case gives the node map before, the move, and the map after. Address 0 means no node,
    // so it is neither looked up nor entered. In the third case fixture 7 leaves A, which already
    // belongs to fixture 9; that entry stays, and B is added for 7.
    const struct
    {
        const char *name;
        std::map<quint64, quint32> before;
        quint32 fixture;
        quint64 from;
        quint64 to;
        std::map<quint64, quint32> after;
    } cases[] = {
        {"first association", {}, 7, 0, A, {{A, 7}}},
        {"move", {{A, 7}}, 7, A, B, {{B, 7}}},
        {"old address held by another fixture", {{A, 9}}, 7, A, B, {{A, 9}, {B, 7}}},
        {"new address taken over", {{B, 9}}, 7, A, B, {{B, 7}}},
        {"dissociation", {{A, 7}}, 7, A, 0, {}},
        {"no address either side", {{A, 9}}, 7, 0, 0, {{A, 9}}},
    };
    for (const auto &c : cases) {
        FixtureUsageTracker tracker;
        tracker.nodeFixtures = c.before;
        tracker.moveFixtureNode(c.fixture, c.from, c.to);
        EXPECT_EQ(tracker.nodeFixtures, c.after) << c.name;
    }
}

// Groups with colour overrides share 64 slots. A slot holds a group and the number of presets that
// override it, and is given back when that number reaches zero.
TEST(UsageTrackersTest, GroupSlotsCountOverridesUpToSixtyFourGroups)
{
    GroupUsageTracker tracker;
    const std::unique_ptr<Preset> first = makePreset(3, {5});
    const std::unique_ptr<Preset> second = makePreset(4, {5});
    tracker.addPreset(*first);
    tracker.addPreset(*second);
    EXPECT_EQ(tracker.groupSlot(5), 0);
    // Both presets override group 5, so they share one slot with a count of 2.
    EXPECT_EQ(tracker.overrideCount(5), 2);
    tracker.removePreset(*first);
    EXPECT_EQ(tracker.overrideCount(5), 1);
    tracker.removePreset(*second);
    // The second removal brings the count to zero, which frees the slot. Group 8, added below,
    // then gets slot 0 again.
    EXPECT_EQ(tracker.groupSlot(5), -1);
    EXPECT_EQ(tracker.groupAtSlot(0), -1);
    tracker.addPreset(*makePreset(6, {8}));
    EXPECT_EQ(tracker.groupSlot(8), 0);

    // Slot counting up to 64 groups and beyond: the 65th group finds no slot and stays uncounted.
    GroupUsageTracker full;
    // The preset id is 1 each time: a slot belongs to a group, and the preset's id plays no part
    // in counting overrides.
    for (quint32 group = 0; group < 64; ++group)
        full.addPreset(*makePreset(1, {group}));
    EXPECT_EQ(full.usedSlotCount(), 64);
    EXPECT_EQ(full.groupAtSlot(63), 63);
    // With no slot left the answer is -1, and the groups already counted keep theirs.
    EXPECT_EQ(full.assignSlot(100), -1);
    full.addPreset(*makePreset(2, {64}));
    EXPECT_EQ(full.groupSlot(64), -1);
    EXPECT_EQ(full.overrideCount(64), 0);
    // A failed lookup or assignment gives -1, so passing that on must change nothing.
    full.decrementSlot(-1);
    full.incrementSlot(-1);
    EXPECT_EQ(full.usedSlotCount(), 64);

    GroupUsageTracker zero;
    // The slot is free and its count is 0. Going below would wrap an unsigned count, so the slot
    // must stay as it was.
    zero.decrementSlot(0);
    EXPECT_EQ(zero.groupSlots[0], GroupSlot{});
    // A group id of -1 from a file names no group and leaves the free slots alone.
    zero.addPreset(*makePreset(1, {0xFFFFFFFF}));
    EXPECT_EQ(zero.groupSlots[0], GroupSlot{});
    // As a signed number 0xFFFFFFFF is -1, which is also what a free slot reports as its group. A
    // search that did not exclude it would match slot 0.
    zero.removePreset(*makePreset(1, {0xFFFFFFFF}));
    EXPECT_EQ(zero.usedSlotCount(), 0);
}

// Placements are kept per group as a set of preset ids. Preset 0 is the edit preset and is left
// out there, though not from the override counts.
TEST(UsageTrackersTest, OnlyRecordedPresetsPlaceGroups)
{
    GroupUsageTracker tracker;
    tracker.addPreset(*makePreset(0, {2}, {1, 2}));
    EXPECT_TRUE(tracker.presetsOfGroup.empty()) << "the edit preset never places a group";
    EXPECT_EQ(tracker.overrideCount(2), 1) << "but its colour overrides count";

    tracker.addPreset(*makePreset(3, {}, {1, 2}));
    tracker.addPreset(*makePreset(8, {}, {2}));
    // Preset 3 places groups 1 and 2, and preset 8 places group 2, so group 2 lists both.
    EXPECT_EQ(tracker.presetsOfGroup, (std::map<quint32, std::set<quint32>>{{1, {3}}, {2, {3, 8}}}));
    EXPECT_TRUE(tracker.isGroupPlacedByPresets(1));
    // Group 9 was never recorded, and removing it has no effect. Group 1 loses its last preset,
    // and its entry disappears with it; an empty set left behind would make the maps differ.
    tracker.removePreset(*makePreset(3, {}, {1, 2, 9}));
    EXPECT_EQ(tracker.presetsOfGroup, (std::map<quint32, std::set<quint32>>{{2, {8}}}));
    EXPECT_FALSE(tracker.isGroupPlacedByPresets(1));
}

// The tracker keeps one map by id and one by key, which agree only if neither side can occur
// twice.
TEST(UsageTrackersTest, VideoInputPairsAreUniqueOnBothSides)
{
    VideoInputUsageTracker tracker;
    tracker.addInput(2, VideoInputKey{VideoInputKey::Sdi, 0});
    // Refused because id 2 is taken; the next call is refused because its key already belongs to
    // id 2. The first pair stays in both cases, so the later ones do not replace it.
    tracker.addInput(2, VideoInputKey{VideoInputKey::Sdi, 1});
    tracker.addInput(3, VideoInputKey{VideoInputKey::Sdi, 0});
    EXPECT_EQ(tracker.inputsById(), (std::map<quint32, VideoInputKey>{{2, VideoInputKey{VideoInputKey::Sdi, 0}}}));
    EXPECT_EQ(tracker.inputSlot(VideoInputKey{VideoInputKey::Sdi, 0}), 2);
    EXPECT_EQ(tracker.inputSlot(VideoInputKey{VideoInputKey::Sdi, 1}), -1);
}

// Starts each test with a database that holds the three trackers, still empty.
class UsageTrackerDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object numbers 0, 1 and 2 are the places the well-known tracker references point to,
        // so they cannot be exchanged.
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<VideoInputUsageTracker>(), 0);
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<FixtureUsageTracker>(), 1);
        db.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<GroupUsageTracker>(), 2);
    }

    // Looks the tracker up at each call, so a check made after a fill sees the newly committed
    // state and not an earlier object.
    template<class T> const T *tracker(const Archive::ObjectRef &ref) { return Archive::getObject(ref).as<T>(); }
    const FixtureUsageTracker &fixtures() { return *tracker<FixtureUsageTracker>(fixtureUsageTrackerRef); }
    const GroupUsageTracker &groups() { return *tracker<GroupUsageTracker>(groupUsageTrackerRef); }
    const VideoInputUsageTracker &inputs() { return *tracker<VideoInputUsageTracker>(videoInputUsageTrackerRef); }

    // A panel template (0) with two fixtures, one of them on a node; a root node (1) whose
    // sub-device key has a fixture of template 2; two presets and two inputs.
    void addProject()
    {
        db.add(FIXTURE_TEMPLATE_ARRAY_ID, makeTemplate(PanelKey, FixtureClass::Fixture, Archive::INVALID_OBJECT, 2.5),
               0);
        std::unique_ptr<FixtureTemplate> rootNode = makeTemplate(RootNodeKey, FixtureClass::RootNode);
        // Links the root node to the key that template 2 has. Through this link a fixture of
        // template 2 keeps the root node in use.
        rootNode->setSubDeviceGroup(SubDeviceKey, 0);
        db.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(rootNode), 1);
        db.add(FIXTURE_TEMPLATE_ARRAY_ID, makeTemplate(SubDeviceKey, FixtureClass::Subdevice), 2);
        db.add(FIXTURE_ARRAY_ID, makeFixture(0, 0x0011223344550000ull), 0);
        db.add(FIXTURE_ARRAY_ID, makeFixture(0), 1);
        db.add(FIXTURE_ARRAY_ID, makeFixture(2, 0x0011223344550001ull), 2);
        // Object 0 of the preset array is the edit preset. Its override of group 5 will count, its
        // placement of group 5 will not.
        db.add(PRESET_ARRAY_ID, makePreset(0, {5}, {5}), 0);
        db.add(PRESET_ARRAY_ID, makePreset(3, {5}, {1}), 3);
        auto hdmi = std::make_unique<VideoInputState>();
        hdmi->key = VideoInputKey{VideoInputKey::Hdmi, 0};
        // The object number 4 is what inputSlot() must return for this key.
        db.add(VIDEO_INPUT_ARRAY_ID, std::move(hdmi), 4);
    }

    void expectFilledProject()
    {
        // The two panel fixtures and the sub-device count. No fixture uses the root node template
        // itself, so the root node count stays 0.
        EXPECT_EQ(fixtures().fixtureCount, 3);
        EXPECT_EQ(fixtures().rootNodeCount, 0);
        // The limit of 2000 less the three fixtures.
        EXPECT_EQ(fixtures().remainingFixtureCapacity(), 1997);
        EXPECT_EQ(fixtures().templateUsage.at(PanelKey).useCount, 2u);
        EXPECT_EQ(fixtures().templateUsage.at(RootNodeKey).useCount, 0u);
        EXPECT_EQ(fixtures().fixtureOfNode(0x0011223344550000ull), 0u);
        EXPECT_EQ(fixtures().fixtureOfNode(0x0011223344550001ull), 2u);
        EXPECT_EQ(fixtures().pitches, std::set<double>{2.5});
        // One override from the edit preset and one from preset 3, sharing a single slot.
        EXPECT_EQ(groups().overrideCount(5), 2);
        EXPECT_EQ(groups().usedSlotCount(), 1);
        // Preset 3 places group 1. Group 5 is missing because only the edit preset places it.
        EXPECT_EQ(groups().presetsOfGroup, (std::map<quint32, std::set<quint32>>{{1, {3}}}));
        EXPECT_EQ(inputs().inputSlot(VideoInputKey{VideoInputKey::Hdmi, 0}), 4);
    }

    ProjectTestDatabase db;
};

TEST_F(UsageTrackerDatabaseTest, FillCountsTheProjectOnceWhateverTheTrackersHeld)
{
    addProject();
    // The fill returns an error if it fails, so an empty result means success.
    ASSERT_FALSE(fillUsageTrackers());
    expectFilledProject();

    // Trackers read from a file with content, or filled before, are emptied first.
    {
        Archive::EditTransaction transaction;
        // Fixture 77 does not exist in the project, so a fill that merely added to the old content
        // would leave this entry behind. The inner scope ends the transaction before the next
        // fill.
        Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->nodeFixtures[0x42] = 77;
        transaction.commit();
    }
    ASSERT_FALSE(fillUsageTrackers());
    expectFilledProject();
    EXPECT_EQ(fixtures().fixtureOfNode(0x42), Archive::INVALID_OBJECT);
}

// A root node template may have no fixture of its own and still be needed, because fixtures of its
// sub-device depend on it.
TEST_F(UsageTrackerDatabaseTest, RootNodeStaysInUseThroughItsSubDevice)
{
    addProject();
    ASSERT_FALSE(fillUsageTrackers());
    EXPECT_TRUE(fixtures().isRootNodeTemplate(1));
    // Template 1 has a use count of 0; it is in use only because fixture 2 uses SubDeviceKey.
    EXPECT_TRUE(fixtures().isTemplateInUse(1));
    EXPECT_FALSE(fixtures().rootNodeTemplatesNotInUse().test(1));

    // Once the sub-device's fixture is gone the root node is listed.
    FixtureUsageTracker tracker = fixtures();
    // Works on a copy of the committed tracker. The template id 2 leads to SubDeviceKey, whose use
    // count falls from 1 to 0.
    tracker.removeFixture(*makeFixture(2, 0x0011223344550001ull));
    EXPECT_FALSE(tracker.isTemplateInUse(1));
    EXPECT_TRUE(tracker.rootNodeTemplatesNotInUse().test(1));
    EXPECT_EQ(tracker.rootNodeTemplatesNotInUse().count(), 1u);
    EXPECT_FALSE(tracker.isTemplateInUse(50)) << "no template";
}

// Root nodes and other fixtures are counted against separate limits, chosen by the template of the
// fixture.
TEST_F(UsageTrackerDatabaseTest, FixturesCountAgainstTheirCapacities)
{
    addProject();
    // A separate, empty tracker, given the panel and root node templates from the database but
    // none of the project's fixtures.
    FixtureUsageTracker tracker;
    tracker.addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 0).as<FixtureTemplate>());
    tracker.addTemplate(*Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, 1).as<FixtureTemplate>());

    const std::unique_ptr<Fixture> rootFixture = makeFixture(1);
    rootFixture->setId(40);
    // Adding the same fixture 200 times works because the tracker counts calls and does not look
    // for repeats. It uses up the root node limit and leaves the 2000 of the other fixtures
    // untouched.
    for (int i = 0; i < 200; ++i)
        tracker.addFixture(*rootFixture);
    EXPECT_EQ(tracker.remainingRootNodeCapacity(), 0);
    EXPECT_EQ(tracker.remainingFixtureCapacity(), 2000);

    // A fixture at node address 0 leaves the node map alone.
    const std::unique_ptr<Fixture> panel = makeFixture(0);
    panel->setId(41);
    tracker.addFixture(*panel);
    EXPECT_TRUE(tracker.nodeFixtures.empty());
    EXPECT_EQ(tracker.remainingFixtureCapacity(), 1999);
    tracker.removeFixture(*panel);
    EXPECT_EQ(tracker.remainingFixtureCapacity(), 2000);
    EXPECT_TRUE(tracker.nodeFixtures.empty());

    // Uncounting what was never counted leaves the counts at zero instead of wrapping.
    tracker.removeFixture(*panel);
    // The panel was already uncounted once, so this second removal starts from zero in both the
    // total and the template's count.
    EXPECT_EQ(tracker.fixtureCount, 0);
    EXPECT_EQ(tracker.templateUsage.at(PanelKey).useCount, 0u);
    EXPECT_EQ(tracker.remainingFixtureCapacity(), 2000);
}

TEST_F(UsageTrackerDatabaseTest, AddAllPresetsSkipsTheEditPreset)
{
    addProject();
    GroupUsageTracker tracker;
    tracker.addAllPresets();
    // One override, not the two that a fill gives for the same project: addAllPresets() leaves out
    // the edit preset, whose overrides a fill does count.
    EXPECT_EQ(tracker.overrideCount(5), 1);
    EXPECT_EQ(tracker.presetsOfGroup, (std::map<quint32, std::set<quint32>>{{1, {3}}}));
    tracker.removeAllPresets();
    EXPECT_EQ(tracker.usedSlotCount(), 0);
    EXPECT_TRUE(tracker.presetsOfGroup.empty());
}

// A project database without the video input array: the fill fails on it, says so, and leaves
// the trackers as committed.
TEST(UsageTrackerFillTest, FailingArrayGivesTheErrorAndAbandonsTheFill)
{
    // This test does without the database fixture, so it registers the types and creates its
    // database itself.
    ZentavoObjects::registerTypes();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("project");
    settings.streamVersion = ProjectStreamVersion;
    // The video input array is left out of the definitions, which end with the EndOfTable entry.
    const Archive::DatabaseId id =
        Archive::createDatabase(settings,
                                {{FIXTURE_TEMPLATE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture_template"), 128},
                                 {FIXTURE_ARRAY_ID, 0x80000000u, QStringLiteral("fixture"), 2200},
                                 {PRESET_ARRAY_ID, 0x80000000u, QStringLiteral("preset"), 129},
                                 {USAGE_TRACKER_ARRAY_ID, 0x80000000u, QStringLiteral("usage_tracker"), 5},
                                 {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    // The tracker references name database 0, the current one, so they find this database only
    // after this call.
    Archive::setCurrentDatabaseId(id);
    {
        Archive::EditTransaction transaction(id);
        auto stale = std::make_unique<FixtureUsageTracker>();
        // A count that the empty project cannot produce, so a fill that was partly committed would
        // show as another number.
        stale->fixtureCount = 12;
        // Object 1 is where fixtureUsageTrackerRef looks for the fixture tracker.
        Archive::ObjectId objectId = 1;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, objectId, Archive::ObjectPtr(std::move(stale)), id);
        objectId = 0;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, objectId,
                           Archive::ObjectPtr(std::make_unique<VideoInputUsageTracker>()), id);
        transaction.commit();
    }
    const std::optional<Archive::archive_exception> error = fillUsageTrackers();
    // Ends the test if there is no error, since the next line reads from it.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->arrayId(), VIDEO_INPUT_ARRAY_ID) << error->what();
    // Still the count stored before the fill, so nothing the fill did was committed.
    EXPECT_EQ(Archive::getObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()->fixtureCount, 12);
    // The failed fill must close its own transaction, or the next edit would run into one left
    // open.
    EXPECT_FALSE(Archive::inTransaction());
    // The current id is reset as well, so that later tests do not resolve references against a
    // database that is gone.
    Archive::destroyDatabase(id);
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}

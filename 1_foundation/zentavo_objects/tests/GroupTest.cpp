/*
 * Checks fixture groups and position presets: their members, copies, stream layouts and behaviour
 * on unknown ids. Groups are written by hand in the layouts of older stream versions and read
 * back. The placement that streams up to version 6 hold does not end up in the group but in a
 * global table keyed by group id, which beginLegacyLoad() empties, so tests call it before they
 * read. Position presets hold such placements themselves, and the last tests cover editing,
 * comparing and streaming them. Names and members of stored groups are looked up through a test
 * database.
 */
#include "ObjectTestSupport.h"
#include "ProjectTestDatabase.h"

#include "zentavo_objects/Group.h"
#include "zentavo_objects/LegacyHandOver.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/TypeCodes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using object_test::baseBlock;
using object_test::BytesInStream;
using object_test::ProjectTestDatabase;
using object_test::readObject;
using object_test::streamOf;
using testing_support::bytes;

TEST(GroupTest, NewGroupStreamsItsDefaults)
{
    const Group group;
    EXPECT_EQ(group.id(), Archive::INVALID_OBJECT);
    // The colour goes out alpha first, so opaque blue is FF 00 00 FF. The tail is the type code of
    // the set, 9, followed by a 32-bit count of zero.
    EXPECT_BYTES(streamOf([&](OutStream &out) { group.write(out); }),
                 bytes({0xFF, 0xFF, 0xFF, 0xFF, // empty (null) name
                        0xFF, 0x00, 0x00, 0xFF, // blue, opaque
                        0x00, // not locked
                        0x00, 0x09, 0, 0, 0, 0}));
}

TEST(GroupTest, MembersBitsetsAndCopies)
{
    Bitvector bits(Group::FixtureBits);
    // 2199 is the highest fixture number that the 2200-bit set can hold.
    bits.set(3);
    bits.set(2199);
    Group group(bits);
    EXPECT_EQ(group.fixtures, (std::set<quint32>{3, 2199}));
    // Adding a member twice and removing a stranger must both leave the set as it is: {3, 2199}
    // becomes {3, 10} after these four calls.
    group.addFixture(3);
    group.addFixture(10);
    group.removeFixture(11);
    group.removeFixture(2199);
    EXPECT_EQ(group.fixtures, (std::set<quint32>{3, 10}));
    const Bitvector members = group.fixtureBitset();
    EXPECT_EQ(members.size(), 2200u);
    EXPECT_EQ(members.count(), 2u);
    EXPECT_TRUE(members.test(10));

    group.name = QStringLiteral("Left");
    group.colour = QColor(1, 2, 3, 4);
    group.locked = true;
    group.setId(5);
    const Archive::ObjectPtr empty = group.copyWithoutFixtures();
    // A plain pointer into the object held by empty, which therefore has to stay alive while bare
    // is used.
    const Group *bare = empty.as<Group>();
    ASSERT_TRUE(bare);
    // The copy is a new object without a place in the database, so it must not carry over id 5.
    EXPECT_EQ(bare->id(), Archive::INVALID_OBJECT);
    EXPECT_EQ(bare->name, group.name);
    EXPECT_EQ(bare->colour, group.colour);
    EXPECT_TRUE(bare->locked);
    EXPECT_TRUE(bare->fixtures.empty());
    const std::unique_ptr<Group> copy = object_test::cloneOf(group);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fixtures, group.fixtures);
    EXPECT_EQ(copy->colour, group.colour);

    const std::unique_ptr<Group> read = object_test::roundTrip(group);
    EXPECT_EQ(read->name, group.name);
    // Streams keep the colour as 32 bits, so the comparison uses that value and not the wider
    // internal form of QColor.
    EXPECT_EQ(read->colour.rgba(), group.colour.rgba());
    EXPECT_TRUE(read->locked);
    EXPECT_EQ(read->fixtures, group.fixtures);
}

// A group in the layout of the version: the placement of streams up to 6 and the lock from 121.
QByteArray oldGroup(uint16_t version, double rotation, std::vector<quint32> members)
{
    return streamOf(
        [&](OutStream &out) {
            // The leading base block belongs to versions before 404 only; from 404 on the name
            // comes first.
            if (version < 404)
                baseBlock(out);
            out << QStringLiteral("G") << quint32(0x80102030);
            if (version >= 121)
                out << true;
            // The order is offset, anchor position, rotation, which the placement test below
            // relies on.
            if (version <= 6)
                out << QPointF(1.5, -2) << QPointF(10, 20) << rotation;
            // The ids are written just as given, so a caller can put duplicates into the stream
            // that a Group could not hold.
            out.beginType(Archive::TypeCode::Set, true);
            out << quint32(members.size());
            for (quint32 id : members)
                out << id;
            out.endType(Archive::TypeCode::Set);
        },
        version);
}

TEST(GroupTest, ReadsEveryLayout)
{
    // The versions sit on both sides of each layout change: 6 and 7 for the placement, 120 and 121
    // for the lock, 403 and 404 for the base block. A reader that is off by one version would
    // misread the fields that follow.
    const struct
    {
        uint16_t version;
        bool locked;
        bool placement;
    } cases[] = {{6, false, true},
                 {7, false, false},
                 {120, false, false},
                 {121, true, false},
                 {403, true, false},
                 {404, true, false},
                 {ProjectStreamVersion, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // Without this the placement read for version 6 would still be in the table when version 7
        // expects none.
        beginLegacyLoad();
        // The repeated member 4 must collapse, giving {2, 4}.
        const std::unique_ptr<Group> group = readObject<Group>(oldGroup(c.version, 30.0, {4, 2, 4}), c.version);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name, QStringLiteral("G"));
        EXPECT_EQ(group->colour.rgba(), 0x80102030u);
        EXPECT_EQ(group->locked, c.locked);
        EXPECT_EQ(group->fixtures, (std::set<quint32>{2, 4}));
        EXPECT_EQ(legacyGroupPlacements().size(), c.placement ? 1u : 0u);
    }
}

TEST(GroupTest, OldPlacementsGoToTheLegacyTableUnderTheIdBeingRead)
{
    // Only rotations above 180 are brought into range, by whole turns: 540 - 360 = 180, and 900.5
    // - 3 * 360 = -179.5. Values at or below 180 stay as they are, even -270 and negative
    // infinity. Positive infinity has no remainder and is stored as 0.
    const struct
    {
        double rotation;
        double stored;
    } cases[] = {{540.0, 180.0},
                 {181.0, -179.0},
                 {180.0, 180.0},
                 {-270.0, -270.0},
                 {45.0, 45.0},
                 {900.5, -179.5},
                 // A loop of whole turns would never end on this one.
                 {std::numeric_limits<double>::infinity(), 0.0},
                 {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}};
    for (const auto &c : cases) {
        beginLegacyLoad();
        BytesInStream in(oldGroup(6, c.rotation, {}), 6);
        // Context slot 0 carries the id of the object being read, and the placement must be filed
        // under it. The group itself is not asked for its id.
        in.stream().setContext(0, QVariant::fromValue(quint32(17)));
        Group group;
        group.read(in.stream());
        // Ends the test if the entry is missing, as at() would throw.
        ASSERT_EQ(legacyGroupPlacements().count(17), 1u) << c.rotation;
        const GroupPlacement &placement = legacyGroupPlacements().at(17);
        EXPECT_EQ(placement.rotation, c.stored) << c.rotation;
        EXPECT_EQ(placement.offset, QPointF(1.5, -2));
        EXPECT_EQ(placement.anchorPos, QPointF(10, 20));
    }
    // Nor on a huge one: it ends in range.
    beginLegacyLoad();
    BytesInStream huge(oldGroup(6, 1e300, {}), 6);
    Group group;
    group.read(huge.stream());
    // No id was set on this stream, hence the key 0. The exact angle is not checked, since at
    // 1e300 neighbouring doubles lie far more than a turn apart.
    EXPECT_GT(legacyGroupPlacements().at(0).rotation, -180.0);
    EXPECT_LE(legacyGroupPlacements().at(0).rotation, 180.0);

    // Without an id the placement goes to group 0; a later read of the same id replaces it.
    beginLegacyLoad();
    for (double rotation : {10.0, 20.0}) {
        BytesInStream in(oldGroup(6, rotation, {}), 6);
        Group group;
        group.read(in.stream());
    }
    EXPECT_EQ(legacyGroupPlacements().at(0).rotation, 20.0);
    beginLegacyLoad();
    EXPECT_TRUE(legacyGroupPlacements().empty()) << "a new load starts without the last project's placements";
}

// Gives each test its own database. The functions under test take no database argument, so they
// find the groups through state that this member provides.
class GroupDatabaseTest : public ::testing::Test
{
protected:
    quint32 addGroup(const QString &name, std::vector<quint32> members, Archive::ObjectId id)
    {
        auto group = std::make_unique<Group>();
        group->name = name;
        for (quint32 m : members)
            group->addFixture(m);
        // The database takes ownership of the group, which is why the members are filled in
        // beforehand.
        return database.add(GROUP_ARRAY_ID, std::move(group), id);
    }
    ProjectTestDatabase database;
};

TEST_F(GroupDatabaseTest, DisplayNamesAndMembersOfGroups)
{
    addGroup(QString(), {1, 2}, 0);
    addGroup(QStringLiteral("Stage"), {2, 2199}, 4);
    addGroup(QString(), {}, 199);
    // Unnamed groups are shown by id plus one, so id 0 is "Group 1" and the last id, 199, is
    // "Group 200".
    EXPECT_EQ(groupDisplayName(0), QStringLiteral("Group 1"));
    EXPECT_EQ(groupDisplayName(4), QStringLiteral("Stage"));
    EXPECT_EQ(groupDisplayName(199), QStringLiteral("Group 200"));
    EXPECT_EQ(groupDisplayName(7), QStringLiteral("Group 8")) << "no group: shown as unnamed";

    // Starts with the wrong size and a stray bit, to show that the call resizes the result and
    // clears it even when no group is chosen.
    Bitvector result(5);
    result.set(4);
    fixturesOfGroups(Bitvector(Group::GroupBits), result);
    EXPECT_EQ(result.size(), 2200u);
    EXPECT_EQ(result.count(), 0u);

    Bitvector chosen(Group::GroupBits);
    chosen.set(0);
    chosen.set(4);
    chosen.set(9); // names no group
    fixturesOfGroups(chosen, result);
    EXPECT_EQ(result.size(), 2200u);
    // Iterating gives the numbers of the set bits. Fixture 2 is in both groups but appears once.
    EXPECT_EQ(std::vector<uint32_t>(result.begin(), result.end()), (std::vector<uint32_t>{1, 2, 2199}));
}

TEST(PositionPresetTest, PlacementsKeepTheirIds)
{
    PositionPreset preset;
    EXPECT_TRUE(preset.isEmpty());
    preset.addGroupPlacement(5, {1, 2}, {3, 4}, 90);
    // Adding an id again replaces its placement, so the values of the first call are gone.
    preset.addGroupPlacement(5, {5, 6}, {7, 8}, -90);
    preset.addGroupPlacements({{2, {{0, 1}, {1, 0}, 10}}, {9, {}}});
    EXPECT_EQ(preset.groupIds(), (std::set<quint32>{2, 5, 9}));
    EXPECT_EQ(preset.groupPlacement(5).offset, QPointF(5, 6));
    EXPECT_EQ(preset.groupPlacement(5).rotation, -90.0);
    // An unknown id reads as a default placement and is not an error.
    EXPECT_EQ(preset.groupPlacement(77).rotation, 0.0);

    // Setters return the value they replace, here the offset from the second add.
    EXPECT_EQ(preset.setGroupOffset(5, {0, 0}), QPointF(5, 6));
    EXPECT_EQ(preset.setGroupAnchorPos(5, {1, 1}), QPointF(7, 8));
    EXPECT_EQ(preset.setGroupRotation(5, 45), -90.0);
    EXPECT_EQ(preset.groupPlacement(5).anchorPos, QPointF(1, 1));
    // Setters never create a placement.
    EXPECT_EQ(preset.setGroupRotation(8, 30), 0.0);
    EXPECT_EQ(preset.setGroupOffset(8, {1, 1}), QPointF());
    EXPECT_EQ(preset.setGroupAnchorPos(8, {1, 1}), QPointF());
    EXPECT_EQ(preset.replaceGroupPlacement(8, {{1, 1}, {1, 1}, 1}).rotation, 0.0);
    EXPECT_EQ(preset.groupIds().count(8), 0u);
    // Placement 2 came in through the map with a rotation of 10, which is the old value returned
    // here.
    EXPECT_EQ(preset.replaceGroupPlacement(2, {{9, 9}, {9, 9}, 9}).rotation, 10.0);
    EXPECT_EQ(preset.groupPlacement(2).offset, QPointF(9, 9));

    // Removal hands back what was removed; the second call finds nothing and returns a default
    // placement.
    EXPECT_EQ(preset.removeGroupPlacement(2).rotation, 9.0);
    EXPECT_EQ(preset.removeGroupPlacement(2).rotation, 0.0);
    EXPECT_EQ(preset.groupIds(), (std::set<quint32>{5, 9}));
    preset.removeGroupPlacement(5);
    preset.removeGroupPlacement(9);
    EXPECT_TRUE(preset.isEmpty());
}

TEST(PositionPresetTest, DiffersByPlacement)
{
    PositionPreset a;
    a.addGroupPlacement(1, {5.0, 0.0}, {0.0, 2.0}, 10.0);
    // Works on a fresh copy each time, so one change cannot leak into the next check.
    auto changed = [&](const std::function<void(PositionPreset &)> &change) {
        PositionPreset b = a;
        change(b);
        return a.differs(b);
    };
    EXPECT_FALSE(changed([](PositionPreset &) {}));
    // Coordinates are compared with a small tolerance: 1e-13 passes as equal, also next to zero,
    // but 1e-9 already counts as a difference.
    EXPECT_FALSE(changed([](PositionPreset &b) { b.setGroupOffset(1, {5.0 + 1e-13, 0.0}); }));
    EXPECT_FALSE(changed([](PositionPreset &b) { b.setGroupOffset(1, {5.0, 1e-13}); }));
    EXPECT_TRUE(changed([](PositionPreset &b) { b.setGroupOffset(1, {5.0 + 1e-9, 0.0}); }));
    EXPECT_TRUE(changed([](PositionPreset &b) { b.setGroupAnchorPos(1, {0.0, 2.1}); }));
    // Rotations get no such slack at this size: a difference of 1e-7 must show.
    EXPECT_TRUE(changed([](PositionPreset &b) { b.setGroupRotation(1, 10.0000001); }));
    EXPECT_TRUE(changed([](PositionPreset &b) { b.addGroupPlacement(2, {}, {}, 0); }));
    // The same count and the same values under another id are still a difference, so ids must be
    // compared too.
    EXPECT_TRUE(changed([](PositionPreset &b) {
        b.removeGroupPlacement(1);
        b.addGroupPlacement(3, {5.0, 0.0}, {0.0, 2.0}, 10.0);
    }));
    a.setGroupRotation(1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(a.differs(a)) << "a NaN rotation is never equal";
}

TEST(PositionPresetTest, StreamsPlacementsByGroupId)
{
    PositionPreset preset;
    preset.addGroupPlacement(7, {1, 2}, {3, 4}, 0.5);
    preset.addGroupPlacement(2, {}, {}, -1);
    const QByteArray stream = streamOf([&](OutStream &out) { out << preset; });
    const QByteArray point12 = streamOf([](OutStream &out) { out << QPointF(1, 2) << QPointF(3, 4) << 0.5; });
    const QByteArray zero = streamOf([](OutStream &out) { out << QPointF() << QPointF() << -1.0; });
    // Entries come out by ascending id, 2 before 7, although 7 was added first. Each is the id,
    // the block code 0x0076 and then offset, anchor position and rotation; the map starts with
    // code 8 and a count of 2.
    EXPECT_BYTES(stream,
                 bytes({0x00, 0x08, 0, 0, 0, 2, 0, 0, 0, 2, 0x00, 0x76}) + zero + bytes({0, 0, 0, 7, 0x00, 0x76}) +
                     point12);

    // Reading replaces everything; a repeated id keeps the values read last.
    const QByteArray repeated = streamOf([&](OutStream &out) {
        // Built by hand, because a preset cannot hold the same id twice.
        out.beginType(Archive::TypeCode::Map, true);
        out << quint32(2);
        out << quint32(4);
        writeValueBlock(out, GroupPlacement{{1, 1}, {1, 1}, 1});
        out << quint32(4);
        writeValueBlock(out, GroupPlacement{{2, 2}, {2, 2}, 2});
        out.endType(Archive::TypeCode::Map);
    });
    for (const QByteArray &bytesIn : {stream, repeated}) {
        PositionPreset read;
        // An entry from before the read. If reading cleared only the map or only the set of ids,
        // the two would disagree below.
        read.addGroupPlacement(99, {}, {}, 0);
        BytesInStream in(bytesIn, ProjectStreamVersion);
        in.stream() >> read;
        EXPECT_EQ(in.stream().bytesLeft(), 0u);
        std::set<quint32> keys;
        for (const auto &entry : read.placements())
            keys.insert(entry.first);
        EXPECT_EQ(read.groupIds(), keys);
    }
    PositionPreset read;
    BytesInStream in(repeated, ProjectStreamVersion);
    in.stream() >> read;
    EXPECT_EQ(read.groupPlacement(4).rotation, 2.0);
    // Reads into the preset that still holds id 4; it can match the original only if that entry is
    // dropped.
    BytesInStream again(stream, ProjectStreamVersion);
    again.stream() >> read;
    EXPECT_FALSE(read.differs(preset));
}

} // namespace

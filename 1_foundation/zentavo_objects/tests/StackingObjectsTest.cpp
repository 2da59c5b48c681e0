/*
 * Tests the names, the stream layout and the copying of the stacking objects. The layout of the
 * properties is pinned byte by byte, and streams written by hand then give the readers input that
 * the writers would not produce, such as unsorted sets, repeated names and an older version. Round
 * trips and clones run through the same checks, so a field forgotten in either one is noticed.
 * Objects that already hold values are read into again, to show what a read replaces and what it
 * keeps.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

namespace {

using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::bytes;

TEST(StackingTypesTest, Names)
{
    const struct
    {
        int mode;
        const char *name;
    } modes[] = {{0, "Disabled"}, {1, "Member"}, {2, "Leader"}, {3, "???"}, {-1, "???"}};
    for (const auto &c : modes)
        EXPECT_EQ(stackingModeName(c.mode), QLatin1String(c.name)) << c.mode;

    // The position in this array is the group number, so the order matters: 1 is Freeze, 6 is
    // Global Colour and 8 is Camera, which the stream tests below rely on.
    const char *const groups[] = {"Blackout",          "Freeze",        "Curves", "Test Pattern", "Colour Replace",
                                  "Colour Correction", "Global Colour", "Input",  "Camera"};
    for (int group = 0; group < 9; ++group)
        EXPECT_EQ(stackGroupName(group), QLatin1String(groups[group])) << group;
    // Unlike a mode, a group without a name gives an empty text, on both sides of the range 0 to
    // 8.
    EXPECT_TRUE(stackGroupName(9).isEmpty());
    EXPECT_TRUE(stackGroupName(-1).isEmpty());

    EXPECT_EQ(stackingErrorText(StackingMalformedPackets), "Member receiving malformed stacking data packets");
    EXPECT_EQ(stackingErrorText(StackingProtocolMismatch), "Leader and member have different stacking protocol");
    EXPECT_EQ(stackingErrorText(StackingIncompatiblePlatform),
              "Stacking leader and member have incompatible platform type");
    EXPECT_EQ(stackingErrorText(StackingMultipleLeaders), "Multiple Leaders detected");
    EXPECT_TRUE(stackingErrorText(StackingError(16)).isEmpty());
}

TEST(StackingPropertiesTest, GroupsAreASetWrittenInAscendingOrder)
{
    StackingProperties properties;
    properties.mode = StackingMode::Leader;
    properties.stackingId = 116;
    properties.stackingName = QStringLiteral("S");
    // Group 4 is enabled twice and then disabled once, which must remove it: membership is not
    // counted. Disabling group 2, which was never enabled, changes nothing. This leaves 0, 3 and
    // 7.
    for (int group : {7, 0, 3, 4, 4})
        properties.setStackGroupEnabled(group, true);
    properties.setStackGroupEnabled(2, false);
    properties.setStackGroupEnabled(4, false);
    EXPECT_TRUE(properties.isStackGroupEnabled(3));
    // Taken as 8 bits: 263 is group 7.
    EXPECT_TRUE(properties.isStackGroupEnabled(263));
    EXPECT_FALSE(properties.isStackGroupEnabled(4));
    // The id 116 is 0x74, and the groups take one byte each after a 32-bit count. The last six
    // bytes are the name: a length of 2, counted in bytes, and then S as the 16-bit unit 0x0053.
    EXPECT_BYTES(streamOf([&](OutStream &out) { properties.write(out); }),
                 bytes({0x02, 0x74, // mode, id
                        0x00, 0x09, 0x00, 0x00, 0x00, 0x03, // a set of 3
                        0x00, 0x03, 0x07, // ascending
                        0x00, 0x00, 0x00, 0x02, 0x00, 0x53}));
    for (const std::unique_ptr<StackingProperties> &copy : {roundTrip(properties), cloneOf(properties)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->mode, StackingMode::Leader);
        EXPECT_EQ(copy->stackingId, 116);
        EXPECT_EQ(copy->stackingName, QStringLiteral("S"));
        EXPECT_EQ(copy->enabledGroups, properties.enabledGroups);
    }

    // From version 429 the name follows the set.
    const QByteArray current = streamOf([&](OutStream &out) { properties.write(out); });
    // Reads the same bytes as the first version that has the name and as the current one. Bytes
    // left over would mean that the reader stopped before the name.
    for (const uint16_t version : {uint16_t(429), ProjectStreamVersion}) {
        StackingProperties read;
        BytesInStream in(current, version);
        read.read(in.stream());
        EXPECT_EQ(in.stream().bytesLeft(), 0u) << version;
        EXPECT_EQ(read.stackingName, QStringLiteral("S")) << version;
        EXPECT_EQ(read.enabledGroups, properties.enabledGroups) << version;
    }

    // Before version 429 the stream ends after the set and the name stays as it was; the set
    // is replaced.
    const QByteArray old = streamOf(
        [](OutStream &out) {
            // Mode 1 and id 3, then a set holding 8 before 1: the reader must not depend on the
            // ascending order that the writer keeps.
            out << quint8(1) << quint8(3);
            out.beginType(Archive::TypeCode::Set, true);
            out << quint32(2) << quint8(8) << quint8(1);
        },
        428);
    // Reads into the object used above, which still holds the name S and the groups 0, 3 and 7.
    // Both the kept name and the replaced set can therefore be seen.
    BytesInStream in(old, 428);
    properties.read(in.stream());
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    EXPECT_EQ(properties.mode, StackingMode::Member);
    EXPECT_EQ(properties.stackingName, QStringLiteral("S"));
    EXPECT_EQ(properties.enabledGroups, (StackGroupSet{StackGroup::Freeze, StackGroup::Camera}));
}

TEST(StackingStateTest, MemberAndCommunicationStatesStreamEveryField)
{
    StackingMemberState member;
    member.joinedLeader = true;
    // The ü shows that a name outside ASCII survives the stream.
    member.leaderName = QStringLiteral("Leader ünit");
    member.leaderSerial = QStringLiteral("SN-1");
    member.leaderStackingName = QStringLiteral("Main");
    member.setStackGroupActive(6, true);
    // Switched on and off again, so only group 6 may be left in the set.
    member.setStackGroupActive(0, true);
    member.setStackGroupActive(0, false);
    EXPECT_TRUE(member.hasStackGroup(6));
    EXPECT_FALSE(member.hasStackGroup(0));
    for (const std::unique_ptr<StackingMemberState> &copy : {roundTrip(member), cloneOf(member)}) {
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->joinedLeader);
        EXPECT_EQ(copy->leaderName, member.leaderName);
        EXPECT_EQ(copy->leaderSerial, member.leaderSerial);
        EXPECT_EQ(copy->leaderStackingName, member.leaderStackingName);
        EXPECT_EQ(copy->activeGroups, (StackGroupSet{StackGroup::GlobalColour}));
    }

    // A repeated name keeps the value read last; the map replaces what was there.
    const QByteArray stream = streamOf([](OutStream &out) {
        // The flags are written as a signed number and read back as unsigned; the two errors
        // combine to 9.
        out << qint32(StackingMultipleLeaders | StackingMalformedPackets);
        out.beginType(Archive::TypeCode::Map, true);
        // The count is that of the pairs written, 3, though only two names remain: b is first 1,
        // then 3. The entry named old, set before the read, must be gone.
        out << quint32(3) << QStringLiteral("b") << QStringLiteral("1") << QStringLiteral("a") << QStringLiteral("2")
            << QStringLiteral("b") << QStringLiteral("3");
    });
    StackingCommunicationState communication;
    communication.values[QStringLiteral("old")] = QStringLiteral("x");
    BytesInStream in(stream, ProjectStreamVersion);
    communication.read(in.stream());
    EXPECT_EQ(communication.errorFlags, 9u);
    EXPECT_EQ(communication.values, (std::map<QString, QString>{{"a", "2"}, {"b", "3"}}));
    for (const std::unique_ptr<StackingCommunicationState> &copy : {roundTrip(communication), cloneOf(communication)}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->errorFlags, 9u);
        EXPECT_EQ(copy->values, communication.values);
    }
}

} // namespace

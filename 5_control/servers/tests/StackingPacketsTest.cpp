// The stacking datagrams: the bytes a leader and a member send, the receiving checks in their
// order, the split of a tree too large for one datagram, and the tree delta and merge.

#include "servers/StackingPackets.h"

#include "vortan_core/JsonNesting.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Stacking;

namespace {

// Exercises the stacking datagram functions as plain calls on bytes and JSON trees, without a
// socket. A fixed identity and small trees go through the packet writers. The receiving check
// reads packets back, and the merge joins the parts of a split tree, so the splitting test relies
// on writer, check and merge together. The helpers keep no state, so the tests do not depend on
// their order. Text that does not parse becomes an empty object here, so a mistyped literal would
// compare as {}.
QJsonObject packetTree(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The expected bytes of the data packet repeat these values, so a change here must be made there
// too. Type 3 is also the receiver's own type wherever these packets are checked again, which lets
// them pass the platform check.
Identity leaderIdentity()
{
    Identity own;
    own.processorType = 3;
    own.serial = QStringLiteral("S-100");
    own.processorName = QStringLiteral("Wall A");
    own.stackingName = QStringLiteral("Main");
    own.stackingId = 7;
    own.softwareVersion = QStringLiteral("2.4 RC3");
    return own;
}

TEST(StackingPacketsTest, DataAndErrorPacketsHaveTheirKnownBytes)
{
    // Compact JSON, keys in Qt's (ascending) order; the order carries no meaning to a receiver.
    const QByteArray data = QByteArray("{\"header\":{") +
        "\"enabledGroups\":[0,6]," // ascending StackGroup values
        "\"processorName\":\"Wall A\","
        "\"processorSerial\":\"S-100\","
        "\"processorType\":3," // Varro
        "\"softwareVersion\":\"2.4 RC3\","
        "\"stackingId\":7,"
        "\"stackingName\":\"Main\"},"
        "\"packetTypeKey\":0," // data
        "\"protocolVersion\":1,"
        "\"values\":{\"override\":{\"blackout\":{\"enabled\":true}}}}";
    // The groups are passed with GlobalColour first and still come out as [0,6], because the set
    // decides the order and not the caller.
    EXPECT_EQ(dataPacket(leaderIdentity(), {StackGroup::GlobalColour, StackGroup::Blackout},
                         packetTree(R"({"override":{"blackout":{"enabled":true}}})")),
              data);

    // Stacking name, id and version are left unset: the header of an error packet carries just the
    // name, serial and type.
    Identity member;
    // 0x106 is 262, and 262 - 256 leaves the 6 in the expected header.
    member.processorType = 0x106; // sent as its low 8 bits
    member.serial = QStringLiteral("S-2");
    member.processorName = QStringLiteral("Wall B");
    const QByteArray error = QByteArray("{\"errorsKey\":9," // malformed and multiple leaders
                                        "\"header\":{\"processorName\":\"Wall B\",\"processorSerial\":\"S-2\","
                                        "\"processorType\":6},"
                                        "\"packetTypeKey\":1," // error
                                        "\"protocolVersion\":1}");
    // The flags are or-ed into a single number, so the two errors appear together as 9, which is 8
    // + 1.
    EXPECT_EQ(errorPacket(member, StackingMalformedPackets | StackingMultipleLeaders), error);

    // The stacking id becomes the last part of the group address, so units with different ids use
    // different groups.
    EXPECT_EQ(groupAddress(7), QStringLiteral("239.255.116.7"));
    EXPECT_EQ(groupAddress(255), QStringLiteral("239.255.116.255"));
}

TEST(StackingPacketsTest, TheReceivingChecksRunInOrderAndStopAtTheFirstFailure)
{
    // Each row gives the datagram, the receiver's own type, and the expected error and packet
    // type. A missing protocolVersion is malformed, while one of the wrong JSON type is a
    // mismatch. The version 2 row also has an incompatible type, 0 against 3, and only the
    // mismatch is reported.
    const struct
    {
        const char *text;
        int ownType;
        StackingErrorFlags error;
        // Stays -1 whenever a check fails, even if the datagram held a valid packetTypeKey.
        int type;
    } cases[] = {
        {"{}", 3, StackingMalformedPackets, -1},
        {"not json", 3, StackingMalformedPackets, -1},
        {"[1,2]", 3, StackingMalformedPackets, -1},
        {R"({"protocolVersion":"1","header":{},"packetTypeKey":0})", 0, StackingProtocolMismatch, -1},
        // The header is not examined after a protocol mismatch.
        {R"({"protocolVersion":2,"header":{"processorType":0},"packetTypeKey":0})", 3, StackingProtocolMismatch, -1},
        {R"({"protocolVersion":1,"packetTypeKey":0})", 0, StackingMalformedPackets, -1},
        {R"({"protocolVersion":1,"header":[],"packetTypeKey":0})", 0, StackingMalformedPackets, -1},
        {R"({"protocolVersion":1,"header":{"processorType":3},"packetTypeKey":0})", 3, 0, 0},
        {R"({"protocolVersion":1,"header":{"processorType":6},"packetTypeKey":1})", 3, 0, 1},
        {R"({"protocolVersion":1,"header":{"processorType":0},"packetTypeKey":0})", 3, StackingIncompatiblePlatform,
         -1},
        {R"({"protocolVersion":1,"header":{"processorType":3},"packetTypeKey":0})", 2, StackingIncompatiblePlatform,
         -1},
        // An absent type reads 0.
        {R"({"protocolVersion":1,"header":{},"packetTypeKey":0})", 0, 0, 0},
        {R"({"protocolVersion":1,"header":{},"packetTypeKey":0})", 2, StackingIncompatiblePlatform, -1},
        {R"({"protocolVersion":1,"header":{}})", 0, StackingMalformedPackets, -1},
        {R"({"protocolVersion":1,"header":{},"packetTypeKey":2})", 0, StackingMalformedPackets, -1},
        {R"({"protocolVersion":1,"header":{},"packetTypeKey":"0"})", 0, StackingMalformedPackets, -1},
        // A repeated key at any depth is malformed.
        {R"({"protocolVersion":1,"protocolVersion":1,"header":{},"packetTypeKey":0})", 0, StackingMalformedPackets, -1},
        {R"({"protocolVersion":1,"header":{"a":1,"b":{"a":2},"a":3},"packetTypeKey":0})", 0, StackingMalformedPackets,
         -1},
    };
    for (const auto &test : cases) {
        // Names the datagram in a failure, since the flags alone do not tell the rows apart.
        SCOPED_TRACE(test.text);
        const CheckedPacket checked = checkStackingPacket(QByteArray(test.text), test.ownType);
        EXPECT_EQ(checked.error, test.error);
        EXPECT_EQ(checked.type, test.type);
    }

    // Values nested past the bound are malformed before any tree operation recurses into them.
    const QByteArray header = R"({"protocolVersion":1,"header":{"processorType":3},"packetTypeKey":0,"values":)";
    // Puts that many arrays inside one another under "values", with matching closing brackets, so
    // the text is well formed and depth is the one thing that varies.
    const auto nestedValues = [&header](int depth) {
        return header + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    // The root object takes one level itself, so MaxJsonNesting - 1 arrays just fit and one more
    // is refused.
    EXPECT_EQ(checkStackingPacket(nestedValues(MaxJsonNesting - 1), 3).error, 0u);
    EXPECT_EQ(checkStackingPacket(nestedValues(MaxJsonNesting), 3).error, StackingMalformedPackets);
    EXPECT_EQ(checkStackingPacket(nestedValues(5000), 3).error, StackingMalformedPackets);

    // Above 64 KiB a datagram is dropped unread; at 64 KiB it is parsed.
    QByteArray padded = dataPacket(leaderIdentity(), {}, {});
    // Trailing spaces are valid JSON, so the padding changes the length and nothing else. The
    // packet now has exactly MaxReceivedBytes bytes.
    padded.append(QByteArray(MaxReceivedBytes - padded.size(), ' '));
    EXPECT_EQ(checkStackingPacket(padded, 3).error, 0u);
    // One more space leaves the content as it was, so the size alone can cause the refusal that
    // follows.
    padded.append(' ');
    EXPECT_EQ(checkStackingPacket(padded, 3).error, StackingMalformedPackets);
}

// The pair 3 and 6 is tried both ways round, as either unit may be the receiver. Type 0 is no
// wildcard: it is refused against 3 and 7.
TEST(StackingPacketsTest, ProcessorTypesStackWhenEqualOrVarroWithOrlen)
{
    EXPECT_TRUE(processorTypesCompatible(3, 6));
    EXPECT_TRUE(processorTypesCompatible(6, 3));
    EXPECT_TRUE(processorTypesCompatible(6, 6));
    EXPECT_TRUE(processorTypesCompatible(7, 7));
    EXPECT_FALSE(processorTypesCompatible(3, 0));
    EXPECT_FALSE(processorTypesCompatible(2, 3));
    EXPECT_FALSE(processorTypesCompatible(7, 0));
}

TEST(StackingPacketsTest, DeclaredGroupsAreLowBytesWithoutRepeats)
{
    // 263 - 256 is 7, the third group. The second 6 adds nothing to the set and the text entry is
    // skipped without spoiling the rest.
    EXPECT_EQ(declaredGroups(packetTree(R"({"enabledGroups":[6,0,6,263,"x"]})")),
              (StackGroupSet{StackGroup::Blackout, StackGroup::GlobalColour, StackGroup::Input}));
    EXPECT_TRUE(declaredGroups(packetTree("{}")).empty());
}

// A leaf that disappears is not reported, so applying a delta can never remove one. Where a value
// turns into an object or back, the new value is sent whole, and an array is compared and sent as
// a unit: [1,2] to [1,3] gives [1,3].
TEST(StackingPacketsTest, DeltaReportsNewAndChangedLeavesOnly)
{
    const struct
    {
        const char *old;
        const char *next;
        const char *delta;
    } cases[] = {
        {R"({"a":{"b":1}})", R"({"a":{"b":1}})", "{}"},
        {R"({"a":{"b":1}})", R"({"a":{"b":2}})", R"({"a":{"b":2}})"},
        {R"({"a":{"b":1}})", R"({"a":{"b":1,"c":true}})", R"({"a":{"c":true}})"},
        {R"({"a":{"b":1,"c":true}})", R"({"a":{"b":1}})", "{}"},
        {R"({"a":1})", R"({"a":{"x":1,"y":2}})", R"({"a":{"x":1,"y":2}})"},
        {R"({"a":{"x":1}})", R"({"a":3})", R"({"a":3})"},
        {"{}", R"({"p":{"q":[1,2]}})", R"({"p":{"q":[1,2]}})"},
        {R"({"p":{"q":[1,2]}})", R"({"p":{"q":[1,3]}})", R"({"p":{"q":[1,3]}})"},
        {R"({"s":"x"})", R"({"s":"x"})", "{}"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.old) + " -> " + test.next);
        const QJsonObject old = packetTree(test.old);
        const QJsonObject next = packetTree(test.next);
        EXPECT_EQ(jsonValuesDelta(old, next), packetTree(test.delta));
        // Both inputs are compared with a fresh parse, to show that taking the delta changed
        // neither.
        EXPECT_EQ(old, packetTree(test.old));
        EXPECT_EQ(next, packetTree(test.next));
    }
}

TEST(StackingPacketsTest, MergeJoinsTreesAtSharedKeys)
{
    QJsonObject target = packetTree(R"({"output":{"spectrel":{"t1":{"mode":1}}}})");
    // Both trees have output/spectrel, so t1 and t2 end up side by side there, while g and
    // override are simply added.
    jsonValuesMerge(target, packetTree(R"({"output":{"spectrel":{"t2":{"mode":2}},"g":0.5},"override":{"x":true}})"));
    EXPECT_EQ(target,
              packetTree(R"({"output":{"spectrel":{"t1":{"mode":1},"t2":{"mode":2}},"g":0.5},"override":{"x":true}})"));
    // Merging an empty tree changes nothing: the top level still has its two keys, output and
    // override.
    jsonValuesMerge(target, QJsonObject());
    EXPECT_EQ(target.size(), 2);
}

// Every panel type adds two leaves, mode and red/x, and the blackout adds one more, so a count of
// 3 gives 7 leaves. The keys are distinct, so a type lost in splitting shows up in the comparison.
QJsonObject panelTypesTree(int count)
{
    QJsonObject spectrel;
    for (int i = 0; i < count; ++i) {
        spectrel.insert(QStringLiteral("type-%1").arg(i),
                        QJsonObject{{QStringLiteral("mode"), i % 5},
                                    {QStringLiteral("red"), QJsonObject{{QStringLiteral("x"), 0.64}}}});
    }
    return QJsonObject{{QStringLiteral("output"), QJsonObject{{QStringLiteral("spectrel"), spectrel}}},
                       {QStringLiteral("override"),
                        QJsonObject{{QStringLiteral("blackout"), QJsonObject{{QStringLiteral("enabled"), true}}}}}};
}

TEST(StackingPacketsTest, ATreeTooLargeForOneDatagramGoesAsSeveralCompleteDataPackets)
{
    const Identity own = leaderIdentity();
    const StackGroupSet groups{StackGroup::Blackout, StackGroup::GlobalColour};

    // Below the limit: exactly the one packet.
    const QJsonObject small = panelTypesTree(3);
    const std::vector<QByteArray> one = dataPackets(own, groups, small);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], dataPacket(own, groups, small));

    // The two small limits force a split with just 60 types. The real limit needs a far larger
    // tree, hence the 4000 below.
    for (const int limit : {600, 2000, MaxDatagramBytes}) {
        SCOPED_TRACE(limit);
        const QJsonObject large = panelTypesTree(limit == MaxDatagramBytes ? 4000 : 60);
        // Guards the test itself: a tree that fitted into one packet would prove nothing about
        // splitting.
        ASSERT_GT(dataPacket(own, groups, large).size(), limit);
        const std::vector<QByteArray> packets = dataPackets(own, groups, large, limit);
        ASSERT_GT(packets.size(), 1u);
        QJsonObject merged;
        for (const QByteArray &packet : packets) {
            // The limit covers the whole datagram, header included, not just the values.
            EXPECT_LE(packet.size(), limit);
            const CheckedPacket checked = checkStackingPacket(packet, 3);
            ASSERT_EQ(checked.error, 0u);
            EXPECT_EQ(checked.type, DataPacketType);
            EXPECT_EQ(checked.header.value(QStringLiteral("processorSerial")).toString(), own.serial);
            // Every part repeats the full header and all the groups, even those it has no values
            // for, so a receiver can judge it without the others.
            EXPECT_EQ(declaredGroups(checked.header), groups);
            jsonValuesMerge(merged, checked.root.value(QStringLiteral("values")).toObject());
        }
        // Equality after merging shows that no leaf was lost or altered by the split.
        EXPECT_EQ(merged, large);
    }
}

TEST(StackingPacketsTest, RepeatedKeysAreFoundThroughEscapesAndNotInsideValues)
{
    // In the raw string the escape reaches the function undecoded. It stands for the letter a, so
    // keys must be compared after decoding.
    EXPECT_TRUE(hasRepeatedKey(R"({"a":1,"\u0061":2})"));
    EXPECT_TRUE(hasRepeatedKey(R"({"x":[{"k":1,"k":2}]})"));
    // Keys count as repeated within one object only. The same word as a value, as an array item or
    // as a key of a nested object is no repeat.
    EXPECT_FALSE(hasRepeatedKey(R"({"a":"a","b":["a","a"],"c":{"a":1}})"));
    // The escaped quote belongs to the first key, which must not be cut short to a plain a.
    EXPECT_FALSE(hasRepeatedKey(R"({"a\"":1,"a":2})"));
    // False means just that no repeat was found. Broken text is left for the parser to refuse.
    EXPECT_FALSE(hasRepeatedKey(R"({"a":"unterminated)"));
    EXPECT_FALSE(hasRepeatedKey(""));
}

TEST(StackingPacketsTest, PrintableTextDropsControlsAndCutsAt64)
{
    // The newline and the escape character are dropped, but the printable rest of the terminal
    // sequence, [2J, stays.
    EXPECT_EQ(printableText(QStringLiteral("S-1\n\x1b[2J")), QStringLiteral("S-1[2J"));
    EXPECT_EQ(printableText(QString(100, QLatin1Char('x'))).size(), 64);
}

} // namespace

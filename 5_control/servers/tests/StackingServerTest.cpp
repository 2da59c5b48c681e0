// The stacking server on a fake segment and a manual clock: a leader's full packets and deltas,
// a member's join, applied values, stack lock and unjoin, two leaders, the error flags and the
// member table, and the filter that keeps a forged packet within the stacked groups.

#include "StackingTesting.h"

#include "platform_definitions/CaskoPlatformDefinition.h"

#include "testing/LogCapture.h"

using namespace RemoteApi;

namespace {

using namespace stacking_test;
using StackingServerTest = StackingFixture;

// Follows one leader through its first full packet, the periodic repeat, a delta and a change of
// groups. Every takeSent has to hand over just what was sent since the previous one, or the packet
// counts below would add up.
TEST_F(StackingServerTest, ALeaderSendsAllValuesAtOnceEveryTwoSecondsAndChangesAsTheyHappen)
{
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader,
                       {StackGroup::Blackout, StackGroup::GlobalColour});
    auto *transport = link.last();
    EXPECT_EQ(link.opened, QStringList{QStringLiteral("239.255.116.7:45471 eth0")});
    EXPECT_EQ(leader.server().processorType(), 3);

    std::vector<QJsonObject> sent = dataPackets(transport->takeSent());
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject header = sent[0].value(QStringLiteral("header")).toObject();
    EXPECT_EQ(header.value(QStringLiteral("processorSerial")).toString(), QStringLiteral("S-L"));
    EXPECT_EQ(header.value(QStringLiteral("processorName")).toString(), QStringLiteral("Wall A"));
    EXPECT_EQ(header.value(QStringLiteral("stackingId")).toInt(), 7);
    EXPECT_EQ(header.value(QStringLiteral("softwareVersion")).toString(), QStringLiteral("2.4 RC3"));
    // The two enabled groups travel as numbers, not names.
    EXPECT_EQ(header.value(QStringLiteral("enabledGroups")).toArray(), (QJsonArray{0, 6}));
    // The text is compared exactly. Qt keeps object keys sorted, so "output" stands before
    // "override". The {panel-type} level is expanded into one branch for each panel type, and the
    // processor name is absent because it isn't stacked.
    EXPECT_EQ(compactText(sent[0].value(QStringLiteral("values")).toObject()),
              R"({"output":{"global-colour":{"brightness":0.5,"gamma":2.2},)"
              R"("spectrel":{"type-1":{"mode":1,"red":{"x":0.64}},"type-2":{"mode":1,"red":{"x":0.64}}}},)"
              R"("override":{"blackout":{"enabled":false,"fade-time":0.5}}})");

    // The start task wrote the leader's own name into the member state.
    EXPECT_EQ(committed<StackingMemberState>(stackingMemberStateRef).leaderName, QStringLiteral("Wall A"));
    EXPECT_EQ(committed<StackingMemberState>(stackingMemberStateRef).leaderSerial, QStringLiteral("S-L"));

    // The two waits bracket the period: silence at 1900 ms, one full packet at 2000 ms.
    pass(1900);
    EXPECT_TRUE(dataPackets(transport->takeSent()).empty());
    pass(100);
    EXPECT_EQ(dataPackets(transport->takeSent()).size(), 1u);

    // Nothing changed: nothing sent; a change: only its leaf.
    leader.controller->sendStackingChanges();
    EXPECT_TRUE(transport->takeSent().empty());
    // The values are changed in the handlers' map, not by a set request, so the leader can notice
    // them only by collecting its values again and comparing. Gamma and the mode of "type-1" keep
    // their values and must be missing from the delta.
    stackingHandlers().values[{endpointId(QStringLiteral("output/global-colour/brightness")), QString()}] = 0.8;
    stackingHandlers()
        .values[{endpointId(QStringLiteral("output/spectrel/{panel-type}/mode")), QStringLiteral("type-2")}] = 3;
    leader.controller->sendStackingChanges();
    sent = dataPackets(transport->takeSent());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(compactText(sent[0].value(QStringLiteral("values")).toObject()),
              R"({"output":{"global-colour":{"brightness":0.8},"spectrel":{"type-2":{"mode":3}}}})");
    // A delta that has been sent becomes the new base for comparison, so a second call finds no
    // difference.
    leader.controller->sendStackingChanges();
    EXPECT_TRUE(transport->takeSent().empty());

    // Setting the groups sends at once, even unchanged, and restarts the two seconds.
    pass(1000);
    leader.controller->setStackGroups({StackGroup::Blackout, StackGroup::GlobalColour});
    EXPECT_EQ(dataPackets(transport->takeSent()).size(), 1u);
    // Without the restart, the old period would have ended 1000 ms into this wait and a packet
    // would show up here.
    pass(1900);
    EXPECT_TRUE(dataPackets(transport->takeSent()).empty());
    pass(100);
    EXPECT_EQ(dataPackets(transport->takeSent()).size(), 1u);

    // Its own packets came back and raised nothing.
    EXPECT_EQ(errorFlags(), 0u);
}

// Takes a member through the whole cycle: joining by the first usable leader packet, locking,
// timing out and joining another leader.
TEST_F(StackingServerTest, AMemberJoinsAppliesTheStackedValuesLocksThemAndUnjoinsAfterFiveSeconds)
{
    testing_support::LogCapture log;
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    EXPECT_FALSE(member.server().isJoined());

    link.inject(leaderPacket(
        QStringLiteral("S-L"),
        valuesTree(R"({"override":{"blackout":{"enabled":true}},)"
                   R"("output":{"global-colour":{"brightness":0.25},"spectrel":{"type-2":{"mode":4}}}})")));
    link.deliver();
    EXPECT_TRUE(member.server().isJoined());
    EXPECT_TRUE(log.contains("Stacking: joining to serial [S-L]"));
    // The lines are brightness, the mode of "type-2" and blackout. They follow the sorted keys of
    // the JSON object, output before override, not the order in which the packet text lists them
    // and not the order of ids.
    EXPECT_EQ(stackingHandlers().sets,
              (QStringList{QStringLiteral("233=0.25"), QStringLiteral("242[type-2]=4"), QStringLiteral("3=true")}));
    const StackingMemberState joined = committed<StackingMemberState>(stackingMemberStateRef);
    EXPECT_TRUE(joined.joinedLeader);
    EXPECT_EQ(joined.leaderSerial, QStringLiteral("S-L"));
    EXPECT_EQ(joined.leaderName, QStringLiteral("Leader S-L"));
    EXPECT_EQ(joined.leaderStackingName, QStringLiteral("Main"));
    // These are the groups the packet declares, and they decide what is locked below.
    EXPECT_EQ(joined.activeGroups, (StackGroupSet{StackGroup::Blackout, StackGroup::GlobalColour}));

    // Stacked endpoints are locked against every other source; the rest stays free.
    const Response refused = member.set(QStringLiteral("override/blackout/enabled"), false);
    EXPECT_EQ(refused.code, Code::BadOperation);
    EXPECT_EQ(refused.messages, QStringList{QStringLiteral("Stacked endpoints are read-only")});
    // Gamma wasn't in the packet, yet it is refused: the lock covers the endpoints of the active
    // groups, not just the values received so far. The request comes from another server kind than
    // the one above, which makes no difference.
    EXPECT_EQ(member.set(QStringLiteral("output/global-colour/gamma"), 2.0, ServerKind::Web).code, Code::BadOperation);
    EXPECT_EQ(member.set(QStringLiteral("system/processor-name"), QStringLiteral("b")).code, Code::Ok);
    EXPECT_FALSE(member.server().isEndPointStacked(endpointId(QStringLiteral("system/processor-name"))));

    // The leader falls silent: 5 s after the last applied packet the member unjoins.
    pass(3000);
    // This packet restarts the five seconds. After the next 4900 ms the first packet is 7900 ms
    // old, so the member would have left already if the time were counted from the join.
    link.inject(leaderPacket(QStringLiteral("S-L"), valuesTree(R"({"override":{"blackout":{"enabled":false}}})")));
    link.deliver();
    pass(4900);
    EXPECT_TRUE(member.server().isJoined());
    EXPECT_FALSE(log.contains("Stacking: unjoining"));
    pass(100);
    EXPECT_FALSE(member.server().isJoined());
    EXPECT_TRUE(log.contains("Stacking: unjoining"));
    const StackingMemberState left = committed<StackingMemberState>(stackingMemberStateRef);
    EXPECT_FALSE(left.joinedLeader);
    EXPECT_TRUE(left.activeGroups.empty());
    // Unjoining empties the active groups but leaves the last leader's name in the state, so it
    // can still be shown.
    EXPECT_EQ(left.leaderName, QStringLiteral("Leader S-L"));
    // The same endpoint that was refused while joined can be set again, so the lock ends together
    // with the membership.
    EXPECT_EQ(member.set(QStringLiteral("override/blackout/enabled"), true).code, Code::Ok);

    // The next leader heard is joined.
    link.inject(leaderPacket(QStringLiteral("S-N"), valuesTree(R"({"override":{"blackout":{"enabled":false}}})")));
    link.deliver();
    EXPECT_EQ(member.server().leaderSerial(), QStringLiteral("S-N"));
}

// A packet can declare any groups it likes, so the member has to check every value against its own
// group table as well as against the declaration.
TEST_F(StackingServerTest, AForgedPacketChangesNothingOutsideTheStackedGroupsAndNoAction)
{
    testing_support::LogCapture log;
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    // Declares every group; the member's own table (Varro, one model) decides what is applied.
    const StackGroupSet every{StackGroup::Blackout, StackGroup::Freeze, StackGroup::GlobalColour, StackGroup::Camera};
    link.inject(leaderPacket(QStringLiteral("S-R"),
                             valuesTree(R"({"system":{"processor-name":"owned","actions":{"reboot":true}},)"
                                        R"("override":{"freeze":{"enabled":true},"blackout":{"enabled":true}},)"
                                        R"("output":{"global-colour":{"gamma":3.0}}})"),
                             every));
    link.deliver();
    // Gamma and blackout pass both checks. The order is again that of the sorted JSON keys.
    EXPECT_EQ(stackingHandlers().sets, (QStringList{QStringLiteral("246=3"), QStringLiteral("3=true")}));
    // The three are the processor name, the reboot action and freeze. Freeze is declared by the
    // packet, but the member's own table doesn't let it through.
    EXPECT_EQ(member.server().droppedValues(), 3u);
    EXPECT_TRUE(log.contains("Stacking: 3 values outside the stacked groups not applied"));

    // A group the packet does not declare is not applied either.
    stackingHandlers().sets.clear();
    // Blackout is stacked in the member's table, but this packet declares only GlobalColour, so
    // the other half of the check drops it.
    link.inject(leaderPacket(QStringLiteral("S-R"), valuesTree(R"({"override":{"blackout":{"enabled":false}}})"),
                             {StackGroup::GlobalColour}));
    link.deliver();
    EXPECT_TRUE(stackingHandlers().sets.isEmpty());
    // The counter runs on over packets: three from the first and one from this.
    EXPECT_EQ(member.server().droppedValues(), 4u);
}

// The member has to stay with the leader it joined first, apply nothing from the second and keep
// the flag up for as long as both send.
TEST_F(StackingServerTest, ASecondLeaderRaisesMultipleLeadersWhileItSends)
{
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    const QJsonObject values = valuesTree(R"({"override":{"blackout":{"enabled":true}}})");
    link.inject(leaderPacket(QStringLiteral("S-1"), values));
    link.deliver();
    // Drops the line logged by the joining packet, so that the list checked after the loop holds
    // one line per round.
    stackingHandlers().sets.clear();
    for (int round = 0; round < 4; ++round) {
        link.inject(leaderPacket(QStringLiteral("S-1"), values));
        link.inject(leaderPacket(QStringLiteral("S-2"), valuesTree(R"({"override":{"blackout":{"enabled":false}}})")));
        link.deliver();
        EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingMultipleLeaders));
        // Two seconds is below the five second limit, so neither the membership nor the flag runs
        // out between rounds.
        pass(2000);
    }
    EXPECT_EQ(member.server().leaderSerial(), QStringLiteral("S-1"));
    // Four rounds give four lines from the joined leader. Had a packet of the second leader been
    // applied, a "3=false" would stand among them.
    EXPECT_EQ(stackingHandlers().sets,
              (QStringList{QStringLiteral("3=true"), QStringLiteral("3=true"), QStringLiteral("3=true"),
                           QStringLiteral("3=true")}));

    // The second leader stops: the flag clears 5 s after it was last raised.
    pass(2900);
    // The loop ended with a wait of 2000 ms, so the flag was last raised 4900 ms ago here, and
    // 5000 ms ago after the next step.
    EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingMultipleLeaders));
    pass(100);
    EXPECT_EQ(errorFlags(), 0u);

    // A leader that hears another leader of its stack id raises the flag too; of another id not.
    member.controller->removeStacking();
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader);
    Stacking::Identity other;
    // The same processor type as the leader's, so that the stack id is the one thing that decides
    // between the two cases.
    other.processorType = 3;
    other.serial = QStringLiteral("S-O");
    other.stackingId = 8;
    // No groups and no values: the header alone is enough to recognise another leader.
    link.inject(Stacking::dataPacket(other, {}, {}));
    link.deliver();
    EXPECT_EQ(errorFlags(), 0u);
    other.stackingId = 7;
    link.inject(Stacking::dataPacket(other, {}, {}));
    link.deliver();
    EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingMultipleLeaders));
}

// Covers error packets in both directions, the table of units heard from, and what stop leaves
// behind.
TEST_F(StackingServerTest, MembersReportTheirFlagsAndEveryUnitListsTheMembersItHears)
{
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    auto *memberLink = link.last();
    // A member sends no data packets, even when groups are set there.
    member.controller->setStackGroups({StackGroup::Blackout});
    EXPECT_TRUE(memberLink->takeSent().empty());

    // Valid JSON, but without any of the required fields, which counts as malformed.
    link.inject("{}");
    link.deliver();
    EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingMalformedPackets));
    pass(2000);
    // Its error packet carries its flags and comes back: it lists itself.
    std::vector<QByteArray> sent = memberLink->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject report = QJsonDocument::fromJson(sent[0]).object();
    EXPECT_EQ(report.value(QStringLiteral("packetTypeKey")).toInt(), 1);
    // The value is the flag set itself, here with the malformed packet bit. The flag lasts five
    // seconds, so it is still up when the report goes out within these two.
    EXPECT_EQ(report.value(QStringLiteral("errorsKey")).toInt(), 1);
    EXPECT_EQ(member.server().onlineMembers(),
              (std::map<QString, QString>{{QStringLiteral("S-M"), QStringLiteral("Wall B")}}));
    // The server's table is also committed to the shared state, and the two have to agree.
    EXPECT_EQ(committed<StackingCommunicationState>(stackingCommunicationStateRef).values,
              (std::map<QString, QString>{{QStringLiteral("S-M"), QStringLiteral("Wall B")}}));

    // Other packets' errors: a leader takes the flags a member reports.
    member.controller->removeStacking();
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader);
    Stacking::Identity reporter;
    // A different processor type from the leader's 3. The leader still takes over the reported
    // flag and doesn't raise the incompatible platform flag for it.
    reporter.processorType = 6;
    reporter.serial = QStringLiteral("S-X");
    reporter.processorName = QStringLiteral("Wall X");
    // Five rounds of two seconds outlast the five second limit twice, so the flag stays up only
    // because each report raises it anew.
    for (int round = 0; round < 5; ++round) {
        link.inject(Stacking::errorPacket(reporter, StackingProtocolMismatch));
        pass(2000);
        EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingProtocolMismatch));
    }
    EXPECT_EQ(leader.server().onlineMembers().count(QStringLiteral("S-X")), 1u);
    // Flags outside 32 bits report nothing.
    pass(5000);
    // The cases are a negative number, one more than the largest 32-bit value, a number far beyond
    // any integer type, and a string instead of a number. Converted without a range check, -1
    // would set every bit.
    for (const char *errors : {"-1", "4294967296", "1e300", "\"8\""}) {
        link.inject(QByteArray(R"({"protocolVersion":1,"packetTypeKey":1,"header":{"processorType":3},"errorsKey":)") +
                    errors + "}");
        link.deliver();
        EXPECT_EQ(errorFlags(), 0u) << errors;
    }
    // Silent: listed no more 5 to 10 s after its last packet.
    pass(5000);
    // About seven seconds have passed since the last packet, inside the window in which the entry
    // may or may not be gone, so either count is accepted. After the next wait it is about twelve,
    // and the entry has to be gone.
    EXPECT_LE(leader.server().onlineMembers().count(QStringLiteral("S-X")), 1u);
    pass(5000);
    EXPECT_EQ(leader.server().onlineMembers().count(QStringLiteral("S-X")), 0u);
    EXPECT_TRUE(committed<StackingCommunicationState>(stackingCommunicationStateRef).values.empty());

    // stop clears the flags and keeps the member table.
    link.inject(Stacking::errorPacket(reporter, StackingProtocolMismatch));
    link.deliver();
    EXPECT_NE(errorFlags(), 0u);
    // The packet just delivered has both raised a flag and listed its sender again, so the two
    // effects of stop can be told apart.
    leader.server().stop();
    EXPECT_EQ(errorFlags(), 0u);
    EXPECT_EQ(leader.server().onlineMembers().count(QStringLiteral("S-X")), 1u);
}

// Ten more senders than the limit report, all before time moves on, so no entry can expire and
// make room. The packets carry no flags, which shows that an error packet lists its sender even
// when it has nothing to report. Which senders are left out isn't checked.
TEST_F(StackingServerTest, TheMemberTableHoldsAtMostItsLimit)
{
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    Stacking::Identity reporter;
    reporter.processorType = 3;
    for (std::size_t i = 0; i < StackingServer::MaxOnlineMembers + 10; ++i) {
        reporter.serial = QStringLiteral("S-%1").arg(i);
        link.inject(Stacking::errorPacket(reporter, 0));
    }
    link.deliver();
    EXPECT_EQ(member.server().onlineMembers().size(), StackingServer::MaxOnlineMembers);
}

// Each case runs on the same member, which must end it unjoined in effect: no value applied and
// exactly one flag raised.
TEST_F(StackingServerTest, FaultyDatagramsRaiseTheirFlagAndChangeNothingElse)
{
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    // The oversized case is one byte above the limit. The one with version 2 lacks the same fields
    // as "{}" but reports a protocol mismatch, so the version is judged before the rest. In the
    // last case the header is usable, but "values" is a number where an object is needed.
    const struct
    {
        QByteArray datagram;
        StackingErrorFlags flag;
    } cases[] = {
        {"{}", StackingMalformedPackets},
        {QByteArray(Stacking::MaxReceivedBytes + 1, ' '), StackingMalformedPackets},
        {R"({"protocolVersion":2})", StackingProtocolMismatch},
        {leaderPacket(QStringLiteral("S-L"), valuesTree(R"({"override":{"blackout":{"enabled":true}}})"), {}, 0),
         StackingIncompatiblePlatform},
        {R"({"protocolVersion":1,"packetTypeKey":0,"header":{"processorType":3,"processorSerial":"S-L"},"values":1})",
         StackingMalformedPackets},
    };
    for (const auto &test : cases) {
        // Shortened to 80 bytes so that a failure in the oversized case doesn't print the whole
        // datagram.
        SCOPED_TRACE(test.datagram.left(80).toStdString());
        link.inject(test.datagram);
        link.deliver();
        EXPECT_EQ(errorFlags(), test.flag);
        EXPECT_TRUE(stackingHandlers().sets.isEmpty());
        // Lets the flag run out before the next case. Flags would otherwise add up, and the second
        // case, which raises the same flag as the first, would prove nothing.
        pass(5000);
        EXPECT_EQ(errorFlags(), 0u);
    }
}

TEST_F(StackingServerTest, ATreeTooLargeForOneDatagramArrivesWholeInSeveralPackets)
{
    // Has to come before the leader is created, because the leader collects and sends its values
    // as soon as it starts.
    stacking_test::installStackingRegistry(2000);
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader);
    const std::vector<QByteArray> sent = link.last()->takeSent();
    ASSERT_GT(sent.size(), 1u);
    for (const QByteArray &datagram : sent)
        EXPECT_LE(datagram.size(), Stacking::MaxDatagramBytes);

    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member);
    // Leader and member share one recording, so it is emptied here to count only what the member
    // applies.
    stackingHandlers().sets.clear();
    for (const QByteArray &datagram : sent)
        link.inject(datagram);
    link.deliver();
    // Two endpoints for each of the 2000 panel types, plus blackout enabled, fade-time, brightness
    // and gamma, make 4004. The full count shows that the later packets add to the first one
    // instead of replacing it.
    EXPECT_EQ(stackingHandlers().sets.size(), 2 * 2000 + 4);
    EXPECT_EQ(errorFlags(), 0u);
}

TEST_F(StackingServerTest, AFailedSendIsLogged)
{
    testing_support::LogCapture log;
    // Set before the unit exists, since the first data packet goes out during its start.
    link.sendSucceeds = false;
    Unit leader = unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader);
    EXPECT_TRUE(log.contains("Stacking: a data packet of"));
}

TEST_F(StackingServerTest, WithoutAPlatformNothingIsStackedAndNothingCollected)
{
    // The null platform leaves the unit without a group table, so nothing is collected even though
    // Blackout is enabled.
    Unit leader =
        unit(QStringLiteral("S-L"), QStringLiteral("Wall A"), StackingMode::Leader, {StackGroup::Blackout}, nullptr);
    EXPECT_EQ(leader.server().processorType(), Stacking::NoProcessorType);
    EXPECT_TRUE(leader.server().groupTable().empty());
    EXPECT_TRUE(leader.server().collectStackedValues().isEmpty());
    // A Casko unit does not stack with a Varro leader.
    Unit member = unit(QStringLiteral("S-M"), QStringLiteral("Wall B"), StackingMode::Member, {},
                       std::make_shared<CaskoPlatformDefinition>());
    // Built like the packet that joined a member in the earlier test; the different platform of
    // this member is what makes it refuse.
    link.inject(leaderPacket(QStringLiteral("S-X"), valuesTree(R"({"override":{"blackout":{"enabled":true}}})")));
    link.deliver();
    EXPECT_EQ(errorFlags(), StackingErrorFlags(StackingIncompatiblePlatform));
    EXPECT_FALSE(member.server().isJoined());
}

} // namespace

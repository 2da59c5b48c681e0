// Fixture assignment, parameter writes and configured fixtures on simulated cards: notifications,
// assignment frames, filtered and split writes, the commit of configured fixtures, the sub-device
// mask, fixtures moving between nodes and stopping the controller.

#include "panel_comms/tests/PanelTestSystem.h"

#include "testing/LogCapture.h"

namespace assignment_test {

using namespace panel_test;
using testing_support::hexBytes;

const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey OtherKey(0x02, 0x01, 0x0ca1);
const FixTemplateKey SubKey(0x05, 0x02, 0x0ca1);

class PanelAssignment : public PanelSystem
{
protected:
    std::vector<SentFrame> assignmentsTo(quint8 last)
    {
        std::vector<SentFrame> found;
        // A node is told by the last byte of its MAC address: nodeOf(1) ends in 01. The frames are
        // copied, so the result stays valid while the network goes on recording.
        for (const SentFrame &frame : network_->frames())
            if (isFrameType(frame, 4) && frame.destination[5] == last)
                found.push_back(frame);
        return found;
    }
    // The notifications are posted events: they may arrive after the frames that follow them.
    bool waitForNotifications(std::size_t count)
    {
        return network_->waitUntil([&] { return notifications_.seen.size() >= count; });
    }
    NotificationRecorder notifications_;
};

TEST_F(PanelAssignment, ARememberedFixtureIsAssignedWhenItsPanelAppears)
{
    const Archive::ObjectId type = project_->addTemplate(PanelKey);
    const Archive::ObjectId fixture = project_->addFixture(type, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(network_->waitUntil([&] { return simulator().state(0).assigned; }));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications_.seen, std::vector<std::string>{"online SN1 00:1a:2b:3c:4d:01"});
    const std::vector<SentFrame> frames = assignmentsTo(1);
    ASSERT_EQ(frames.size(), 1u);
    // Version 4 with a layout to send: 84 bytes, the zero record tagged 6.
    EXPECT_EQ(frames[0].payload.size(), 84);
    // The third and fourth byte are the length, 0x0054 = 84, the same as the payload size above.
    // In the second byte the high digit is the card's protocol version and the low digit the frame
    // type, both 4 here.
    EXPECT_BYTES(frames[0].payload.left(6), hexBytes("01 44 00 54 17 70"));
    EXPECT_EQ(quint8(frames[0].payload[51]), 6);
    EXPECT_EQ(state(nodeOf(1))->layoutState, PanelController::LayoutConfigured);
    EXPECT_EQ(state(nodeOf(1))->fixtureId, qint32(fixture));

    // The entry is committed some time after the assignment, so an assigned card does not yet mean
    // a configured fixture.
    ASSERT_TRUE(network_->waitUntil([&] { return !project_->configured().fixtures().empty(); }));
    const ConfiguredFixtures::Entry entry = project_->configured().fixtures().at(fixture);
    EXPECT_EQ(entry.panelId, quint32(state(nodeOf(1))->panelId));
    EXPECT_EQ(entry.interface, Panel::Interface(0, 0));
    EXPECT_EQ(entry.fixtureClass, 0);
    EXPECT_EQ(entry.maxFrameRate, 60.0); // 50 Hz is raised to 60
    // The card confirms in its announcements: no second assignment frame.
    network_->pump(200);
    EXPECT_EQ(assignmentsTo(1).size(), 1u);
}

TEST_F(PanelAssignment, AFixtureOfAnotherTypeIsNotAssigned)
{
    // Created before the wall starts, because the message is logged while the panel is being
    // discovered.
    testing_support::LogCapture log;
    project_->addTemplate(PanelKey);
    const Archive::ObjectId other = project_->addTemplate(OtherKey);
    project_->addFixture(other, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    // Nothing can be waited for when nothing should happen; the controller gets 100 ms in which it
    // could wrongly assign the fixture or notify.
    network_->pump(100);
    EXPECT_TRUE(log.contains("Panel 00:1a:2b:3c:4d:01(SN1) is of incorrect type"));
    EXPECT_EQ(state(nodeOf(1))->fixtureId, -1);
    // The controller still remembers which fixture belongs to the node, although the panel's state
    // has none (-1). The refusal does not forget the fixture.
    EXPECT_EQ(controller_->fixtureNodes().count(nodeOf(1)), 1u);
    EXPECT_TRUE(notifications_.seen.empty());
}

TEST_F(PanelAssignment, HighlightWritesAreNeverRecorded)
{
    // A template that flags the highlight parameters persistent, like {700}.
    const quint32 flags = Parameter::Cacheable | Parameter::Persistent;
    // All four carry the persistent flag, so if their values are missing from the fixture later,
    // it is not for lack of the flag.
    const Archive::ObjectId type = project_->addTemplate(PanelKey, FixtureClass::Fixture,
                                                         {definition(7, 1, Parameter::Access::ReadWrite, flags),
                                                          definition(8, 3, Parameter::Access::ReadWrite, flags),
                                                          definition(23, 3, Parameter::Access::ReadWrite, flags),
                                                          definition(24, 2, Parameter::Access::ReadWrite, flags)});
    const Archive::ObjectId fixtureId = project_->addFixture(type, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    // Values are stored in the assigned fixture, so the write has to wait for the assignment;
    // otherwise the check of {700} below would have no fixture to look at.
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(1))->fixtureId == qint32(fixtureId); }));
    network_->frames().clear();
    const ParameterWrites writes{{PID(7, 0), QByteArray(1, 2)},
                                 {PID(8, 0), QByteArray::fromHex("102030")},
                                 {PID(23, 0), QByteArray::fromHex("000102")},
                                 {PID(24, 0), QByteArray::fromHex("0001")},
                                 {PID(700, 0), QByteArray::fromHex("012c")}};
    ASSERT_GE(controller_->writeParameters(nodeOf(1), writes, false), 1);
    const auto sent = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(sent);
    // Byte 6 of the payload is the operation (2 for a write) and byte 7 the number of entries; the
    // entries start at byte 8.
    EXPECT_EQ(quint8(sent->payload[7]), 5) << "all five go to the card";
    // Once {700} has made the whole way to the card and back, the other four, sent in the same
    // request, have had their chance to be recorded too. The checks below then don't pass merely
    // by being early.
    ASSERT_TRUE(network_->waitUntil(
        [&] { return project_->panelOf(nodeOf(1))->parameterValue(PID(700, 0), false).toHex() == "012c"; }));

    const auto fixture = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId).shareAs<BaseFixture>();
    ASSERT_TRUE(fixture);
    EXPECT_EQ(fixture->parameterValue(PID(700, 0)).toHex(), "012c") << "a persistent parameter is stored";
    const auto panel = project_->panelOf(nodeOf(1));
    // Covers the first four writes, the highlight parameters. The fifth, {700}, is the
    // counterexample that has to be stored.
    for (size_t i = 0; i < 4; ++i) {
        const PID pid = writes[i].first;
        EXPECT_TRUE(fixture->parameterValue(pid).isNull()) << pid.id;
        EXPECT_EQ(panel->pendingValues.count(pid), 0u) << pid.id;
        // The value is also asked for with the flag set, so it is found neither in the fixture,
        // nor among the pending values, nor as the panel's current value.
        EXPECT_NE(panel->parameterValue(pid, true), writes[i].second) << pid.id;
    }
}

TEST_F(PanelAssignment, WritesAreFilteredAndNeverReboot)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    network_->frames().clear();
    // Of these four entries only {700} passes with onlyKnown set. Without it three pass, and the
    // reboot parameter 0x7FFF is dropped in both cases.
    const ParameterWrites writes{{PID(0x7FFF, 0), QByteArray(1, char(0xC5))},
                                 {PID(700, 0), QByteArray::fromHex("012c")},
                                 {PID(999, 0), QByteArray::fromHex("01")},
                                 {PID(2, 0), QByteArray(8, '\0')}};
    ASSERT_GE(controller_->writeParameters(nodeOf(1), writes, true), 1);
    std::optional<SentFrame> sent = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(sent);
    // Only the writable parameter the panel lists: {700}.
    EXPECT_BYTES(sent->payload.mid(6, 8), hexBytes("02 01  02 BC 00 02 01 2C"));
    ASSERT_GE(controller_->writeParameters(nodeOf(1), writes, false), 1);
    sent = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(sent);
    EXPECT_EQ(quint8(sent->payload[7]), 3); // the reboot is dropped, the rest goes
    // With the reboot as the only entry the filtered list is empty, and an empty list gives -1
    // instead of a transaction number.
    EXPECT_EQ(controller_->writeParameters(nodeOf(1), {writes[0]}, false), -1);
    // The card acknowledges: the written value is the reported one.
    ASSERT_TRUE(network_->waitUntil(
        [&] { return project_->panelOf(nodeOf(1))->parameterValue(PID(700, 0), false).toHex() == "012c"; }));
    // With onlyKnown a value longer than its parameter (2-byte fields {700} and {701}) is not written.
    network_->frames().clear();
    testing_support::LogCapture log;
    EXPECT_EQ(controller_->writeParameters(nodeOf(1), {{PID(700, 0), QByteArray(18, '\x11')}}, true), -1);
    EXPECT_TRUE(log.contains("value of parameter 700,0 is 18 bytes long, not the parameter's 2; not written"))
        << log.text();
    // A value of the wrong length costs only its own entry here: {700} with 3 bytes is left out
    // and {701} with 2 bytes is still sent. A value of 255 bytes or more, in contrast, refuses the
    // whole list.
    ASSERT_GE(controller_->writeParameters(
                  nodeOf(1), {{PID(700, 0), QByteArray(3, '\x11')}, {PID(701, 0), hexBytes("00 05")}}, true),
              1);
    sent = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(sent);
    // Operation 02, one entry, then the entry itself: id 0x02BD = 701, instance 00, length 02 and
    // the value 00 05.
    EXPECT_BYTES(sent->payload.mid(6, 8), hexBytes("02 01  02 BD 00 02 00 05")) << "only {701} goes";
    EXPECT_EQ(project_->panelOf(nodeOf(1))->parameterValue(PID(700, 0), false).toHex(), "012c");
    // Unknown and pending nodes take nothing.
    EXPECT_EQ(controller_->writeParameters(nodeOf(9), {writes[1]}, false), -1);
    EXPECT_EQ(controller_->readParameter(nodeOf(9), PID(2, 0)), -1);
}

TEST_F(PanelAssignment, ListsAreLimitedBy255EntriesAndSplitAt1500Bytes)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    // Ids 2001 to 2256, one more than the single count byte of a request can express. The panel
    // doesn't list them, so the writes go without onlyKnown.
    ParameterWrites many;
    for (quint16 id = 1; id <= 256; ++id)
        many.push_back({PID(quint16(2000 + id), 0), QByteArray(1, 'x')});
    EXPECT_EQ(controller_->writeParameters(nodeOf(1), many, false), -1);
    many.pop_back();
    // With 255 entries the list is accepted. Each takes 5 bytes (id 2, instance 1, length 1, value
    // 1), so with the 8 bytes before them they come to 1283 and stay within 1500.
    EXPECT_GE(controller_->writeParameters(nodeOf(1), many, false), 1);
    // A value of 255 bytes or more cannot be sent (its length byte of 255 would read as the error
    // marker): the whole list is refused and nothing goes out.
    network_->frames().clear();
    for (const int tooLong : {255, 256}) {
        EXPECT_EQ(controller_->writeParameters(nodeOf(1), {{PID(700, 0), QByteArray(tooLong, 'x')}}, false), -1)
            << tooLong;
        // The good value stands first, which shows that the list is checked as a whole before its
        // first entry is sent.
        EXPECT_EQ(controller_->writeParameters(
                      nodeOf(1), {{PID(701, 0), QByteArray(1, 'x')}, {PID(700, 0), QByteArray(tooLong, 'x')}}, false),
                  -1)
            << tooLong;
    }
    // Requests of the 255-entry list may still be going out, so an empty wire cannot be expected.
    // Instead the first id of each request is compared with 0x02BC (700) and 0x02BD (701).
    for (const SentFrame &frame : requestsTo(nodeOf(1), 2))
        EXPECT_TRUE(frame.payload.mid(8, 2) != hexBytes("02 BC") && frame.payload.mid(8, 2) != hexBytes("02 BD"))
            << "a write of parameter 700 or 701 went out";
    // The longest value that is accepted, one byte below the error marker.
    EXPECT_GE(controller_->writeParameters(nodeOf(1), {{PID(700, 0), QByteArray(254, 'x')}}, false), 1);
    // Seven 250-byte values make two requests, each within 1500 bytes.
    network_->frames().clear();
    ParameterWrites large;
    // Each entry takes 254 bytes with its id, instance and length. Five make 8 + 5 * 254 = 1278
    // bytes, six would make 1532, so seven need a second request.
    for (quint16 id = 1; id <= 7; ++id)
        large.push_back({PID(quint16(3000 + id), 0), QByteArray(250, 'y')});
    ASSERT_GE(controller_->writeParameters(nodeOf(1), large, false), 1);
    // Keeps the requests whose first id is 0x0BB9 = 3001 or higher, which leaves out late ones for
    // 700 and 2001 onwards. Ids are sent high byte first, so comparing the bytes gives the same
    // order as comparing the numbers.
    const auto largeRequests = [&] {
        std::vector<SentFrame> found;
        for (const SentFrame &frame : requestsTo(nodeOf(1), 2))
            if (frame.payload.mid(8, 2) >= hexBytes("0B B9"))
                found.push_back(frame);
        return found;
    };
    ASSERT_TRUE(network_->waitUntil([&] { return largeRequests().size() >= 2; }));
    const std::vector<SentFrame> requests = largeRequests();
    // The two counts have to add up to all seven entries, so none is lost or sent twice at the
    // split.
    EXPECT_EQ(quint8(requests[0].payload[7]) + quint8(requests[1].payload[7]), 7);
    for (const SentFrame &request : requests)
        EXPECT_LE(request.payload.size(), 1500);
}

TEST_F(PanelAssignment, GoldenFramesOfOlderCards)
{
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 1, 0, PanelKey), testCard(2, 2, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(2));
    network_->frames().clear();
    const ParameterWrites write{{PID(700, 0), QByteArray::fromHex("012c")}};
    const int first = controller_->writeParameters(nodeOf(1), write, false);
    const int second = controller_->writeParameters(nodeOf(2), write, false);
    ASSERT_GE(first, 1);
    ASSERT_GE(second, 1);
    // Each card has its own requests, so the second one's is waited for; the first one's is
    // expected by then, as it was written earlier.
    ASSERT_TRUE(network_->waitUntil([&] { return requestsTo(nodeOf(2), 2).size() == 1; }));
    ASSERT_EQ(requestsTo(nodeOf(1), 2).size(), 1u);
    // Version 1 has no instance byte, so id, length and value take 5 bytes and the whole is 0x0D =
    // 13. Version 2 adds the instance and comes to 0x0E = 14.
    QByteArray v1 = hexBytes("01 15 00 0D  00 00 02 01  02 BC 02 01 2C");
    // Byte 4 is the transaction number. It depends on what was sent to the card before, so it is
    // taken from the return value.
    v1[4] = char(first);
    QByteArray v2 = hexBytes("01 25 00 0E  00 00 02 01  02 BC 00 02 01 2C");
    v2[4] = char(second);
    EXPECT_BYTES(requestsTo(nodeOf(1), 2)[0].payload.left(13), v1);
    EXPECT_BYTES(requestsTo(nodeOf(2), 2)[0].payload.left(14), v2);
}

TEST_F(PanelAssignment, AReadAtCounter255CarriesNumberOne)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    // Brings the counter to 255 with real reads, one at a time. Each is finished before the next
    // begins, and the check of before + 1 makes sure that nothing else moves the counter.
    while (state(nodeOf(1))->readTransactionNumber < 255) {
        const quint32 before = state(nodeOf(1))->readTransactionNumber;
        ASSERT_GE(controller_->readParameter(nodeOf(1), PID(2, 0)), 1);
        ASSERT_TRUE(network_->waitUntil([&] { return controller_->outstandingDestinations() == 0; }));
        ASSERT_EQ(state(nodeOf(1))->readTransactionNumber, before + 1);
    }
    network_->frames().clear();
    // The number has one byte in the frame. After 255 it goes on with 1, not 0.
    EXPECT_EQ(controller_->readParameters(nodeOf(1), {PID(2, 0), PID(28, 0)}), 1);
    const std::optional<SentFrame> read = network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 0); });
    ASSERT_TRUE(read);
    // Length 0x0E = 14: 8 bytes up to the count, then two entries of 3 bytes. A read entry is only
    // id and instance, here 2 and 0x1C = 28, with neither length nor value.
    EXPECT_BYTES(read->payload.left(14), hexBytes("01 45 00 0E  01 00 00 02  00 02 00  00 1C 00"));
}

TEST_F(PanelAssignment, ConnectingHoldsACardWithTheDefaultColourSettings)
{
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    controller_->setMaxTemplateSetting(0x103);
    controller_->connectToPanel(nodeOf(1), true);
    // The repeated connect must not send a frame of its own; one that did would upset the count of
    // two expected after the disconnect.
    controller_->connectToPanel(nodeOf(1), true);
    ASSERT_TRUE(network_->waitUntil([&] { return assignmentsTo(1).size() == 1; }));
    // 46 bytes: assign, no boost, BT.709 primaries and D65, 0, 4000 cd/m², the 2.35 curve, the
    // frame delay, the Umbrel switch of the default settings on.
    const QByteArray expected = hexBytes("01 44 00 2E  17 70  00 00\n"
                                         "A3 D7 54 7A  4C CC 99 99  26 66 0F 5C  50 0D 54 39\n"
                                         "00 00  0F A0\n"
                                         "00 00 00 00 00 00 25 99 0F FF\n"
                                         "03 01  00 00 00 00 00 00");
    // The chromaticities are fractions of 65536, x before y, for red, green, blue and white. Red x
    // is 0.64 * 65536 = 41943 = A3 D7, and white x is 0.3127 * 65536 = 20493 = 50 0D. The peak of
    // 4000 is sent as 0F A0.
    EXPECT_BYTES(assignmentsTo(1)[0].payload.left(46), expected);
    controller_->connectToPanel(nodeOf(1), false);
    ASSERT_TRUE(network_->waitUntil([&] { return assignmentsTo(1).size() == 2; }));
    // Disconnecting sends a frame of the same length and header with everything after it zero: 4 +
    // 42 = 46 bytes.
    EXPECT_BYTES(assignmentsTo(1)[1].payload.left(46), hexBytes("01 44 00 2E") + QByteArray(42, '\0'));
}

TEST_F(PanelAssignment, ConfiguredFixturesAreCommittedAfter250msOrAtOnceWhenTakenOff)
{
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}));
    ASSERT_TRUE(waitForPanels(1));
    const qint32 panelId = state(nodeOf(1))->panelId;
    {
        // Staging is done under the write lock of the panels. The scope ends before the network is
        // pumped, so the lock isn't held while the controller works on.
        WriteLocker locked(controller_->panelsLock());
        controller_->stageFixture(7, panelId, Panel::Interface(3, 0), std::nullopt);
    }
    network_->pump(100);
    {
        WriteLocker locked(controller_->panelsLock());
        controller_->stageFixture(8, panelId, Panel::Interface(3, 0), std::nullopt);
    }
    network_->pump(100);
    EXPECT_TRUE(project_->configured().fixtures().empty());
    // The first staging started the 250 ms; the second did not restart it.
    network_->pump(100);
    // About 300 ms after the first staging and 200 ms after the second. Had the second restarted
    // the delay, the commit would be due only at 350 ms and the set would still be empty.
    EXPECT_EQ(project_->configured().fixtures().size(), 2u);
    {
        WriteLocker locked(controller_->panelsLock());
        // A panel id of -1 takes the fixture off.
        controller_->stageFixture(7, -1, Panel::Interface(), std::nullopt);
    }
    // 30 ms is far less than the 250 ms delay, so the removal can only show here if it is
    // committed without waiting. Fixture 8 stays.
    network_->pump(30);
    EXPECT_EQ(project_->configured().fixtures().size(), 1u);
}

TEST_F(PanelAssignment, SubDevicesOfACardShareOneMaskOnItsRoot)
{
    project_->addTemplate(PanelKey);
    const Archive::ObjectId sub = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    project_->addFixture(sub, nodeOf(1, 1).value);
    const Archive::ObjectId on65 = project_->addFixture(sub, nodeOf(1, 65).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey, {1, 2, 65}, SubKey)}));
    // Picks the writes whose first entry is parameter 0x041B = 1051, instance 0. The entry starts
    // at byte 8 and its length byte is at 11, so the mask is the 32 bytes from 12 on, one bit for
    // each of 256 slots.
    const auto masks = [&] {
        std::vector<QByteArray> values;
        for (const SentFrame &frame : requestsTo(nodeOf(1), 2))
            if (frame.payload.mid(8, 3) == hexBytes("04 1B 00"))
                values.push_back(frame.payload.mid(12, 32));
        return values;
    };
    ASSERT_TRUE(network_->waitUntil([&] { return !masks().empty(); }));
    QByteArray expected(32, '\0');
    // Slot n is bit n % 8 of byte n / 8. Slot 1 gives byte 0, bit 1; slot 65 gives byte 8, bit 1;
    // both are 0x02. Slot 2 is on the card too, but no fixture was put there, so its bit stays
    // clear.
    expected[0] = 0x02; // slot 1
    expected[8] = 0x02; // slot 65
    EXPECT_BYTES(masks().back(), expected);
    // One notification for the card; the sub-devices got their colour settings.
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications_.seen, std::vector<std::string>{"online SN1 00:1a:2b:3c:4d:01"});
    EXPECT_GE(requestsTo(nodeOf(1, 65), 2).size(), 1u);

    // Taking the fixture off slot 65 clears its bit.
    project_->setFixtureNode(on65, 0);
    // A change of the fixtures sends the whole mask again, so a second write is waited for and the
    // latest one compared.
    ASSERT_TRUE(network_->waitUntil([&] { return masks().size() >= 2; }));
    // Only the byte of slot 65 changes; slot 1 keeps its bit in byte 0.
    expected[8] = 0;
    EXPECT_BYTES(masks().back(), expected);
}

TEST_F(PanelAssignment, WithoutAnEditPresetColourWritesAreSkippedAndTheUnitGoesOn)
{
    testing_support::LogCapture log;
    {
        // The preset is removed before the wall starts, so that it is already gone when the card
        // and its sub-device are first configured.
        Archive::EditTransaction transaction;
        Archive::removeObject(PRESET_ARRAY_ID, Archive::getObject(editPresetRef));
        transaction.commit();
    }
    project_->addTemplate(PanelKey);
    const Archive::ObjectId sub = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    project_->addFixture(sub, nodeOf(1, 1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey, {1}, SubKey)}));
    // The sub-device's fixture still gets as far as the commit, so the skipped colour write did
    // not hold up the steps after it.
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().size() == 1; }));
    EXPECT_TRUE(log.contains("Panel 00:1a:2b:3c:4d:01,1: no edit preset, colour parameters not written"));
    EXPECT_TRUE(log.contains("no edit preset, default colour settings sent"));
    EXPECT_EQ(state(nodeOf(1, 1))->layoutState, PanelController::LayoutConfigured);
}

TEST_F(PanelAssignment, AFixtureMovedToAnotherNodeIsStagedOnceThere)
{
    const Archive::ObjectId type = project_->addTemplate(PanelKey);
    const Archive::ObjectId fixture = project_->addFixture(type, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey), testCard(2, 4, 0, PanelKey)}));
    ASSERT_TRUE(network_->waitUntil([&] { return !project_->configured().fixtures().empty(); }));
    project_->setFixtureNode(fixture, nodeOf(2).value);
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(2))->fixtureId == qint32(fixture); }));
    EXPECT_EQ(state(nodeOf(1))->fixtureId, -1);
    // Both conditions are needed: a size of 1 alone is also true of the old entry on node 1, and
    // the panel id alone would let a left-over entry pass.
    ASSERT_TRUE(network_->waitUntil([&] {
        const auto fixtures = project_->configured().fixtures();
        return fixtures.size() == 1 && fixtures.begin()->second.panelId == quint32(state(nodeOf(2))->panelId);
    }));
    ASSERT_TRUE(waitForNotifications(3));
    // The order counts: the fixture goes offline on the old panel before it comes online on the
    // new one.
    EXPECT_EQ(notifications_.seen,
              (std::vector<std::string>{"online SN1 00:1a:2b:3c:4d:01", "offline SN1 00:1a:2b:3c:4d:01",
                                        "online SN2 00:1a:2b:3c:4d:02"}));
}

TEST_F(PanelAssignment, StoppingEmptiesPanelsAndConfiguredFixtures)
{
    const Archive::ObjectId type = project_->addTemplate(PanelKey);
    project_->addFixture(type, nodeOf(1).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey), testCard(2, 4, 1, PanelKey)}));
    ASSERT_TRUE(network_->waitUntil([&] { return !project_->configured().fixtures().empty(); }));
    controller_->stop();
    EXPECT_FALSE(controller_->isStarted());
    // Checked without pumping the network: panels, configured fixtures and nodes have to be gone
    // when stop() returns, without the 250 ms delay.
    EXPECT_EQ(project_->panelCount(), 0u);
    EXPECT_TRUE(project_->configured().fixtures().empty());
    EXPECT_TRUE(controller_->nodeAddresses().empty());
    network_->pump(200);
    EXPECT_TRUE(controller_->nodeAddresses().empty()); // no receive path while stopped
    // Started again, it finds the cards and gives the fixture back.
    ASSERT_TRUE(controller_->start(0));
    // The test adds nothing again, so the fixture comes back from what the project still holds for
    // node 1.
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().size() == 1; }));
}

} // namespace assignment_test

// Online tracking on simulated cards: silent cards are removed at the third check with their
// panels, their fixtures remembered and given back when they return; reboots forget nodes.

#include "panel_comms/tests/PanelTestSystem.h"

#include "archive/EditTransaction.h"

#include <QProcess>
#include <QStandardPaths>

namespace online_test {

using namespace panel_test;

// Drives a PanelController against a wall of one card and watches node states, the project's panel
// count, fixtures and notifications as the card announces itself, falls silent or is rebooted.
// Intervals and project contents are set first, then startWall brings the card up, and effects
// that arrive through events are awaited with waitUntil. Where a test passes 1000000 to startWall
// it makes the card announce itself explicitly. Expiry is either left to the short check interval
// or stepped by calling checkPanelsOnline.
const FixTemplateKey PanelKey(0x01, 0x01, 0x0ca1);
const FixTemplateKey SubKey(0x05, 0x02, 0x0ca1);

class PanelOnline : public PanelSystem
{
protected:
    void SetUp() override
    {
        PanelSystem::SetUp();
        // Short enough for a silent card to expire within the one-second waits below. Tests that
        // must not lose their card raise it again before startWall.
        intervals_.onlineCheckMs = 100;
    }
    NotificationRecorder notifications_;
};

// The countdown runs 3, 2, 1 over two checks, goes back to 3 on the announcement, and the third
// check after that removes the node and its panel. The fixture's own interval would add checks in
// between and spoil the count, so it is raised out of reach.
TEST_F(PanelOnline, ASilentCardGoesAtTheThirdCheckAndOneAnnouncementKeepsIt)
{
    intervals_.onlineCheckMs = 1000000; // the checks are made by hand
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}, 1000000));
    network_->announce(0);
    ASSERT_TRUE(waitForPanels(1));
    controller_->checkPanelsOnline();
    controller_->checkPanelsOnline();
    EXPECT_EQ(state(nodeOf(1))->onlineCountdown, 1);
    // One announcement gives it three more checks.
    network_->announce(0);
    // The announcement travels as a frame and must be handled before the next check, or the card
    // would be dropped at countdown 1.
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(1))->onlineCountdown == 3; }));
    controller_->checkPanelsOnline();
    controller_->checkPanelsOnline();
    EXPECT_TRUE(state(nodeOf(1)));
    controller_->checkPanelsOnline();
    EXPECT_FALSE(state(nodeOf(1)));
    EXPECT_EQ(project_->panelCount(), 0u);
}

TEST_F(PanelOnline, ACardWithSubDevicesGoesAsAWholeWithOneNotificationPerFixture)
{
    project_->addTemplate(PanelKey);
    const Archive::ObjectId sub = project_->addTemplate(SubKey, FixtureClass::Subdevice);
    // The fixtures are bound to sub-device addresses before the card exists, so discovery has to
    // match them up by address.
    const Archive::ObjectId onOne = project_->addFixture(sub, nodeOf(1, 1).value);
    const Archive::ObjectId onTwo = project_->addFixture(sub, nodeOf(1, 2).value);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey, {1, 2}, SubKey)}));
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().size() == 2; }));
    // Notifications are posted events: they may arrive a little after the state they report.
    ASSERT_TRUE(network_->waitUntil([&] { return !notifications_.seen.empty(); }));
    // Drops what the discovery reported, so that the comparison below sees the offline entries
    // alone.
    notifications_.seen.clear();

    simulator().silence(0, 1000000);
    ASSERT_TRUE(network_->waitUntil([&] { return controller_->nodeAddresses().empty(); }, 1000));
    EXPECT_EQ(project_->panelCount(), 0u);
    ASSERT_TRUE(network_->waitUntil([&] { return notifications_.seen.size() >= 2; }));
    // Two equal entries, one per lost fixture: both name the card's address without the sub-device
    // number.
    EXPECT_EQ(notifications_.seen,
              (std::vector<std::string>{"offline SN1 00:1a:2b:3c:4d:01", "offline SN1 00:1a:2b:3c:4d:01"}));
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().empty(); }));
    // Taken after the fixtures have left the configured set: the controller now keeps the pairing
    // of node and fixture id for the card's return.
    const std::map<NodeAddress, quint32> remembered = controller_->fixtureNodes();
    EXPECT_EQ(remembered.at(nodeOf(1, 1)), onOne);
    EXPECT_EQ(remembered.at(nodeOf(1, 2)), onTwo);

    // Back again: found anew, and the fixtures with it.
    notifications_.seen.clear();
    // A duration of 0 ends the silence started above.
    simulator().silence(0, 0);
    ASSERT_TRUE(network_->waitUntil([&] { return project_->configured().fixtures().size() == 2; }));
    EXPECT_EQ(state(nodeOf(1, 2))->fixtureId, qint32(onTwo));
    ASSERT_TRUE(network_->waitUntil([&] { return !notifications_.seen.empty(); }));
    EXPECT_EQ(notifications_.seen, std::vector<std::string>{"online SN1 00:1a:2b:3c:4d:01"});
    // Once given back, the remembered pairings are gone, so a later loss starts from an empty map.
    EXPECT_TRUE(controller_->fixtureNodes().empty());
}

TEST_F(PanelOnline, APendingNodeLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}, 1000000));
    // The card announces itself but leaves requests unanswered, so its node exists without ever
    // becoming a panel. Its removal therefore has no panel to take out and nothing to notify.
    simulator().faults(0).dropRequests = 1000;
    network_->announce(0);
    ASSERT_TRUE(network_->waitUntil([&] { return state(nodeOf(1)).has_value(); }));
    ASSERT_TRUE(network_->waitUntil([&] { return !state(nodeOf(1)); }, 1000));
    EXPECT_EQ(project_->panelCount(), 0u);
    EXPECT_TRUE(notifications_.seen.empty());
}

TEST_F(PanelOnline, RebootingASubDeviceForgetsItAloneAndARootItsWholeCard)
{
    // Only nodes that report a firmware version are rebooted: both types define it.
    project_->addTemplate(PanelKey);
    project_->addTemplate(SubKey, FixtureClass::Subdevice);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey, {1, 2}, SubKey)}, 1000000));
    network_->announce(0);
    ASSERT_TRUE(waitForPanels(3));
    // Forgets the frames of the discovery, so that the wait below finds the write sent by the
    // reboot.
    network_->frames().clear();
    controller_->rebootPanels({nodeOf(1, 2)});
    // Checked straight after the call: the node is forgotten at once, without waiting for the card
    // to answer.
    EXPECT_FALSE(state(nodeOf(1, 2)));
    EXPECT_TRUE(state(nodeOf(1)));
    EXPECT_TRUE(state(nodeOf(1, 1)));
    EXPECT_EQ(project_->panelCount(), 2u);
    const std::optional<SentFrame> reboot =
        network_->waitFor([](const SentFrame &f) { return isParameterFrame(f, 2); });
    ASSERT_TRUE(reboot);
    // Byte 5 is the sub slot, which directs the write at sub-device 2 although it goes to the card
    // they share.
    EXPECT_EQ(quint8(reboot->payload[5]), 2);
    // From byte 6 on: operation 2 (write), one item, id 7FFF, instance 0, length 1, value C5.
    EXPECT_BYTES(reboot->payload.mid(6, 7), testing_support::hexBytes("02 01  7F FF 00 01 C5"));

    // The card and sub-device 1 are still known here; rebooting the root takes both.
    controller_->rebootPanels({nodeOf(1)});
    EXPECT_TRUE(controller_->nodeAddresses().empty());
    EXPECT_EQ(project_->panelCount(), 0u);
    // Unknown nodes are skipped.
    controller_->rebootPanels({nodeOf(7)});
}

TEST_F(PanelOnline, TheRebootWriteAsTsharkCapturesIt)
{
    const QString tshark = QStandardPaths::findExecutable(QStringLiteral("tshark"));
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed";
    // The capture takes seconds to start: no online check may forget the card meanwhile.
    intervals_.onlineCheckMs = 1000000;
    project_->addTemplate(PanelKey);
    ASSERT_NO_FATAL_FAILURE(startWall({testCard(1, 4, 0, PanelKey)}, 1000000));
    network_->announce(0);
    ASSERT_TRUE(waitForPanels(1));

    QProcess capture;
    // With -c 1 the program ends by itself after one matching frame, which is what the wait for
    // NotRunning relies on. Any other frame of this protocol on card0 would be taken instead, so
    // the card must stay quiet after its one announcement.
    capture.start(tshark,
                  {QStringLiteral("-i"), QStringLiteral("card0"), QStringLiteral("-f"),
                   QStringLiteral("ether proto 0x8944"), QStringLiteral("-c"), QStringLiteral("1"),
                   QStringLiteral("-x"), QStringLiteral("-l")});
    ASSERT_TRUE(capture.waitForStarted(5000));
    QByteArray messages;
    ASSERT_TRUE(network_->waitUntil(
        [&] {
            messages += capture.readAllStandardError();
            return messages.contains("Capturing on");
        },
        10000))
        << messages.toStdString();
    network_->pump(1000); // dumpcap attaches its filter after saying so
    controller_->rebootPanels({nodeOf(1)});
    // The outcome is kept and asserted after the remaining messages are read, so that a failure
    // prints everything the program said.
    const bool ended = network_->waitUntil([&] { return capture.state() == QProcess::NotRunning; }, 10000);
    messages += capture.readAllStandardError();
    ASSERT_TRUE(ended) << messages.toStdString();
    const std::vector<QByteArray> frames = framesOfHexDump(QString::fromUtf8(capture.readAllStandardOutput()));
    // An empty capture becomes an empty frame and fails at the size check, since front() on an
    // empty vector is undefined.
    const QByteArray frame = frames.empty() ? QByteArray() : frames.front();
    // 14 bytes of Ethernet header and the 13 of the write; padding may make the frame longer.
    ASSERT_GE(frame.size(), 14 + 13);
    EXPECT_BYTES(frame.left(6), testing_support::hexBytes("00 1a 2b 3c 4d 01"));
    EXPECT_BYTES(frame.mid(12, 2), testing_support::hexBytes("89 44"));
    // Write number 1: the card announced 0 as its last.
    EXPECT_BYTES(frame.mid(14, 13), testing_support::hexBytes("01 45 00 0D  01 00 02 01  7F FF 00 01 C5"));
}

} // namespace online_test

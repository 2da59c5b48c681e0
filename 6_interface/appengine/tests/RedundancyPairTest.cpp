// Two units of a redundant pair, each the redundancy_node program in a network namespace of its
// own, cabled with veth pairs named as the trunks the manager opens; a third namespace holds a
// bridge for loop topologies and the Python injector and sniffer (redundancy_peer.py). Needs root.
//
// The units run on real time and a loaded machine stretches every step, so these cases hold the
// pair to the order and the count of what happens, never to how long it took: the rules' timing is
// checked on virtual time (RedundancyProtocolTest.cpp), the real take-over times are benchmarks
// (bench/appengine/RedundancyFailoverBench.cpp). Every wait below is only a bound against a hang.
#include "RedundancyNamespaces.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace redundancy_test;

namespace {

// The longest any one step may take before the case counts the unit as hung.
constexpr int WaitMs = 60000;

// The injector and sniffer, in a namespace holding the bridge "br0".
struct PeerNamespace
{
    PeerNamespace() : process(QStringLiteral("/usr/bin/python3"), {QStringLiteral(REDUNDANCY_PEER_SCRIPT)})
    {
        ready = process.waitForPrefix("ready", 10000) >= 0 && process.ip({"link", "add", "br0", "type", "bridge"}) &&
            process.ip({"link", "set", "br0", "up"});
    }
    bool command(const QString &line)
    {
        const int from = process.lineCount();
        process.send(line);
        const int index =
            process.waitFor([](const QString &text) { return text == "ok" || text.startsWith("error"); }, 5000, from);
        return index >= 0 && process.lines()[size_t(index)].text == "ok";
    }
    // Cables the unit's trunk to a new port of the bridge.
    bool bridge(RedundancyNode &unit, const QString &trunk, const QString &port)
    {
        return connectVeth(unit.process, trunk, process, port) && process.ip({"link", "set", port, "master", "br0"});
    }
    // The frames captured so far on a port, from line `from` on.
    std::vector<QJsonObject> frames(const QString &port, int from = 0)
    {
        process.poll();
        std::vector<QJsonObject> result;
        const QString prefix = "frame " + port + " ";
        for (size_t i = size_t(from); i < process.lines().size(); ++i)
            if (process.lines()[i].text.startsWith(prefix))
                result.push_back(QJsonDocument::fromJson(process.lines()[i].text.mid(prefix.size()).toUtf8()).object());
        return result;
    }

    NamespaceProcess process;
    bool ready = false;
};

} // namespace

class RedundancyPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString reason = namespacesUnavailableReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }

    // Two units on a direct cable between their A trunks, both running.
    void cablePair(RedundancyNode &first, RedundancyNode &second)
    {
        ASSERT_TRUE(first.ready && second.ready);
        ASSERT_TRUE(connectVeth(first.process, "nerin0.tAp", second.process, "nerin0.tAp"));
        ASSERT_TRUE(first.open(1));
        ASSERT_TRUE(second.open(1));
        first.start();
        second.start();
    }

    // Checks that exactly one unit is active, waiting for the one that yields a partner's frame to
    // report it: both units' output reaches the harness through pipes.
    void expectOneActive(RedundancyNode &first, RedundancyNode &second, const char *when)
    {
        const qint64 until = harnessMs() + WaitMs;
        do {
            first.process.poll(10);
            second.process.poll(10);
        } while (first.active() == second.active() && harnessMs() < until);
        EXPECT_NE(first.active(), second.active()) << when << "\n"
                                                   << first.process.transcript().toStdString() << "----\n"
                                                   << second.process.transcript().toStdString();
    }

    // Waits until each unit has published its partner and exactly one is active.
    static bool converge(RedundancyNode &first, RedundancyNode &second)
    {
        auto knowsPartner = [](RedundancyNode &unit) {
            const QString published = unit.lastPublished();
            return !published.isEmpty() && !published.endsWith("partner=-");
        };
        const qint64 until = harnessMs() + WaitMs;
        while (!(knowsPartner(first) && knowsPartner(second) && first.active() != second.active())) {
            if (harnessMs() >= until) {
                ADD_FAILURE() << "the pair did not converge\n"
                              << first.process.transcript().toStdString() << "----\n"
                              << second.process.transcript().toStdString();
                return false;
            }
            first.process.poll(10);
            second.process.poll(10);
        }
        return true;
    }

    static void settle(RedundancyNode &first, RedundancyNode &second, int ms)
    {
        const qint64 until = harnessMs() + ms;
        while (harnessMs() < until) {
            first.process.poll(10);
            second.process.poll(10);
        }
    }
};

TEST_F(RedundancyPair, ADirectCableConvergesToOneActiveUnitAndPublishesThePartner)
{
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));
    EXPECT_TRUE(primary.active());
    EXPECT_EQ(primary.fsn(), 1);
    EXPECT_EQ(backup.fsn(), 0);
    EXPECT_EQ(primary.lastPublished().toStdString(), "published active=1 partner=Backup,U2BBBB02,Unit U2BBBB02,0,0");
    EXPECT_EQ(backup.lastPublished().toStdString(), "published active=0 partner=Primary,U1AAAA01,Unit U1AAAA01,0,0");
    EXPECT_EQ(primary.count("notification FailoverTake") + backup.count("notification FailoverTake"), 0);
}

TEST_F(RedundancyPair, TwoPrimariesLeaveTheGreaterSerialActiveWithFsnThree)
{
    RedundancyNode lower("U1AAAA01", "primary");
    RedundancyNode greater("U2BBBB02", "primary");
    cablePair(lower, greater);
    ASSERT_TRUE(converge(lower, greater));
    ASSERT_GE(lower.waitForBody("notification FailoverYield", WaitMs), 0);
    ASSERT_GE(greater.waitForBody("notification FailoverTake", WaitMs), 0);
    settle(lower, greater, 500);
    EXPECT_TRUE(greater.active());
    EXPECT_EQ(greater.fsn(), 3);
    EXPECT_EQ(lower.count("notification FailoverYield"), 1);
    EXPECT_EQ(greater.count("notification FailoverTake"), 1);
}

// Both units keep their notifications in order across cuts and returns of the cable; the take-over
// at the first tick past the time-out is held on virtual time, twenty times over.
TEST_F(RedundancyPair, ACutCableHandsOverAndItsReturnLeavesOneActiveUnit)
{
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));

    for (int run = 0; run < 3 && !HasFailure(); ++run) {
        RedundancyNode &wasActive = primary.active() ? primary : backup;
        RedundancyNode &standby = primary.active() ? backup : primary;
        const int activeFrom = wasActive.process.lineCount();
        const int standbyFrom = standby.process.lineCount();
        ASSERT_TRUE(primary.process.ip({"link", "set", "nerin0.tAp", "down"}));
        ASSERT_GE(standby.waitForActive(true, WaitMs, standbyFrom), 0) << "run " << run << "\n"
                                                                       << standby.process.transcript().toStdString();
        // Both lose their partner once; both are active while the cable is cut. The notifications
        // are posted to the unit's main thread, so they may follow the state line, and one of the
        // convergence before the cut may come after it: the clearings are counted from the loss.
        const int activeLost = wasActive.waitForBody("notification PartnerLost ", WaitMs, activeFrom);
        const int standbyLost = standby.waitForBody("notification PartnerLost ", WaitMs, standbyFrom);
        ASSERT_GE(activeLost, 0) << "run " << run;
        ASSERT_GE(standbyLost, 0) << "run " << run;
        EXPECT_GE(standby.waitForBody("notification FailoverTake", WaitMs, standbyFrom), 0) << "run " << run;
        settle(primary, backup, 300);
        EXPECT_EQ(standby.count("notification PartnerLost ", standbyFrom), 1) << "run " << run;
        EXPECT_EQ(wasActive.count("notification PartnerLost ", activeFrom), 1) << "run " << run;
        EXPECT_EQ(wasActive.count("state running=1 active=0", activeFrom), 0) << "run " << run;
        EXPECT_TRUE(wasActive.active());

        ASSERT_TRUE(primary.process.ip({"link", "set", "nerin0.tAp", "up"}));
        // The unit that took control holds the higher number: the other yields.
        ASSERT_GE(wasActive.waitForActive(false, WaitMs, activeFrom), 0) << "run " << run;
        // Each clears the loss at its first tick after hearing the other again.
        EXPECT_GE(standby.waitForBody("notification PartnerLostCleared", WaitMs, standbyLost), 0) << "run " << run;
        EXPECT_GE(wasActive.waitForBody("notification PartnerLostCleared", WaitMs, activeLost), 0) << "run " << run;
        EXPECT_GE(wasActive.waitForBody("notification FailoverYield", WaitMs, activeFrom), 0) << "run " << run;
        settle(primary, backup, 300);
        expectOneActive(primary, backup, "after the cable came back");
        EXPECT_TRUE(standby.active());
        EXPECT_EQ(standby.count("notification PartnerLostCleared", standbyLost), 1) << "run " << run;
        EXPECT_EQ(wasActive.count("notification PartnerLostCleared", activeLost), 1) << "run " << run;
        EXPECT_EQ(wasActive.count("notification FailoverYield", activeFrom), 1) << "run " << run;
        EXPECT_EQ(standby.count("notification FailoverYield", standbyFrom), 0) << "run " << run;
    }
}

TEST_F(RedundancyPair, AHungActiveUnitIsReplacedAndYieldsOnceItResumes)
{
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));
    ASSERT_TRUE(primary.active());
    const int primaryFrom = primary.process.lineCount();
    const int backupFrom = backup.process.lineCount();
    primary.process.signal(SIGSTOP);
    ASSERT_GE(backup.waitForActive(true, WaitMs, backupFrom), 0) << backup.process.transcript().toStdString();
    primary.process.signal(SIGCONT);
    ASSERT_GE(primary.waitForActive(false, WaitMs, primaryFrom), 0) << primary.process.transcript().toStdString();
    settle(primary, backup, 500);
    expectOneActive(primary, backup, "after the hung unit resumed");
    EXPECT_TRUE(backup.active());
    EXPECT_EQ(backup.fsn(), 2);
}

TEST_F(RedundancyPair, AKilledActiveUnitIsReplacedWithinThePartnerTimeout)
{
    auto primary = std::make_unique<RedundancyNode>("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(*primary, backup);
    ASSERT_TRUE(converge(*primary, backup));
    ASSERT_TRUE(primary->active());
    const int backupFrom = backup.process.lineCount();
    primary->process.signal(SIGKILL);
    ASSERT_GE(backup.waitForActive(true, WaitMs, backupFrom), 0) << backup.process.transcript().toStdString();
    // The notifications are posted to the unit's main thread, so they may follow the state line.
    EXPECT_GE(backup.waitForBody("notification FailoverTake serial=U1AAAA01", WaitMs, backupFrom), 0);
    EXPECT_GE(backup.waitForBody("notification PartnerLost ", WaitMs, backupFrom), 0);
    // The take-over and the loss of the partner may reach the published state in one change, so the
    // partner shown with the take-over is the killed unit or none.
    const int published = backup.waitForBody("published active=1 partner=", WaitMs, backupFrom);
    ASSERT_GE(published, 0) << backup.process.transcript().toStdString();
    const QString partner = body(backup.process.lines()[size_t(published)].text).section("partner=", 1);
    EXPECT_TRUE(partner == "-" || partner.startsWith("Primary,U1AAAA01,")) << partner.toStdString();
    EXPECT_EQ(backup.count("notification PartnerLost ", backupFrom), 1);
}

TEST_F(RedundancyPair, VideoLossOfTheActiveUnitHandsOver)
{
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup", {"--modes", "0110"});
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));
    ASSERT_TRUE(primary.active());
    const int backupFrom = backup.process.lineCount();
    // The partner's loss must exceed the video time-out (held on virtual time).
    primary.process.send("lock 0");
    ASSERT_GE(backup.waitForActive(true, WaitMs, backupFrom), 0) << backup.process.transcript().toStdString();
    settle(primary, backup, 500);
    expectOneActive(primary, backup, "after the video loss");
    EXPECT_TRUE(backup.active());
}

TEST_F(RedundancyPair, ARequestOnTheActiveUnitSetsTheBitInExactlyTwoFramesAndSwapsThePair)
{
    PeerNamespace peer;
    ASSERT_TRUE(peer.ready);
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    ASSERT_TRUE(primary.ready && backup.ready);
    ASSERT_TRUE(peer.bridge(primary, "nerin0.tAp", "u1a"));
    ASSERT_TRUE(peer.bridge(backup, "nerin0.tAp", "u2a"));
    ASSERT_TRUE(peer.command("sniff u1a"));
    ASSERT_TRUE(primary.open(1));
    ASSERT_TRUE(backup.open(1));
    primary.start();
    backup.start();
    ASSERT_TRUE(converge(primary, backup));
    ASSERT_TRUE(primary.active());

    const int sniffedFrom = peer.process.lineCount();
    const int primaryFrom = primary.process.lineCount();
    primary.process.send("request");
    ASSERT_GE(backup.waitForBody("notification FailoverTake", WaitMs), 0);
    ASSERT_GE(primary.waitForBody("notification FailoverYield", WaitMs, primaryFrom), 0);
    // The bit goes out in two frames, one a tick: then four ticks more without it.
    const qint64 until = harnessMs() + WaitMs;
    while (peer.frames("u1a", sniffedFrom).size() < 6 && harnessMs() < until)
        settle(primary, backup, 50);
    int requests = 0;
    for (const QJsonObject &frame : peer.frames("u1a", sniffedFrom))
        requests += frame.value("request").toBool();
    EXPECT_EQ(requests, 2);
    expectOneActive(primary, backup, "after the request");
    EXPECT_TRUE(backup.active());
    EXPECT_EQ(backup.fsn(), 2);
    EXPECT_EQ(primary.count("notification FailoverYield", primaryFrom), 1);
    EXPECT_EQ(primary.count("notification FailoverTake", primaryFrom), 0);
}

TEST_F(RedundancyPair, PreferPrimaryTakesControlBackAfterTheBackupsRequest)
{
    RedundancyNode primary("U1AAAA01", "primary", {"--modes", "1011"});
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));
    ASSERT_TRUE(primary.active());
    const int primaryFrom = primary.process.lineCount();
    const int backupFrom = backup.process.lineCount();
    // The inactive unit takes control at once; the primary yields, then takes control back at its
    // next tick because its input is locked.
    backup.process.send("request");
    ASSERT_GE(backup.waitForBody("notification FailoverTake", WaitMs, backupFrom), 0);
    ASSERT_GE(primary.waitForBody("notification FailoverYield", WaitMs, primaryFrom), 0);
    ASSERT_GE(primary.waitForBody("notification FailoverTake", WaitMs, primaryFrom), 0);
    settle(primary, backup, 800);
    expectOneActive(primary, backup, "after the request");
    EXPECT_TRUE(primary.active());
    EXPECT_EQ(primary.fsn(), 3);
    EXPECT_EQ(primary.count("notification FailoverYield", primaryFrom), 1);
    EXPECT_EQ(primary.count("notification FailoverTake", primaryFrom), 1);

    // Not while its own input has lost its lock.
    const int lockFrom = backup.process.lineCount();
    primary.process.send("lock 0");
    backup.process.send("request");
    ASSERT_GE(backup.waitForBody("notification FailoverTake", WaitMs, lockFrom), 0);
    settle(primary, backup, 1000);
    expectOneActive(primary, backup, "after the request with the primary's input lost");
    EXPECT_TRUE(backup.active());
}

TEST_F(RedundancyPair, WithLoopABNoFrameLeavesTheSecondTrunkAndFramesKeepToTheTable)
{
    for (const int loops : {0, 1}) {
        SCOPED_TRACE(loops ? "loop A-B redundant" : "no redundant loop");
        PeerNamespace peer;
        ASSERT_TRUE(peer.ready);
        RedundancyNode unit("U1AAAA01", "primary", {"--loops", QString::number(loops)});
        ASSERT_TRUE(unit.ready);
        // Both trunks on one bridge: every frame of A comes back on B as the unit's own echo.
        ASSERT_TRUE(peer.bridge(unit, "nerin0.tAp", "u1a"));
        ASSERT_TRUE(peer.bridge(unit, "nerin0.tBp", "u1b"));
        ASSERT_TRUE(peer.command("sniff u1a"));
        ASSERT_TRUE(peer.command("sniff u1b"));
        ASSERT_TRUE(unit.open(2));
        unit.start();
        // Four ticks' frames on A, and on B as many as its sniffer has shown by then.
        const qint64 until = harnessMs() + WaitMs;
        while ((peer.frames("u1a").size() < 4 || (!loops && peer.frames("u1b").size() < 4)) && harnessMs() < until)
            unit.process.poll(20);
        const auto onA = peer.frames("u1a");
        const auto onB = peer.frames("u1b");
        EXPECT_GE(onA.size(), 4u);
        if (loops)
            EXPECT_EQ(onB.size(), 0u);
        else
            EXPECT_GE(onB.size(), 4u);
        for (const QJsonObject &frame : onA) {
            EXPECT_TRUE(frame.value("exact").toBool()) << QJsonDocument(frame).toJson().toStdString();
            EXPECT_EQ(frame.value("fsn").toInt(), 1);
            EXPECT_EQ(frame.value("mode").toInt(), 1);
            EXPECT_TRUE(frame.value("active").toBool());
            EXPECT_FALSE(frame.value("request").toBool());
            EXPECT_EQ(frame.value("lost").toInt(), 0);
            EXPECT_EQ(frame.value("serial").toString(), "U1AAAA01");
            EXPECT_EQ(frame.value("name").toString(), "Unit U1AAAA01");
        }
        // Its own echoes are not a partner.
        EXPECT_EQ(unit.lastPublished().toStdString(), "published active=1 partner=-");
        EXPECT_EQ(lineField(unit.state(), "partner_fsn").toStdString(), "0");
    }
}

TEST_F(RedundancyPair, InjectedFramesFollowTheRules)
{
    PeerNamespace peer;
    ASSERT_TRUE(peer.ready);
    RedundancyNode unit("U1AAAA01", "primary");
    ASSERT_TRUE(unit.ready);
    ASSERT_TRUE(peer.bridge(unit, "nerin0.tAp", "u1a"));
    ASSERT_TRUE(peer.command("sniff u1a"));
    ASSERT_TRUE(unit.open(1));
    unit.start();
    ASSERT_GE(unit.waitForActive(true, WaitMs), 0);

    auto send = [&](const QString &fields) { ASSERT_TRUE(peer.command("send u1a " + fields)); };
    // Without a partner the lost flag follows the time-out; it is left out.
    auto protocolState = [&] { return unit.state().remove(QRegularExpression(" lost=.$")).toStdString(); };
    // The state once it is the expected one, or after the wait's bound.
    auto stateBecomes = [&](const std::string &expected) {
        const qint64 until = harnessMs() + WaitMs;
        while (protocolState() != expected && harnessMs() < until)
            unit.process.poll(10);
        return protocolState();
    };
    auto expectState = [&](const std::string &expected) { EXPECT_EQ(stateBecomes(expected), expected); };

    // The unit's own frame come back, and frames cut short (with matching length fields): ignored.
    send("fsn=100 mode=2 active=1 serial=U1AAAA01");
    for (int length : {4, 10, 75})
        send(QString("fsn=100 mode=2 active=1 serial=PEER9999 length=%1").arg(length));
    const qint64 until = harnessMs() + 300;
    while (harnessMs() < until)
        unit.process.poll(10);
    EXPECT_EQ(protocolState(), "state running=1 active=1 fsn=1 partner_fsn=0");
    EXPECT_EQ(unit.lastPublished().toStdString(), "published active=1 partner=-");

    // A higher FSN: the unit yields.
    int from = unit.process.lineCount();
    send("fsn=2 mode=2 active=1 serial=PEER9999 name=PeerNamespace");
    expectState("state running=1 active=0 fsn=1 partner_fsn=2");
    EXPECT_GE(unit.waitForBody("notification FailoverYield serial=PEER9999 name=PeerNamespace", WaitMs, from), 0);
    EXPECT_GE(unit.waitForBody("published active=0 partner=Backup,PEER9999,PeerNamespace,0,0", WaitMs, from), 0);

    // The request bit: the inactive unit takes control over the partner's number.
    from = unit.process.lineCount();
    send("fsn=2 mode=2 active=1 request=1 serial=PEER9999 name=PeerNamespace");
    expectState("state running=1 active=1 fsn=3 partner_fsn=2");
    EXPECT_GE(unit.waitForBody("notification FailoverTake serial=PEER9999", WaitMs, from), 0);

    // Another Primary with the same number and a smaller serial number: the unit keeps control
    // with the next odd number.
    send("fsn=3 mode=1 active=1 serial=AAAA0000 name=Other");
    send("fsn=3 mode=1 active=1 serial=AAAA0000 name=Other");
    expectState("state running=1 active=1 fsn=5 partner_fsn=3");

    // Across the wrap: the partner climbs to 65534 and asks; the unit takes control with 65535;
    // the partner takes it back with 1, and the unit yields.
    for (int fsn : {20000, 40000, 60000, 65534})
        send(QString("fsn=%1 mode=2 active=1 serial=PEER9999 name=PeerNamespace").arg(fsn));
    expectState("state running=1 active=0 fsn=5 partner_fsn=65534");
    send("fsn=65534 mode=2 active=1 request=1 serial=PEER9999 name=PeerNamespace");
    expectState("state running=1 active=1 fsn=65535 partner_fsn=65534");
    const int sniffedFrom = peer.process.lineCount();
    send("fsn=1 mode=2 active=1 serial=PEER9999 name=PeerNamespace");
    expectState("state running=1 active=0 fsn=65535 partner_fsn=1");
    // The frame of the tick under way may still be the active one's; the next ones are not.
    const qint64 sniffUntil = harnessMs() + WaitMs;
    while (peer.frames("u1a", sniffedFrom).size() < 3 && harnessMs() < sniffUntil)
        unit.process.poll(20);
    const auto frames = peer.frames("u1a", sniffedFrom);
    ASSERT_FALSE(frames.empty());
    EXPECT_FALSE(frames.back().value("active").toBool());
    EXPECT_EQ(frames.back().value("fsn").toInt(), 65535);
}

TEST_F(RedundancyPair, AModelWithoutTheFeatureOrAProjectWithoutFailoverNeverRuns)
{
    RedundancyNode withoutFeature("U1AAAA01", "primary", {"--without-failover-feature"});
    RedundancyNode disabled("U2BBBB02", "primary", {"--disabled"});
    ASSERT_TRUE(withoutFeature.ready && disabled.ready);
    ASSERT_TRUE(connectVeth(withoutFeature.process, "nerin0.tAp", disabled.process, "nerin0.tAp"));
    EXPECT_TRUE(withoutFeature.open(0));
    EXPECT_TRUE(disabled.open(1));
    // The three missing trunks are named.
    EXPECT_GE(disabled.process.waitForPrefix("ProcessorRedundancy: Could not find interface [nerin0.tDp]", WaitMs), 0);
    withoutFeature.start();
    disabled.start();
    settle(withoutFeature, disabled, 600);
    EXPECT_EQ(withoutFeature.count("state running=1"), 0);
    EXPECT_EQ(disabled.count("state running=1"), 0);
    EXPECT_EQ(disabled.count("published"), 0);
}

TEST_F(RedundancyPair, ARoleChangeCommittedOnTheProjectRestartsTheProtocol)
{
    RedundancyNode primary("U1AAAA01", "primary");
    RedundancyNode backup("U2BBBB02", "backup");
    cablePair(primary, backup);
    ASSERT_TRUE(converge(primary, backup));
    ASSERT_TRUE(primary.active());
    // The manager hears the change inside the commit's delivery and restarts after it: now two
    // Backups, of which the greater serial number takes control.
    const int from = primary.process.lineCount();
    const int backupFrom = backup.process.lineCount();
    primary.process.send("role backup");
    ASSERT_GE(primary.waitForBody("state running=1 active=0 fsn=0", WaitMs, from), 0)
        << primary.process.transcript().toStdString();
    ASSERT_GE(backup.waitForActive(true, WaitMs, backupFrom), 0) << backup.process.transcript().toStdString();
    settle(primary, backup, 500);
    ASSERT_TRUE(primary.process.isRunning());
    expectOneActive(primary, backup, "after the role change");
    EXPECT_TRUE(backup.active());
    // And the properties change of a time-out only applies without a restart.
    primary.process.send("timeout 3");
    settle(primary, backup, 500);
    ASSERT_TRUE(primary.process.isRunning());
    expectOneActive(primary, backup, "after the time-out change");
}

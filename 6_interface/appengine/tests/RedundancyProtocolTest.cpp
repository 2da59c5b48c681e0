// The redundancy rules on virtual time: one protocol against frames written by the test, and two
// protocols wired to each other through a cable the test can cut.
#include "appengine/redundancy/RedundancyProtocol.h"

#include "zentavo_objects/FailoverProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Redundancy;

namespace {

// Tests count ticks rather than milliseconds, so this step fixes their arithmetic: four ticks make
// exactly 1000 ms, the partner time-out the tests rely on, and the fifth is the first to exceed
// it.
constexpr int64_t VirtualTickMs = 250;

// Stands in for the network, the notification sink and the log. It keeps copies in the order of
// the calls, so a test can inspect them after the protocol has returned.
class RecordingOutputs : public Protocol::Outputs
{
public:
    // A frame is only recorded here. VirtualPair::deliver hands it on later, so no protocol
    // receives a frame from within the other one's send.
    void sendFrame(const StatusFrame &frame) override { frames.push_back(frame); }
    void postNotification(const NotificationPayload &payload) override { notifications.push_back(payload); }
    void logWarning(const QString &text) override { logs.push_back(text); }

    // "Failover take", "Failover yield", "Lost", "Cleared", one per notification.
    std::vector<std::string> notificationNames() const
    {
        // The names keep the posting order and tests compare the whole vector, so an extra,
        // missing or reordered notification fails the test.
        std::vector<std::string> names;
        for (const NotificationPayload &payload : notifications) {
            if (const auto *failover = std::get_if<FailoverEventPayload>(&payload))
                names.push_back(failover->takingControl ? "Failover take" : "Failover yield");
            else if (std::holds_alternative<RedundantPartnerLossEventPayload>(payload))
                names.push_back("Lost");
            else if (std::holds_alternative<RedundantPartnerLossEventClearedPayload>(payload))
                names.push_back("Cleared");
            else
                names.push_back("other");
        }
        return names;
    }

    std::vector<StatusFrame> frames;
    std::vector<NotificationPayload> notifications;
    std::vector<QString> logs;
};

FailoverProperties properties(FailoverRole role)
{
    // Fields not set here keep their defaults, and the tests lean on those: takeover on partner
    // failure is on and the time-out is one second, while PreferPrimary has to be switched on by
    // the test that wants it.
    FailoverProperties properties;
    properties.enabled = true;
    properties.role = role;
    return properties;
}

// By default the frame comes from an active Primary. The input loss time is left at its default,
// which the duration test relies on being zero.
StatusFrame partnerFrame(uint16_t fsn, SenderMode mode = SenderMode::Primary, bool active = true)
{
    StatusFrame frame;
    frame.fsn = fsn;
    frame.mode = mode;
    frame.active = active;
    frame.serial = "PARTNER1";
    frame.name = "Partner";
    return frame;
}

// One unit with a virtual clock.
struct VirtualUnit
{
    explicit VirtualUnit(const QString &serial) : protocol(serial, outputs) { }
    // The protocol gets the current virtual time as its starting point, so the partner time-out
    // runs from here even if no frame ever arrives.
    void start(const FailoverProperties &settings, uint32_t loops = 0, bool locked = true)
    {
        protocol.start(settings, loops, locked, nowMs);
    }
    // The clock moves before the protocol runs, so the first tick after a start at 10000 sees
    // 10250.
    void tick()
    {
        nowMs += VirtualTickMs;
        protocol.tick(nowMs);
    }
    // Receiving does not advance the clock. A test can feed several frames at one instant and see
    // what handling a frame does by itself, without a tick.
    void receive(const StatusFrame &frame) { protocol.handleFrame(frame, nowMs); }

    // Must stay declared before protocol. Members are built in declaration order and the
    // constructor passes outputs to the protocol, so it has to exist first; it is also destroyed
    // last.
    RecordingOutputs outputs;
    Protocol protocol;
    int64_t nowMs = 10000;
};

// Two units on one cable; each tick both send, and what one sends reaches the other while the
// cable is connected.
struct VirtualPair
{
    // The default serials sort first before second, which decides ties between equal numbers. Both
    // clocks start at the same value and nothing crosses the cable until the first tick or an
    // explicit deliver.
    VirtualPair(const FailoverProperties &first, const FailoverProperties &second,
                const QString &firstSerial = "AAAA0001", const QString &secondSerial = "BBBB0002")
        : a(firstSerial), b(secondSerial)
    {
        a.start(first);
        b.start(second);
    }
    // The reference parameter sent is a cursor into the sender's recorded frames. It advances even
    // while the cable is cut, so frames sent during a cut are lost for good instead of arriving in
    // a burst on reconnection.
    void deliver(VirtualUnit &from, VirtualUnit &to, size_t &sent)
    {
        for (; sent < from.outputs.frames.size(); ++sent)
            if (connected)
                to.receive(from.outputs.frames[sent]);
    }
    // The order matters for timing. The second unit hears the first one's frame before its own
    // clock has moved, so it stamps the frame 250 ms earlier than the first unit stamps the reply.
    // A change of control by the first unit can reach the second and be answered within a single
    // tick.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            a.tick();
            deliver(a, b, aSent);
            b.tick();
            deliver(b, a, bSent);
        }
    }
    // Gives 0, 1 or 2. Two is the expected result while the cable is cut, as neither unit can then
    // tell a dead partner from a dead cable.
    int activeCount() const { return int(a.protocol.isActive()) + int(b.protocol.isActive()); }

    VirtualUnit a, b;
    // Indexes into the frame vectors of a and b. A test that clears one of those vectors must
    // reset its cursor too, or new frames are skipped until the vector has grown past the old
    // index.
    size_t aSent = 0, bSent = 0;
    bool connected = true;
};

} // namespace

TEST(RedundancyProtocol, APrimaryStartsActiveWithFsnOneAndABackupInactiveWithZero)
{
    VirtualUnit primary("AAAA0001");
    primary.start(properties(FailoverRole::Primary));
    EXPECT_TRUE(primary.protocol.isActive());
    EXPECT_EQ(primary.protocol.ownFsn(), 1);
    VirtualUnit backup("BBBB0002");
    backup.start(properties(FailoverRole::Backup));
    EXPECT_FALSE(backup.protocol.isActive());
    EXPECT_EQ(backup.protocol.ownFsn(), 0);

    // The name is set after the start and must still show up in the next frame.
    primary.protocol.setProcessorName("Left");
    primary.tick();
    ASSERT_EQ(primary.outputs.frames.size(), 1u);
    const StatusFrame &frame = primary.outputs.frames[0];
    EXPECT_EQ(frame.fsn, 1);
    EXPECT_EQ(frame.mode, SenderMode::Primary);
    EXPECT_TRUE(frame.active);
    EXPECT_FALSE(frame.failoverRequest);
    EXPECT_EQ(frame.serial, "AAAA0001");
    EXPECT_EQ(frame.name, "Left");
    // Only 250 ms have passed, well short of the time-out, so this first frame still shows the
    // inactive state.
    backup.tick();
    EXPECT_EQ(backup.outputs.frames.at(0).mode, SenderMode::Backup);
    EXPECT_FALSE(backup.outputs.frames.at(0).active);
}

TEST(RedundancyProtocol, ABackupAloneTakesControlAfterThePartnerTimeoutWithoutALossNotification)
{
    VirtualUnit backup("BBBB0002");
    backup.start(properties(FailoverRole::Backup));
    // The time-out is 1000 ms and must be exceeded: four ticks reach it, the fifth passes it.
    for (int i = 0; i < 4; ++i)
        backup.tick();
    EXPECT_FALSE(backup.protocol.isActive());
    backup.tick();
    EXPECT_TRUE(backup.protocol.isActive());
    // The number goes from 0 straight to 2, which puts the lone backup above a Primary that starts
    // with 1 if one appears later.
    EXPECT_EQ(backup.protocol.ownFsn(), 2);
    EXPECT_EQ(backup.outputs.notificationNames(), std::vector<std::string>{"Failover take"});
    ASSERT_EQ(backup.outputs.logs.size(), 1u);
    EXPECT_EQ(backup.outputs.logs[0], "ProcessorRedundancy: Taking control with FSN 2");
    // The frame of that very tick carries the new number.
    EXPECT_EQ(backup.outputs.frames.back().fsn, 2);
    EXPECT_TRUE(backup.outputs.frames.back().active);
}

TEST(RedundancyProtocol, WithoutOnPartnerFailABackupStaysInactive)
{
    VirtualUnit backup("BBBB0002");
    FailoverProperties settings = properties(FailoverRole::Backup);
    settings.setMode(FailoverMode::OnPartnerFail, false);
    backup.start(settings);
    // Twenty ticks are 5000 ms, five times the time-out, so a takeover that was merely late would
    // still be caught.
    for (int i = 0; i < 20; ++i)
        backup.tick();
    EXPECT_FALSE(backup.protocol.isActive());
}

TEST(RedundancyProtocol, PairsConvergeToExactlyOneActiveUnit)
{
    struct Case
    {
        const char *what;
        FailoverRole first, second;
        // Tells which unit must end up active; activeFsn is the number that unit must then hold.
        bool firstActive;
        uint16_t activeFsn;
    };
    // The serials order "AAAA0001" before "BBBB0002": on equal numbers the second unit wins.
    const Case cases[] = {
        {"Primary and Backup", FailoverRole::Primary, FailoverRole::Backup, true, 1},
        {"Backup and Primary", FailoverRole::Backup, FailoverRole::Primary, false, 1},
        {"two Primaries", FailoverRole::Primary, FailoverRole::Primary, false, 3},
        {"two Backups", FailoverRole::Backup, FailoverRole::Backup, false, 2},
    };
    for (const Case &c : cases) {
        VirtualPair pair(properties(c.first), properties(c.second));
        // Three ticks are 750 ms, less than the time-out. The pair must therefore settle through
        // the frames it exchanges, even with two Backups, and not because one unit gave up
        // waiting.
        pair.tick(3);
        EXPECT_EQ(pair.activeCount(), 1) << c.what;
        EXPECT_EQ(pair.a.protocol.isActive(), c.firstActive) << c.what;
        const VirtualUnit &active = c.firstActive ? pair.a : pair.b;
        EXPECT_EQ(active.protocol.ownFsn(), c.activeFsn) << c.what;
        // And it stays so.
        pair.tick(20);
        EXPECT_EQ(pair.activeCount(), 1) << c.what;
        EXPECT_EQ(pair.a.protocol.isActive(), c.firstActive) << c.what;
    }
}

TEST(RedundancyProtocol, TwoPrimariesTheGreaterSerialTakesControlWithThreeAndTheOtherYields)
{
    // Both start active with 1. In the first tick the second unit hears the equal number, wins on
    // its serial and moves to 3; its frame then reaches the first unit, which yields because 3 is
    // greater than 1.
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Primary));
    pair.tick(3);
    // The second unit heard the first before its first tick, so it also clears the initial lost
    // state; the first had found no partner missing by then.
    EXPECT_EQ(pair.b.outputs.notificationNames(), (std::vector<std::string>{"Cleared", "Failover take"}));
    EXPECT_EQ(pair.a.outputs.notificationNames(), (std::vector<std::string>{"Failover yield"}));
    EXPECT_EQ(pair.a.outputs.logs.at(0), "ProcessorRedundancy: Going inactive due to larger partner FSN\n");
    const auto &yield = std::get<FailoverEventPayload>(pair.a.outputs.notifications.at(0));
    EXPECT_EQ(yield.partnerSerial, "BBBB0002");
}

TEST(RedundancyProtocol, AnActiveUnitSeeingAHigherFsnYields)
{
    VirtualUnit primary("AAAA0001");
    primary.start(properties(FailoverRole::Primary));
    // A partner at 0 is below the own number 1, so nothing changes. The next frame, with 2, is
    // above it and makes the unit yield while handling the frame, without waiting for a tick.
    primary.receive(partnerFrame(0, SenderMode::Backup, false));
    EXPECT_TRUE(primary.protocol.isActive());
    primary.receive(partnerFrame(2, SenderMode::Backup, true));
    EXPECT_FALSE(primary.protocol.isActive());
    EXPECT_EQ(primary.protocol.partnerFsn(), 2);
    EXPECT_EQ(primary.outputs.notificationNames(), std::vector<std::string>{"Failover yield"});
}

TEST(RedundancyProtocol, AnInactiveUnitTakesControlWhenThePartnerFsnFallsBelowItsOwn)
{
    // A falling partner number alone hands nothing over while the own number is not above it.
    VirtualUnit backup("BBBB0002");
    // The own number is 0 here, so the partner going from 5 to 2 to 0 never gets below it;
    // reaching the same value is not enough.
    backup.start(properties(FailoverRole::Backup));
    backup.receive(partnerFrame(5));
    backup.receive(partnerFrame(2));
    backup.receive(partnerFrame(0));
    EXPECT_FALSE(backup.protocol.isActive());
    EXPECT_EQ(backup.protocol.partnerFsn(), 0);

    VirtualUnit primary("AAAA0001");
    primary.start(properties(FailoverRole::Primary));
    // The partner's 3 beats the own 1, so the primary yields. When the partner drops to 0 the own
    // 1 is the higher one again, and control returns without the own number being raised.
    primary.receive(partnerFrame(3));
    EXPECT_FALSE(primary.protocol.isActive());
    primary.receive(partnerFrame(0));
    EXPECT_TRUE(primary.protocol.isActive());
    EXPECT_EQ(primary.protocol.ownFsn(), 1);
}

TEST(RedundancyProtocol, LosingAKnownPartnerRaisesOneLossAndItsReturnOneClearing)
{
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Backup));
    pair.tick(4);
    // Starting up posts notifications of its own, such as the second unit clearing its initial
    // lost state, and these must not mix with the ones from the cut.
    pair.a.outputs.notifications.clear();
    pair.b.outputs.notifications.clear();

    pair.connected = false;
    // Twelve ticks are 3000 ms, several time-outs long, which shows that the loss is reported once
    // and not again for each further time-out.
    pair.tick(12);
    EXPECT_EQ(pair.a.outputs.notificationNames(), std::vector<std::string>{"Lost"});
    EXPECT_EQ(pair.b.outputs.notificationNames(), (std::vector<std::string>{"Lost", "Failover take"}));
    EXPECT_TRUE(pair.a.protocol.partnerLost());
    const auto &lost = std::get<RedundantPartnerLossEventPayload>(pair.a.outputs.notifications.at(0));
    EXPECT_EQ(lost.partnerSerial, "BBBB0002");
    EXPECT_EQ(lost.partnerIsBackup, std::optional<bool>(true));
    // The primary stays active through the loss and the backup has taken over, so both are active
    // until frames flow again.
    EXPECT_EQ(pair.activeCount(), 2);

    pair.a.outputs.notifications.clear();
    pair.b.outputs.notifications.clear();
    pair.connected = true;
    pair.tick(8);
    EXPECT_EQ(pair.a.outputs.notificationNames(), (std::vector<std::string>{"Failover yield", "Cleared"}));
    EXPECT_EQ(pair.b.outputs.notificationNames(), std::vector<std::string>{"Cleared"});
    EXPECT_FALSE(pair.a.protocol.partnerLost());
    // The backup took control with 2 > 1: the primary yields.
    EXPECT_EQ(pair.activeCount(), 1);
    EXPECT_TRUE(pair.b.protocol.isActive());
}

// The cable cut twenty times over, the standby taking control each time at the first tick past
// the partner time-out since the last frame it heard, never before, and the pair settling back to
// one active unit once the cable returns.
TEST(RedundancyProtocol, ACutCableHandsOverAtTheFirstTickPastThePartnerTimeoutTwentyTimesOver)
{
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Backup));
    pair.tick(4);
    ASSERT_EQ(pair.activeCount(), 1);
    constexpr int64_t PartnerTimeoutMs = 1000;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // The roles swap in each run, since the unit that took control keeps it afterwards. Both
        // references are therefore chosen anew, and the test covers each unit as the standby.
        VirtualUnit &wasActive = pair.a.protocol.isActive() ? pair.a : pair.b;
        VirtualUnit &standby = pair.a.protocol.isActive() ? pair.b : pair.a;
        wasActive.outputs.notifications.clear();
        standby.outputs.notifications.clear();

        // The standby heard the last frame at its clock's time then: the second unit before its own
        // tick, the first after the second's.
        const int64_t heardMs = &standby == &pair.b ? standby.nowMs - VirtualTickMs : standby.nowMs;
        pair.connected = false;
        int ticks = 0;
        // The limit of ten ticks ends the loop if the takeover never comes; the expectation after
        // the loop then reports it.
        for (; ticks < 10 && !standby.protocol.isActive(); ++ticks) {
            pair.tick();
            // Comparing both sides for equality checks two things at every tick: no takeover up to
            // and including 1000 ms, and a takeover at the first tick beyond it.
            EXPECT_EQ(standby.protocol.isActive(), standby.nowMs - heardMs > PartnerTimeoutMs)
                << standby.nowMs - heardMs << " ms after the last frame";
            EXPECT_TRUE(wasActive.protocol.isActive());
        }
        EXPECT_TRUE(standby.protocol.isActive());
        // The formerly active unit may reach its own time-out a tick after the standby, so its
        // loss may not be posted yet when the loop ends. These ticks make room for it.
        pair.tick(4);
        EXPECT_EQ(wasActive.outputs.notificationNames(), std::vector<std::string>{"Lost"});
        EXPECT_EQ(standby.outputs.notificationNames(), (std::vector<std::string>{"Lost", "Failover take"}));
        wasActive.outputs.notifications.clear();
        standby.outputs.notifications.clear();

        // The unit that took control holds the higher number: the other yields at the first frame.
        pair.connected = true;
        pair.tick();
        EXPECT_EQ(pair.activeCount(), 1);
        EXPECT_TRUE(standby.protocol.isActive());
        // One tick settles who is active; the further ones let the clearing notifications arrive
        // before the lists are compared.
        pair.tick(4);
        EXPECT_EQ(pair.activeCount(), 1);
        EXPECT_EQ(wasActive.outputs.notificationNames(), (std::vector<std::string>{"Failover yield", "Cleared"}));
        EXPECT_EQ(standby.outputs.notificationNames(), std::vector<std::string>{"Cleared"});
        // Expectations do not stop the test, and each run builds on the state the previous one
        // left, so going on after a failure would only add misleading ones.
        if (HasFailure())
            break;
    }
}

TEST(RedundancyProtocol, PreferPrimaryTakesControlBackWhenItsInputIsLocked)
{
    FailoverProperties primarySettings = properties(FailoverRole::Primary);
    primarySettings.setMode(FailoverMode::PreferPrimary, true);
    VirtualPair pair(primarySettings, properties(FailoverRole::Backup));
    pair.tick(3);
    // The backup takes control on request; the primary takes it back at its next tick.
    pair.b.protocol.requestFailover(pair.b.nowMs);
    // The request sent its frame outside a tick, so it has to be carried over by hand for the
    // primary to yield before the clock moves.
    pair.deliver(pair.b, pair.a, pair.bSent);
    EXPECT_FALSE(pair.a.protocol.isActive());
    pair.tick(2);
    EXPECT_TRUE(pair.a.protocol.isActive());
    EXPECT_EQ(pair.activeCount(), 1);

    // Not while its own input is unlocked.
    pair.a.protocol.setInputLocked(false, pair.a.nowMs);
    pair.b.protocol.requestFailover(pair.b.nowMs);
    pair.deliver(pair.b, pair.a, pair.bSent);
    // Eight ticks are far more than the single tick the primary needed above, so the unlocked
    // input must be what holds it back.
    pair.tick(8);
    EXPECT_FALSE(pair.a.protocol.isActive());
    EXPECT_EQ(pair.activeCount(), 1);
}

TEST(RedundancyProtocol, PreferPrimaryDoesNotApplyToABackup)
{
    // The preference is set on the unit whose role is Backup, with its input locked and frames
    // arriving. It must stay inactive all the same, or it would take control from a healthy
    // Primary.
    FailoverProperties backupSettings = properties(FailoverRole::Backup);
    backupSettings.setMode(FailoverMode::PreferPrimary, true);
    VirtualPair pair(properties(FailoverRole::Primary), backupSettings);
    pair.tick(10);
    EXPECT_TRUE(pair.a.protocol.isActive());
    EXPECT_EQ(pair.activeCount(), 1);
}

TEST(RedundancyProtocol, VideoLossOfTheActivePartnerHandsOver)
{
    struct Case
    {
        const char *what;
        bool mode;
        bool ownLocked;
        // How long the partner says its input has been lost. The limit is exclusive: 1001 hands
        // over, 1000 does not.
        uint32_t partnerLostMs;
        bool takes;
    };
    const Case cases[] = {
        {"lost beyond the time-out", true, true, 1001, true},
        {"lost exactly the time-out", true, true, 1000, false},
        {"mode off", false, true, 5000, false},
        {"own input unlocked too", true, false, 5000, false},
    };
    for (const Case &c : cases) {
        VirtualUnit backup("BBBB0002");
        FailoverProperties settings = properties(FailoverRole::Backup);
        settings.setMode(FailoverMode::OnPartnerVideoFail, c.mode);
        backup.start(settings, 0, c.ownLocked);
        // The partner's number 1 is above the backup's 0, so comparing numbers gives no reason to
        // take control and a takeover can come only from the video loss.
        StatusFrame frame = partnerFrame(1);
        frame.inputLostMs = c.partnerLostMs;
        // No tick follows: the decision must fall while the frame is handled.
        backup.receive(frame);
        EXPECT_EQ(backup.protocol.isActive(), c.takes) << c.what;
    }
}

TEST(RedundancyProtocol, ARequestOnTheActiveUnitSetsTheBitInExactlyTwoFrames)
{
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Backup));
    pair.tick(3);
    pair.a.outputs.frames.clear();
    // The cursor goes back together with the cleared vector. Otherwise it would still be 3, and
    // the first three new frames, starting with the one that carries the request, would never
    // reach the partner.
    pair.aSent = 0;
    pair.a.protocol.requestFailover(pair.a.nowMs);
    // A second request while the first is under way changes nothing.
    pair.a.protocol.requestFailover(pair.a.nowMs);
    pair.deliver(pair.a, pair.b, pair.aSent);
    pair.tick(6);
    int requests = 0;
    // The bit counts as 0 or 1, so the sum is the number of frames that carried it, whether or not
    // the partner had already answered.
    for (const StatusFrame &frame : pair.a.outputs.frames)
        requests += frame.failoverRequest;
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(pair.a.outputs.frames.at(0).failoverRequest);
    EXPECT_TRUE(pair.b.protocol.isActive());
    EXPECT_FALSE(pair.a.protocol.isActive());
    EXPECT_EQ(pair.activeCount(), 1);
}

TEST(RedundancyProtocol, ARequestOnTheInactiveUnitTakesControlAtOnceWithAFreshLoss)
{
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Backup));
    pair.tick(3);
    // Backdates the loss by a minute, so a frame that simply reported its age would carry 60000.
    pair.b.protocol.setInputLocked(false, pair.b.nowMs - 60000);
    const size_t before = pair.b.outputs.frames.size();
    pair.b.protocol.requestFailover(pair.b.nowMs);
    // The request itself must send one frame, before any tick, so the partner learns of the
    // takeover at once.
    ASSERT_EQ(pair.b.outputs.frames.size(), before + 1);
    const StatusFrame &frame = pair.b.outputs.frames.back();
    EXPECT_TRUE(frame.active);
    EXPECT_EQ(frame.fsn, 2);
    // The loss is counted from zero on taking control. With 60000 in the frame, a partner with
    // takeover on video loss enabled would have grounds to take control straight back.
    EXPECT_EQ(frame.inputLostMs, 0u);
    pair.deliver(pair.b, pair.a, pair.bSent);
    EXPECT_FALSE(pair.a.protocol.isActive());
}

TEST(RedundancyProtocol, KeepsExactlyOneActiveUnitAcrossTheFsnWrap)
{
    VirtualPair pair(properties(FailoverRole::Primary), properties(FailoverRole::Backup));
    pair.tick(2);
    // Swap control back and forth until the numbers wrap past 65535, then on.
    while (pair.a.protocol.ownFsn() < 65530) {
        VirtualUnit &inactive = pair.a.protocol.isActive() ? pair.b : pair.a;
        inactive.protocol.requestFailover(inactive.nowMs);
        pair.deliver(pair.a, pair.b, pair.aSent);
        pair.deliver(pair.b, pair.a, pair.bSent);
        ASSERT_EQ(pair.activeCount(), 1) << "at FSN " << inactive.protocol.ownFsn();
    }
    // With one added per swap, the first unit leaves the loop above at 65531, and twenty more
    // swaps carry it through 65535 and 0 to 15. Ticks run here as well, so the regular frames must
    // not upset the result around the wrap.
    for (int swap = 0; swap < 20; ++swap) {
        VirtualUnit &inactive = pair.a.protocol.isActive() ? pair.b : pair.a;
        inactive.protocol.requestFailover(inactive.nowMs);
        pair.deliver(pair.a, pair.b, pair.aSent);
        pair.deliver(pair.b, pair.a, pair.bSent);
        pair.tick();
        ASSERT_EQ(pair.activeCount(), 1) << "at FSN " << inactive.protocol.ownFsn();
    }
    // The loop above ended with at least 65530, so a small number proves that the wrap took place.
    EXPECT_LT(pair.a.protocol.ownFsn(), 100);
}

TEST(RedundancyProtocol, AnActiveUnitAt65535YieldsToAPartnerTakingControlWithOne)
{
    // Plain 16-bit comparison would leave both active here.
    VirtualUnit backup("BBBB0002");
    backup.start(properties(FailoverRole::Backup));
    backup.receive(partnerFrame(65533));
    // Taking control goes one above the partner's number: 65533 gives 65534. After the partner
    // answers with 65535, the next request wraps to 0, which must count as newer than 65535.
    backup.protocol.requestFailover(backup.nowMs);
    EXPECT_EQ(backup.protocol.ownFsn(), 65534);
    backup.receive(partnerFrame(65535));
    EXPECT_FALSE(backup.protocol.isActive());
    backup.protocol.requestFailover(backup.nowMs);
    EXPECT_EQ(backup.protocol.ownFsn(), 0);
    EXPECT_TRUE(backup.protocol.isActive());
    // One is a step ahead of 0, so the ordinary rule applies again right after the wrap.
    backup.receive(partnerFrame(1));
    EXPECT_FALSE(backup.protocol.isActive());
}

TEST(RedundancyProtocol, PublishesActivityAndThePartnerOnceItsRoleIsKnown)
{
    VirtualUnit backup("BBBB0002");
    backup.start(properties(FailoverRole::Backup));
    // The start alone leaves a state to publish. Taking it empties the slot, so a second call
    // returns nothing until something changes.
    auto state = backup.protocol.takePendingPublication();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->active);
    EXPECT_FALSE(state->partner);
    EXPECT_FALSE(backup.protocol.takePendingPublication());

    backup.receive(partnerFrame(1));
    state = backup.protocol.takePendingPublication();
    ASSERT_TRUE(state);
    // Stops the test here if the partner is absent, because the lines below dereference it.
    ASSERT_TRUE(state->partner);
    EXPECT_EQ(state->partner->role, FailoverRole::Primary);
    EXPECT_EQ(state->partner->serial, "PARTNER1");
    EXPECT_EQ(state->partner->name, "Partner");
    // The same frame again changes nothing.
    backup.receive(partnerFrame(1));
    EXPECT_FALSE(backup.protocol.takePendingPublication());
    // Number, mode and serial are unchanged, so the name alone must be enough for a new
    // publication.
    StatusFrame renamed = partnerFrame(1);
    renamed.name = "Renamed";
    backup.receive(renamed);
    EXPECT_EQ(backup.protocol.takePendingPublication()->partner->name, "Renamed");
}

TEST(RedundancyProtocol, CountsPartnerDurationsInWholeSeconds)
{
    VirtualUnit backup("BBBB0002");
    FailoverProperties settings = properties(FailoverRole::Backup);
    // The test lets 1750 ms pass without a frame. With the default settings the backup would take
    // control and count the partner as lost in that time.
    settings.setMode(FailoverMode::OnPartnerFail, false);
    settings.partnerTimeout = 60;
    backup.start(settings);
    StatusFrame frame = partnerFrame(1);
    frame.inputLostMs = 2500;
    backup.receive(frame);
    backup.nowMs += 1750;
    // The tick returns true because the whole seconds changed. The last frame is 1750 ms old,
    // which gives 1, and the video loss is 2500 + 1750 = 4250 ms, which gives 4.
    EXPECT_TRUE(backup.protocol.tick(backup.nowMs));
    EXPECT_EQ(backup.protocol.partnerDurations(), (PartnerDurations{1, 4}));
    // Another 100 ms make 1850 and 4350, still 1 and 4 in whole seconds, so the tick reports no
    // change.
    EXPECT_FALSE(backup.protocol.tick(backup.nowMs + 100));
    // A frame without input loss ends both counts.
    backup.receive(partnerFrame(1));
    backup.tick();
    EXPECT_EQ(backup.protocol.partnerDurations(), (PartnerDurations{0, 0}));
}

TEST(RedundancyProtocol, CountsAPartnersVideoLossThatBeganBeforeThisUnitsClock)
{
    VirtualUnit backup("BBBB0002");
    // With the clock at 100, a loss of 5000 ms began at -4900. At the tick, at 350, it has lasted
    // 5250 ms, hence 5 seconds; a beginning cut off at zero would give 0.
    backup.nowMs = 100;
    FailoverProperties settings = properties(FailoverRole::Backup);
    settings.setMode(FailoverMode::OnPartnerFail, false);
    backup.start(settings);
    StatusFrame frame = partnerFrame(1);
    frame.inputLostMs = 5000;
    backup.receive(frame);
    backup.tick();
    EXPECT_EQ(backup.protocol.partnerDurations().videoAbsenceSeconds, 5u);
}

TEST(RedundancyProtocol, SettingsChangesApplyWithoutARestart)
{
    VirtualUnit backup("BBBB0002");
    FailoverProperties settings = properties(FailoverRole::Backup);
    backup.start(settings);
    // The unit is seconds: twelve ticks reach 3000 ms without exceeding it and the thirteenth
    // passes it. Had the change not been applied, control would have been taken at the fifth tick.
    settings.partnerTimeout = 3;
    backup.protocol.applySettings(settings);
    for (int i = 0; i < 12; ++i)
        backup.tick();
    EXPECT_FALSE(backup.protocol.isActive());
    backup.tick();
    EXPECT_TRUE(backup.protocol.isActive());
}

TEST(RedundancyProtocol, LoopMasksLeaveOutTheSecondTrunkOfEachRedundantLoop)
{
    struct Case
    {
        uint32_t loops;
        const char *positions;
    };
    // Bit 0 of the mask removes position 1 and bit 1 removes position 3, so 3 leaves "02". The
    // last mask has both of these bits clear and the rest set, which shows that higher bits do not
    // affect the four positions.
    const Case cases[] = {{0, "0123"}, {1, "023"}, {2, "012"}, {3, "02"}, {0xFFFFFFFC, "0123"}};
    for (const Case &c : cases) {
        std::string positions;
        for (int position = 0; position < 4; ++position)
            if (sendsOnPosition(position, c.loops))
                positions += char('0' + position);
        EXPECT_EQ(positions, c.positions) << "loops " << c.loops;
    }
}

// Transactions on a veth pair in real time: resends, time-outs, matching of replies, the queue per
// card and its bound.

#include "panel_comms/PanelController.h"
#include "panel_comms/tests/PanelTestNetwork.h"

#include "os/threads/WaitClock.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace transactions_test {

using panel_test::PanelTestNetwork;
using panel_test::SentFrame;

constexpr MacAddress Card{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
constexpr NodeAddress Root(0x001A2B3C4D5E0000ull);
constexpr NodeAddress Sub3(0x001A2B3C4D5E0003ull);

struct Results
{
    QElapsedTimer clock;
    std::vector<std::pair<TransactionResult, qint64>> seen;

    static void record(const TransactionResult *result)
    {
        auto *self = static_cast<Results *>(result->context);
        self->seen.emplace_back(*result, self->clock.elapsed());
    }
    TransactionCallback callback() { return {&Results::record, this}; }
};

class PanelTransactions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_UNLESS_ROOT("create network namespaces and veth pairs");
        network_ = std::make_unique<PanelTestNetwork>(1);
        ASSERT_TRUE(network_->ok()) << network_->error().toStdString();
        results_.clock.start();
    }

    void makeController(int tickMs = 50)
    {
        PanelController::Intervals intervals;
        intervals.transactionTickMs = tickMs;
        controller_ = std::make_unique<PanelController>(network_->portInterfaces(), 1, nullptr, nullptr, intervals);
        ASSERT_TRUE(controller_->start(0));
    }

    // A reply of operation 1 with no items, from the card, to the request's number.
    void reply(quint8 number, quint8 subSlot = 0, quint8 type = 5, quint8 status = 0)
    {
        QByteArray frame(type == 6 ? 24 : 8, '\0');
        frame[0] = 1;
        frame[1] = char(0x40 | type);
        frame[3] = char(frame.size());
        frame[4] = char(number);
        frame[5] = char(subSlot);
        frame[6] = 1;
        if (type == 6)
            frame[11] = char(status);
        network_->send(0, Card, frame);
    }

    std::vector<SentFrame> sentWithin(int ms)
    {
        network_->pump(ms);
        std::vector<SentFrame> sent = network_->frames();
        network_->frames().clear();
        return sent;
    }

    std::unique_ptr<PanelTestNetwork> network_;
    ManualWaitClock clock_; // outlives the controller that may tick on it
    std::unique_ptr<PanelController> controller_;
    Results results_;
};

TEST_F(PanelTransactions, ASilentRootReadIsSentFourTimesThenTimesOut)
{
    ASSERT_NO_FATAL_FAILURE(makeController());
    const qint64 start = network_->elapsedMs();
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 7, {PID(2, 0)}, results_.callback(), 4));
    ASSERT_TRUE(network_->waitUntil([&] { return !results_.seen.empty(); }, 20000));
    const std::vector<SentFrame> sent = network_->frames();
    ASSERT_EQ(sent.size(), 4u);
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_BYTES(sent[i].payload.left(11), sent[0].payload.left(11));
        // Two ticks of 50 ms at the least; a busy machine only stretches them (the ticks a
        // request waits are held by TimeOutsInTicksByRequest).
        EXPECT_GE(sent[i].atMs - sent[i - 1].atMs, 95) << i;
    }
    const TransactionResult &result = results_.seen[0].first;
    EXPECT_EQ(result.status, TransactionResult::TimedOut);
    EXPECT_EQ(result.nodeAddress, Root.value);
    EXPECT_EQ(result.transactionNumber, 7u);
    EXPECT_EQ(result.item, quint32(2) << 16);
    EXPECT_GE(network_->elapsedMs() - start, 400);
    EXPECT_EQ(controller_->transactionTick(), 0u);
    EXPECT_EQ(controller_->outstandingDestinations(), 0u);
}

// The same read on the installed clock: the controller's tick is the clock's 50 ms, whatever time
// the machine takes. A read is given up after its two ticks, counted from the tick it went out in,
// so each attempt lasts three timeouts of the tick: resends at the 3rd, 6th and 9th, the time-out
// at the 12th.
TEST_F(PanelTransactions, ASilentRootReadCountsTheTicksOfTheInstalledClock)
{
    PanelController::Intervals intervals;
    intervals.clock = &clock_;
    controller_ = std::make_unique<PanelController>(network_->portInterfaces(), 1, nullptr, nullptr, intervals);
    ASSERT_TRUE(controller_->start(0));
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 7, {PID(2, 0)}, results_.callback(), 4));
    ASSERT_TRUE(network_->waitUntil([&] { return !network_->frames().empty(); }, 20000));
    constexpr quint32 TimeoutsPerAttempt = 3;
    for (quint32 step = 1; step < 4 * TimeoutsPerAttempt; ++step) {
        clock_.advanceMs(50);
        network_->pump(0);
        EXPECT_EQ(controller_->transactionTick(), 1 + step);
        ASSERT_TRUE(results_.seen.empty()) << step;
        if (step % TimeoutsPerAttempt == 0) {
            const size_t attempts = 1 + step / TimeoutsPerAttempt;
            EXPECT_TRUE(network_->waitUntil([&] { return network_->frames().size() >= attempts; }, 20000)) << step;
        }
    }
    clock_.advanceMs(50);
    network_->pump(0);
    ASSERT_EQ(results_.seen.size(), 1u);
    EXPECT_EQ(results_.seen[0].first.status, TransactionResult::TimedOut);
    EXPECT_EQ(controller_->transactionTick(), 0u);
    EXPECT_EQ(controller_->outstandingDestinations(), 0u);
    network_->pump(50);
    EXPECT_EQ(network_->frames().size(), 4u);
}

TEST_F(PanelTransactions, ASubDeviceWriteWaitsSixTicksPerAttempt)
{
    ASSERT_NO_FATAL_FAILURE(makeController());
    ASSERT_TRUE(controller_->sendParameterWrite(Sub3, Panel::Interface(0, 0), 9,
                                                {{PID(700, 0), QByteArray::fromHex("012c")}}, results_.callback(), 4));
    ASSERT_TRUE(network_->waitFor([](const SentFrame &) { return true; }));
    const std::optional<SentFrame> first = network_->waitFor([](const SentFrame &) { return true; }, 10000);
    ASSERT_TRUE(first);
    const std::optional<SentFrame> second = network_->waitFor([](const SentFrame &) { return true; }, 10000);
    ASSERT_TRUE(second);
    // Six ticks of 50 ms at the least.
    EXPECT_GE(second->atMs - first->atMs, 295);
}

TEST_F(PanelTransactions, TimeOutsInTicksByRequest)
{
    const auto request = [](quint8 type, quint8 subSlot, quint8 operation) {
        QByteArray frame = QByteArray::fromHex("0145000800000000");
        frame[1] = char(0x40 | type);
        frame[5] = char(subSlot);
        frame[6] = char(operation);
        return frame;
    };
    EXPECT_EQ(PanelController::transactionTimeout(request(5, 0, 0)), 2u);
    EXPECT_EQ(PanelController::transactionTimeout(request(5, 0, 2)), 3u);
    EXPECT_EQ(PanelController::transactionTimeout(request(5, 4, 0)), 4u);
    EXPECT_EQ(PanelController::transactionTimeout(request(5, 4, 2)), 6u);
    EXPECT_EQ(PanelController::transactionTimeout(request(6, 0, 2)), 28u);
}

TEST_F(PanelTransactions, BlockRequestsWait28TicksAndProgressRestartsTheAttempt)
{
    ASSERT_NO_FATAL_FAILURE(makeController(10));
    QByteArray block(24, '\0');
    block[0] = 1;
    block[1] = 0x46;
    block[3] = 24;
    block[4] = 3;
    ASSERT_TRUE(controller_->sendTransaction(Root, Panel::Interface(0, 0), block, results_.callback()));
    ASSERT_TRUE(network_->waitFor([](const SentFrame &) { return true; }));
    // A progress reply after 200 ms (20 ticks) restarts the 28 ticks: no resend until ~490 ms.
    network_->pump(200);
    reply(3, 0, 6, 50);
    EXPECT_TRUE(sentWithin(200).empty());
    const std::optional<SentFrame> resent = network_->waitFor([](const SentFrame &) { return true; }, 400);
    ASSERT_TRUE(resent);
    // The final reply ends it: nothing more goes out and the timer stops.
    reply(3, 0, 6, 100);
    ASSERT_TRUE(network_->waitUntil([&] { return controller_->outstandingDestinations() == 0; }));
    EXPECT_EQ(controller_->transactionTick(), 0u);
    EXPECT_TRUE(sentWithin(400).empty());
}

TEST_F(PanelTransactions, RepliesMatchOnlyTheNumberAndTypeInFlight)
{
    ASSERT_NO_FATAL_FAILURE(makeController(10));
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 7, {PID(2, 0)}, {}, 4));
    reply(8); // another number
    reply(7, 0, 6, 100); // a block reply to a parameter request
    network_->pump(15);
    EXPECT_EQ(controller_->outstandingDestinations(), 1u);
    // The sub slot is not compared: any node behind the MAC address answers.
    reply(7, 5);
    ASSERT_TRUE(network_->waitUntil([&] { return controller_->outstandingDestinations() == 0; }));
    EXPECT_EQ(controller_->transactionTick(), 0u);
    // The next transaction starts at tick 1 again.
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 9, {PID(2, 0)}, {}, 4));
    EXPECT_EQ(controller_->transactionTick(), 1u);
}

TEST_F(PanelTransactions, RequestsToOneCardGoOutOneAtATimeThroughTheFirstPort)
{
    ASSERT_NO_FATAL_FAILURE(makeController(10));
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 1, {PID(2, 0)}, {}, 4));
    ASSERT_TRUE(controller_->requestParameters(Sub3, Panel::Interface(0, 7), 2, {PID(2, 0)}, {}, 4));
    std::vector<SentFrame> sent = sentWithin(10);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(quint8(sent[0].payload[4]), 1);
    reply(1);
    const std::optional<SentFrame> next = network_->waitFor([](const SentFrame &) { return true; });
    ASSERT_TRUE(next);
    EXPECT_EQ(quint8(next->payload[4]), 2);
    EXPECT_EQ(quint8(next->payload[5]), 3);
    EXPECT_EQ(next->destination[0], 0); // the queue's first port key, sub-port 0
}

TEST_F(PanelTransactions, DroppingANodeKeepsTheRequestInFlight)
{
    ASSERT_NO_FATAL_FAILURE(makeController(10));
    ASSERT_TRUE(controller_->requestParameters(Sub3, Panel::Interface(0, 0), 1, {PID(2, 0)}, {}, 4));
    ASSERT_TRUE(controller_->requestParameters(Sub3, Panel::Interface(0, 0), 2, {PID(2, 0)}, {}, 4));
    ASSERT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 3, {PID(2, 0)}, {}, 4));
    controller_->dropNodeTransactions(Sub3);
    ASSERT_TRUE(network_->waitFor([](const SentFrame &) { return true; }));
    reply(1, 3);
    const std::optional<SentFrame> next = network_->waitFor([](const SentFrame &) { return true; });
    ASSERT_TRUE(next);
    EXPECT_EQ(quint8(next->payload[4]), 3);
}

TEST_F(PanelTransactions, AtMost255PidsPerRead)
{
    ASSERT_NO_FATAL_FAILURE(makeController(10));
    std::set<PID> pids;
    for (quint16 id = 1; id <= 256; ++id)
        pids.insert(PID(id, 0));
    EXPECT_FALSE(controller_->requestParameters(Root, Panel::Interface(0, 0), 1, pids, {}, 4));
    EXPECT_EQ(controller_->outstandingDestinations(), 0u);
    pids.erase(PID(256, 0));
    EXPECT_TRUE(controller_->requestParameters(Root, Panel::Interface(0, 0), 1, pids, {}, 4));
    const std::optional<SentFrame> sent = network_->waitFor([](const SentFrame &) { return true; });
    ASSERT_TRUE(sent);
    EXPECT_EQ(quint8(sent->payload[7]), 255);
}

TEST_F(PanelTransactions, ACardThatNeverAnswersCollectsABoundedQueue)
{
    ASSERT_NO_FATAL_FAILURE(makeController(1000));
    testing_support::LogCapture log;
    size_t accepted = 0;
    for (int i = 0; i < 1030; ++i)
        accepted += controller_->requestParameters(Root, Panel::Interface(0, 0), quint8(i + 1), {PID(2, 0)},
                                                   results_.callback(), 4)
            ? 1
            : 0;
    EXPECT_EQ(accepted, PanelController::MaximumQueuedRequests + 1);
    ASSERT_EQ(results_.seen.size(), 1030 - accepted);
    for (const auto &seen : results_.seen)
        EXPECT_EQ(seen.first.status, TransactionResult::Failed);
    EXPECT_EQ(results_.seen.front().first.transactionNumber, quint8(accepted + 1));
    size_t lines = 0;
    for (const std::string &line : log.lines())
        lines += line.find("is not answering") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}

} // namespace transactions_test

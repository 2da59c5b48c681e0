/*
 * Tests the in-process conduit with two connected ends: a sends, and b hands messages to a
 * receiver on its own thread. Since delivery is asynchronous, the tests wait for a count or for b
 * to become idle before they look at results. Between them they cover content and sender name,
 * filtered delivery, refused sends, the delivering thread, parallel senders, detaching a receiver,
 * and the state of the stream each message is read from.
 */
#include "comm/LocalMessageConduit.h"

#include "MessageTestSupport.h"

#include "os/threads/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using comm_test::buildMessage;
using comm_test::RecordingReceiver;
using Fate = Comm::LocalMessageConduit::Fate;

const QUuid Database("{5e1f0000-0000-0000-0000-000000000001}");
constexpr int WaitMs = 5000;

class LocalMessageConduitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Comm::LocalMessageConduit::connect(a, b);
        b.setReceiver(&received);
    }
    // Members are destroyed in reverse order, so received goes before b; detaching first keeps b
    // from delivering into a destroyed receiver.
    void TearDown() override { b.setReceiver(nullptr); }

    void send(quint32 kind, int bodyBytes = 0)
    {
        Comm::MessageWriter writer;
        buildMessage(writer, Database, kind, bodyBytes);
        EXPECT_TRUE(a.send(QVariant(), writer));
    }

    // The UUID fills bytes 0 to 15 and the big-endian kind bytes 16 to 19, so byte 19 alone gives
    // the small kinds used here.
    quint32 kindOf(size_t index) { return quint32(received.messages()[index].first.at(19)); }

    Comm::LocalMessageConduit a{QStringLiteral("a")};
    Comm::LocalMessageConduit b{QStringLiteral("b")};
    RecordingReceiver received;
};

TEST_F(LocalMessageConduitTest, DeliversWholeMessagesWithTheSendersName)
{
    Comm::MessageWriter writer;
    buildMessage(writer, Database, 7, 3000);
    ASSERT_TRUE(a.send(QVariant(), writer));
    ASSERT_TRUE(received.waitForCount(1, WaitMs));
    const auto messages = received.messages();
    EXPECT_EQ(messages[0].first, Comm::joinedMessage(writer.buffer()));
    EXPECT_EQ(messages[0].second, QVariant(QStringLiteral("a")));
}

TEST_F(LocalMessageConduitTest, FiltersDropDuplicateAndDelay)
{
    // Kind 1 is dropped, kind 2 duplicated, kind 3 held back behind kind 4.
    a.setFilter([](const QByteArray &message) {
        switch (message.at(19)) {
        case 1:
            return Fate{0, 0};
        case 2:
            return Fate{2, 0};
        case 3:
            // Kind 3 is sent before kind 4 but held for 200 ms, so it should arrive last.
            return Fate{1, 200};
        default:
            return Fate{};
        }
    });
    send(1);
    send(2);
    send(3);
    send(4);
    // Four arrivals are expected from four sends: none for kind 1, two for kind 2 and one each for
    // kinds 3 and 4. Waiting for idle afterwards lets an unwanted fifth show up in the size check.
    ASSERT_TRUE(received.waitForCount(4, WaitMs));
    ASSERT_TRUE(b.waitUntilIdle(WaitMs));
    ASSERT_EQ(received.messages().size(), 4u);
    EXPECT_EQ(kindOf(0), 2u);
    EXPECT_EQ(kindOf(1), 2u);
    EXPECT_EQ(kindOf(2), 4u);
    EXPECT_EQ(kindOf(3), 3u);
}

TEST_F(LocalMessageConduitTest, RefusesFailedMessagesAndSendsNothingWhenDisconnected)
{
    Comm::MessageWriter failed;
    buildMessage(failed, Database, 1, 0);
    // Writing to the closed buffer makes the message itself fail while the ends are still
    // connected, so this refusal is separate from the one after disconnect.
    failed.buffer().close();
    failed.out() << quint32(1);
    EXPECT_FALSE(a.send(QVariant(), failed));

    a.disconnect();
    Comm::MessageWriter writer;
    buildMessage(writer, Database, 1, 0);
    EXPECT_FALSE(a.send(QVariant(), writer));
    // Only a called disconnect, yet b must refuse as well: the link is cut for both ends.
    EXPECT_FALSE(b.send(QVariant(), writer));
    ASSERT_TRUE(b.waitUntilIdle(WaitMs));
    EXPECT_TRUE(received.messages().empty());
}

TEST_F(LocalMessageConduitTest, DeliveryRunsOnTheReceivingEndsThread)
{
    struct ThreadRecorder : Comm::MessageReceiver
    {
        void receiveMessage(Comm::ReceivedMessage &, const QVariant &) override { thread = std::this_thread::get_id(); }
        std::thread::id thread;
    } recorder;
    b.setReceiver(&recorder);
    send(1);
    // The recorder has no lock, so its thread id is read only after the delivery is over.
    ASSERT_TRUE(b.waitUntilIdle(WaitMs));
    b.setReceiver(nullptr);
    // A default id would mean that no delivery took place, and would let the next check pass for
    // nothing.
    EXPECT_NE(recorder.thread, std::thread::id());
    EXPECT_NE(recorder.thread, std::this_thread::get_id());
}

TEST_F(LocalMessageConduitTest, SendersOnSeveralThreadsLoseNothing)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t)
        senders.emplace_back([this, t] {
            // Each call builds its own writer, so the threads share only the conduit and its peer:
            // 4 threads with 50 messages make 200 deliveries. Nothing is checked about their
            // order.
            for (int i = 0; i < PerThread; ++i)
                send(quint32(t), 1500);
        });
    for (std::thread &sender : senders)
        sender.join();
    ASSERT_TRUE(received.waitForCount(Threads * PerThread, WaitMs));
    // The count is taken when a delivery has returned.
    ASSERT_TRUE(b.waitUntilIdle(WaitMs));
    EXPECT_EQ(b.deliveredCount(), uint64_t(Threads * PerThread));
    EXPECT_EQ(received.messages().size(), size_t(Threads * PerThread));
}

TEST_F(LocalMessageConduitTest, DetachingWaitsForADeliveryInProgress)
{
    struct SlowReceiver : Comm::MessageReceiver
    {
        void receiveMessage(Comm::ReceivedMessage &, const QVariant &) override
        {
            entered = true;
            sleepMs(100);
            finished = true;
        }
        std::atomic<bool> entered{false};
        std::atomic<bool> finished{false};
    } slow;
    b.setReceiver(&slow);
    send(1);
    // Detaching before the delivery has begun would prove nothing, so the test first waits, for a
    // limited time, until the receiver has been entered.
    const uint64_t deadline = monotonicMs() + WaitMs;
    while (!slow.entered && monotonicMs() < deadline)
        sleepMs(1);
    ASSERT_TRUE(slow.entered);
    // Called while the receiver is still in its 100 ms sleep. If this returned early, finished
    // would still be false and slow could be destroyed while in use.
    b.setReceiver(nullptr);
    EXPECT_TRUE(slow.finished);
}

TEST_F(LocalMessageConduitTest, EachMessageIsReadFromItsFirstByteWithAFreshStream)
{
    // Reads each message's envelope, records what the stream stood at, then leaves the stream as
    // badly as a receiver can: its precision, version and context changed, read past the end.
    struct SpoilingReader : Comm::MessageReceiver
    {
        struct Seen
        {
            qint64 position;
            bool open;
            QDataStream::FloatingPointPrecision precision;
            uint16_t version;
            bool hasContext;
            QUuid database;
            quint32 kind;
            QByteArray bytes;
        };
        void receiveMessage(Comm::ReceivedMessage &message, const QVariant &) override
        {
            // The braces are evaluated from left to right before anything is extracted, so they
            // record the stream as it was handed over; database and kind are filled in by the read
            // that follows.
            Seen now{message.buffer().pos(),
                     message.in().isOpen(),
                     message.in().floatingPointPrecision(),
                     message.in().version(),
                     message.in().context(0).isValid(),
                     QUuid(),
                     0,
                     message.buffer().data()};
            message.in() >> now.database >> now.kind;
            seen.push_back(now);
            message.in().setFloatingPointPrecision(QDataStream::SinglePrecision);
            message.in().setVersion(3);
            message.in().setContext(0, QVariant(17));
            try {
                // One byte more than the whole buffer, although the envelope has already been
                // read, so the read must run past the end.
                QByteArray rest(int(message.buffer().size()) + 1, '\0');
                message.in().readRaw(rest.data(), uint32_t(rest.size()));
            } catch (const std::exception &) {
                // Past the end, as intended.
            }
        }
        std::vector<Seen> seen;
    } reader;
    b.setReceiver(&reader);
    // Shorter, longer and empty-bodied messages after one another.
    const int bodies[] = {40, 3, 200, 0};
    std::vector<QByteArray> sent;
    for (quint32 kind = 0; kind < 4; ++kind) {
        Comm::MessageWriter writer;
        // Every message gets a letter of its own, 'a' to 'd', as well as its own kind, 1 to 4.
        buildMessage(writer, Database, kind + 1, bodies[kind], char('a' + kind));
        sent.push_back(Comm::joinedMessage(writer.buffer()));
        ASSERT_TRUE(a.send(QVariant(), writer));
    }
    ASSERT_TRUE(b.waitUntilIdle(WaitMs));
    // The seen list has no lock; it is read only once b is idle and the reader detached.
    b.setReceiver(nullptr);
    ASSERT_EQ(reader.seen.size(), 4u);
    for (size_t index = 0; index < reader.seen.size(); ++index) {
        const auto &seen = reader.seen[index];
        SCOPED_TRACE("message " + std::to_string(index));
        EXPECT_EQ(seen.position, 0);
        EXPECT_TRUE(seen.open);
        EXPECT_EQ(seen.precision, QDataStream::DoublePrecision);
        EXPECT_EQ(seen.version, InStream::NewestVersion);
        EXPECT_FALSE(seen.hasContext);
        EXPECT_EQ(seen.database, Database);
        EXPECT_EQ(seen.kind, quint32(index + 1));
        // Compares with EXPECT_TRUE so that a failure prints this sentence rather than both byte
        // arrays.
        EXPECT_TRUE(seen.bytes == sent[index]) << "the message's own bytes, nothing of the one before";
    }
}

} // namespace

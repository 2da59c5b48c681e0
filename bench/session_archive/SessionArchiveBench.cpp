// The latency from one commit of the session archive to its application on a client's replica
// over loopback TCP, beside the round trip of one message through the TCP message conduit in the
// same run (goal: within twice the round trip).
#include "session_archive/SessionArchive.h"
#include "session_archive/SessionFixtureLibraryData.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "comm/MessageReceiver.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"
#include "comm/Replication.h"
#include "comm/Synchro.h"
#include "comm/TcpMessageConduit.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int WaitMs = 30000;

// Counts events; waits for a count.
class Counter
{
public:
    void count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    uint64_t value()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }
    bool waitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_count = 0;
};

class CountingReceiver : public Comm::MessageReceiver
{
public:
    void receiveMessage(Comm::ReceivedMessage &, const QVariant &) override { counter.count(); }
    Counter counter;
};

// Answers every message with one of its own through its conduit.
class EchoReceiver : public Comm::MessageReceiver
{
public:
    explicit EchoReceiver(Comm::TcpMessageConduit &conduit) : m_conduit(conduit)
    {
        Comm::beginMessage(m_answer, QUuid::createUuid());
        m_answer.out() << quint32(0);
    }
    void receiveMessage(Comm::ReceivedMessage &, const QVariant &) override { m_conduit.send(QVariant(), m_answer); }

private:
    Comm::TcpMessageConduit &m_conduit;
    Comm::MessageWriter m_answer;
};

struct TcpPair
{
    TcpPair()
    {
        const uint16_t port = unit.listen();
        std::thread acceptor([&] { accepted = unit.acceptPeer(WaitMs); });
        connected = client.connectToPeer(QStringLiteral("127.0.0.1"), port, WaitMs);
        acceptor.join();
    }
    bool ok() const { return connected && accepted; }

    Comm::TcpMessageConduit unit;
    Comm::TcpMessageConduit client;
    bool accepted = false;
    bool connected = false;
};

void reportPercentiles(benchmark::State &state, std::vector<double> &samplesUs)
{
    if (samplesUs.empty())
        return;
    std::sort(samplesUs.begin(), samplesUs.end());
    state.counters["median_us"] = samplesUs[samplesUs.size() / 2];
    state.counters["p99_us"] = samplesUs[std::min(samplesUs.size() - 1, samplesUs.size() * 99 / 100)];
}

double elapsedUs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A small message to the client's conduit and its answer back.
void BM_TcpMessageConduitRoundTripAnchor(benchmark::State &state)
{
    TcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    CountingReceiver answers;
    EchoReceiver echo(link.client);
    link.unit.setReceiver(&answers);
    link.client.setReceiver(&echo);
    Comm::MessageWriter message;
    Comm::beginMessage(message, QUuid::createUuid());
    message.out() << quint32(1);
    std::vector<double> samplesUs;
    for (auto _ : state) {
        const uint64_t before = answers.counter.value();
        const auto start = std::chrono::steady_clock::now();
        if (!link.unit.send(QVariant(), message) || !answers.counter.waitFor(before + 1)) {
            state.SkipWithError("no answer");
            break;
        }
        samplesUs.push_back(elapsedUs(start));
    }
    reportPercentiles(state, samplesUs);
    link.unit.setReceiver(nullptr);
    link.client.setReceiver(nullptr);
}
BENCHMARK(BM_TcpMessageConduitRoundTripAnchor)->UseRealTime();

// The unit's archive through the program's replication; the client's replica, a database of the
// same table and UUID, through a replication endpoint of its own.
void BM_SessionArchiveCommitToReplica(benchmark::State &state)
{
    TcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    SessionArchive archive;
    archive.startSynchronisation();
    Comm::attachMessageConduit(&link.unit);

    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("replica");
    settings.binary = true;
    const Archive::DatabaseId replicaId = Archive::createDatabase(settings,
                                                                  {
                                                                      {1, 0x3FFFFFFFu, QString(), 1},
                                                                      {2, 0x3FFFFFFFu, QString(), 65535},
                                                                      {3, 0x3FFFFFFFu, QString(), 1},
                                                                      {Archive::INVALID_ID, 0, QString(), 0},
                                                                  });
    Archive::setDatabaseUuid(archive.uuid(), replicaId);
    Comm::Replication replica;
    Counter applied;
    replica.registerDatabase(replicaId);
    replica.enable(
        replicaId, link.client.peerName(),
        [&applied](uint32_t, const Comm::ChangeMap &, Comm::RemoteEvent, const QVariant &) { applied.count(); });
    replica.setSending(replicaId, true);
    replica.attachConduit(&link.client);

    Archive::ObjectId id = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction transaction(archive.databaseId());
        Archive::addObject(1, id, Archive::ObjectPtr(std::make_unique<SessionFixtureLibraryData>()),
                           archive.databaseId());
        transaction.commit();
    }
    if (!applied.waitFor(1)) {
        state.SkipWithError("the first commit did not arrive");
    } else {
        std::vector<double> samplesUs;
        quint32 version = 0;
        for (auto _ : state) {
            const uint64_t before = applied.value();
            const auto start = std::chrono::steady_clock::now();
            {
                Archive::EditTransaction transaction(archive.databaseId());
                Archive::ObjectPtr object = Archive::editObject(1, id, archive.databaseId());
                object.as<SessionFixtureLibraryData>()->packOrder = {FixturePack::Id(QUuid(), ++version, 0)};
                transaction.commit();
            }
            if (!applied.waitFor(before + 1)) {
                state.SkipWithError("a commit did not arrive");
                break;
            }
            samplesUs.push_back(elapsedUs(start));
        }
        reportPercentiles(state, samplesUs);
    }
    replica.setSending(replicaId, false);
    replica.disable(replicaId);
    replica.unregisterDatabase(replicaId);
    replica.detachConduit();
    Comm::detachMessageConduit();
    archive.stopSynchronisation();
    Archive::destroyDatabase(replicaId);
    Archive::setCurrentDatabaseId(Archive::INVALID_ID);
}
BENCHMARK(BM_SessionArchiveCommitToReplica)->UseRealTime();

} // namespace

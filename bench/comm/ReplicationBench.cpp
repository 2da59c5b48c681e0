// Costs of replication: the latency from a commit to its application on the replica and the
// commits per second over loopback TCP, beside one message of the same bytes one way over plain
// loopback TCP (and the raw round trip) in the same run, and beside that message handed on to a
// second thread as the replica's receiver does; the bytes and the time to synchronise an array of 100,000
// objects; and a synchronisation while a writer fills the link, beside its bound.
#include "comm/LocalMessageConduit.h"
#include "comm/MessagePacket.h"
#include "comm/Replication.h"
#include "comm/SyncResult.h"
#include "comm/TcpMessageConduit.h"

#include "../archive/BenchObject.h"

#include "archive/Archive.h"
#include "archive/ClassRegistry.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "archive/InStream.h"
#include "archive/ObjectBase.h"
#include "archive/OutStream.h"

#include <QUuid>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using archive_bench::BenchObject;
using archive_bench::registerBenchObject;

constexpr Archive::ArrayId BenchArray = 1;
constexpr uint32_t SyncObjects = 100000;
constexpr int WaitMs = 30000;

Archive::DatabaseId createReplica(const QUuid &uuid)
{
    registerBenchObject();
    Archive::DatabaseSettings settings;
    settings.name = QStringLiteral("bench");
    settings.binary = true;
    settings.binarySuffix = QStringLiteral("bin");
    settings.textSuffix = QStringLiteral("txt");
    settings.streamVersion = 502;
    const std::vector<Archive::ArrayDefinition> table{
        {BenchArray, 0x80000000u, QStringLiteral("objects"), SyncObjects + 1000},
        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
    };
    const Archive::DatabaseId id = Archive::createDatabase(settings, table);
    Archive::setDatabaseUuid(uuid, id);
    return id;
}

void addObjects(Archive::DatabaseId databaseId, uint32_t count)
{
    Archive::EditTransaction transaction(databaseId);
    for (uint32_t index = 0; index < count; ++index) {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        auto object = std::make_shared<BenchObject>();
        object->value = qint32(index);
        Archive::addObject(BenchArray, id, Archive::ObjectPtr(object), databaseId);
    }
    transaction.commit();
}

void setValue(Archive::DatabaseId databaseId, Archive::ObjectId id, qint32 value)
{
    Archive::EditTransaction transaction(databaseId);
    Archive::ObjectPtr object = Archive::editObject(BenchArray, id, databaseId);
    object.as<BenchObject>()->value = value;
    transaction.commit();
}

// Counts the commits the replica applied; waits are bounded.
class AppliedCounter
{
public:
    // On the thread that applied the commit: the time is taken there, before anyone is woken.
    void count()
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_applied;
        m_lastAppliedAt = now;
        m_changed.notify_all();
    }
    std::chrono::steady_clock::time_point lastAppliedAt()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lastAppliedAt;
    }
    bool waitFor(uint64_t applied)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(WaitMs), [&] { return m_applied >= applied; });
    }
    uint64_t applied()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_applied;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_applied = 0;
    std::chrono::steady_clock::time_point m_lastAppliedAt;
};

// Two replicas of one database, each with its replication endpoint, over a conduit pair.
template<class Conduit> struct ReplicaPair
{
    ReplicaPair(Conduit &a, Conduit &b) : conduitA(a), conduitB(b) { }
    ReplicaPair(const ReplicaPair &) = delete;
    ReplicaPair &operator=(const ReplicaPair &) = delete;

    void start(const QVariant &peerOfA, const QVariant &peerOfB)
    {
        a = createReplica(uuid);
        b = createReplica(uuid);
        startSide(replicationA, a, conduitA, peerOfA, nullptr);
        startSide(replicationB, b, conduitB, peerOfB, &appliedByB);
    }
    void startSide(Comm::Replication &replication, Archive::DatabaseId id, Conduit &conduit, const QVariant &peer,
                   AppliedCounter *counter)
    {
        replication.registerDatabase(id);
        replication.enable(id, peer, [counter](uint32_t, const Comm::ChangeMap &, Comm::RemoteEvent, const QVariant &) {
            if (counter)
                counter->count();
        });
        replication.setSending(id, true);
        replication.attachConduit(&conduit);
    }
    ~ReplicaPair()
    {
        for (auto side : {std::make_pair(&replicationA, a), std::make_pair(&replicationB, b)}) {
            if (side.second == Archive::INVALID_ID)
                continue;
            side.first->setSending(side.second, false);
            side.first->disable(side.second);
            side.first->unregisterDatabase(side.second);
            side.first->detachConduit();
            Archive::destroyDatabase(side.second);
        }
        Archive::setCurrentDatabaseId(Archive::INVALID_ID);
    }

    QUuid uuid = QUuid::createUuid();
    Archive::DatabaseId a = Archive::INVALID_ID;
    Archive::DatabaseId b = Archive::INVALID_ID;
    Comm::Replication replicationA;
    Comm::Replication replicationB;
    AppliedCounter appliedByB;
    Conduit &conduitA;
    Conduit &conduitB;
};

struct TcpPair
{
    TcpPair()
    {
        const uint16_t port = listening.listen();
        std::thread acceptor([&] { accepted = listening.acceptPeer(WaitMs); });
        connected = connecting.connectToPeer(QStringLiteral("127.0.0.1"), port, WaitMs);
        acceptor.join();
    }
    bool ok() const { return connected && accepted; }

    Comm::TcpMessageConduit listening;
    Comm::TcpMessageConduit connecting;
    bool accepted = false;
    bool connected = false;
};

std::unique_ptr<ReplicaPair<Comm::TcpMessageConduit>> tcpReplicas(TcpPair &link)
{
    auto pair = std::make_unique<ReplicaPair<Comm::TcpMessageConduit>>(link.listening, link.connecting);
    pair->start(link.listening.peerName(), link.connecting.peerName());
    return pair;
}

void reportPercentiles(benchmark::State &state, std::vector<double> &samplesUs)
{
    if (samplesUs.empty())
        return;
    std::sort(samplesUs.begin(), samplesUs.end());
    state.counters["median_us"] = samplesUs[samplesUs.size() / 2];
    state.counters["p99_us"] = samplesUs[std::min(samplesUs.size() - 1, samplesUs.size() * 99 / 100)];
}

// A connected pair of plain loopback TCP sockets with Nagle off, as the conduit sets them.
struct RawTcpPair
{
    RawTcpPair()
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 && ::listen(server, 1) == 0 &&
            ::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
            client = ::socket(AF_INET, SOCK_STREAM, 0);
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            if (::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
                peer = ::accept(server, nullptr, nullptr);
            if (peer >= 0)
                ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        }
        ::close(server);
    }
    ~RawTcpPair()
    {
        if (client >= 0)
            ::close(client);
        if (peer >= 0)
            ::close(peer);
    }
    bool ok() const { return client >= 0 && peer >= 0; }

    int client = -1;
    int peer = -1;
};

// The round trip of 64 bytes each way over a plain loopback TCP connection.
void BM_RawTcpRoundTrip(benchmark::State &state)
{
    RawTcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::thread echo([peer = link.peer] {
        char buffer[64];
        for (;;) {
            ssize_t got = ::recv(peer, buffer, sizeof(buffer), MSG_WAITALL);
            if (got <= 0 || ::send(peer, buffer, size_t(got), MSG_NOSIGNAL) != got)
                break;
        }
    });
    char buffer[64] = {};
    std::vector<double> samplesUs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (::send(link.client, buffer, sizeof(buffer), MSG_NOSIGNAL) != ssize_t(sizeof(buffer)) ||
            ::recv(link.client, buffer, sizeof(buffer), MSG_WAITALL) != ssize_t(sizeof(buffer))) {
            state.SkipWithError("round trip failed");
            break;
        }
        samplesUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, samplesUs);
    ::shutdown(link.client, SHUT_RDWR);
    echo.join();
}
BENCHMARK(BM_RawTcpRoundTrip)->UseRealTime();

// The bytes one replicated commit of setValue puts on the wire: its message in one frame.
int commitWireBytes()
{
    Comm::LocalMessageConduit a(QStringLiteral("A"));
    Comm::LocalMessageConduit b(QStringLiteral("B"));
    Comm::LocalMessageConduit::connect(a, b);
    std::atomic<int> lastMessageBytes{0};
    a.setFilter([&lastMessageBytes](const QByteArray &message) {
        lastMessageBytes = message.size();
        return Comm::LocalMessageConduit::Fate();
    });
    int bytes = 0;
    {
        ReplicaPair<Comm::LocalMessageConduit> replicas(a, b);
        replicas.start(QVariant(b.name()), QVariant(a.name()));
        addObjects(replicas.a, 1);
        replicas.appliedByB.waitFor(1);
        setValue(replicas.a, 0, 1);
        replicas.appliedByB.waitFor(2);
        bytes = lastMessageBytes.load();
    }
    a.disconnect();
    return bytes + Comm::MessagePacket::FrameHeaderBytes + Comm::MessagePacket::PayloadHeaderBytes;
}

// Sends one message of the byte count per iteration and times it until seenNs is set (by the
// receiving side, with the same clock), the iteration's time and the percentiles.
void sendTimed(benchmark::State &state, int client, int bytes, std::atomic<int64_t> &seenNs)
{
    std::vector<char> message(size_t(bytes), 'm');
    std::vector<double> samplesUs;
    for (auto _ : state) {
        seenNs = 0;
        const auto start = std::chrono::steady_clock::now();
        if (::send(client, message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size())) {
            state.SkipWithError("send failed");
            break;
        }
        int64_t seen = 0;
        while ((seen = seenNs.load()) == 0)
            std::this_thread::yield();
        const double seconds = double(seen - start.time_since_epoch().count()) * 1e-9;
        state.SetIterationTime(seconds);
        samplesUs.push_back(seconds * 1e6);
    }
    reportPercentiles(state, samplesUs);
}

// The anchor of the commit-to-replica latency: one message of the same byte count one way over a
// plain loopback TCP connection, timed from before the send to its arrival, on the receiving
// thread, with the same clock.
void BM_RawTcpOneWay(benchmark::State &state)
{
    const int bytes = commitWireBytes();
    RawTcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::atomic<int64_t> arrivedNs{0};
    std::thread receiver([&, peer = link.peer] {
        std::vector<char> buffer(static_cast<size_t>(bytes));
        while (::recv(peer, buffer.data(), buffer.size(), MSG_WAITALL) == ssize_t(buffer.size()))
            arrivedNs = std::chrono::steady_clock::now().time_since_epoch().count();
    });
    sendTimed(state, link.client, bytes, arrivedNs);
    state.counters["bytes"] = bytes;
    ::shutdown(link.client, SHUT_RDWR);
    receiver.join();
}
BENCHMARK(BM_RawTcpOneWay)->UseManualTime();

// The same message, and the receiving thread hands it to a second thread through a mutex and a
// condition variable, as the replica's receiver queues a commit for the thread that applies it;
// timed on that second thread. The floor of the replica's path beside the plain one-way message.
void BM_RawTcpOneWayThenHandOff(benchmark::State &state)
{
    const int bytes = commitWireBytes();
    RawTcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> queue;
    bool ended = false;
    std::atomic<int64_t> takenNs{0};
    std::thread taker([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return ended || !queue.empty(); });
            if (queue.empty())
                return;
            queue.pop_front();
            takenNs = std::chrono::steady_clock::now().time_since_epoch().count();
        }
    });
    std::thread receiver([&, peer = link.peer] {
        std::vector<char> buffer(static_cast<size_t>(bytes));
        while (::recv(peer, buffer.data(), buffer.size(), MSG_WAITALL) == ssize_t(buffer.size())) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                queue.push_back(buffer);
            }
            changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> guard(mutex);
            ended = true;
        }
        changed.notify_all();
    });
    sendTimed(state, link.client, bytes, takenNs);
    ::shutdown(link.client, SHUT_RDWR);
    receiver.join();
    taker.join();
}
BENCHMARK(BM_RawTcpOneWayThenHandOff)->UseManualTime();

// One commit on A until B has applied it (timed on B's applying thread), over loopback TCP.
void BM_CommitToReplicaLatency(benchmark::State &state)
{
    TcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    auto replicas = tcpReplicas(link);
    addObjects(replicas->a, 1);
    if (!replicas->appliedByB.waitFor(1)) {
        state.SkipWithError("the first commit did not arrive");
        return;
    }
    qint32 value = 0;
    std::vector<double> samplesUs;
    for (auto _ : state) {
        const uint64_t before = replicas->appliedByB.applied();
        const auto start = std::chrono::steady_clock::now();
        setValue(replicas->a, 0, ++value);
        if (!replicas->appliedByB.waitFor(before + 1)) {
            state.SkipWithError("a commit did not arrive");
            break;
        }
        const double seconds = std::chrono::duration<double>(replicas->appliedByB.lastAppliedAt() - start).count();
        state.SetIterationTime(seconds);
        samplesUs.push_back(seconds * 1e6);
    }
    reportPercentiles(state, samplesUs);
}
BENCHMARK(BM_CommitToReplicaLatency)->UseManualTime();

// Commits made back to back on A; the time runs until B has applied all of them.
void BM_ReplicatedCommitsPerSecond(benchmark::State &state)
{
    TcpPair link;
    if (!link.ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    auto replicas = tcpReplicas(link);
    addObjects(replicas->a, 1);
    replicas->appliedByB.waitFor(1);
    const int batch = int(state.range(0));
    qint32 value = 0;
    for (auto _ : state) {
        const uint64_t before = replicas->appliedByB.applied();
        for (int commit = 0; commit < batch; ++commit)
            setValue(replicas->a, 0, ++value);
        if (!replicas->appliedByB.waitFor(before + uint64_t(batch))) {
            state.SkipWithError("commits did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ReplicatedCommitsPerSecond)->Arg(1000)->UseRealTime();

// Commits made on A while A does not send are missed by B, which then refuses what follows while
// a writer on A goes on at full speed and fills the link; A synchronises meanwhile. The time is
// that synchronisation's, beside its bound: every attempt's two steps and its object exchange at
// their time-outs.
void BM_SynchroniseWhileAWriterCommits(benchmark::State &state)
{
    constexpr int ExchangeTimeoutMs = 2000;
    int result = Comm::SyncDone;
    int commits = 0;
    int boundMs = 0;
    for (auto _ : state) {
        TcpPair link;
        if (!link.ok()) {
            state.SkipWithError("no loopback connection");
            return;
        }
        auto replicas = tcpReplicas(link);
        addObjects(replicas->a, 8);
        replicas->appliedByB.waitFor(1);
        replicas->replicationA.setSending(replicas->a, false);
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            for (qint32 value = 100; !stop; ++value) {
                setValue(replicas->a, Archive::ObjectId(value % 8), value);
                ++written;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        replicas->replicationA.setSending(replicas->a, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto started = std::chrono::steady_clock::now();
        result = replicas->replicationA.synchronise(ExchangeTimeoutMs, link.listening.peerName(), replicas->a);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        stop = true;
        writer.join();
        commits = written.load();
        boundMs = Comm::Replication::SyncAttempts * (2 * replicas->replicationA.stepTimeoutMs() + ExchangeTimeoutMs);
    }
    state.counters["bound_ms"] = boundMs;
    state.counters["commits"] = commits;
    state.counters["last_result"] = result;
}
BENCHMARK(BM_SynchroniseWhileAWriterCommits)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Synchronisation of an array of 100,000 objects: either the replica is empty (every object
// crosses) or one object differs (the state reply still lists every slot). Over the in-process
// conduit, whose filter counts the bytes both ways.
void BM_SynchroniseArray(benchmark::State &state)
{
    const bool replicaEmpty = state.range(0) != 0;
    Comm::LocalMessageConduit a(QStringLiteral("A"));
    Comm::LocalMessageConduit b(QStringLiteral("B"));
    Comm::LocalMessageConduit::connect(a, b);
    std::atomic<uint64_t> bytes{0};
    auto counting = [&bytes](const QByteArray &message) {
        bytes += uint64_t(message.size());
        return Comm::LocalMessageConduit::Fate();
    };
    a.setFilter(counting);
    b.setFilter(counting);
    ReplicaPair<Comm::LocalMessageConduit> replicas(a, b);
    replicas.start(QVariant(b.name()), QVariant(a.name()));
    // A's changes stay on A: only the synchronisation brings them over.
    replicas.replicationA.setSending(replicas.a, false);
    addObjects(replicas.a, SyncObjects);
    replicas.replicationA.setSending(replicas.a, true);
    if (!replicaEmpty) {
        // Equal replicas first, then one object changes on A only.
        const int result = replicas.replicationA.synchronise(WaitMs, QVariant(b.name()), replicas.a);
        if (result != Comm::SyncDone) {
            state.SkipWithError(("first synchronisation failed with " + std::to_string(result)).c_str());
            return;
        }
    }
    qint32 value = 0;
    uint64_t syncBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (replicaEmpty) {
            Archive::clearDatabase(replicas.b);
            Archive::setDatabaseUuid(replicas.uuid, replicas.b);
        } else {
            replicas.replicationA.setSending(replicas.a, false);
            setValue(replicas.a, 17, --value);
            replicas.replicationA.setSending(replicas.a, true);
        }
        bytes = 0;
        state.ResumeTiming();
        const int result = replicas.replicationA.synchronise(WaitMs, QVariant(b.name()), replicas.a);
        if (result != Comm::SyncDone) {
            state.SkipWithError(("synchronisation failed with " + std::to_string(result)).c_str());
            break;
        }
        syncBytes = bytes.load();
    }
    state.counters["bytes"] = double(syncBytes);
    a.disconnect();
}
BENCHMARK(BM_SynchroniseArray)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"replica_empty"})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

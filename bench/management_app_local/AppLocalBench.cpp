// The unit program's two figures, each beside its anchor in the same run:
//  - start-up of corvane-app on the simulated unit, from main until it answers a connect request
//    on its management port, against the same program started with --help (Qt and the process
//    alone);
//  - a connect request to the ConnectResponsePacket over loopback through the unit's application
//    object and transport, the client on a thread of its own, against a raw TCP round trip of the
//    same bytes with the same threads (goal: within 1 ms);
//  - one processor tick's main-thread time, against its one read of "/proc/net/dev";
//  - a log synchronisation of the full log (1,000 lines) to a client over loopback, the client walking the
//    frames without decoding them, against a raw TCP copy of the same bytes.
#include "bench/ManualTimes.h"
#include "bench/management_app_local/BenchLocalApp.h"
#include "bench/management_app_local/FrameWalk.h"
#include "management_app_local/tests/E2eSupport.h"

#include "comm/PacketFrame.h"
#include "main/UserInterface.h"
#include "models/LogModel.h"
#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketReader.h"
#include "zentavo_session_data/StorageLocations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr uint32_t Loopback = 0x7F000001;

std::pair<Socket, Socket> loopbackPair()
{
    Socket listener;
    listener.create(true, SocketOption::ReuseAddress);
    listener.bind(SocketAddress::fromAddressAndPort(Loopback, 0));
    listener.listen(-1);
    Socket client;
    client.create(true, 0);
    client.connect(SocketAddress::fromAddressAndPort(Loopback, listener.localAddress().port()));
    SocketAddress from;
    Socket accepted = listener.accept(&from);
    listener.close();
    return {client, accepted};
}

// Replaces the launch's processor comms with ones that serve loopback (heartbeats out of the way).
ProcessorComms *loopbackComms(LocalManagementApp *app)
{
    ProcessorComms::destroyInstance();
    ProcessorCommsSettings settings;
    settings.heartbeatIntervalMs = 60000;
    auto *comms = new ProcessorComms(app, settings);
    QObject::connect(comms, &ProcessorComms::peerChanged, app, &LocalManagementApp::onClientChanged);
    return comms;
}

// A client on a thread of its own, as a management interface is another program: each exchange
// it is given runs there, timed on that thread from before its send to the answer's arrival,
// while the calling thread serves.
class ClientThread
{
public:
    using Clock = std::chrono::steady_clock;
    // Sends and reads the answer; false when it did not come.
    using Exchange = std::function<bool()>;

    ClientThread() : m_thread([this] { run(); }) { }
    ~ClientThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Hands the exchange to the thread; finished() says when it is done.
    void start(Exchange exchange, std::function<void()> whenDone)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exchange = std::move(exchange);
            m_whenDone = std::move(whenDone);
            m_finished = false;
        }
        m_changed.notify_all();
    }
    bool finished() const { return m_finished.load(); }
    bool succeeded() const { return m_succeeded; }
    double seconds() const { return std::chrono::duration<double>(m_end - m_start).count(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_exchange; });
            if (m_stopping)
                return;
            Exchange exchange = std::move(m_exchange);
            m_exchange = nullptr;
            lock.unlock();
            m_start = Clock::now();
            m_succeeded = exchange();
            m_end = Clock::now();
            m_finished = true;
            if (m_whenDone)
                m_whenDone();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Exchange m_exchange;
    std::function<void()> m_whenDone;
    bool m_stopping = false;
    std::atomic<bool> m_finished{false};
    bool m_succeeded = false;
    Clock::time_point m_start;
    Clock::time_point m_end;
    std::thread m_thread;
};

// Serves the application's events until the client thread has finished its exchange: the event
// loop sleeps while nothing comes, as the unit's does between requests.
bool serveUntilFinished(const ClientThread &client)
{
    QElapsedTimer timer;
    timer.start();
    while (!client.finished()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Wakes the sleeping event loop of the main thread (after the time was taken).
void wakeMainThread()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

void BM_ConnectRequestToResponse(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    auto *comms = loopbackComms(app);
    auto [client, accepted] = loopbackPair();
    // A client sends its requests at once, as the management interface does (no Nagle delay
    // behind the previous iteration's disconnect).
    const int on = 1;
    setsockopt(client.handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    comms->addConnection(accepted);
    PacketReader reader;
    const QByteArray request = packetToByteArray(ConnectRequestPacket());
    const QByteArray disconnect = packetToByteArray(DisconnectPacket());
    ClientThread clientThread;
    const ClientThread::Exchange exchange = [&, socket = client]() mutable {
        if (socket.send(request.constData(), size_t(request.size())) != request.size())
            return false;
        for (;;) {
            std::unique_ptr<ProcessorCommsPacket> packet;
            if (!reader.readPacket(socket, packet))
                return false;
            if (packet && packet->type() == ConnectResponsePacket::PacketType)
                return true;
        }
    };
    for (auto _ : state) {
        clientThread.start(exchange, wakeMainThread);
        if (!serveUntilFinished(clientThread) || !clientThread.succeeded()) {
            state.SkipWithError("no ConnectResponsePacket");
            break;
        }
        state.SetIterationTime(clientThread.seconds());
        client.send(disconnect.constData(), size_t(disconnect.size()));
        pumpUntil([&] { return comms->connectedPeer() == SocketIds::None; }, 5000);
    }
    state.counters["bytes"] = double(request.size());
    client.close();
    ProcessorComms::destroyInstance();
}
BENCHMARK(BM_ConnectRequestToResponse)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One processor tick on the main thread with a project open, averaged over the ticks (the panel
// state on every 10th, the status refresh on every 20th), against the one read of
// "/proc/net/dev" that every tick makes. Goal: under 1 ms, beside the 100 ms period.
void BM_ProcessorTick(benchmark::State &state)
{
    auto *app = static_cast<BenchLocalApp *>(LocalManagementApp::instance());
    NewProjectData data;
    data.filePath = projectsDirectory() + QStringLiteral("/tick_bench.zvb");
    if (!app->newProject(data)) {
        state.SkipWithError("no project");
        return;
    }
    for (auto _ : state)
        app->processorTick();
    app->closeProjectPrivate();
}
BENCHMARK(BM_ProcessorTick)->Unit(benchmark::kMicrosecond);

void BM_ReadNetDev(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FrontPanelLeds::readNetDevCounters(QStringLiteral("/proc/net/dev")));
}
BENCHMARK(BM_ReadNetDev)->Unit(benchmark::kMicrosecond);

// The unit's full log (1,000 lines) that the synchronisation sends (and what the unit logged itself).
// The log filled with Capacity lines of one text: whatever the program logged meanwhile is pushed
// out, so that every synchronisation sends the same bytes.
LogModel &filledLog()
{
    LogModel &log = *LocalManagementApp::instance()->engine().logModel;
    const QDateTime time = QDateTime::currentDateTime();
    for (int line = 0; line < LogModel::Capacity; ++line)
        log.prependMessage(134, time, QStringLiteral("Panel network port %1 link up at 1 Gbit/s").arg(line % 8));
    return log;
}

// The bytes one round of log synchronisations moves: enough synchronisations of the full log to
// pass 8 MiB, so that a round is long beside the scheduling of one connection.
constexpr size_t LogSyncRoundBytes = size_t(8) << 20;

size_t logSyncsPerRound(size_t syncBytes)
{
    return syncBytes == 0 ? 1 : (LogSyncRoundBytes + syncBytes - 1) / syncBytes;
}

// The bytes a synchronisation of the log sends: the start, one packet per line and the end.
size_t logSyncBytes(const LogModel &log)
{
    LogSyncPacket marker;
    marker.count = quint32(log.rowCount());
    size_t bytes = size_t(packetToByteArray(marker).size()) * 2;
    for (int row = 0; row < log.rowCount(); ++row) {
        LogMessagePacket line;
        line.priority = log.line(row).priority;
        line.time = log.line(row).timestamp;
        line.text = log.line(row).message;
        bytes += size_t(packetToByteArray(line).size());
    }
    return bytes;
}

// The frames of log synchronisations as they arrive: counts the log lines and the
// synchronisations' end markers.
class LogSyncFrames
{
public:
    bool take(const char *data, size_t length)
    {
        return m_walk.take(data, length, [this](uint16_t type, const uint8_t *payload, int payloadBytes) {
            if (type == LogMessagePacket::PacketType)
                ++lines;
            else if (type == LogSyncPacket::PacketType && payloadBytes > 0 && payload[0] == 2)
                ++ends;
        });
    }

    size_t lines = 0;
    size_t ends = 0;

private:
    FrameWalk m_walk;
};

// Log synchronisations of the full log (1,000 lines of one text) over loopback, one after the
// other until 8 MiB have gone: from the client's first request to the last end marker, the client
// reading on its own thread as a management interface does. The client walks the frames without
// decoding them, as the anchor's reader takes bytes: the figure is the unit's side and the wire's,
// not the client's decoding of the time stamps. The same bytes each round ("bytes").
void BM_LogSyncFullLog(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    auto *comms = loopbackComms(app);
    auto [client, accepted] = loopbackPair();
    comms->addConnection(accepted);
    const QByteArray connect = packetToByteArray(ConnectRequestPacket());
    client.send(connect.constData(), size_t(connect.size()));
    if (!pumpUntil([&] { return comms->connectedPeer() != SocketIds::None; }, 5000)) {
        state.SkipWithError("the client was not admitted");
        return;
    }
    const QByteArray request = packetToByteArray(LogSyncPacket());
    size_t lines = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t syncBytes = logSyncBytes(filledLog());
        const size_t syncs = logSyncsPerRound(syncBytes);
        bytes = syncBytes * syncs;
        std::atomic<size_t> ended{0};
        bool complete = false;
        std::chrono::steady_clock::time_point end;
        // As in the anchor, one thread is started within the time; the end is the last end
        // marker's arrival at the client.
        const auto start = std::chrono::steady_clock::now();
        std::thread receiver([&, socket = client]() mutable {
            LogSyncFrames frames;
            std::vector<char> buffer(65536);
            bool wouldBlock = false;
            while (frames.ends < syncs) {
                const ssize_t got = socket.receive(buffer.data(), buffer.size(), &wouldBlock);
                if (got <= 0 || !frames.take(buffer.data(), size_t(got)))
                    break;
                ended = frames.ends;
            }
            end = std::chrono::steady_clock::now();
            lines = frames.lines / syncs;
            complete = frames.ends == syncs;
            ended = syncs + 1;
        });
        // One request after the other, as a client asks again once a synchronisation ended.
        for (size_t sync = 0; sync < syncs; ++sync) {
            client.send(request.constData(), size_t(request.size()));
            if (!pumpUntil([&] { return ended.load() > sync; }, 60000))
                break;
        }
        pumpUntil([&] { return ended.load() > syncs; }, 60000);
        receiver.join();
        if (!complete) {
            state.SkipWithError("no end of the log synchronisations");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["lines"] = double(lines);
    state.counters["bytes"] = double(bytes);
    client.close();
    ProcessorComms::destroyInstance();
}
BENCHMARK(BM_LogSyncFullLog)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the bytes of the same round of synchronisations through a raw loopback TCP
// connection.
void BM_RawLogSyncBytes(benchmark::State &state)
{
    const size_t syncBytes = logSyncBytes(filledLog());
    const size_t bytes = syncBytes * logSyncsPerRound(syncBytes);
    auto [client, server] = loopbackPair();
    const std::vector<char> chunk(65536, 'x');
    std::vector<char> buffer(65536);
    bool wouldBlock = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::thread sender([&, socket = server]() mutable {
            size_t left = bytes;
            while (left > 0) {
                const ssize_t sent = socket.send(chunk.data(), std::min(left, chunk.size()));
                if (sent <= 0)
                    break;
                left -= size_t(sent);
            }
        });
        size_t got = 0;
        while (got < bytes) {
            const ssize_t part = client.receive(buffer.data(), buffer.size(), &wouldBlock);
            if (part <= 0)
                break;
            got += size_t(part);
        }
        sender.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["bytes"] = double(bytes);
    client.close();
    server.close();
}
BENCHMARK(BM_RawLogSyncBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor of the connect request: the same bytes there and back over a loopback connection
// done the same way: the client on its thread sends and reads the answer, the serving thread
// sleeps in poll() as the event loop does, reads the request and sends it back.
void BM_RawRoundTrip(benchmark::State &state)
{
    auto [client, server] = loopbackPair();
    const int on = 1;
    setsockopt(client.handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server.handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const QByteArray bytes = packetToByteArray(ConnectRequestPacket());
    const auto receiveAll = [](Socket &socket, char *buffer, ssize_t size) {
        bool wouldBlock = false;
        for (ssize_t got = 0; got < size;) {
            const ssize_t part = socket.receive(buffer + got, size_t(size - got), &wouldBlock);
            if (part <= 0)
                return false;
            got += part;
        }
        return true;
    };
    ClientThread clientThread;
    const ClientThread::Exchange exchange = [&, socket = client]() mutable {
        char answer[256];
        return socket.send(bytes.constData(), size_t(bytes.size())) == bytes.size() &&
            receiveAll(socket, answer, bytes.size());
    };
    for (auto _ : state) {
        clientThread.start(exchange, nullptr);
        pollfd ready{server.handle(), POLLIN, 0};
        char request[256];
        if (::poll(&ready, 1, 5000) != 1 || !receiveAll(server, request, bytes.size()) ||
            server.send(request, size_t(bytes.size())) != bytes.size()) {
            state.SkipWithError("the round trip failed");
            break;
        }
        while (!clientThread.finished())
            std::this_thread::yield();
        if (!clientThread.succeeded()) {
            state.SkipWithError("the round trip failed");
            break;
        }
        state.SetIterationTime(clientThread.seconds());
    }
    client.close();
    server.close();
}
BENCHMARK(BM_RawRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Starts the program and returns the seconds until it answers a connect request (negative when
// it did not within 60 s). The program says on which port it listens; the port is taken only once
// the program's own descriptors show the listening socket, so that the answer comes from the
// program started here and not from another one on the machine.
double startUntilServed(const QStringList &arguments, bool waitForClient)
{
    QTemporaryDir folder;
    e2e::ReadProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
    environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const auto start = std::chrono::steady_clock::now();
    if (!program.start(QStringLiteral(CORVANE_APP), arguments, environment, folder.path()))
        return -1;
    if (!waitForClient) {
        program.process().waitForFinished(60000);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto left = [&start] {
        return int(std::max<qint64>(
            0,
            60000 -
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count()));
    };
    const QRegularExpressionMatch announced = program.waitForMatch(
        QRegularExpression(QStringLiteral("Management clients connect on TCP port (\\d+)")), left());
    const auto port = uint16_t(announced.hasMatch() ? announced.captured(1).toUInt() : 0);
    const qint64 pid = program.process().processId();
    while (port != 0 && program.running() && left() > 0 && !e2e::listeningPorts(pid).count(port))
        program.process().waitForReadyRead(1);
    double seconds = -1;
    if (port != 0 && program.running() && e2e::listeningPorts(pid).count(port)) {
        const QByteArray request = packetToByteArray(ConnectRequestPacket());
        Socket client;
        client.create(true, 0);
        if (client.connect(SocketAddress::fromAddressAndPort(Loopback, port)) == 1) {
            client.send(request.constData(), size_t(request.size()));
            client.setOptions(SocketOption::NonBlocking, 1);
            PacketReader reader;
            while (left() > 0) {
                std::unique_ptr<ProcessorCommsPacket> packet;
                if (!reader.readPacket(client, packet))
                    break;
                if (packet && packet->type() == ConnectResponsePacket::PacketType) {
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    break;
                }
                if (!packet)
                    client.waitReadable(10);
            }
        }
        client.close();
    }
    program.signalAndWait(SIGTERM, 30000);
    return seconds;
}

void BM_StartUpToFirstClient(benchmark::State &state)
{
    ManualTimes times(state);
    for (auto _ : state) {
        const double seconds = startUntilServed({}, true);
        if (seconds < 0) {
            state.SkipWithError("the program did not serve a client");
            break;
        }
        times.add(seconds);
    }
}
BENCHMARK(BM_StartUpToFirstClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgramStartAndExit(benchmark::State &state)
{
    ManualTimes times(state);
    for (auto _ : state)
        times.add(startUntilServed({QStringLiteral("--help")}, false));
}
BENCHMARK(BM_ProgramStartAndExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

Simulation::Unit *s_benchUnit = nullptr;

} // namespace

Simulation::Unit &benchUnit()
{
    return *s_benchUnit;
}

int main(int argc, char **argv)
{
    // The benchmark's own options leave the arguments before the application parses them.
    benchmark::Initialize(&argc, argv);
    BenchUnitRun run(argc, argv, false);
    s_benchUnit = run.unit;
    // The launch runs from the first events.
    pumpUntil([&run] { return run.app->processorProgressHandler() != nullptr; }, 120000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

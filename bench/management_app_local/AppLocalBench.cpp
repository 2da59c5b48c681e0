// The unit program's two figures, each beside its anchor in the same run:
//  - start-up of corvane-app on the simulated unit, from main until it answers a connect request
//    on its management port, against the same program started with --help (Qt and the process
//    alone);
//  - a connect request to the ConnectResponsePacket over loopback through the unit's application
//    object and transport, against a raw TCP round trip of the same bytes (goal: within 1 ms);
//  - one processor tick's main-thread time, against its one read of "/proc/net/dev";
//  - a log synchronisation of the full log (1,000 lines) to a client over loopback, against a raw
//    TCP copy of the same bytes.
#include "bench/management_app_local/BenchLocalApp.h"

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
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <netinet/in.h>
#include <netinet/tcp.h>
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

// Reads packets from the client socket while the event loop runs, until one of the type.
std::unique_ptr<ProcessorCommsPacket> receiveType(Socket &socket, PacketReader &reader, int type)
{
    std::unique_ptr<ProcessorCommsPacket> packet;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        packet.reset();
        if (!reader.readPacket(socket, packet))
            return nullptr;
        if (packet && packet->type() == type)
            return packet;
        if (!packet && !reader.hasBufferedFrame())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return nullptr;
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

void BM_ConnectRequestToResponse(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    auto *comms = loopbackComms(app);
    auto [client, accepted] = loopbackPair();
    client.setOptions(SocketOption::NonBlocking, 1);
    // A client sends its requests at once, as the management interface does (no Nagle delay
    // behind the previous iteration's disconnect).
    const int on = 1;
    setsockopt(client.handle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    comms->addConnection(accepted);
    PacketReader reader;
    const QByteArray request = packetToByteArray(ConnectRequestPacket());
    const QByteArray disconnect = packetToByteArray(DisconnectPacket());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        client.send(request.constData(), size_t(request.size()));
        auto response = receiveType(client, reader, ConnectResponsePacket::PacketType);
        const auto end = std::chrono::steady_clock::now();
        if (!response) {
            state.SkipWithError("no ConnectResponsePacket");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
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

// The bytes of one log synchronisation of the last run, for its anchor.
size_t s_logSyncBytes = 0;

// A log synchronisation of the full log (1,000 lines) over loopback: from the client's request to the end
// marker, the client reading on its own thread as a management interface does.
void BM_LogSyncFullLog(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    LogModel &log = *app->engine().logModel;
    const QDateTime time = QDateTime::currentDateTime();
    while (log.rowCount() < LogModel::Capacity)
        log.prependMessage(134, time,
                           QStringLiteral("Panel network port %1 link up at 1 Gbit/s").arg(log.rowCount() % 8));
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
    PacketReader reader;
    size_t lines = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<bool> complete{false};
        const auto start = std::chrono::steady_clock::now();
        client.send(request.constData(), size_t(request.size()));
        std::thread receiver([&, socket = client]() mutable {
            lines = 0;
            while (true) {
                std::unique_ptr<ProcessorCommsPacket> packet;
                if (!reader.readPacket(socket, packet))
                    break;
                if (!packet)
                    continue;
                if (packet->type() == LogMessagePacket::PacketType)
                    ++lines;
                if (packet->type() == LogSyncPacket::PacketType && static_cast<LogSyncPacket &>(*packet).phase == 2) {
                    complete = true;
                    break;
                }
            }
            done = true;
        });
        pumpUntil([&] { return done.load(); }, 60000);
        const auto end = std::chrono::steady_clock::now();
        receiver.join();
        if (!complete) {
            state.SkipWithError("no end of the log synchronisation");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // What the unit sent: the start, one packet per line and the end.
    LogSyncPacket marker;
    marker.count = quint32(lines);
    s_logSyncBytes = size_t(packetToByteArray(marker).size()) * 2;
    for (int row = 0; row < log.rowCount() && size_t(row) < lines; ++row) {
        LogMessagePacket line;
        line.priority = log.index(row, LogModel::TimestampColumn).data(LogModel::PriorityRole).toUInt();
        line.time = log.index(row, LogModel::TimestampColumn).data().toDateTime();
        line.text = log.index(row, LogModel::MessageColumn).data().toString();
        s_logSyncBytes += size_t(packetToByteArray(line).size());
    }
    state.counters["lines"] = double(lines);
    state.counters["bytes"] = double(s_logSyncBytes);
    client.close();
    ProcessorComms::destroyInstance();
}
BENCHMARK(BM_LogSyncFullLog)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor: the same number of bytes through a raw loopback TCP connection.
void BM_RawLogSyncBytes(benchmark::State &state)
{
    if (s_logSyncBytes == 0) {
        state.SkipWithError("no log synchronisation ran");
        return;
    }
    auto [client, server] = loopbackPair();
    const std::vector<char> chunk(65536, 'x');
    std::vector<char> buffer(65536);
    bool wouldBlock = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::thread sender([&, socket = server]() mutable {
            size_t left = s_logSyncBytes;
            while (left > 0) {
                const ssize_t sent = socket.send(chunk.data(), std::min(left, chunk.size()));
                if (sent <= 0)
                    break;
                left -= size_t(sent);
            }
        });
        size_t got = 0;
        while (got < s_logSyncBytes) {
            const ssize_t part = client.receive(buffer.data(), buffer.size(), &wouldBlock);
            if (part <= 0)
                break;
            got += size_t(part);
        }
        sender.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["bytes"] = double(s_logSyncBytes);
    client.close();
    server.close();
}
BENCHMARK(BM_RawLogSyncBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RawRoundTrip(benchmark::State &state)
{
    auto [client, server] = loopbackPair();
    const QByteArray bytes = packetToByteArray(ConnectRequestPacket());
    std::atomic<bool> stop{false};
    std::thread echo([&, socket = server]() mutable {
        char buffer[256];
        bool wouldBlock = false;
        while (!stop) {
            const ssize_t got = socket.receive(buffer, sizeof buffer, &wouldBlock);
            if (got <= 0)
                break;
            socket.send(buffer, size_t(got));
        }
    });
    char buffer[256];
    bool wouldBlock = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        client.send(bytes.constData(), size_t(bytes.size()));
        ssize_t got = 0;
        while (got < bytes.size()) {
            const ssize_t part = client.receive(buffer, sizeof buffer, &wouldBlock);
            if (part <= 0)
                break;
            got += part;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    stop = true;
    client.close();
    echo.join();
    server.close();
}
BENCHMARK(BM_RawRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Starts the program and returns the seconds until it answers a connect request (negative when
// it did not within 60 s).
double startUntilServed(const QStringList &arguments, bool waitForClient)
{
    QTemporaryDir folder;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
    environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    const auto start = std::chrono::steady_clock::now();
    program.start(QStringLiteral(CORVANE_APP), arguments);
    if (!program.waitForStarted(10000))
        return -1;
    if (!waitForClient) {
        program.waitForFinished(60000);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const QByteArray request = packetToByteArray(ConnectRequestPacket());
    double seconds = -1;
    while (seconds < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60) &&
           program.state() == QProcess::Running) {
        for (uint16_t port = 37564; port <= 37580 && seconds < 0; ++port) {
            Socket client;
            client.create(true, 0);
            if (client.connect(SocketAddress::fromAddressAndPort(Loopback, port)) != 1)
                continue;
            client.send(request.constData(), size_t(request.size()));
            client.setOptions(SocketOption::NonBlocking, 1);
            PacketReader reader;
            const auto asked = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - asked < std::chrono::seconds(2)) {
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
            client.close();
        }
        if (seconds < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(30000);
    return seconds;
}

void BM_StartUpToFirstClient(benchmark::State &state)
{
    for (auto _ : state) {
        const double seconds = startUntilServed({}, true);
        if (seconds < 0) {
            state.SkipWithError("the program did not serve a client");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToFirstClient)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgramStartAndExit(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(startUntilServed({QStringLiteral("--help")}, false));
}
BENCHMARK(BM_ProgramStartAndExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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

// The transport's three figures, each beside its anchor in the same run:
//  - a 100 MB file through sendFile and the receiving transport over loopback, against a plain
//    socket copy of the same bytes (goal: above a 1G port's 125 MB/s);
//  - small packets through the reader and the packet handling of one connection, against raw
//    recv of the same bytes (goal: a heartbeat's handling far below 1 ms);
//  - the heartbeat answer on the manager's thread while the main thread is busy, against an idle
//    main thread (goal: the same within 1 ms).
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketReader.h"
#include "processor_comms/ProcessorComms.h"

#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"
#include "os/threads/Clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Measures ProcessorComms from outside by driving real loopback sockets against it. The file and
// heartbeat latency benchmarks report manual times taken with monotonicUs, while the small packet
// pair uses the library's timer and pauses it while the socket is filled. QuietDelegate stands
// behind each ProcessorComms and needs its comms pointer set before packets are handled. Thread
// placement matters throughout: the receiving transport lives on its own event loop thread, and
// the latency client runs beside a main thread that is kept either spinning or processing events.
constexpr uint32_t Loopback = 0x7F000001;
constexpr int64_t FileBytes = 100 * 1000 * 1000;

// Accepts every file and chunk and only counts them, so no disk writing enters the transfer
// figure.
struct QuietDelegate : ProcessorCommsDelegate
{
    void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) override
    {
        ++packets;
        // Makes whichever connection sends a connect request the peer, through the comms pointer,
        // which must not be null by then.
        if (packet.type() == ConnectRequestPacket::PacketType)
            comms->setConnectedPeer(sender, false);
    }
    bool beginFileReceive(uint8_t, const QString &, uint32_t, const QByteArray &) override { return true; }
    bool receiveFileChunk(const char *, uint32_t length) override
    {
        received += length;
        return true;
    }
    void endFileReceive(bool success) override { ended = success ? 1 : 2; }
    void connectionClosed(SocketId) override { }
    void handlePromptResponse(uint32_t) override { }
    void interfaceAddressesChanged(uint32_t, uint32_t, uint32_t) override { }

    ProcessorComms *comms = nullptr;
    // Atomic, as is ended, because the receiving thread updates them while the benchmark's thread
    // reads them.
    std::atomic<uint64_t> received{0};
    // 0 while a transfer is running, 1 after success, 2 after failure.
    std::atomic<int> ended{0};
    uint64_t packets = 0;
};

// A connected loopback pair: (client side, accepted side).
std::pair<Socket, Socket> loopbackPair()
{
    Socket listener;
    listener.create(true, SocketOption::ReuseAddress);
    // Port 0 lets the system choose a free port, which the client reads back through localAddress.
    listener.bind(SocketAddress::fromAddressAndPort(Loopback, 0));
    listener.listen(-1);
    Socket client;
    client.create(true, 0);
    // Completes against the listener's queue, so connect and accept can follow each other on one
    // thread.
    client.connect(SocketAddress::fromAddressAndPort(Loopback, listener.localAddress().port()));
    SocketAddress from;
    Socket accepted = listener.accept(&from);
    listener.close();
    return {client, accepted};
}

QString makeFile(QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("transfer.bin"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 'x');
    // The last write is cut to what is left: 95 blocks of 1,048,576 bytes make 99,614,720, and the
    // 96th write adds the remaining 385,280.
    for (int64_t written = 0; written < FileBytes; written += block.size())
        file.write(block.constData(), std::min<int64_t>(block.size(), FileBytes - written));
    // The file is flushed and closed by the QFile destructor on return, before anyone opens the
    // path again.
    return path;
}

void BM_FileTransferThroughTheTransport(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = makeFile(folder);
    for (auto _ : state) {
        auto [clientSide, unitSide] = loopbackPair();
        // The receiving transport runs on a thread of its own with its event loop.
        QuietDelegate receiving;
        std::promise<void> ready;
        std::atomic<bool> done{false};
        QThread receiverThread;
        std::unique_ptr<ProcessorComms> receiver;
        QObject starter;
        // Gives the functors invoked on this object the receiver thread as their place to run.
        starter.moveToThread(&receiverThread);
        receiverThread.start();
        // Constructs the transport on the receiver thread, so that Qt objects it creates belong to
        // that thread's event loop. The blocking call returns only when the connection is
        // registered as the peer, so sending cannot start too early.
        QMetaObject::invokeMethod(
            &starter,
            [&] {
                receiver = std::make_unique<ProcessorComms>(&receiving);
                receiving.comms = receiver.get();
                receiver->addConnection(clientSide);
                receiver->setConnectedPeer(clientSide.handle(), false);
            },
            Qt::BlockingQueuedConnection);

        QuietDelegate sending;
        ProcessorComms sender(&sending);
        sending.comms = &sender;
        sender.addConnection(unitSide);
        sender.setConnectedPeer(unitSide.handle(), false);

        const uint64_t startUs = monotonicUs();
        const bool sent = sender.sendFile(SocketIds::Peer, 2, path, QByteArray(), nullptr);
        // The clock stops when the receiving delegate is told of the end, not when sendFile
        // returns. Polling every 100 microseconds adds little: at 125 MB/s the 100 MB take about
        // 800 ms.
        while (receiving.ended == 0)
            QThread::usleep(100);
        const uint64_t elapsedUs = monotonicUs() - startUs;
        state.SetIterationTime(double(elapsedUs) / 1e6);
        // The byte count is checked as well as the success flag, so a short transfer cannot pass
        // as a fast one.
        if (!sent || receiving.ended != 1 || receiving.received != uint64_t(FileBytes))
            state.SkipWithError("the file did not arrive whole");
        // Destroys the transport on the thread that made it. This has to come before quit, because
        // a blocking call to a thread whose event loop has ended would never return.
        QMetaObject::invokeMethod(
            &starter, [&] { receiver.reset(); }, Qt::BlockingQueuedConnection);
        receiverThread.quit();
        receiverThread.wait();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(BM_FileTransferThroughTheTransport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainSocketCopy(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = makeFile(folder);
    for (auto _ : state) {
        auto [clientSide, unitSide] = loopbackPair();
        const uint64_t startUs = monotonicUs();
        // Reads on a second thread while this one sends; the file is far larger than the socket
        // buffers, so sending it all first would block.
        std::thread receiver([&] {
            std::vector<char> buffer(1 << 16);
            int64_t got = 0;
            bool wouldBlock = false;
            while (got < FileBytes) {
                const ssize_t n = clientSide.receive(buffer.data(), buffer.size(), &wouldBlock);
                if (n <= 0)
                    break;
                got += n;
            }
        });
        // Opened and read inside the timed part, since sendFile is also handed a path and not the
        // bytes.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
            if (n <= 0)
                break;
            // A send may take only part of the block: if 40,000 of 65,536 bytes are accepted, the
            // next call starts at offset 40,000 with 25,536 left.
            for (qint64 sent = 0; sent < n;) {
                const ssize_t r = unitSide.send(buffer.data() + sent, size_t(n - sent));
                if (r < 0)
                    break;
                sent += r;
            }
        }
        // Joined before the clock is read, so the time includes receiving the last bytes.
        receiver.join();
        state.SetIterationTime(double(monotonicUs() - startUs) / 1e6);
        clientSide.close();
        unitSide.close();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(BM_PlainSocketCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Has to stay a multiple of ten, because the transport benchmark makes BurstPackets / 10 calls of
// ten packets each. With 1,005, the 100 calls would leave five packets for the next iteration. The
// burst must also fit into the socket buffers, as one thread both sends and reads it.
constexpr int BurstPackets = 1000;

void BM_HeartbeatPacketsThroughTheTransport(benchmark::State &state)
{
    QuietDelegate delegate;
    ProcessorComms comms(&delegate);
    delegate.comms = &comms;
    auto [clientSide, unitSide] = loopbackPair();
    // Taken before the socket is handed over; the handle is the id by which the connection is
    // addressed afterwards.
    const SocketId id = unitSide.handle();
    comms.addConnection(unitSide);
    QByteArray burst;
    for (int i = 0; i < BurstPackets; ++i)
        burst += packetToByteArray(HeartbeatResponsePacket());
    for (auto _ : state) {
        state.PauseTiming();
        clientSide.send(burst.constData(), size_t(burst.size()));
        // Waits for the first bytes to become readable; the short sleep after it gives the rest of
        // the burst time to arrive before the timer resumes.
        while (comms.connectionSocket(id).waitReadable(0) <= 0) { }
        QThread::usleep(200);
        state.ResumeTiming();
        // Each activation reads ten packets; call it as the notifier would.
        for (int i = 0; i < BurstPackets / 10; ++i)
            comms.handleData(id);
    }
    state.SetItemsProcessed(state.iterations() * BurstPackets);
}
BENCHMARK(BM_HeartbeatPacketsThroughTheTransport)->Unit(benchmark::kMicrosecond);

void BM_RawRecvOfTheSameBytes(benchmark::State &state)
{
    auto [clientSide, unitSide] = loopbackPair();
    // Makes a read without data return at once instead of stopping the benchmark.
    unitSide.setOptions(SocketOption::NonBlocking, 1);
    QByteArray burst;
    for (int i = 0; i < BurstPackets; ++i)
        burst += packetToByteArray(HeartbeatResponsePacket());
    std::vector<char> buffer(size_t(burst.size()));
    for (auto _ : state) {
        state.PauseTiming();
        clientSide.send(burst.constData(), size_t(burst.size()));
        QThread::usleep(200);
        state.ResumeTiming();
        // One recv per frame, as the smallest honest reader of 8-byte frames would.
        bool wouldBlock = false;
        // Asks for 8 bytes at a time although the buffer could hold the whole burst, which gives
        // 1,000 system calls for 8,000 bytes.
        for (int i = 0; i < BurstPackets; ++i)
            benchmark::DoNotOptimize(unitSide.receive(buffer.data(), 8, &wouldBlock));
    }
    state.SetItemsProcessed(state.iterations() * BurstPackets);
}
BENCHMARK(BM_RawRecvOfTheSameBytes)->Unit(benchmark::kMicrosecond);

// Round trips of heartbeat requests on a paired heartbeat connection, measured by a client
// thread while the main thread either spins (busy) or runs its event loop (idle).
void heartbeatLatency(benchmark::State &state, bool busy)
{
    QuietDelegate delegate;
    ProcessorComms comms(&delegate);
    delegate.comms = &comms;
    // The returned port is the one to connect to, not either of the two arguments.
    const uint16_t port = comms.startHeartbeatListening(47100, 47400);
    Socket heartbeat;
    heartbeat.create(true, 0);
    heartbeat.connect(SocketAddress::fromAddressAndPort(Loopback, port));
    RemoteIdPacket remoteId;
    remoteId.pairingId = QUuid::createUuid();
    // The same frame goes out on both connections; the shared pairing id is what ties the
    // heartbeat connection to the management connection.
    const QByteArray idFrame = packetToByteArray(remoteId);
    heartbeat.send(idFrame.constData(), size_t(idFrame.size()));
    // Its management connection with the same pairing id becomes the peer, so the manager
    // watches and answers the heartbeat connection.
    auto [managementClient, managementUnit] = loopbackPair();
    const SocketId management = managementUnit.handle();
    comms.addConnection(managementUnit);
    managementClient.send(idFrame.constData(), size_t(idFrame.size()));
    // Both connections are taken in by this thread's event loop, so events are processed until the
    // management connection has its pairing id and the matching heartbeat connection is known.
    // Only then is it made the peer.
    while (comms.pairingId(management).isNull() || !comms.checkHeartbeatConnectionExists(management))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    comms.setConnectedPeer(management, false);
    const QByteArray request = packetToByteArray(HeartbeatRequestPacket());
    PacketReader reader;
    // Lets readPacket come back without a packet, so that the client can wait with a limit
    // instead.
    heartbeat.setOptions(SocketOption::NonBlocking, 1);

    for (auto _ : state) {
        std::atomic<bool> finished{false};
        // Needs no atomic: only the client thread writes it, and it is read here after the join.
        uint64_t totalUs = 0;
        constexpr int RoundTrips = 200;
        std::thread client([&] {
            for (int i = 0; i < RoundTrips; ++i) {
                const uint64_t startUs = monotonicUs();
                heartbeat.send(request.constData(), size_t(request.size()));
                // Goes on until the response is found. Packets of another type are dropped and the
                // next read follows at once; the wait is entered only when nothing was read. One
                // request is outstanding at a time, so each response belongs to the request just
                // timed.
                for (;;) {
                    std::unique_ptr<ProcessorCommsPacket> packet;
                    reader.readPacket(heartbeat, packet);
                    if (packet && packet->type() == HeartbeatResponsePacket::PacketType)
                        break;
                    if (!packet)
                        heartbeat.waitReadable(100);
                }
                totalUs += monotonicUs() - startUs;
            }
            finished = true;
        });
        if (busy) {
            // Volatile keeps the increments from being optimised away. No events are processed in
            // this branch, so an answer that arrives during it must come from another thread.
            volatile uint64_t spin = 0;
            while (!finished)
                spin = spin + 1;
        } else {
            while (!finished)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        }
        client.join();
        // Reports the mean of one round trip in seconds: 200 trips totalling 10,000 microseconds
        // give 0.00005 s.
        state.SetIterationTime(double(totalUs) / 1e6 / RoundTrips);
    }
    heartbeat.close();
    managementClient.close();
}

void BM_HeartbeatAnswerIdleMainThread(benchmark::State &state)
{
    heartbeatLatency(state, false);
}
void BM_HeartbeatAnswerBusyMainThread(benchmark::State &state)
{
    heartbeatLatency(state, true);
}
// Five iterations of 200 round trips, so each of the two figures rests on 1,000 answers.
BENCHMARK(BM_HeartbeatAnswerIdleMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_HeartbeatAnswerBusyMainThread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace

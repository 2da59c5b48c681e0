// The project file sent to a client over loopback by the unit's project service (file header and
// 1024-byte chunks through the processor comms), in bytes per second, beside a raw TCP copy of
// the same file over a loopback connection in the same run. Both readers take the bytes as they
// come; the client walks the frames without decoding them.
#include "bench/management_app_local/FrameWalk.h"
#include "management_app_local/LocalManagementApp.h"

#include "comm/PacketFrame.h"
#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/ProcessorComms.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <thread>
#include <vector>

namespace project_file_bench {

constexpr uint32_t LoopbackAddress = 0x7F000001;
constexpr qint64 FileBytes = 16 << 20;
const QString FileName = QStringLiteral("bench-transfer.zvb");

// A connected client and server end on loopback.
struct SocketPair
{
    Socket client;
    Socket server;
};

SocketPair connectedPair()
{
    Socket listener;
    listener.create(true, SocketOption::ReuseAddress);
    listener.bind(SocketAddress::fromAddressAndPort(LoopbackAddress, 0));
    listener.listen(-1);
    SocketPair pair;
    pair.client.create(true, 0);
    pair.client.connect(SocketAddress::fromAddressAndPort(LoopbackAddress, listener.localAddress().port()));
    SocketAddress from;
    pair.server = listener.accept(&from);
    listener.close();
    return pair;
}

// The library file the client asks for: incompressible bytes, made once. The library is the back
// end's, or one made here when the launch left none (a unit without working hardware).
QString benchFile()
{
    QElapsedTimer waited;
    waited.start();
    while (!ProjectLibrary::instance() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!ProjectLibrary::instance()) {
        QDir().mkpath(projectsDirectory());
        ProjectLibrary::create();
    }
    const QString path = ProjectLibrary::instance()->filePath(FileName);
    if (QFile(path).size() != FileBytes) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        std::vector<quint32> words(size_t(FileBytes / 4));
        QRandomGenerator(86).fillRange(words.data(), qsizetype(words.size()));
        file.write(reinterpret_cast<const char *>(words.data()), FileBytes);
    }
    return path;
}

// The frames of a file transfer as they arrive: adds up the file data of the chunk frames (their
// index and size fields, then the data). The figure is the unit's side and the wire's, not the
// client's decoding of 16,384 packets.
class ChunkFrames
{
public:
    bool take(const char *data, size_t length)
    {
        return m_walk.take(data, length, [this](uint16_t type, const uint8_t *, int payloadBytes) {
            if (type == FileChunkPacket::PacketType && payloadBytes >= ChunkFieldBytes)
                dataBytes += payloadBytes - ChunkFieldBytes;
        });
    }

    qint64 dataBytes = 0;

private:
    static constexpr int ChunkFieldBytes = FileChunkHeaderBytes - Comm::PacketFrame::HeaderBytes;
    FrameWalk m_walk;
};

void BM_ProjectFileToClient(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    benchFile();
    ProcessorComms::destroyInstance();
    ProcessorCommsSettings settings;
    settings.heartbeatIntervalMs = 60000;
    auto *comms = new ProcessorComms(app, settings);
    SocketPair pair = connectedPair();
    const SocketId key = pair.server.handle();
    comms->addConnection(pair.server);
    for (auto _ : state) {
        // The client reads on its own thread: the unit sends from the main thread.
        qint64 received = 0;
        std::thread reader([&received, socket = pair.client]() mutable {
            ChunkFrames frames;
            std::vector<char> buffer(64 * 1024);
            bool wouldBlock = false;
            while (frames.dataBytes < FileBytes) {
                const ssize_t got = socket.receive(buffer.data(), buffer.size(), &wouldBlock);
                if (got <= 0 || !frames.take(buffer.data(), size_t(got)))
                    break;
            }
            received = frames.dataBytes;
        });
        app->handleProjectRequest(key, false, FileName);
        reader.join();
        if (received != FileBytes) {
            state.SkipWithError("the file did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes);
    pair.client.close();
    ProcessorComms::destroyInstance();
}
BENCHMARK(BM_ProjectFileToClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawTcpFileCopy(benchmark::State &state)
{
    const QString path = benchFile();
    SocketPair pair = connectedPair();
    for (auto _ : state) {
        qint64 received = 0;
        std::thread reader([&received, socket = pair.client]() mutable {
            std::vector<char> buffer(64 * 1024);
            bool wouldBlock = false;
            while (received < FileBytes) {
                const ssize_t got = socket.receive(buffer.data(), buffer.size(), &wouldBlock);
                if (got <= 0)
                    break;
                received += got;
            }
        });
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        std::vector<char> block(64 * 1024);
        for (qint64 read; (read = file.read(block.data(), qint64(block.size()))) > 0;) {
            for (qint64 sent = 0; sent < read;) {
                const ssize_t part = pair.server.send(block.data() + sent, size_t(read - sent));
                if (part <= 0)
                    break;
                sent += part;
            }
        }
        reader.join();
        if (received != FileBytes) {
            state.SkipWithError("the copy did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileBytes);
    pair.client.close();
    pair.server.close();
}
BENCHMARK(BM_RawTcpFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace project_file_bench

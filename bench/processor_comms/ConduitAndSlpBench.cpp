// Two figures of the management link, each beside its anchor in the same run:
//  - replication messages through the comm message conduit (the transport, to a peer that joins
//    the pieces with the TCP conduit) over loopback, against the TCP conduit on both ends of the
//    same kind of connection (goal: within 1.5 times);
//  - the round trip of an SLP service request to the unit's service agent on loopback, against a
//    plain UDP echo (goal: under 1 ms more).
#include "processor_comms/CommMessageConduit.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/slp/SlpMessage.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include "comm/MessageReceiver.h"
#include "comm/MessageWriter.h"
#include "comm/ReceivedMessage.h"
#include "comm/TcpMessageConduit.h"
#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"

#include <benchmark/benchmark.h>

#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Named, as the benchmark program is built as one unit with the transport's benchmarks.
namespace conduit_bench {

// Sets up both ends of each exchange in one process over loopback and times only the exchange
// itself. The two message benchmarks share sendMessages, which pushes one prebuilt message through
// whichever send function it is given and blocks on CountingReceiver until the far end has counted
// the batch. The two datagram benchmarks share roundTrip, so the service agent and the plain echo
// are measured by the same client code. Connections, encoded requests and buffers are prepared
// before the timed loops, and each anchor differs from its partner mainly in the component under
// test.
constexpr uint32_t Loopback = 0x7F000001;
constexpr int MessagesPerIteration = 200;

// Ignores packets and refuses files, so nothing here marks a connection as the peer; the benchmark
// has to call setConnectedPeer itself.
struct NoDelegate : ProcessorCommsDelegate
{
    void handleProcessorCommsPacket(SocketId, const ProcessorCommsPacket &) override { }
    bool beginFileReceive(uint8_t, const QString &, uint32_t, const QByteArray &) override { return false; }
    bool receiveFileChunk(const char *, uint32_t) override { return false; }
    void endFileReceive(bool) override { }
    void connectionClosed(SocketId) override { }
    void handlePromptResponse(uint32_t) override { }
    void interfaceAddressesChanged(uint32_t, uint32_t, uint32_t) override { }
};

// Counts delivered messages; waits for a count.
class CountingReceiver : public Comm::MessageReceiver
{
public:
    // Has to run on a thread other than the one blocked in waitFor, otherwise the count could not
    // grow while that thread waits.
    void receiveMessage(Comm::ReceivedMessage &, const QVariant &) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    // Takes a running total since construction, not a batch size. The predicate is tested before
    // sleeping, so messages that arrived before the call are counted, and false means 30 seconds
    // passed without reaching the total.
    bool waitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex on both the delivering and the waiting side.
    uint64_t m_count = 0;
};

void buildMessage(Comm::MessageWriter &writer, int bytes)
{
    Comm::beginMessage(writer, QUuid::createUuid());
    const QByteArray body(bytes, 'm');
    writer.out().writeRaw(body.constData(), uint32_t(body.size()));
}

// Sends MessagesPerIteration messages per iteration and waits until the peer has them all.
template<class Send> void sendMessages(benchmark::State &state, Send send, CountingReceiver &receiver)
{
    // Built once and sent again for every message, which keeps the cost of composing it out of the
    // timed loop.
    Comm::MessageWriter writer;
    buildMessage(writer, int(state.range(0)));
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < MessagesPerIteration; ++i) {
            if (!send(writer))
                state.SkipWithError("send failed");
        }
        // Grows with the receiver's total, which is not reset: 200 after the first iteration, 600
        // after the third.
        expected += MessagesPerIteration;
        // Waiting inside the timed loop makes the figure cover delivery to the peer, not just
        // handing the messages to send.
        if (!receiver.waitFor(expected))
            state.SkipWithError("messages did not arrive");
    }
    state.SetItemsProcessed(int64_t(expected));
    // Counts 16 bytes per message on top of the body: with a 200-byte body, one iteration of 200
    // messages adds 200 * 216 = 43,200 bytes.
    state.SetBytesProcessed(int64_t(expected) * (state.range(0) + 16));
}

void BM_ReplicationMessagesThroughTheCommMessageConduit(benchmark::State &state)
{
    NoDelegate delegate;
    ProcessorCommsSettings settings;
    // Ten minutes, so that periodic heartbeats do not mix with the measured messages.
    settings.heartbeatIntervalMs = 600000;
    ProcessorComms comms(&delegate, settings);
    Comm::TcpMessageConduit peer;
    CountingReceiver receiver;
    // Set before the port is opened, so the first message already finds its receiver.
    peer.setReceiver(&receiver);
    const uint16_t port = peer.listen();
    Socket unitEnd;
    unitEnd.create(true, 0);
    // Can finish before acceptPeer is called on this same thread, because the kernel completes the
    // handshake for a listening socket.
    unitEnd.connect(SocketAddress::fromAddressAndPort(Loopback, port));
    if (!peer.acceptPeer(5000)) {
        state.SkipWithError("no connection");
        return;
    }
    // The connection is registered first and then chosen as the peer by its socket handle; the
    // conduit's send below is given no connection of its own.
    comms.addConnection(unitEnd);
    comms.setConnectedPeer(unitEnd.handle(), false);
    CommMessageConduit &conduit = comms.commMessageConduit();
    sendMessages(
        state, [&](Comm::MessageWriter &writer) { return conduit.send(QVariant(), writer); }, receiver);
    // Detached while the receiver still exists: it is declared after the peer and is therefore
    // destroyed before it.
    peer.setReceiver(nullptr);
    comms.stop();
    peer.disconnect();
}
BENCHMARK(BM_ReplicationMessagesThroughTheCommMessageConduit)->Arg(200)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

void BM_ReplicationMessagesThroughTheTcpConduitAnchor(benchmark::State &state)
{
    Comm::TcpMessageConduit peer;
    Comm::TcpMessageConduit sender;
    CountingReceiver receiver;
    peer.setReceiver(&receiver);
    const uint16_t port = peer.listen();
    // Accepting runs on a second thread so that it can overlap with connectToPeer here; the join
    // below comes before the peer's state is read.
    std::thread accepting([&] { peer.acceptPeer(5000); });
    const bool connected = sender.connectToPeer(QStringLiteral("127.0.0.1"), port, 5000);
    accepting.join();
    if (!connected || !peer.isConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    sendMessages(
        state, [&](Comm::MessageWriter &writer) { return sender.send(QVariant(), writer); }, receiver);
    peer.setReceiver(nullptr);
    sender.disconnect();
    peer.disconnect();
}
BENCHMARK(BM_ReplicationMessagesThroughTheTcpConduitAnchor)->Arg(200)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

// One request and its reply on a client socket.
bool roundTrip(Socket &client, const QByteArray &request, const SocketAddress &to, QByteArray &buffer)
{
    if (client.sendTo(request.constData(), size_t(request.size()), to) != request.size())
        return false;
    // The client sockets are non-blocking, so the waiting happens here, and a lost datagram costs
    // one second instead of a hang.
    if (client.waitReadable(1000) <= 0)
        return false;
    SocketAddress from;
    // Any non-empty datagram counts as the reply; its content is not decoded, which keeps parsing
    // out of both figures.
    return client.receiveFrom(buffer.data(), size_t(buffer.size()), &from) > 0;
}

void BM_SlpServiceRequestRoundTrip(benchmark::State &state)
{
    SlpServiceAgent agent({0, [] { return Loopback; }});
    if (!agent.start()) {
        state.SkipWithError("no agent");
        return;
    }
    // Registered before the first request, under the same service type that the request asks for.
    agent.registerService(QStringLiteral("service:processor.corvane://127.0.0.1"), Slp::PermanentLifetime,
                          QStringLiteral("(platform=3),(tcpport=37564)"), true);
    Slp::ServiceRequest request;
    request.header.xid = 1;
    request.serviceType = "service:processor.corvane";
    request.scopes = "DEFAULT";
    // Encoded once, so every iteration sends identical bytes with the same xid.
    const QByteArray datagram = Slp::encode(request);
    Socket client;
    client.create(false, SocketOption::NonBlocking);
    QByteArray buffer(2048, Qt::Uninitialized);
    const SocketAddress to = SocketAddress::fromAddressAndPort(Loopback, agent.port());
    for (auto _ : state) {
        if (!roundTrip(client, datagram, to, buffer))
            state.SkipWithError("no reply");
    }
    client.close();
    agent.stop();
}
BENCHMARK(BM_SlpServiceRequestRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_UdpEchoRoundTripAnchor(benchmark::State &state)
{
    Socket echo;
    echo.create(false, SocketOption::NonBlocking);
    echo.bind(SocketAddress::fromAddressAndPort(Loopback, 0));
    std::atomic<bool> stop{false};
    std::thread echoing([&] {
        QByteArray buffer(2048, Qt::Uninitialized);
        while (!stop) {
            // The timeout lets the thread look at the stop flag at least about every 100 ms; an
            // endless wait would leave the join below hanging once requests cease.
            if (echo.waitReadable(100) <= 0)
                continue;
            SocketAddress from;
            const ssize_t received = echo.receiveFrom(buffer.data(), size_t(buffer.size()), &from);
            if (received > 0)
                echo.sendTo(buffer.constData(), size_t(received), from);
        }
    });
    Slp::ServiceRequest request;
    request.serviceType = "service:processor.corvane";
    const QByteArray datagram = Slp::encode(request);
    Socket client;
    client.create(false, SocketOption::NonBlocking);
    QByteArray buffer(2048, Qt::Uninitialized);
    // The echo was bound to port 0, so the port the system picked is read back here.
    const SocketAddress to = SocketAddress::fromAddressAndPort(Loopback, echo.localAddress().port());
    for (auto _ : state) {
        if (!roundTrip(client, datagram, to, buffer))
            state.SkipWithError("no reply");
    }
    // The flag comes first, then the join, and the echo socket is closed only when the thread no
    // longer uses it.
    stop = true;
    echoing.join();
    client.close();
    echo.close();
}
BENCHMARK(BM_UdpEchoRoundTripAnchor)->Unit(benchmark::kMicrosecond);

} // namespace conduit_bench

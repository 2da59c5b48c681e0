#pragma once
// Shared pieces of the transport tests: a recording delegate, a loopback client speaking the
// protocol with blocking reads, and waits that pump the event loop.

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketReader.h"
#include "processor_comms/ProcessorComms.h"

#include "os/net/Socket.h"
#include "os/net/SocketAddress.h"
#include "os/threads/Clock.h"
#include "testing/LogCapture.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace comms_test {

constexpr uint32_t Loopback = 0x7F000001;

// Ticks of 100 ms, 300 ms to pair, at most 8 heartbeat connections.
inline ProcessorCommsSettings fastSettings()
{
    ProcessorCommsSettings settings;
    settings.heartbeatIntervalMs = 100;
    settings.heartbeatPairingTimeoutMs = 300;
    settings.maxHeartbeatConnections = 8;
    return settings;
}

// The fast settings for clients that never answer the unit's heartbeats: the unit drops a peer
// that stays silent for four, so none falls due within a test however long its waits take.
inline ProcessorCommsSettings silentClientSettings()
{
    ProcessorCommsSettings settings = fastSettings();
    settings.heartbeatIntervalMs = 60000;
    return settings;
}

// Pumps the main event loop until the condition holds or the time is up (by default only a bound
// against a hang, generous for a loaded machine).
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
    while (!condition()) {
        if (monotonicMs() >= endMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The types without the unit's heartbeat requests, which come whenever a tick passes.
inline std::vector<int> withoutHeartbeats(std::vector<int> types)
{
    types.erase(std::remove(types.begin(), types.end(), int(HeartbeatRequestPacket::PacketType)), types.end());
    return types;
}

class RecordingDelegate : public ProcessorCommsDelegate
{
public:
    struct Received
    {
        SocketId sender;
        int type;
    };

    void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) override
    {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        packets.push_back({sender, packet.type()});
        if (packet.type() == ConnectRequestPacket::PacketType && comms && connectOnRequest)
            comms->setConnectedPeer(sender, static_cast<const ConnectRequestPacket &>(packet).systemOnly);
        if (onPacket)
            onPacket(sender, packet);
        --depth;
    }
    bool beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t size, const QByteArray &) override
    {
        events.push_back("begin " + std::to_string(fileType) + " " + fileName.toStdString() + " " +
                         std::to_string(size));
        file.clear();
        return acceptFiles && size != 0;
    }
    bool receiveFileChunk(const char *data, uint32_t length) override
    {
        file.append(data, int(length));
        return true;
    }
    void endFileReceive(bool success) override { events.push_back(success ? "end ok" : "end failed"); }
    void connectionClosed(SocketId socket) override
    {
        closed.push_back(socket);
        if (comms && socket == comms->connectedPeer())
            comms->setConnectedPeer(SocketIds::None, false);
    }
    void handlePromptResponse(uint32_t value) override { promptAnswers.push_back(value); }
    void interfaceAddressesChanged(uint32_t, uint32_t, uint32_t) override { }

    std::vector<int> typesFrom(SocketId sender) const
    {
        std::vector<int> types;
        for (const Received &received : packets) {
            if (received.sender == sender)
                types.push_back(received.type);
        }
        return types;
    }

    ProcessorComms *comms = nullptr;
    bool connectOnRequest = true;
    bool acceptFiles = true;
    std::function<void(SocketId, const ProcessorCommsPacket &)> onPacket;
    std::vector<Received> packets;
    std::vector<std::string> events;
    std::vector<SocketId> closed;
    std::vector<uint32_t> promptAnswers;
    QByteArray file;
    int depth = 0;
    int maxDepth = 0;
};

// The client end of one loopback connection: blocking sends, reads with a time-out.
class TestClient
{
public:
    explicit TestClient(uint16_t port)
    {
        EXPECT_TRUE(m_socket.create(true, 0));
        EXPECT_EQ(m_socket.connect(SocketAddress::fromAddressAndPort(Loopback, port)), 1);
        m_socket.setOptions(SocketOption::NonBlocking, 1);
    }
    ~TestClient() { m_socket.close(); }

    void sendRaw(const QByteArray &bytes)
    {
        qint64 sent = 0;
        while (sent < bytes.size()) {
            const ssize_t result = m_socket.send(bytes.constData() + sent, size_t(bytes.size() - sent));
            ASSERT_GE(result, 0);
            if (result == 0)
                m_socket.waitWritable(1000);
            sent += result;
        }
    }
    void send(const ProcessorCommsPacket &packet) { sendRaw(packetToByteArray(packet)); }

    // The next packet within the time, null when none came; sets closed when the unit closed the
    // connection. On the main thread the event loop runs meanwhile, so the unit does its work.
    std::unique_ptr<ProcessorCommsPacket> receive(int timeoutMs = 30000)
    {
        const bool mainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        for (;;) {
            std::unique_ptr<ProcessorCommsPacket> packet;
            if (closed || !m_reader.readPacket(m_socket, packet)) {
                closed = true;
                return nullptr;
            }
            if (packet)
                return packet;
            if (m_reader.hasBufferedFrame())
                continue; // a dropped frame: more wait in the reader
            const uint64_t nowMs = monotonicMs();
            if (nowMs >= endMs)
                return nullptr;
            if (mainThread) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                m_socket.waitReadable(int(std::min<uint64_t>(endMs - nowMs, 2)));
            } else {
                m_socket.waitReadable(int(endMs - nowMs));
            }
        }
    }
    // The next packet of the type within the time, passing over others; null when none came.
    template<class P> std::unique_ptr<P> receiveType(int timeoutMs = 30000)
    {
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        while (monotonicMs() < endMs) {
            std::unique_ptr<ProcessorCommsPacket> packet = receive(int(endMs - monotonicMs()));
            if (!packet)
                return nullptr;
            if (packet->type() == P::PacketType)
                return std::unique_ptr<P>(static_cast<P *>(packet.release()));
        }
        return nullptr;
    }
    // The types of the packets that come within the time.
    std::vector<int> receiveTypes(int timeoutMs)
    {
        std::vector<int> types;
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        while (monotonicMs() < endMs) {
            std::unique_ptr<ProcessorCommsPacket> packet = receive(int(endMs - monotonicMs()));
            if (!packet)
                break;
            types.push_back(packet->type());
        }
        return types;
    }
    // True when the unit closes the connection within the time.
    bool waitClosed(int timeoutMs)
    {
        const uint64_t endMs = monotonicMs() + uint64_t(timeoutMs);
        while (!closed && monotonicMs() < endMs)
            receive(int(endMs - monotonicMs()));
        return closed;
    }

    // Ends the connection with a reset rather than an orderly close, as a client that crashed or
    // lost its network would.
    void reset()
    {
        const linger abort{1, 0};
        EXPECT_EQ(::setsockopt(m_socket.handle(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
        m_socket.close();
    }

    Socket &socket() { return m_socket; }
    bool closed = false;

private:
    Socket m_socket;
    PacketReader m_reader;
};

// How a client ends its connection, and what the log must then hold and must not.
struct ConnectionEnd
{
    const char *name;
    bool reset; // a reset, as from a client that crashed or lost its network; else a close
    const char *logged;
    const char *notLogged;
};

// Each way of ending in turn: open connects a client, gone is true once the unit dropped it.
inline void expectConnectionEndsLogged(const std::vector<ConnectionEnd> &ends,
                                       const std::function<std::unique_ptr<TestClient>()> &open,
                                       const std::function<bool()> &gone)
{
    for (const ConnectionEnd &end : ends) {
        SCOPED_TRACE(end.name);
        testing_support::LogCapture log;
        std::unique_ptr<TestClient> client = open();
        if (end.reset)
            client->reset();
        else
            client->socket().close();
        ASSERT_TRUE(waitUntil(gone));
        EXPECT_TRUE(log.contains(end.logged)) << log.text();
        EXPECT_FALSE(log.contains(end.notLogged)) << log.text();
    }
}

// A listening socket on a free loopback port whose accepted connections go to the transport.
class TestListener
{
public:
    TestListener()
    {
        EXPECT_TRUE(m_socket.create(true, SocketOption::ReuseAddress));
        EXPECT_TRUE(m_socket.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
        EXPECT_TRUE(m_socket.listen(-1));
    }
    ~TestListener() { m_socket.close(); }
    uint16_t port() const { return m_socket.localAddress().port(); }

    // Connects a client and hands the accepted end to the transport; returns the client and the
    // id of its connection on the unit.
    std::unique_ptr<TestClient> connect(ProcessorComms &comms, SocketId *id)
    {
        auto client = std::make_unique<TestClient>(port());
        SocketAddress from;
        Socket accepted = m_socket.accept(&from);
        EXPECT_TRUE(accepted.isValid());
        *id = accepted.handle();
        comms.addConnection(accepted);
        return client;
    }

private:
    Socket m_socket;
};

} // namespace comms_test

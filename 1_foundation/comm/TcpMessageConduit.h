#pragma once
// A message conduit over one TCP connection, for tests and benchmarks between two processes or
// two replication endpoints of one process. Each block of a message travels as one framed
// message packet (MessagePacket.h), as the processor communication sends it, and the receiving
// side joins the pieces with a MessageReassembler, so a message crosses the wire exactly as it
// does between a unit and its clients.
//
// One side listens and accepts, the other connects. A receiving thread per connection delivers
// whole messages; they carry the peer's "address:port" as their peer. send may be called from
// any thread; the connection calls (listen, accept, connect, disconnect) from one owning thread.

#include "comm/MessageConduit.h"
#include "comm/MessageReassembler.h"

#include "os/threads/Thread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Comm {

class TcpMessageConduit : public MessageConduit
{
public:
    static constexpr int PacketTimeoutMs = 10000;

    explicit TcpMessageConduit(uint32_t maxMessageBytes = MessageReassembler::DefaultMaxMessageBytes);
    ~TcpMessageConduit() override;
    TcpMessageConduit(const TcpMessageConduit &) = delete;
    TcpMessageConduit &operator=(const TcpMessageConduit &) = delete;

    // Listens on the IPv4 address (127.0.0.1 by default) on an ephemeral port; returns the port,
    // 0 on failure.
    uint16_t listen(const QString &address = QStringLiteral("127.0.0.1"));
    // Waits for one peer on the listening socket; false on time-out or error.
    bool acceptPeer(int timeoutMs);
    // Connects to a listening conduit; false on time-out or error.
    bool connectToPeer(const QString &address, uint16_t port, int timeoutMs);
    // Closes the connection and forgets incomplete messages; waits for the receiving thread.
    void disconnect();
    bool isConnected() const { return m_connected.load(); }
    // "address:port" of the connected peer; invalid while none is connected.
    QVariant peerName() const;

    // Each block as one packet, every packet within PacketTimeoutMs. A failed packet logs "Failed
    // to send comm message", closes the connection (the peer is left with an incomplete message)
    // and returns false. False as well when nothing is connected.
    bool send(const QVariant &peer, MessageWriter &message) override;

    // Packets this side has sent, and packets its receiving thread has taken off the connection
    // (into a message, delivered before the count moves, or dropped), since construction. When
    // the peer's taken count reaches this side's sent count, the peer has dealt with everything
    // sent so far: tests wait for that instead of for a time.
    uint64_t packetsSent() const { return m_packetsSent.load(); }
    uint64_t packetsTaken() const { return m_packetsTaken.load(); }

private:
    void startConnection(int fd);
    static void receiveMain(void *self);
    void receiveLoop();
    // Takes the complete frames at the front of the inbound bytes; false on a broken frame.
    bool takeFrames(QByteArray &inbound);
    bool writeAll(const char *data, int length, int timeoutMs);

    MessageReassembler m_reassembler;
    int m_listenFd = -1;
    std::atomic<int> m_fd{-1};
    std::atomic<bool> m_connected{false};
    mutable std::mutex m_peerMutex;
    QString m_peerName;
    std::mutex m_sendMutex;
    std::atomic<uint64_t> m_packetsSent{0};
    std::atomic<uint64_t> m_packetsTaken{0};
    Thread m_thread;
    bool m_threadStarted = false;
};

} // namespace Comm

#pragma once
// The transport of the processor packet protocol on the unit. It owns the management
// connections, reads their packets, handles its own (heartbeats, awaited packets, files,
// replication chunks, pairing) and hands every other packet to the delegate. It sends to one
// connection, to every connection (SocketIds::All) or to the connected peer (SocketIds::Peer),
// watches the peer with heartbeats (on the peer's own connection, or on a heartbeat connection
// served by the HeartbeatManager on its own thread) and moves files in chunks of 1024 bytes.
//
// Waits and nesting: waitForPacket runs a local event loop. While a wait runs, the connections are
// read, and the awaited packet and the transport's own packets are handled at once; every other
// packet is kept, in order, and handed to the delegate after the packet whose handler waited (or,
// for a wait outside any handler, after the wait). The delegate is never entered for a second
// packet while it handles one: a connection that cannot be read now has its notifier disabled
// until it can.
//
// Threads: lives on the main thread; the notifiers, timers, packet handling, waits, peer changes
// and closing run there. sendPacket, sendFile's sends, waitForSendReady and the lookups may be
// called from any thread: the socket table is guarded by a recursive lock, which is not held
// while the delegate handles a packet. Send failures reach the main thread queued. The transport
// and the heartbeat manager reach each other only through their call queues (ThreadCallQueue):
// blocking for transfers, listening, closing and lookups; queued for the peer and for pairing
// clean-up in both directions.

#include "processor_comms/ProcessorCommsDelegate.h"
#include "processor_comms/ProcessorCommsSettings.h"
#include "processor_comms/TcpConnection.h"

#include "os/threads/RecursiveMutex.h"

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

class CommMessageConduit;
class HeartbeatManager;
class ProcessorCommsPacket;
class ProgressReporter;
class QEventLoop;
class QThread;
class ThreadCallQueue;
class SocketAddress;

class ProcessorComms : public QObject
{
    Q_OBJECT

public:
    // Ordinary packets, heartbeats and file headers.
    static constexpr int PacketTimeoutMs = 50;
    static constexpr int FileChunkTimeoutMs = 2000;
    static constexpr int FileSendReadyTimeoutMs = 5000;
    static constexpr int MissedHeartbeatLimit = 4;

    ProcessorComms(ProcessorCommsDelegate *delegate, const ProcessorCommsSettings &settings = {},
                   QObject *parent = nullptr);
    // Stops (closes every connection), then ends the heartbeat manager's thread.
    ~ProcessorComms() override;

    // The one instance of the process, from its construction until destroyInstance or its
    // destruction. Main thread: threads of their own reach it through a queued call.
    static ProcessorComms *instance();
    static void destroyInstance();

    virtual void start();
    // Closes every connection, the heartbeat connections too; the peer is cleared without
    // peerChanged.
    virtual void stop();

    // Takes an accepted socket into the table (non-blocking, 1 MiB receive and 4 MiB send buffer).
    void addConnection(const Socket &socket);
    bool sendPacket(SocketId target, const ProcessorCommsPacket &packet, int timeoutMs = PacketTimeoutMs);
    // Frames already made, all of one packet type, to the connected peer as sendPacket sends to
    // SocketIds::Peer (true without sending when there is no peer, or a system-only one and the
    // type is not a system packet); each wait for the socket to take more may last the time-out.
    bool sendFramesToPeer(int packetType, const QByteArray &frames, int timeoutMs);
    // A header and the file's data in chunks; false when the file is missing, empty or 4 GiB or
    // more (nothing is sent then), or when a send, a ready wait or the reporter's cancel stops it.
    bool sendFile(SocketId target, uint8_t fileType, const QString &path, const QByteArray &extra,
                  ProgressReporter *progress);
    bool waitForSendReady(SocketId target, int timeoutMs);
    // True when a packet of the type came before the time-out (0: none). Main thread.
    bool waitForPacket(int type, int timeoutMs);

    void setConnectedPeer(SocketId socket, bool systemOnly);
    bool isPeerConnected() const;
    SocketId connectedPeer() const;

    QUuid pairingId(SocketId socket) const;
    // -1 when no connection has the id; a null id never names a connection.
    SocketId socketForPairingId(const QUuid &pairingId) const;
    // Asks the heartbeat manager (blocking) whether a heartbeat connection has the connection's
    // pairing id.
    bool checkHeartbeatConnectionExists(SocketId socket);
    void closeConnection(SocketId socket);

    Socket connectionSocket(SocketId socket) const;
    SocketId socketForAddress(const SocketAddress &address) const;
    void broadcastPacket(const std::set<SocketId> &targets, const ProcessorCommsPacket &packet,
                         int timeoutMs = PacketTimeoutMs);
    std::set<SocketId> connections() const;

    // The conduit of replication messages to and from the peer, made with the transport; the
    // replication chunks of the peer go to it.
    CommMessageConduit &commMessageConduit() { return *m_conduit; }
    // Where replication chunks from the peer go instead of the conduit; none (null) drops them.
    void setCommMessageReceiver(CommMessageReceiver *receiver);

    // The heartbeat manager's listening port within [startPort, endPort), 0 when none was free
    // (blocking call). stopHeartbeatListening closes it.
    uint16_t startHeartbeatListening(uint16_t startPort, uint16_t endPort);
    void stopHeartbeatListening();
    HeartbeatManager *heartbeatManager() const { return m_heartbeat; }
    // Runs calls on the main thread, from any thread.
    ThreadCallQueue &calls() { return *m_calls; }
    const ProcessorCommsSettings &settings() const { return m_settings; }

signals:
    void peerChanged();

public slots:
    // Closes the management connection with this pairing id; a null id closes nothing.
    void cleanupConnectionUsingPairingId(const QUuid &pairingId);
    void handleData(SocketId socketId);
    // The connection failed with the error number (taken where the receive or send failed), or
    // was closed by the other end (error 0): logged as such, then closed.
    void onSocketError(SocketId socketId, int error, const QString &extra);

protected:
    // Run after the peer changed: abandons a file being received.
    virtual void handlePeerChange();
    // The transport's handling of one received packet.
    virtual void handlePacket(SocketId sender, const ProcessorCommsPacket &packet);
    void timerEvent(QTimerEvent *event) override;

    ProcessorCommsDelegate *delegate() const { return m_delegate; }

private:
    struct DeferredPacket
    {
        SocketId socket;
        uint64_t serial;
        uint32_t bytes;
        std::unique_ptr<ProcessorCommsPacket> packet;
    };

    // Reads one burst of at most 10 packets. During a wait only the awaited and the transport's
    // own packets are handled; the others are kept.
    void readBurst(SocketId socketId, bool duringWait);
    bool handledDuringWait(const ProcessorCommsPacket &packet) const;
    void deferPacket(SocketId socket, uint64_t serial, std::unique_ptr<ProcessorCommsPacket> packet);
    // Hands the kept packets to the delegate, in order, while no wait runs.
    void dispatchDeferred();
    // Disables the notifier of a connection that cannot be read now; it is enabled again once the
    // running packet is done.
    void parkConnection(SocketId socketId);
    void releaseParkedConnections();
    void handOverToHeartbeatManager(SocketId socketId);
    // Enabling also reads again, from the event loop, a connection whose reader holds frames.
    void setNotifierEnabled(SocketId socketId, bool enabled);
    void resumeReading(SocketId socketId, TcpConnection &connection);
    void abandonFileReceive();
    // Whole: the waits of the call together stay within the time-out. PerWait: each wait for the
    // socket to take more may last the time-out.
    enum class SendBudget { Whole, PerWait };
    bool sendBytes(TcpConnection &connection, const QByteArray &frame, int timeoutMs,
                   SendBudget budget = SendBudget::Whole);
    bool sendFileFrames(SocketId target, const QByteArray &frames);
    void startHeartbeatTimer();
    void restartHeartbeatTimer();
    void stopHeartbeatTimer();

    Q_INVOKABLE void onSendFailed(SocketId socketId, quint64 serial, int error, const QString &extra);

    static ProcessorComms *s_instance;

    ProcessorCommsDelegate *m_delegate;
    ProcessorCommsSettings m_settings;
    ThreadCallQueue *m_calls = nullptr;
    HeartbeatManager *m_heartbeat = nullptr;
    QThread *m_heartbeatThread = nullptr;
    SocketId m_fileSocket = SocketIds::None;
    uint32_t m_fileRemaining = 0;
    uint16_t m_fileChunkIndex = 0;
    bool m_reading = false;
    SocketId m_peer = SocketIds::None;
    bool m_systemOnly = false;
    bool m_heartbeatOnConnection = false;
    int m_heartbeatTimer = 0;
    int m_missedHeartbeats = 0;
    int m_awaitedType = 0;
    QEventLoop *m_waitLoop = nullptr;
    int m_waitTimer = 0;
    bool m_awaitedReceived = false;
    // Lock order: m_lock is the only lock of the transport; it is never held while the delegate
    // runs or while a blocking call to the heartbeat manager waits.
    mutable RecursiveMutex m_lock;
    std::map<SocketId, TcpConnection> m_connections;
    uint64_t m_nextSerial = 1;
    std::unique_ptr<CommMessageConduit> m_conduit;
    CommMessageReceiver *m_commReceiver = nullptr;

    // Main thread only.
    std::deque<DeferredPacket> m_deferred;
    uint64_t m_deferredBytes = 0;
    std::set<SocketId> m_parked;
    SocketId m_burstSocket = SocketIds::None;
    bool m_dispatching = false;
    bool m_dispatchQueued = false;
};

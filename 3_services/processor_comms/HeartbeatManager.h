#pragma once
// Serves the heartbeat connections of management clients on a thread of its own, so that the
// connected peer is watched and answered even while the main thread is busy. A client pairs its
// heartbeat connection with its management connection by announcing one pairing id (a
// RemoteIdPacket) on both. The manager sends the peer's heartbeat connection a request every
// tick, answers the client's requests there, and closes both connections of a peer silent for
// four ticks (the management one through ProcessorComms::cleanupConnectionUsingPairingId).
//
// Limits against clients that open connections and never pair them: at most
// maxHeartbeatConnections at once (more are refused, with a log line), and a connection that has
// not announced a pairing id within heartbeatPairingTimeoutMs is closed. A null pairing id closes
// nothing on either side. One activation reads at most 64 packets of a connection.
//
// Lives on the thread that ProcessorComms creates for it; every slot runs there. ProcessorComms
// reaches it only through its call queue (calls()) and is reached back only through the
// transport's queue.

#include "processor_comms/ProcessorCommsSettings.h"
#include "processor_comms/TcpConnection.h"

#include "os/net/Socket.h"

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <vector>

class ProcessorComms;
class ThreadCallQueue;
class ProcessorCommsPacket;
class QSocketNotifier;

class HeartbeatManager : public QObject
{
    Q_OBJECT

public:
    HeartbeatManager(ProcessorComms *owner, const ProcessorCommsSettings &settings);
    ~HeartbeatManager() override;

public slots:
    // The port listened on, the first of [startPort, endPort) that could be bound; 0 for none.
    uint16_t startListening(uint16_t startPort, uint16_t endPort);
    void stopListening();
    void closeConnections();
    // Stops listening, closes every connection and stops the timers: called before the thread
    // ends.
    void shutdown();
    void createConnectionToServer(uint32_t ipAddress, uint16_t port, const QUuid &pairingId);
    void cleanupConnectionUsingPairingId(const QUuid &pairingId);
    bool checkHeartbeatConnectionExists(const QUuid &pairingId) const;
    // Watches the heartbeat connection with this pairing id; a null id only leaves the current one.
    void setConnectedPeer(const QUuid &pairingId);
    void handleConnectRequest();
    void handleData(SocketId socketId);
    // Takes over a management connection on which a HeartbeatCommsIdPacket came.
    void transferTcpConnection(const TcpConnection &connection);

public:
    // Runs calls on the manager's thread.
    ThreadCallQueue &calls() { return *m_calls; }

    // Observations for tests, on the manager's thread.
    int connectionCount() const { return int(m_connections.size()); }
    uint16_t listeningPort() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::vector<TcpConnection>::iterator findBySocket(int handle);
    bool addConnection(const Socket &socket, const TcpConnection *transferred);
    void removeConnectionBySocket(int handle);
    // As ProcessorComms::onSocketError: error 0 is a close by the other end.
    void onSocketError(int handle, int error, const QString &extra);
    bool sendPacket(int handle, const ProcessorCommsPacket &packet, int timeoutMs);
    void markPeerAlive();
    void stopTimer();
    void onHeartbeatTimer();
    void clearConnectedPeer();
    void expireUnpairedConnections();
    void queueOwnerCleanup(const QUuid &pairingId);
    bool isPeer(int handle) const;

    ProcessorComms *m_owner;
    ThreadCallQueue *m_calls;
    ProcessorCommsSettings m_settings;
    Socket m_listenSocket;
    QSocketNotifier *m_listenNotifier = nullptr;
    std::vector<TcpConnection> m_connections;
    Socket m_peerSocket;
    bool m_peerFailedAfterDisconnect = false;
    bool m_peerDisconnected = false;
    bool m_peerSocketFailed = false;
    int m_missedHeartbeats = 0;
    int m_timer = 0;
    int m_pairingTimer = 0;
    uint64_t m_nextSerial = 1;
};

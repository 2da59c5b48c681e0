#include "processor_comms/HeartbeatManager.h"

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketNames.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/ThreadCallQueue.h"

#include "os/net/SocketAddress.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr int HeartbeatPacketsPerActivation = 64;
constexpr int HeartbeatSendTimeoutMs = 50;

} // namespace

HeartbeatManager::HeartbeatManager(ProcessorComms *owner, const ProcessorCommsSettings &settings)
    : m_owner(owner), m_calls(new ThreadCallQueue(this)), m_settings(settings)
{ }

HeartbeatManager::~HeartbeatManager()
{
    shutdown();
}

uint16_t HeartbeatManager::listeningPort() const
{
    return m_listenSocket.isValid() ? m_listenSocket.localAddress().port() : 0;
}

uint16_t HeartbeatManager::startListening(uint16_t startPort, uint16_t endPort)
{
    stopListening();
    if (startPort >= endPort)
        return 0;
    for (uint32_t port = startPort; port < endPort; ++port) {
        Socket socket;
        if (!socket.create(true, SocketOption::ReuseAddress))
            return 0;
        if (socket.bind(SocketAddress::fromAddressAndPort(m_settings.listenAddress, uint16_t(port))) &&
            socket.listen(-1)) {
            socket.setOptions(SocketOption::NonBlocking, 1);
            m_listenSocket = socket;
            m_listenNotifier = new QSocketNotifier(socket.handle(), QSocketNotifier::Read, this);
            connect(m_listenNotifier, &QSocketNotifier::activated, this, &HeartbeatManager::handleConnectRequest);
            return uint16_t(port);
        }
        socket.close();
    }
    return 0;
}

void HeartbeatManager::stopListening()
{
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    m_listenSocket.close();
    m_listenSocket = Socket();
}

void HeartbeatManager::shutdown()
{
    stopListening();
    closeConnections();
    if (m_pairingTimer)
        killTimer(m_pairingTimer);
    m_pairingTimer = 0;
}

void HeartbeatManager::handleConnectRequest()
{
    while (m_listenSocket.isValid() && m_listenSocket.waitReadable(0) > 0) {
        SocketAddress from;
        Socket accepted = m_listenSocket.accept(&from);
        if (!accepted.isValid())
            break;
        addConnection(accepted, nullptr);
    }
}

bool HeartbeatManager::addConnection(const Socket &accepted, const TcpConnection *transferred)
{
    Socket socket = accepted;
    if (int(m_connections.size()) >= m_settings.maxHeartbeatConnections) {
        logMessage(LogPriorities::Warning, "Heartbeat connection from %s refused: %d heartbeat connections are open\n",
                   socket.peerAddress().toStdString(true).c_str(), int(m_connections.size()));
        socket.close();
        return false;
    }
    socket.setOptions(SocketOption::NonBlocking, 1);
    TcpConnection connection;
    if (transferred)
        connection = *transferred;
    connection.socket = socket;
    connection.serial = m_nextSerial++;
    connection.openedAtMs = monotonicMs();
    const int handle = socket.handle();
    connection.notifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
    connect(connection.notifier, &QSocketNotifier::activated, this, [this, handle] { handleData(handle); });
    m_connections.push_back(connection);
    if (connection.pairingId.isNull() && !m_pairingTimer) {
        const int checkMs = std::clamp(m_settings.heartbeatPairingTimeoutMs / 10, 10, 1000);
        m_pairingTimer = startTimer(checkMs, Qt::CoarseTimer);
    }
    return true;
}

void HeartbeatManager::transferTcpConnection(const TcpConnection &connection)
{
    if (!addConnection(connection.socket, &connection))
        return;
    // Packets may already wait behind the one that moved the connection here.
    const int handle = connection.socket.handle();
    QMetaObject::invokeMethod(
        this, [this, handle] { handleData(handle); }, Qt::QueuedConnection);
}

std::vector<TcpConnection>::iterator HeartbeatManager::findBySocket(int handle)
{
    return std::find_if(m_connections.begin(), m_connections.end(),
                        [handle](const TcpConnection &connection) { return connection.socket.handle() == handle; });
}

bool HeartbeatManager::isPeer(int handle) const
{
    return m_peerSocket.isValid() && m_peerSocket.handle() == handle;
}

void HeartbeatManager::handleData(SocketId socketId)
{
    auto found = findBySocket(socketId);
    if (found == m_connections.end())
        return;
    if (isPeer(socketId) && m_peerFailedAfterDisconnect) {
        // Kept until the peer is cleared; not read, so its notifier would only spin.
        found->notifier->setEnabled(false);
        return;
    }
    const uint64_t serial = found->serial;
    for (int count = 0; count < HeartbeatPacketsPerActivation; ++count) {
        std::unique_ptr<ProcessorCommsPacket> packet;
        if (!found->reader.readPacket(found->socket, packet)) {
            onSocketError(
                socketId, found->reader.lastError(),
                QString::asprintf("[Local]Heartbeat socket error while reading a packet on socket %d\n", socketId));
            return;
        }
        if (!packet)
            break;
        if (packet->type() == RemoteIdPacket::PacketType)
            found->pairingId = static_cast<const RemoteIdPacket &>(*packet).pairingId;
        if (isPeer(socketId)) {
            markPeerAlive();
            if (packet->type() == HeartbeatRequestPacket::PacketType) {
                sendPacket(socketId, HeartbeatResponsePacket(), HeartbeatSendTimeoutMs);
            } else if (packet->type() == DisconnectPacket::PacketType) {
                m_peerDisconnected = true;
                stopTimer();
            }
        }
        // A failed answer may have removed the connection.
        found = findBySocket(socketId);
        if (found == m_connections.end() || found->serial != serial)
            return;
    }
    // Frames read ahead wait in the reader, where the notifier does not see them.
    if (found->reader.hasBufferedFrame())
        QMetaObject::invokeMethod(
            this, [this, socketId] { handleData(socketId); }, Qt::QueuedConnection);
}

void HeartbeatManager::markPeerAlive()
{
    if (heartbeatDebugLevel >= (m_missedHeartbeats <= 1 ? 2 : 1))
        logTrace(0, "[Local]Reset missed heartbeat count\n");
    m_missedHeartbeats = 0;
    if (!m_timer)
        m_timer = startTimer(m_settings.heartbeatIntervalMs, Qt::CoarseTimer);
}

void HeartbeatManager::stopTimer()
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
    m_missedHeartbeats = 0;
}

void HeartbeatManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pairingTimer) {
        expireUnpairedConnections();
        return;
    }
    if (event->timerId() == m_timer && m_timer)
        onHeartbeatTimer();
}

void HeartbeatManager::onHeartbeatTimer()
{
    if (m_peerDisconnected)
        return;
    if (!m_peerSocket.isValid()) {
        clearConnectedPeer();
        return;
    }
    ++m_missedHeartbeats;
    if (m_missedHeartbeats > 3) {
        logMessage(LogPriorities::Critical, "[Local]Closing socket due to heartbeat timeout");
        removeConnectionBySocket(m_peerSocket.handle());
        return;
    }
    if (heartbeatDebugLevel >= (m_missedHeartbeats <= 1 ? 2 : 1))
        logTrace(0, "[Local]Sending heartbeat request (missed %d)\n", m_missedHeartbeats);
    sendPacket(m_peerSocket.handle(), HeartbeatRequestPacket(), HeartbeatSendTimeoutMs);
}

void HeartbeatManager::expireUnpairedConnections()
{
    const uint64_t nowMs = monotonicMs();
    std::vector<int> expired;
    bool unpairedLeft = false;
    for (const TcpConnection &connection : m_connections) {
        if (!connection.pairingId.isNull())
            continue;
        if (nowMs - connection.openedAtMs >= uint64_t(m_settings.heartbeatPairingTimeoutMs))
            expired.push_back(connection.socket.handle());
        else
            unpairedLeft = true;
    }
    for (int handle : expired) {
        logMessage(LogPriorities::Warning, "Heartbeat connection on socket %d closed: no pairing id within %d ms\n",
                   handle, m_settings.heartbeatPairingTimeoutMs);
        removeConnectionBySocket(handle);
    }
    if (!unpairedLeft && m_pairingTimer) {
        killTimer(m_pairingTimer);
        m_pairingTimer = 0;
    }
}

void HeartbeatManager::setConnectedPeer(const QUuid &pairingId)
{
    clearConnectedPeer();
    if (pairingId.isNull())
        return;
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [&](const TcpConnection &connection) { return connection.pairingId == pairingId; });
    if (found == m_connections.end()) {
        // The management connection claims a heartbeat connection that does not exist.
        queueOwnerCleanup(pairingId);
        return;
    }
    m_peerSocket = found->socket;
    markPeerAlive();
}

void HeartbeatManager::clearConnectedPeer()
{
    if (m_peerSocket.isValid() && !m_peerSocketFailed) {
        const int handle = m_peerSocket.handle();
        m_peerSocketFailed = true; // a failing send must not clear the peer again
        sendPacket(handle, DisconnectPacket(), HeartbeatSendTimeoutMs);
    }
    if (m_peerFailedAfterDisconnect && m_peerSocket.isValid()) {
        const auto found = findBySocket(m_peerSocket.handle());
        if (found != m_connections.end())
            queueOwnerCleanup(found->pairingId);
    }
    m_peerFailedAfterDisconnect = false;
    m_peerDisconnected = false;
    m_peerSocketFailed = false;
    m_peerSocket = Socket();
    stopTimer();
}

void HeartbeatManager::removeConnectionBySocket(int handle)
{
    if (findBySocket(handle) == m_connections.end())
        return;
    if (isPeer(handle))
        clearConnectedPeer();
    const auto found = findBySocket(handle);
    if (found == m_connections.end())
        return;
    const TcpConnection connection = *found;
    m_connections.erase(found);
    // The notifier may be the one whose activation is running.
    connection.notifier->setEnabled(false);
    connection.notifier->deleteLater();
    Socket socket = connection.socket;
    socket.close();
    queueOwnerCleanup(connection.pairingId);
}

void HeartbeatManager::cleanupConnectionUsingPairingId(const QUuid &pairingId)
{
    if (pairingId.isNull())
        return;
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [&](const TcpConnection &connection) { return connection.pairingId == pairingId; });
    if (found != m_connections.end())
        removeConnectionBySocket(found->socket.handle());
}

bool HeartbeatManager::checkHeartbeatConnectionExists(const QUuid &pairingId) const
{
    if (pairingId.isNull())
        return false;
    return std::any_of(m_connections.begin(), m_connections.end(),
                       [&](const TcpConnection &connection) { return connection.pairingId == pairingId; });
}

void HeartbeatManager::closeConnections()
{
    clearConnectedPeer();
    const std::vector<TcpConnection> connections = std::move(m_connections);
    m_connections.clear();
    for (const TcpConnection &connection : connections) {
        delete connection.notifier;
        Socket socket = connection.socket;
        socket.close();
        queueOwnerCleanup(connection.pairingId);
    }
}

void HeartbeatManager::queueOwnerCleanup(const QUuid &pairingId)
{
    if (pairingId.isNull())
        return; // a connection that never paired closes no management connection
    ProcessorComms *owner = m_owner;
    owner->calls().post([owner, pairingId] { owner->cleanupConnectionUsingPairingId(pairingId); });
}

void HeartbeatManager::onSocketError(int handle, int error, const QString &extra)
{
    if (isPeer(handle)) {
        m_peerSocketFailed = true;
        if (m_peerDisconnected) {
            // The peer said goodbye: its connection stays until the peer is cleared.
            m_peerFailedAfterDisconnect = true;
            return;
        }
    }
    if (error == 0) {
        logQString(LogPriorities::Debug,
                   tr("The heartbeat connection on socket %1 was closed by the other end").arg(handle));
    } else {
        logQString(LogPriorities::Debug,
                   tr("A network error occurred on heartbeat socket: %1 (%2)")
                       .arg(error)
                       .arg(QString::fromLocal8Bit(std::strerror(error))));
        logQString(LogPriorities::Debug, extra);
    }
    removeConnectionBySocket(handle);
}

bool HeartbeatManager::sendPacket(int handle, const ProcessorCommsPacket &packet, int timeoutMs)
{
    if (isPeer(handle) && m_peerFailedAfterDisconnect)
        return false;
    const auto found = findBySocket(handle);
    if (found == m_connections.end())
        return false;
    Socket socket = found->socket;
    const QByteArray frame = packetToByteArray(packet);
    const SocketAddress peer = socket.peerAddress();
    if (frame.isEmpty() || peer.address() == 0 || peer.port() == 0)
        return false;
    const size_t total = size_t(frame.size());
    size_t sent = 0;
    int budgetMs = timeoutMs;
    uint64_t notedMs = monotonicMs();
    // The error of the call that failed; a wait that ran out is a time-out.
    int error = 0;
    for (;;) {
        const ssize_t result = socket.send(frame.constData() + sent, total - sent);
        if (result < 0) {
            error = errno;
            break;
        }
        sent += size_t(result);
        if (sent == total)
            return true;
        const int writable = budgetMs <= 0 ? 0 : socket.waitWritable(budgetMs);
        if (writable <= 0) {
            error = writable < 0 ? errno : ETIMEDOUT;
            break;
        }
        const uint64_t nowMs = monotonicMs();
        budgetMs -= int(std::min<uint64_t>(nowMs - notedMs, uint64_t(budgetMs)));
        notedMs = nowMs;
    }
    onSocketError(
        handle, error,
        QString::asprintf("[Local]Failed to send all of the data on heartbeat socket %d - sent %d of %d bytes\n",
                          handle, int(sent), int(total)));
    return false;
}

void HeartbeatManager::createConnectionToServer(uint32_t ipAddress, uint16_t port, const QUuid &pairingId)
{
    Socket socket;
    if (!socket.create(true, 0) || socket.connect(SocketAddress::fromAddressAndPort(ipAddress, port)) != 1) {
        socket.close();
        queueOwnerCleanup(pairingId);
        return;
    }
    if (!addConnection(socket, nullptr))
        return;
    m_connections.back().pairingId = pairingId;
    const int handle = socket.handle();
    sendPacket(handle, HeartbeatCommsIdPacket(), HeartbeatSendTimeoutMs);
    RemoteIdPacket remoteId;
    remoteId.pairingId = pairingId;
    sendPacket(handle, remoteId, HeartbeatSendTimeoutMs);
}

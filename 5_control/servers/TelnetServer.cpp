#include "servers/TelnetServer.h"

#include "servers/TelnetSession.h"
#include "servers/TextCommandLine.h"

#include "remote_api/RemoteIoController.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using namespace RemoteApi;

namespace {

// Shared by every telnet server of the process, never reset; main thread only.
quint32 nextConnectionId = 0;

// What one read of a socket takes: a line too long is found within one more read.
constexpr qint64 ReadChunkBytes = 64 * 1024;

// While this much of a client's replies waits to be sent, its further lines wait in TCP: a client
// that sends without reading cannot grow the server's memory.
constexpr qint64 MaxUnsentReplyBytes = 1024 * 1024;

constexpr quint16 NoSubscriberId = 65535;

quint16 subscriberIdOf(quint32 connectionId)
{
    return quint16(connectionId & 0xFFFFu);
}

// Connections the kernel completes and holds while the main thread is busy: a burst of clients
// waits here instead of being reset (the system's own limit, net.core.somaxconn, may be lower).
constexpr int ListenBacklog = 4096;

// A listener that cannot accept (out of file descriptors) tries again after this long.
constexpr int AcceptRetryMs = 100;

// What a refused client may have sent already, read so that closing does not reset it.
constexpr int RefusalDrainBytes = 64 * 1024;

// A listening TCP socket on the address and port with the backlog above; -1 when it cannot be
// made. QHostAddress::Any is one dual-stack socket (IPv4 clients appear as ::ffff:a.b.c.d), or
// IPv4 alone where the system has no IPv6.
int listeningSocket(const QHostAddress &address, quint16 port)
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_INET;
    if (address == QHostAddress::Any || address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        ipv6->sin6_family = family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address == QHostAddress::Any ? QHostAddress(QHostAddress::AnyIPv6).toIPv6Address()
                                                              : address.toIPv6Address();
        memcpy(&ipv6->sin6_addr, &bytes, sizeof ipv6->sin6_addr);
        length = sizeof *ipv6;
    } else {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *ipv4;
    }
    int descriptor = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0 && family == AF_INET6 && address == QHostAddress::Any)
        return listeningSocket(QHostAddress::AnyIPv4, port);
    if (descriptor < 0)
        return -1;
    const int on = 1;
    const int off = 0;
    const bool made = ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        (family != AF_INET6 || address != QHostAddress::Any ||
         ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) == 0) &&
        ::bind(descriptor, reinterpret_cast<const sockaddr *>(&storage), length) == 0 &&
        ::listen(descriptor, ListenBacklog) == 0;
    if (!made) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// The client's address as the shares count it: an IPv4 client of the dual-stack socket
// (::ffff:a.b.c.d) as a.b.c.d, the scope of an IPv6 one left out.
QHostAddress clientAddress(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : QHostAddress(address.toIPv6Address());
}

bool isOwnAddress(const QHostAddress &client)
{
    return client == QHostAddress(QHostAddress::LocalHost);
}

const QByteArray TooManyConnections = "Too many connections\n";

bool unitHasPassword()
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    return properties && properties->data().hasPassword;
}

bool unitAcceptsDigest(const QByteArray &digest)
{
    const ProcessorProperties *properties = ProcessorProperties::instance();
    return properties && properties->checkAuthDigest(digest);
}

} // namespace

// The server's listener. A client that is not admitted costs no socket object: in the accept loop
// it is greeted, told "Too many connections" and closed, so a burst of thousands is answered
// without holding a descriptor for each.
class TelnetListener : public QTcpServer
{
public:
    // admit tells, from the client's address as the system gives it, whether it is served.
    explicit TelnetListener(std::function<bool(const QHostAddress &)> admit) : m_admit(std::move(admit))
    {
        connect(this, &QTcpServer::acceptError, this,
                [this] { QTimer::singleShot(AcceptRetryMs, this, [this] { resumeAccepting(); }); });
    }

    bool listenWithBacklog(const QHostAddress &address, quint16 port)
    {
        const int descriptor = listeningSocket(address, port);
        if (descriptor < 0)
            return false;
        if (!setSocketDescriptor(descriptor)) {
            ::close(descriptor);
            return false;
        }
        return true;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        QHostAddress address;
        if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &length) == 0)
            address.setAddress(reinterpret_cast<const sockaddr *>(&peer));
        if (m_admit(address)) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        refuse(int(descriptor), address);
    }

private:
    static void refuse(int descriptor, const QHostAddress &address)
    {
        char sink[4096];
        for (int drained = 0; drained < RefusalDrainBytes;) {
            const ssize_t got = ::recv(descriptor, sink, sizeof sink, MSG_DONTWAIT);
            if (got <= 0)
                break;
            drained += int(got);
        }
        const QByteArray text = TelnetSession::greetingLine(address.toString()) + TooManyConnections;
        // A fresh connection's send buffer takes the few bytes at once; a client already gone
        // misses nothing.
        ::send(descriptor, text.constData(), size_t(text.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(descriptor, SHUT_WR);
        ::close(descriptor);
    }

    std::function<bool(const QHostAddress &)> m_admit;
};

TelnetServer::TelnetServer(RemoteIoController &controller) : TelnetServer(controller, Options{}) { }

TelnetServer::TelnetServer(RemoteIoController &controller, const Options &options)
    : m_controller(controller),
      m_options(options),
      m_clock(options.clock ? *options.clock : systemWaitClock()),
      m_lockOut(m_clock),
      m_listener(std::make_unique<TelnetListener>([this](const QHostAddress &peer) { return admit(peer); }))
{
    connect(m_listener.get(), &QTcpServer::newConnection, this, &TelnetServer::onNewConnection);
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, &TelnetServer::recheckLogins);
}

// The sockets go with the listener; none may call back into this half-destroyed server. The
// controller outlives its servers and drops the subscriptions with the rest of its state.
TelnetServer::~TelnetServer()
{
    for (auto &[id, connection] : m_connections) {
        connection.socket->disconnect(this);
        connection.session->end();
    }
    m_connections.clear();
    for (QTcpSocket *socket : m_listener->findChildren<QTcpSocket *>())
        socket->disconnect(this);
    m_listener->disconnect(this);
}

std::unique_ptr<ProtocolServer> TelnetServer::create(RemoteIoController &controller)
{
    return std::make_unique<TelnetServer>(controller);
}

void TelnetServer::start()
{
    if (!m_listener->isListening())
        m_listener->listenWithBacklog(m_options.address, m_options.port);
}

void TelnetServer::stop()
{
    m_listener->close();
    while (!m_connections.empty()) {
        QTcpSocket *socket = m_connections.begin()->second.socket;
        drop(m_connections.begin());
        socket->abort();
    }
}

bool TelnetServer::isRunning()
{
    return m_listener->isListening();
}

quint16 TelnetServer::listeningPort() const
{
    return m_listener->isListening() ? m_listener->serverPort() : 0;
}

std::vector<quint32> TelnetServer::connectionIds() const
{
    std::vector<quint32> ids;
    for (const auto &entry : m_connections)
        ids.push_back(entry.first);
    return ids;
}

void TelnetServer::publish(quint16 connectionId, const PathElementList &, const QJsonObject &json)
{
    for (const auto &[id, connection] : m_connections) {
        if (subscriberIdOf(id) == connectionId) {
            connection.socket->write(QJsonDocument(json).toJson());
            return;
        }
    }
}

bool TelnetServer::admit(const QHostAddress &peer)
{
    const QHostAddress client = clientAddress(peer);
    if (!isOwnAddress(client) && connectionsOf(client) >= MaxConnectionsPerAddress)
        return false;
    if (int(m_connections.size()) < MaxConnections)
        return true;
    // At most 16 connections: a look at each is cheap beside the accept.
    const uint64_t nowMs = m_clock.nowMs();
    auto chosen = m_connections.end();
    int chosenShare = 0;
    for (auto entry = m_connections.begin(); entry != m_connections.end(); ++entry) {
        const Connection &connection = entry->second;
        if (connection.peer == client || nowMs - connection.acceptedMs < StartTimeoutMs || started(connection))
            continue;
        const int share = connectionsOf(connection.peer);
        if (chosen == m_connections.end() || share > chosenShare ||
            (share == chosenShare && connection.acceptedMs < chosen->second.acceptedMs)) {
            chosen = entry;
            chosenShare = share;
        }
    }
    if (chosen == m_connections.end())
        return false;
    QTcpSocket *socket = chosen->second.socket;
    drop(chosen);
    socket->write(TooManyConnections);
    socket->flush();
    socket->abort();
    return true;
}

int TelnetServer::connectionsOf(const QHostAddress &peer) const
{
    int count = 0;
    for (const auto &entry : m_connections)
        count += entry.second.peer == peer ? 1 : 0;
    return count;
}

bool TelnetServer::started(const Connection &connection) const
{
    return connection.hasSent && (!unitHasPassword() || connection.session->loggedIn());
}

void TelnetServer::drop(std::map<quint32, Connection>::iterator entry)
{
    const quint32 id = entry->first;
    QTcpSocket *socket = entry->second.socket;
    entry->second.session->end();
    // Out of the map first: dropping a subscriber may reach back into this server.
    m_connections.erase(entry);
    socket->disconnect(this);
    socket->deleteLater();
    m_controller.removeSubscriber(Subscriber{ServerKind::Telnet, subscriberIdOf(id)});
}

void TelnetServer::onNewConnection()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        // Qt stops reading from the system once this much is held, so a flood waits in TCP.
        socket->setReadBufferSize(ReadChunkBytes);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::stateChanged, this,
                [this, socket](QAbstractSocket::SocketState state) { onSocketStateChanged(socket, state); });
        const quint32 id = takeConnectionId();
        const QPointer<QTcpSocket> guarded(socket);
        TelnetSession::Hooks hooks;
        hooks.runCommand = [this, id, address = peer.toLatin1()](const QString &line) {
            return runTextCommandLine(m_controller, line, ServerKind::Telnet, subscriberIdOf(id), address);
        };
        hooks.passwordRequired = &unitHasPassword;
        hooks.checkDigest = &unitAcceptsDigest;
        hooks.write = [guarded](const QByteArray &bytes) {
            if (guarded)
                guarded->write(bytes);
        };
        hooks.close = [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        };
        auto session = std::make_shared<TelnetSession>(std::move(hooks), m_lockOut, peer.toLatin1());
        m_connections[id] = Connection{socket, session, clientAddress(socket->peerAddress()), m_clock.nowMs(), false};
        session->greet(peer);
    }
}

quint32 TelnetServer::takeConnectionId()
{
    // At most MaxConnections ids are in use, so few are skipped.
    while (true) {
        const quint32 id = nextConnectionId++;
        const quint16 subscriberId = subscriberIdOf(id);
        if (subscriberId == NoSubscriberId)
            continue;
        bool inUse = false;
        for (const auto &entry : m_connections)
            inUse = inUse || subscriberIdOf(entry.first) == subscriberId;
        if (!inUse)
            return id;
    }
}

void TelnetServer::onReadyRead(QTcpSocket *socket)
{
    const qint64 id = connectionIdOf(socket);
    if (id < 0)
        return;
    Connection &connection = m_connections[quint32(id)];
    connection.hasSent = connection.hasSent || socket->bytesAvailable() > 0;
    // Held here: a command may close the connection, or stop the server, while its lines run.
    const std::shared_ptr<TelnetSession> session = connection.session;
    // A nested event loop inside a command: the outer call reads what came meanwhile.
    if (session->busy())
        return;
    const QPointer<QTcpSocket> guarded(socket);
    while (guarded && !session->ended() && connectionIdOf(socket) == id && guarded->bytesAvailable() > 0 &&
           guarded->bytesToWrite() < MaxUnsentReplyBytes)
        session->receive(guarded->read(ReadChunkBytes));
    // The replies leave now, before the event loop turns: a request queued by a command (a reboot)
    // runs only after its reply is with the client.
    if (guarded)
        guarded->flush();
}

void TelnetServer::onSocketStateChanged(QTcpSocket *socket, QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    const qint64 id = connectionIdOf(socket);
    if (id >= 0)
        drop(m_connections.find(quint32(id)));
}

qint64 TelnetServer::connectionIdOf(const QTcpSocket *socket) const
{
    for (const auto &[id, connection] : m_connections) {
        if (connection.socket == socket)
            return qint64(id);
    }
    return -1;
}

void TelnetServer::recheckLogins()
{
    for (const auto &entry : m_connections)
        entry.second.session->recheckLogin();
}

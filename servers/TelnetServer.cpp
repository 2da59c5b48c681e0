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

TelnetServer::TelnetServer(RemoteIoController &controller) : TelnetServer(controller, Options{}) { }

TelnetServer::TelnetServer(RemoteIoController &controller, const Options &options)
    : m_controller(controller),
      m_options(options),
      m_lockOut(options.clock ? *options.clock : systemWaitClock()),
      m_listener(std::make_unique<QTcpServer>())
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
        m_listener->listen(m_options.address, m_options.port);
}

void TelnetServer::stop()
{
    m_listener->close();
    // Taken out first: dropping a subscriber may reach back into this server.
    std::map<quint32, Connection> dropped;
    dropped.swap(m_connections);
    for (auto &[id, connection] : dropped) {
        connection.socket->disconnect(this);
        connection.session->end();
        connection.socket->abort();
        connection.socket->deleteLater();
        m_controller.removeSubscriber(Subscriber{ServerKind::Telnet, subscriberIdOf(id)});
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

void TelnetServer::onNewConnection()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        if (int(m_connections.size()) >= MaxConnections) {
            socket->write((peer + QStringLiteral(" connected to server!\n")).toLatin1());
            refuse(socket);
            continue;
        }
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
        m_connections[id] = Connection{socket, session};
        session->greet(peer);
    }
}

void TelnetServer::refuse(QTcpSocket *socket)
{
    socket->write("Too many connections\n");
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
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
    // Held here: a command may close the connection, or stop the server, while its lines run.
    const std::shared_ptr<TelnetSession> session = m_connections[quint32(id)].session;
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
    if (id < 0)
        return;
    const auto entry = m_connections.find(quint32(id));
    entry->second.session->end();
    m_connections.erase(entry);
    socket->disconnect(this);
    socket->deleteLater();
    m_controller.removeSubscriber(Subscriber{ServerKind::Telnet, subscriberIdOf(quint32(id))});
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

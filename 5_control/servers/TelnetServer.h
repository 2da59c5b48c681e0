#pragma once
// The telnet front end of the remote-control API (server kind 2): text command lines over plain
// TCP, on port 23 of every local address by default, without telnet option negotiation. A client
// is greeted with "<its address> connected to server!"; each line it sends runs as one command
// (TelnetSession) and is answered with the response's text form, without a terminator. A change
// of an endpoint the client subscribed to arrives as the value's indented JSON document.
//
// At most MaxConnections clients are served at once: a further one is greeted, told "Too many
// connections" and closed, straight from the accept loop. The listen backlog holds a burst of
// thousands of connections while the main thread is busy, so none of them is reset. When the unit has a processor
// password a client must log in first; the server keeps its own lock-out table of failed logins by address. A client's
// lines are not read while 1 MiB of its replies waits to be sent.
//
// Connection ids come from one counter shared by every telnet server of the process; an id whose
// low 16 bits (the subscriber's id) belong to a connection still open, or are 65535, is skipped,
// so a notification reaches only the connection that subscribed. A connection that closes, and
// every connection at stop(), has its subscriptions removed at the controller.
//
// Main thread: the listener's and the sockets' signals and the commands run there.

#include "remote_api/controller/LoginLockOut.h"

#include "remote_api/controller/ProtocolServer.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class RemoteIoController;
class TelnetListener;
class TelnetSession;
class WaitClock;

class TelnetServer : public QObject, public ProtocolServer
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 16;

    struct Options
    {
        // 0 lets the system choose (listeningPort tells which).
        quint16 port = 23;
        QHostAddress address = QHostAddress::Any;
        // The clock of the login lock-out; null is the system's.
        WaitClock *clock = nullptr;
    };

    explicit TelnetServer(RemoteIoController &controller);
    TelnetServer(RemoteIoController &controller, const Options &options);
    ~TelnetServer() override;
    TelnetServer(const TelnetServer &) = delete;
    TelnetServer &operator=(const TelnetServer &) = delete;

    // The factory the controller uses for kind 2: port 23 on every address.
    static std::unique_ptr<ProtocolServer> create(RemoteIoController &controller);

    void start() override;
    void stop() override;
    bool isRunning() override;
    void publish(quint16 connectionId, const RemoteApi::PathElementList &path, const QJsonObject &json) override;

    // The port listened on while running, else 0.
    quint16 listeningPort() const;
    // The ids of the connections served, in order.
    std::vector<quint32> connectionIds() const;

private:
    struct Connection
    {
        QTcpSocket *socket = nullptr;
        std::shared_ptr<TelnetSession> session;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onSocketStateChanged(QTcpSocket *socket, QAbstractSocket::SocketState state);
    // The id under which the socket is held, -1 when it is not.
    qint64 connectionIdOf(const QTcpSocket *socket) const;
    quint32 takeConnectionId();
    void recheckLogins();

    RemoteIoController &m_controller;
    Options m_options;
    LoginLockOut m_lockOut;
    std::unique_ptr<TelnetListener> m_listener;
    std::map<quint32, Connection> m_connections;
};

#pragma once
// The telnet front end of the remote-control API (server kind 2): text command lines over plain
// TCP, on port 23 of every local address by default, without telnet option negotiation. A client
// is greeted with "<its address> connected to server!"; each line it sends runs as one command
// (TelnetSession) and is answered with the response's text form, without a terminator. A change
// of an endpoint the client subscribed to arrives as the value's indented JSON document.
//
// At most MaxConnections clients are served at once, and at most MaxConnectionsPerAddress of them
// from one client address (the unit's own 127.0.0.1 has no share of its own: no packet from outside
// carries it). A client past either bound is greeted, told "Too many connections" and closed,
// straight from the accept loop; but while every place is taken, a connection that has not started
// StartTimeoutMs after it was accepted (it has sent nothing, or, while the unit has a processor
// password, has not logged in) gives way to a client from another address: one of the address that
// holds the most, the longest held of them, is told "Too many connections" and closed. A client that
// has started keeps its place however long it stays silent. The listen backlog holds a burst of
// thousands of connections while the main thread is busy, so none of them is reset. When the unit
// has a processor password a client must log in first; the server keeps its own lock-out table of
// failed logins by address. A client's lines are not read while 1 MiB of its replies waits to be
// sent.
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

#include <cstdint>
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
    static constexpr int MaxConnectionsPerAddress = MaxConnections / 2;
    // Time enough to type a password at a prompt.
    static constexpr uint64_t StartTimeoutMs = 30000;

    struct Options
    {
        // 0 lets the system choose (listeningPort tells which).
        quint16 port = 23;
        QHostAddress address = QHostAddress::Any;
        // The clock of the login lock-out and of the start time-out; null is the system's.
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
        // The client's address, IPv4 ones (also mapped into IPv6) in their IPv4 form.
        QHostAddress peer;
        uint64_t acceptedMs = 0;
        bool hasSent = false;
    };

    // Whether a new client from the address is served, after closing the connection whose place it
    // takes.
    bool admit(const QHostAddress &peer);
    int connectionsOf(const QHostAddress &peer) const;
    bool started(const Connection &connection) const;
    // Forgets the connection and schedules its socket for deletion.
    void drop(std::map<quint32, Connection>::iterator entry);
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onSocketStateChanged(QTcpSocket *socket, QAbstractSocket::SocketState state);
    // The id under which the socket is held, -1 when it is not.
    qint64 connectionIdOf(const QTcpSocket *socket) const;
    quint32 takeConnectionId();
    void recheckLogins();

    RemoteIoController &m_controller;
    Options m_options;
    WaitClock &m_clock;
    LoginLockOut m_lockOut;
    std::unique_ptr<TelnetListener> m_listener;
    std::map<quint32, Connection> m_connections;
};

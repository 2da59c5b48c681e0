#pragma once
// The in-process command channel of the unit's on-screen console: each client is an output
// callback registered as one connection. A line typed on a connection is parsed with the text
// command syntax, run through the controller on the calling thread and answered through that
// connection's callback in one text; a subscription made on a connection is delivered to it as
// "path/elements : {compact JSON}".
//
// Connections outlive stop and start (a stopped server answers "Server not running" and
// publishes nothing). Unregistering a connection drops its subscriptions at the controller, so a
// later connection given the same id hears nothing of them; ids still in use are skipped when a
// new one is handed out, and 65535 (no connection) is never handed out.
//
// Main thread only; the callbacks are called synchronously, from handleLine and from publish.

#include "remote_api/controller/ProtocolServer.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class RemoteIoController;

class LocalConsoleServer : public ProtocolServer
{
public:
    using Output = std::function<void(const QString &text)>;
    // The connection id registerConnection answers when every id is in use.
    static constexpr quint16 NoConnection = 65535;

    explicit LocalConsoleServer(RemoteIoController &controller);
    ~LocalConsoleServer() override;
    LocalConsoleServer(const LocalConsoleServer &) = delete;
    LocalConsoleServer &operator=(const LocalConsoleServer &) = delete;

    // The factory the controller uses for kind 0.
    static std::unique_ptr<ProtocolServer> create(RemoteIoController &controller);

    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() override { return m_running; }
    void publish(quint16 connectionId, const RemoteApi::PathElementList &path, const QJsonObject &json) override;

    // The new connection's id, or NoConnection (and nothing stored) when all ids are taken.
    quint16 registerConnection(Output output);
    // Removes the connection and its subscriptions; an unknown id is ignored.
    void unregisterConnection(quint16 connectionId);
    // Runs one command line of the connection and writes the reply to it; an unknown id is
    // ignored.
    void handleLine(quint16 connectionId, const QString &line);

private:
    RemoteIoController &m_controller;
    bool m_running = false;
    quint16 m_nextConnectionId = 0;
    std::map<quint16, Output> m_connections;
};

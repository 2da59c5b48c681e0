#include "servers/LocalConsoleServer.h"

#include "servers/TextCommandLine.h"

#include "remote_api/RemoteIoController.h"

#include <QJsonDocument>

using namespace RemoteApi;

LocalConsoleServer::LocalConsoleServer(RemoteIoController &controller) : m_controller(controller) { }

// The callbacks are discarded uncalled. The controller outlives its servers, so the
// subscriptions of connections still open are dropped with the rest of its state.
LocalConsoleServer::~LocalConsoleServer() = default;

std::unique_ptr<ProtocolServer> LocalConsoleServer::create(RemoteIoController &controller)
{
    return std::make_unique<LocalConsoleServer>(controller);
}

quint16 LocalConsoleServer::registerConnection(Output output)
{
    // 65535 stands for "no connection" in a subscriber, so it is never a connection's id.
    if (m_connections.size() >= NoConnection)
        return NoConnection;
    quint16 id = m_nextConnectionId;
    while (id == NoConnection || m_connections.count(id))
        id = quint16(id + 1);
    m_nextConnectionId = quint16(id + 1);
    m_connections.emplace(id, std::move(output));
    return id;
}

void LocalConsoleServer::unregisterConnection(quint16 connectionId)
{
    if (m_connections.erase(connectionId) == 0)
        return;
    m_controller.removeSubscriber(Subscriber{ServerKind::LocalConsole, connectionId});
}

void LocalConsoleServer::handleLine(quint16 connectionId, const QString &line)
{
    const auto connection = m_connections.find(connectionId);
    if (connection == m_connections.end())
        return;
    // A copy: the reply's callback may unregister the connection (a window closing on it).
    const Output output = connection->second;
    if (!m_running) {
        output(QStringLiteral("Server not running"));
        return;
    }
    output(runTextCommandLine(m_controller, line, ServerKind::LocalConsole, connectionId));
}

void LocalConsoleServer::publish(quint16 connectionId, const PathElementList &path, const QJsonObject &json)
{
    if (!m_running)
        return;
    const auto connection = m_connections.find(connectionId);
    if (connection == m_connections.end())
        return;
    const Output output = connection->second;
    output(joinPath(path, nullptr, QLatin1Char('/')) + QStringLiteral(" : ") +
           QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

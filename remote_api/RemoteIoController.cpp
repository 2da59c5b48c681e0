/*
 * Keeps the server kinds given at construction apart from the kinds now running, and appends a
 * line to one call list as its methods are called. Publishing depends on the running set, so it
 * leaves a line only between creation and removal of the servers.
 */
#include "remote_api/RemoteIoController.h"

RemoteIoController::RemoteIoController(const std::set<int> &serverKinds) : m_serverKinds(serverKinds) { }

RemoteIoController::~RemoteIoController() = default;

void RemoteIoController::createServers()
{
    // The set is replaced, not added to, so calling this twice leaves the same kinds running.
    m_running = m_serverKinds;
    record(QStringLiteral("createServers"));
}

void RemoteIoController::removeAllServers()
{
    m_running.clear();
    record(QStringLiteral("removeAllServers"));
}

void RemoteIoController::setProcessorName(const QString &name)
{
    m_processorName = name;
    record(QStringLiteral("processorName ") + name);
}

void RemoteIoController::stopSubscriptions()
{
    record(QStringLiteral("stopSubscriptions"));
}

void RemoteIoController::publishChanges()
{
    if (runsServer(StackingServer))
        record(QStringLiteral("publishChanges"));
}

void RemoteIoController::notifyValue(quint32 valueId)
{
    record(QStringLiteral("notifyValue %1").arg(valueId));
}

void RemoteIoController::onPanelsChanged()
{
    record(QStringLiteral("onPanelsChanged"));
}

void RemoteIoController::onConfiguredFixturesChanged()
{
    record(QStringLiteral("onConfiguredFixturesChanged"));
}

void RemoteIoController::ipControlProfileChanged()
{
    record(QStringLiteral("ipControlProfileChanged"));
    // A second line follows only while the stacking server runs.
    publishChanges();
}

void RemoteIoController::stackingPropertiesChanged()
{
    record(QStringLiteral("stackingPropertiesChanged"));
}

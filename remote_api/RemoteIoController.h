#pragma once
// What the application object asks of the remote-control controller: it is made with the set of
// protocol-server kinds to run, creates and removes those servers, follows the processor name,
// stops the subscriptions of a closed project, publishes changes to stacked peers, notifies its
// subscribers of changed remote-control values, recounts its panel and configured-fixture figures
// and takes the project's IP control profile and stacking settings.
//
// This implementation serves no protocol yet: it records every call as a line ("createServers",
// "removeAllServers", "processorName <name>", "stopSubscriptions", "publishChanges",
// "notifyValue <id>", "onPanelsChanged", "onConfiguredFixturesChanged", "ipControlProfileChanged",
// "stackingPropertiesChanged"), so the application's use of it can be checked; the controller of
// the remote-control endpoints replaces the bodies.
//
// Main thread.

#include <QString>
#include <QStringList>

#include <set>

class RemoteIoController
{
public:
    // Protocol-server kinds.
    static constexpr int LocalConsoleServer = 0;
    static constexpr int WebServer = 1;
    static constexpr int TelnetServer = 2;
    static constexpr int StackingServer = 4;

    explicit RemoteIoController(const std::set<int> &serverKinds);
    virtual ~RemoteIoController();
    RemoteIoController(const RemoteIoController &) = delete;
    RemoteIoController &operator=(const RemoteIoController &) = delete;

    const std::set<int> &serverKinds() const { return m_serverKinds; }
    bool runsServer(int kind) const { return m_running.count(kind) != 0; }

    // Creates the servers of the kinds given at construction.
    virtual void createServers();
    virtual void removeAllServers();
    virtual void setProcessorName(const QString &name);
    virtual void stopSubscriptions();
    // Sends the stacked peers what changed, when the stacking server runs.
    virtual void publishChanges();
    virtual void notifyValue(quint32 valueId);
    // Recounts the two panel figures over the project's Panel objects: value 230 is notified when
    // the first changed (or was not counted yet), value 111 when the second did.
    virtual void onPanelsChanged();
    // Recounts the configured fixtures: value 2 is notified when the count differs from the one
    // last reported.
    virtual void onConfiguredFixturesChanged();
    virtual void ipControlProfileChanged();
    virtual void stackingPropertiesChanged();

    const QStringList &calls() const { return m_calls; }

protected:
    void record(const QString &call) { m_calls << call; }

private:
    std::set<int> m_serverKinds;
    std::set<int> m_running;
    QString m_processorName;
    QStringList m_calls;
};

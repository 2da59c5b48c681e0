#pragma once
// The processor's remote control as the application object drives it: the controller, held by
// value, plus what belongs to the processor. The project's IP control profile switches the web
// and telnet servers, its stacking settings the stacking server; the three device counts and the
// blackout fade time are published to subscribers when they change, other project changes are
// handed to the stacking server.
//
// The online and error counts walk every panel with a fixture-template lookup each, so they are
// cached until the panel array changes or another project is opened or closed.
//
// Main thread, without locks: the application calls it from its start-up, shutdown and project
// handling and from archive change notifications.

#include "remote_api/RemoteIoController.h"

#include "archive/ObjectChangeSignal.h"

#include <QString>

#include <set>

class IpControlProfile;
class StackingProperties;

class LocalRemoteIoController
{
public:
    // Installs the endpoint registry; an exception of that leaves the constructor.
    explicit LocalRemoteIoController(const std::set<int> &ipControlServerKinds,
                                     const RemoteIoController::Services &services = {});
    LocalRemoteIoController(const LocalRemoteIoController &) = delete;
    LocalRemoteIoController &operator=(const LocalRemoteIoController &) = delete;

    RemoteIoController &remoteIo() { return controller; }
    const std::set<int> &serverKinds() const { return ipControlServerKinds; }

    // Makes the servers of the IP control kinds, stopped; a kind with a server keeps it.
    void createServers();
    ProtocolServer *server(quint8 kind) const { return controller.server(kind); }
    // Deletes every server, running or not.
    void removeAllServers();
    void setProcessorName(const QString &name);

    void onProjectOpened();
    void onProjectClosed();
    void applyIpControlProfile(const IpControlProfile &profile);
    void onIpControlProfileChanged(const Archive::ObjectChangeSignal &change);
    void applyStackingProperties(const StackingProperties &properties);
    // The application delivers it one event-loop pass after the change.
    void onStackingPropertiesChanged(const Archive::ObjectChangeSignal &change);

    // ---- Device counts: panels with a template in the fixture library whose class is neither a
    // root node nor a distribution unit; of those with any template, the ones reporting an error;
    // the associated-device count of the configured fixtures (read at every call). The controller
    // reads them through its device counter (devices/statistics).
    quint32 onlineDeviceCount();
    quint32 errorDeviceCount();
    quint32 associatedDeviceCount();

    // ---- Change watchers.
    void onPanelsChanged();
    void onConfiguredFixturesChanged();
    void onProjectPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void onFixtureTemplatesChanged();
    void onSpectrelStateChanged();
    void onEditPresetChanged();
    void onMirelModeDataChanged();
    void onVideoModeStateChanged();
    void onVideoPropertiesChanged();

private:
    void invalidateCounts();

    RemoteIoController controller;
    bool onlineCountValid = false;
    quint32 onlineCount = 0;
    quint32 associatedCount = 0;
    bool errorCountValid = false;
    quint32 errorCount = 0;
    std::set<int> ipControlServerKinds;
};

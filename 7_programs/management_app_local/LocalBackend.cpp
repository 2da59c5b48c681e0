// The back end of the unit: its start at launch, its per-project start and stop, its restart, the
// front-panel buttons and the ordered shutdown.
#include "management_app_local/LocalManagementApp.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "appengine/redundancy/ProcessorRedundancyManager.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "artnet/ArtNetNode.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "fixture_library/FixtureLibrary.h"
#include "hardware/BoardControllers.h"
#include "hardware/BoardServices.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "management_app_local/ReplyPackets.h"
#include "notifications_dispatch/EmailClient.h"
#include "panel_comms/BlockReadManager.h"
#include "panel_comms/FixtureLibraryPanelFirmware.h"
#include "panel_comms/PanelController.h"
#include "panel_comms/PanelControllerChannel.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "processor_comms/SharedItemModelServer.h"
#include "processor_status/ProcessorStatus.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "sacn/SacnTransport.h"
#include "servers/LocalConsoleServer.h"
#include "servers/StackingServer.h"
#include "servers/TelnetServer.h"
#include "servers/WebServer.h"
#include "session_archive/SessionArchive.h"
#include "topology/TopologyDiscovery.h"
#include "video_engine/VideoEngine.h"
#include "vortan_core/Log.h"
#include "vortan_core/LoggingMessageHandler.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/console/ConsoleWindow.h"
#include "widgets/file_browser/RemovableMedia.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Reads the archive's object as a T, turning an archive exception into a null pointer. Callers
// test the result and keep their defaults when it is null.
template<class T> std::shared_ptr<const T> committed(const Archive::ObjectRef &ref)
{
    try {
        return Archive::getObject(ref).shareAs<T>();
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// Progress callback that ignores its figures and just lets the event loop run, so the main thread
// stays responsive during long work.
void processEventsOnly(uint64_t, uint64_t, void *)
{
    QCoreApplication::processEvents();
}

// A temporary folder below /tmp/<name>; null (logged) when the folder cannot be made.
QTemporaryDir *makeTemporaryFolder(const QString &name)
{
    const QString parent = temporaryDirectory() + QLatin1Char('/') + name;
    if (!QDir().mkpath(parent)) {
        logMessage(LogPriorities::Error, "Cannot create the folder %s", qPrintable(parent));
        return nullptr;
    }
    // QTemporaryDir replaces the XXXXXX with random characters and removes the folder when the
    // object is deleted. The caller owns the returned object.
    auto *folder = new QTemporaryDir(QDir(parent).absolutePath() + QStringLiteral("/XXXXXX"));
    if (!folder->isValid()) {
        logMessage(LogPriorities::Error, "Cannot create a temporary folder in %s: %s", qPrintable(parent),
                   qPrintable(folder->errorString()));
        delete folder;
        return nullptr;
    }
    return folder;
}

void logShutdownStep(const char *step)
{
    logMessage(LogPriorities::Info, "Shutdown: %s", step);
}

} // namespace

// Builds the back end from the bottom up: platform, fixture library, processor comms, firmware
// library, then the parts that need the hardware (panel controller, engine, model servers, remote
// control). Without initialised hardware that last group is left out, so their members can be null
// and the other methods test them before use. The tick timer starts in both cases.
bool LocalManagementApp::startBackend(ProgressReporter &progress)
{
    // Six steps, one for each advance(1) at this level; the hardware part opens a nested stage of
    // two inside the last of them.
    progress.beginStage(6, 0);
    const uint16_t productType = Hardware::productType();
    // Product type 7 selects platform 3, 9 selects 6 and every other value 7. It comes first
    // because platformDefinition() is read below for the model id, the controller mode and the
    // feature flags.
    selectPlatform(productType == 7 ? 3 : productType == 9 ? 6 : 7, false);
    progress.advance(1);

    if (FixtureLibrary::instance() && m_fixtureLibrary) {
        LoggingMessageHandler messages(LogPriorities::Warning);
        m_fixtureLibrary->loadLibrary(progress, &messages);
    }
    progress.advance(1);

    // A copy taken once: the comms, the redundancy manager and the remote control are all given
    // the values of this moment. Without a ProcessorProperties instance they get the defaults.
    const ProcessorProperties::Data properties =
        ProcessorProperties::instance() ? ProcessorProperties::instance()->data() : ProcessorProperties::Data();
    auto *comms = LocalProcessorComms::create(m_managementInterfaceIndex, this, properties, m_commsSettings);
    progress.advance(1);
    // The unique connection keeps a second start from having onClientChanged run twice for one
    // change of peer.
    connect(comms, &ProcessorComms::peerChanged, this, &LocalManagementApp::onClientChanged, Qt::UniqueConnection);
    startArchiveReplication();

    if (engine().sessionArchive)
        engine().sessionArchive->startSynchronisation();
    progress.advance(1);

    if (!m_backendProgress)
        m_backendProgress = new ProgressReporter(processEventsOnly, nullptr, this);
    // Firmware packages are checked for the model of this unit.
    if (const auto model = platformDefinition())
        ProcessorFirmwareLibrary::setModelIdProvider([id = int(model->platformType())] { return id; });
    // Created after the model id provider is set. The provider holds the id by value, so it does
    // not depend on the definition object staying alive.
    ProcessorFirmwareLibrary::createInstance();
    progress.advance(1);

    if (isHardwareInitialised()) {
        progress.beginStage(2);
        const auto definition = platformDefinition();
        // Mode 2 is for the Varro platform; other platforms, and a unit without a definition, get
        // 1.
        const quint32 mode = definition && definition->platformType() == PlatformType::Varro ? 2 : 1;
        // The controller takes the panel firmware it delivers from the packs of the fixture library.
        m_panelFirmware = std::make_unique<FixtureLibraryPanelFirmware>(m_fixtureLibrary);
        // The controller gets a plain pointer to the firmware source, which must therefore outlive
        // it; shutdownBackend() deletes the controller first and resets the source afterwards.
        m_panelController = new PanelController(m_panelInterfaceIndices, mode, m_panelFirmware.get(), this);
        m_blockTransactions = std::make_shared<BlockTransactionManager>(m_panelController);
        delete m_blockReads;
        m_blockReads = new ParallelVeridelBlockReadManager(m_blockTransactions);
        // The chain built here is discovery on channel on controller, and block reads on
        // transactions on controller. Teardown has to run from the outer ends inwards.
        m_topologyChannel = std::make_unique<PanelControllerChannel>(*m_panelController);
        delete m_topologyDiscovery;
        m_topologyDiscovery = new TopologyDiscovery(m_topologyChannel.get(), definition, this);

        if (definition && (definition->features & RedundancyTrunkCapability) && engine().redundancyManager) {
            engine().redundancyManager->openTrunkInterfaces();
            engine().redundancyManager->setProcessorName(properties.userName);
        }
        // The engine's live control reads the unit's Art-Net node and sACN transport.
        VideoEngine::Links engineLinks = VideoEngine::Links::unit();
        engineLinks.receivers.artNet = &unitArtNetNode();
        engineLinks.receivers.sacn = &unitSacnTransport();
        createVideoEngine(2, productType, m_managementInterfaceIndex, std::move(engineLinks));
        if (m_fixtureLibrary) {
            if (auto *firmware = ProcessorFirmwareLibrary::instance()) {
                // Indexing results of the firmware library are held from just before the fixture
                // library sends its packs until they are sent. The two connections form a pair:
                // without the second one the results would stay held.
                connect(m_fixtureLibrary, &ServerFixtureLibrary::packsAboutToBeSent, firmware,
                        &ProcessorFirmwareLibrary::holdIndexingResults, Qt::UniqueConnection);
                connect(m_fixtureLibrary, &ServerFixtureLibrary::packsSent, firmware,
                        &ProcessorFirmwareLibrary::releaseIndexingResults, Qt::UniqueConnection);
            }
        }
        if (auto *firmware = ProcessorFirmwareLibrary::instance())
            m_firmwareLibraryServer = new SharedItemModelServer(firmware, 1, this);

        delete m_importFilesFolder;
        m_importFilesFolder = makeTemporaryFolder(QStringLiteral("import_files"));
        // The flag follows the folder: makeTemporaryFolder() returns null when it could not make
        // one, and the start goes on without it.
        m_importFolderValid = m_importFilesFolder != nullptr;
        delete m_projectImportExportFolder;
        m_projectImportExportFolder = makeTemporaryFolder(QStringLiteral("project_import_export"));

        progress.setPosition(1);
        progress.setText(tr("Loading Projects"));
        if (!ProjectLibrary::instance())
            ProjectLibrary::create();
        m_projectLibraryServer = new SharedItemModelServer(
            ProjectLibrary::instance(), std::vector<int32_t>{Qt::UserRole + 1, Qt::UserRole + 2}, 0, this);

        // The window was built on the console server of the remote control, so it goes before the
        // controller that owns that server.
        delete m_consoleWindow;
        m_consoleWindow = nullptr;
        delete m_remoteIo;
        // The services are functions, so the remote control asks for the project file name, the
        // status or the serial number when it needs them, rather than keeping values from the
        // launch.
        RemoteIoController::Services remoteServices;
        remoteServices.serialNumber = [] { return Hardware::serialNumber(); };
        remoteServices.outcomeEvent = [](bool success) { return new RemoteIoMessageReceivedEvent(success); };
        remoteServices.softwareVersion = [] { return applicationSoftwareVersion(); };
        remoteServices.projectFileName = [this] { return projectFileName(); };
        remoteServices.processorStatus = [this]() -> const ProcessorStatus * { return engine().processorStatus(); };
        // The controller runs it from the event loop, after the reply; the requests of the remote
        // control name no management client (SocketIds::None), so no response packet goes out.
        remoteServices.powerRequest = [this](RemoteIoController::PowerAction action, const QByteArray &digest) {
            const bool shutdown = action == RemoteIoController::PowerAction::Shutdown;
            // An empty digest means that no password came with the request and takes the plain
            // path; otherwise the digest goes to the password variant of the same action, which
            // has to check it.
            if (digest.isEmpty()) {
                shutdown ? handleShutdownRequest(SocketIds::None) : handleRebootRequest(SocketIds::None);
                return;
            }
            shutdown ? handleShutdownPasswordRequest(SocketIds::None, digest)
                     : handleRebootPasswordRequest(SocketIds::None, digest);
        };
        remoteServices.requestFailover = [this] { return requestFailover(); };
        m_remoteIo = new LocalRemoteIoController({RemoteIoController::WebServer, RemoteIoController::TelnetServer},
                                                 remoteServices);
        // The factories must be in place before createServers() below, which makes the servers
        // with them. Registering a factory does not by itself select that kind of server.
        m_remoteIo->remoteIo().setServerFactory(RemoteIoController::LocalConsoleServer, &LocalConsoleServer::create);
        m_remoteIo->remoteIo().setServerFactory(RemoteIoController::WebServer, &WebServer::create);
        m_remoteIo->remoteIo().setServerFactory(RemoteIoController::TelnetServer, &TelnetServer::create);
        m_remoteIo->remoteIo().setServerFactory(RemoteIoController::StackingServer, [this](RemoteIoController &remote) {
            StackingServer::Options options;
            options.platform = [this] { return platformDefinition(); };
            options.softwareVersion = applicationSoftwareVersion();
            return std::make_unique<StackingServer>(remote, std::move(options));
        });
        m_remoteIo->createServers();
        m_remoteIo->setProcessorName(properties.userName);
        // Only a controller given the console kind has a console server, and with it a window.
        if (auto *console = dynamic_cast<LocalConsoleServer *>(m_remoteIo->server(RemoteApi::ServerKind::LocalConsole)))
            m_consoleWindow = new ConsoleWindow(*console);

        delete m_emailClient;
        m_emailClient = new EmailClient;
        progress.endStage();
    }
    progress.advance(1);

    m_tickCounter = 0;
    // The id 0 stands for no timer, so a repeated start keeps the running timer instead of adding
    // a second one; shutdownBackend() puts the 0 back.
    if (m_tickTimerId == 0)
        m_tickTimerId = startTimer(TickIntervalMs, Qt::CoarseTimer);
    m_backendStarted = true;
    progress.endStage();
    return true;
}

// The main-thread end of mainThreadParameterSink(). A null list is ignored; otherwise the values
// are written with validity checking on.
void LocalManagementApp::setPanelParameters(SharedParameterWriteList list)
{
    if (list)
        writePanelParameterLists(*list, true);
}

namespace {

// The engine thread's parameter lists reach the main thread queued.
ParameterWriter mainThreadParameterSink(LocalManagementApp *app)
{
    // Called from another thread, the automatic connection queues the call to the application's
    // thread; called on that thread, it runs at once. The shared pointer keeps the list alive
    // until then. The slot is found by its name at run time, so renaming setPanelParameters means
    // changing this string too.
    return [app](SharedParameterWriteList list) {
        QMetaObject::invokeMethod(app, "setPanelParameters", Qt::AutoConnection,
                                  Q_ARG(SharedParameterWriteList, std::move(list)));
    };
}

} // namespace

QString LocalManagementApp::openProjectPath() const
{
    // The project file, not the database's file in the working folder.
    return isProjectOpen() ? projectPath() : QString();
}

// Takes over a project that has just become current: its name goes to the comms, its path to the
// recent files, its button and failover settings into members. What follows depends on whether a
// management client is connected.
void LocalManagementApp::projectActivated()
{
    if (auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance()))
        comms->setProjectName(QFileInfo(openProjectPath()).fileName());
    // The most recent entry is the project the next start auto-loads.
    if (recentFiles() && !openProjectPath().isEmpty())
        recentFiles()->add(openProjectPath());
    const auto properties = committed<ProjectProperties>(projectPropertiesRef);
    const auto definition = platformDefinition();
    // Without front-panel buttons, or without readable properties, the members keep the values
    // that aboutToCloseProject() resets them to.
    if (properties && definition && (definition->features & FrontPanelButtonsCapability)) {
        m_buttonsEnabled = properties->buttonsEnabled;
        m_freezeButtonBehaviour = quint32(properties->freezeButtonBehaviour);
        m_freezeButtonFrame = properties->freezeButtonFrame;
    }
    // With no client the panel network and the redundancy manager start at once. With one
    // connected they are not started here: the client is told the file name and a temporary copy
    // is saved for its request.
    if (!isRemoteClientConnected()) {
        startProjectBackend();
    } else if (auto *comms = ProcessorComms::instance()) {
        Q_UNUSED(comms);
        ReplyPackets::sendProjectOpened(SocketIds::Peer, 0, QFileInfo(openProjectPath()).fileName(), SendTimeoutMs);
        // The connected client asks for the new project next.
        saveTemporaryCopy();
    }
    if (const auto failover = committed<FailoverProperties>(failoverPropertiesRef))
        m_failoverFlag = failover->enabled ? 1 : 0;
}

// Shared by the project start and by reconfigureBackend(). The engine is started and given its
// parameter sink before the controller and the discovery, and both of these get the same loop
// setting, 0 when the properties cannot be read.
void LocalManagementApp::startPanelNetwork()
{
    // The engine follows the open project: started on it here, stopped when it closes.
    startVideoEngine();
    configureVideoEngine(mainThreadParameterSink(this));
    const auto properties = committed<ProjectProperties>(projectPropertiesRef);
    const quint32 loops = properties ? properties->redundantNetworkLoops : 0;
    if (m_panelController)
        m_panelController->start(loops);
    if (m_topologyDiscovery)
        m_topologyDiscovery->start(loops);
}

// The redundancy manager is started here and not in startPanelNetwork(), so a restart through
// reconfigureBackend() leaves it running.
void LocalManagementApp::startProjectBackend()
{
    startPanelNetwork();
    if (engine().redundancyManager)
        engine().redundancyManager->start();
}

// Stops what startProjectBackend() started, then resets the per-project members so that the next
// project does not inherit them. The remote control hears of it first, while the network and the
// engine are still running.
void LocalManagementApp::aboutToCloseProject()
{
    if (m_remoteIo)
        m_remoteIo->onProjectClosed();
    if (m_topologyDiscovery)
        m_topologyDiscovery->stop();
    if (engine().redundancyManager)
        engine().redundancyManager->stop();
    if (m_panelController)
        m_panelController->stop();
    haltVideoEngine();
    stopVideoEngine();
    m_remoteProjectSynced = false;
    resetTemporaryCopy();
    m_projectOpenAtConnect = false;
    // Button presses not yet applied belong to the closing project and are dropped with the timer.
    m_buttonTimer.stop();
    m_pendingButtonChanges = 0;
    m_buttonsEnabled = true;
    m_freezeButtonBehaviour = 0;
    m_freezeButtonFrame.reset();
    m_failoverFlag = 0;
    // 1 means standby, the value until a failover state reports this unit as active.
    m_standbyIndication = 1;
    if (auto *comms = dynamic_cast<LocalProcessorComms *>(ProcessorComms::instance()))
        comms->setProjectName(QString());
}

// Restarts the panel network with the current settings. The engine is halted but not stopped as at
// a project close, and the redundancy manager is not touched. With no project open, everything
// stays stopped; the restart is counted all the same.
void LocalManagementApp::reconfigureBackend()
{
    ++m_backendRestarts;
    if (m_topologyDiscovery)
        m_topologyDiscovery->stop();
    if (m_panelController)
        m_panelController->stop();
    haltVideoEngine();
    if (currentProject())
        startPanelNetwork();
}

void LocalManagementApp::projectPropertiesChange(const Archive::ConstObjectPtr &oldObject,
                                                 const Archive::ConstObjectPtr &newObject)
{
    const auto oldProperties = oldObject.shareAs<ProjectProperties>();
    const auto newProperties = newObject.shareAs<ProjectProperties>();
    // A removed object has no new value; the settings read last stay in force.
    if (!newProperties)
        return;
    const auto definition = platformDefinition();
    if (definition && (definition->features & FrontPanelButtonsCapability)) {
        m_buttonsEnabled = newProperties->buttonsEnabled;
        m_freezeButtonBehaviour = quint32(newProperties->freezeButtonBehaviour);
        m_freezeButtonFrame = newProperties->freezeButtonFrame;
    }
    // Just the loop setting needs a restart: going from 0 to 1 restarts the network, a changed
    // button setting does not. A missing old object counts as a change. The call is queued so that
    // the restart runs after the archive's change signal has been handled, not inside it.
    if (!oldProperties || oldProperties->redundantNetworkLoops != newProperties->redundantNetworkLoops)
        QMetaObject::invokeMethod(this, "reconfigureBackend", Qt::QueuedConnection);
}

void LocalManagementApp::failoverPropertiesChange(const Archive::ConstObjectPtr &newObject)
{
    // A removed object leaves the flag as it was.
    if (const auto failover = newObject.shareAs<FailoverProperties>())
        m_failoverFlag = failover->enabled ? 1 : 0;
}

void LocalManagementApp::failoverNetworkStateChange(const Archive::ConstObjectPtr &oldObject,
                                                    const Archive::ConstObjectPtr &newObject)
{
    const auto oldState = oldObject.shareAs<FailoverNetworkState>();
    const auto newState = newObject.shareAs<FailoverNetworkState>();
    if (!newState)
        return;
    // Having no old state and having an old state without a decision are logged alike, as no
    // value.
    logFailoverControl(oldState ? oldState->active : std::nullopt, newState->active);
    // The state is published once the redundancy manager has decided; active is then this unit's
    // control of the panels.
    m_standbyIndication = newState->active.value_or(false) ? 0 : 1;
    // The network restarts just when this unit loses control, from active to not active. From
    // undecided to not active, or from not active to active, there is no restart. It is queued for
    // the same reason as in projectPropertiesChange().
    if (oldState && oldState->active && newState->active && *oldState->active && !*newState->active)
        QMetaObject::invokeMethod(this, "reconfigureBackend", Qt::QueuedConnection);
}

// Whatever changed the video mode, presses still waiting are dropped, so they do not toggle a
// state that differs from the one the operator saw when pressing.
void LocalManagementApp::videoModeStateChange()
{
    if (m_remoteIo)
        m_remoteIo->onVideoModeStateChanged();
    m_buttonTimer.stop();
    m_pendingButtonChanges = 0;
}

// Follow-up for a newly created project. The file is added to the project library if it is on the
// disk; then the steps match those of afterProjectOpened(), with the remote control told after
// onProjectOpened() has run and automatic saving switched on last.
void LocalManagementApp::afterProjectCreated(const QString &path, ProgressReporter *progress)
{
    if (QFileInfo::exists(path) && ProjectLibrary::instance())
        ProjectLibrary::instance()->addFile(path);
    loadStoredProfiles();
    onProjectOpened(progress);
    if (m_remoteIo)
        m_remoteIo->onProjectOpened();
    postPanelPortNotification();
    setAutoSaveEnabled(true);
}

// As afterProjectCreated(), but an existing project may lack the live control template in its
// list, so that is ensured first, and the library is not told of the file.
void LocalManagementApp::afterProjectOpened(ProgressReporter *progress)
{
    ensureLiveControlTemplateListed();
    loadStoredProfiles();
    onProjectOpened(progress);
    if (m_remoteIo)
        m_remoteIo->onProjectOpened();
    postPanelPortNotification();
    setAutoSaveEnabled(true);
}

// The signal handlers from here on run the base class's handling first, then update this unit's
// members, and tell the remote control or the redundancy manager last, when the members already
// hold the new values.
void LocalManagementApp::onProjectPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onProjectPropertiesChange(signal);
    projectPropertiesChange(signal.oldObject, signal.newObject);
    if (m_remoteIo)
        m_remoteIo->onProjectPropertiesChanged(signal);
}

void LocalManagementApp::onFailoverPropertiesChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onFailoverPropertiesChange(signal);
    failoverPropertiesChange(signal.newObject);
    // Failover enabled, its role or its settings changed while a project is open: the redundancy
    // manager restarts or applies them now, not at the next project open.
    if (engine().redundancyManager)
        engine().redundancyManager->failoverPropertiesChanged(signal);
}

void LocalManagementApp::onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onFailoverNetworkStateChange(signal);
    failoverNetworkStateChange(signal.oldObject, signal.newObject);
}

// The signal's objects are not passed on, as the local handling does the same for every change.
void LocalManagementApp::onVideoModeStateChange(const Archive::ObjectChangeSignal &signal)
{
    ManagementApp::onVideoModeStateChange(signal);
    videoModeStateChange();
}

// Applies the front-panel presses collected in a bit mask: 1 is blackout, 2 is freeze, and 3 means
// both.
void LocalManagementApp::applyPendingBackendChanges()
{
    const quint32 pending = m_pendingButtonChanges;
    // Cleared before the work, so that an early return or a failed edit does not leave the presses
    // to be applied again.
    m_pendingButtonChanges = 0;
    if (pending == 0)
        return;
    // Both buttons together ask for a failover when the project has that mode. If the request is
    // accepted nothing else happens; if it is refused, or the mode is another one, both presses
    // take their normal effect below.
    if (pending == 3) {
        const auto failover = committed<FailoverProperties>(failoverPropertiesRef);
        if (failover && failover->mode(FailoverMode::OnButtonPress) && requestFailover())
            return;
    }
    try {
        // Both changes go into one transaction, so blackout and freeze pressed together arrive as
        // a single change. Leaving before commit() applies neither.
        Archive::EditTransaction transaction;
        auto state = Archive::editObject(videoModeStateRef).shareAs<VideoModeState>();
        if (!state)
            return;
        if (pending & 1)
            state->blackout = !state->blackout;
        if (pending & 2) {
            // Behaviour 0 toggles the freeze and 1 shows or hides the chosen still frame. Other
            // values, or 1 without a frame chosen, change nothing.
            if (m_freezeButtonBehaviour == 0) {
                state->freeze = !state->freeze;
            } else if (m_freezeButtonBehaviour == 1 && m_freezeButtonFrame) {
                // The still image can hold something other than a frame number, and the pointer is
                // then null. With frame 5 chosen, a press while frame 5 is showing turns the test
                // pattern off; if it is off, or shows another image, the press selects frame 5 and
                // turns it on.
                const auto *frame = std::get_if<quint32>(&state->stillImage);
                if (state->testPatternEnabled && frame && *frame == *m_freezeButtonFrame) {
                    state->setMode(false);
                } else {
                    state->stillImage = *m_freezeButtonFrame;
                    state->setMode(true);
                }
            }
        }
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        // The press is lost; the operator sees nothing change and can press again.
        logMessage(LogPriorities::Warning, "Front-panel button change not applied: %s", error.what());
    }
}

// The order matters: the remote control and the engine end before the base class shuts down, while
// the comms, the panel controller and the discovery still exist during it and are destroyed
// afterwards.
void LocalManagementApp::shutdown()
{
    shutdownRemoteSide();
    logShutdownStep("application");
    ManagementApp::shutdown();
    shutdownBackend();
}

void LocalManagementApp::shutdownRemoteSide()
{
    // Goes before the servers, since it refers to the console server.
    delete m_consoleWindow;
    m_consoleWindow = nullptr;
    if (m_remoteIo) {
        logShutdownStep("remote-control servers");
        m_remoteIo->removeAllServers();
        delete m_remoteIo;
        // Nulled because the project and video mode hooks, which may still run during the rest of
        // the shutdown, test this pointer.
        m_remoteIo = nullptr;
    }
    logShutdownStep("video engine");
    destroyVideoEngine();
    // Delivers what the engine thread had queued for the main thread, such as parameter lists,
    // while the panel controller that takes them still exists.
    QCoreApplication::processEvents();
    if (isRemoteClientConnected()) {
        logShutdownStep("disconnect client");
        // Has to come before shutdownBackend() destroys the comms that carry the packet.
        ProcessorComms::instance()->sendPacket(SocketIds::Peer, DisconnectPacket(), SendTimeoutMs);
        setConnectedPeer(SocketIds::None, false);
    }
}

void LocalManagementApp::shutdownBackend()
{
    logShutdownStep("processor comms");
    // Replication was started after the comms were created, so it stops before they go.
    stopArchiveReplication();
    ProcessorComms::destroyInstance();
    if (m_tickTimerId != 0) {
        killTimer(m_tickTimerId);
        m_tickTimerId = 0;
    }
    logShutdownStep("hardware");
    // Switched off ahead of the remaining steps, which hold the main thread without returning to
    // the event loop.
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    // LEDs 1, 3 and 5 dark, nothing lit; then the coprocessor link stops.
    Hardware::boardControllers().setLeds(0, 42, 0, 1000);
    Hardware::boardControllers().stopCommsThread();
    stopRemovableMedia();
    logShutdownStep("firmware library");
    ProcessorFirmwareLibrary::destroyInstance();
    logShutdownStep("model servers");
    delete m_firmwareLibraryServer;
    m_firmwareLibraryServer = nullptr;
    delete m_projectLibraryServer;
    m_projectLibraryServer = nullptr;
    logShutdownStep("panel controller");
    // From the users to the used: the discovery goes before its channel, the block reads before
    // their transactions, and the controller after all of these, with its firmware source last.
    delete m_topologyDiscovery;
    m_topologyDiscovery = nullptr;
    delete m_blockReads;
    m_blockReads = nullptr;
    m_blockTransactions.reset();
    m_topologyChannel.reset();
    delete m_panelController;
    m_panelController = nullptr;
    m_panelFirmware.reset();
    m_backendStarted = false;
}

// Frees what shutdownBackend() leaves, which is the temporary folders and the e-mail client. The
// other members are null already if the shutdown steps ran, and deleting null does nothing; if
// they did not run, they are freed here.
void LocalManagementApp::destroyBackendRest()
{
    // Deleting the temporary folders removes them from the disk.
    delete m_importFilesFolder;
    m_importFilesFolder = nullptr;
    m_importFolderValid = false;
    delete m_projectImportExportFolder;
    m_projectImportExportFolder = nullptr;
    delete m_blockReads;
    m_blockReads = nullptr;
    m_blockTransactions.reset();
    delete m_emailClient;
    m_emailClient = nullptr;
    delete m_consoleWindow;
    m_consoleWindow = nullptr;
    delete m_remoteIo;
    m_remoteIo = nullptr;
}

// Panel parameter hooks.

void LocalManagementApp::writePanelParameterLists(const ParameterWriteList &list, bool checkValid)
{
    if (m_panelController)
        m_panelController->writeParameterList(list, checkValid);
}

// Writes one value to several nodes by building a list with one entry for each node: two nodes and
// one PID give two entries that hold the same pair. An empty set of nodes gives an empty list.
void LocalManagementApp::writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                                             bool checkValid)
{
    if (!m_panelController)
        return;
    ParameterWriteList list;
    for (quint64 node : nodes)
        list[NodeAddress(node)].emplace_back(pid, value);
    m_panelController->writeParameterList(list, checkValid);
}

namespace local_backend {

// A read callback with an address that outlives the panel transactions carrying it: each distinct
// callback is kept once for the life of the program (the readers are few and fixed).
ParameterReadCallback *lastingReadCallback(const ParameterReadCallback &callback)
{
    // The address stays valid because a map does not move its entries and none is erased here. A
    // repeated callback finds its first entry, so the map grows with the distinct pairs of
    // function and context, not with the reads. There is no lock, so the calls must come from one
    // thread.
    static std::map<std::pair<decltype(callback.function), void *>, ParameterReadCallback> callbacks;
    return &callbacks.emplace(std::make_pair(callback.function, callback.context), callback).first->second;
}

// One PID's transaction result, to the read callback it carries, on the main thread once the
// panel controller's transaction handling has returned.
void deliverParameterRead(const TransactionResult *result)
{
    // The fields are copied out now because the queued call runs later, when the result may no
    // longer exist. The callback itself can be kept by pointer, as it comes from
    // lastingReadCallback().
    const auto *callback = static_cast<const ParameterReadCallback *>(result->context);
    const quint64 node = result->nodeAddress;
    const quint32 item = result->item;
    const quint32 status = result->status;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [=] { callback->function(callback->context, node, item, status); },
        Qt::QueuedConnection);
}

} // namespace local_backend

// Starts a read and returns the controller's number for it, or -1 without a controller, in which
// case the callback is not called.
int LocalManagementApp::readPanelParameters(quint64 nodeAddress, const std::set<PID> &pids,
                                            ParameterReadCallback callback)
{
    // The values arrive in the node's Panel object, where the callers read them once the
    // callback has heard of each.
    if (!m_panelController)
        return -1;
    // Stays empty when the caller gave no function; the read still goes out, and the values arrive
    // without a notice.
    TransactionCallback done;
    if (callback.function)
        done = {&local_backend::deliverParameterRead, local_backend::lastingReadCallback(callback)};
    return m_panelController->readParameters(NodeAddress(nodeAddress), pids, done);
}

#pragma once
// The application object of the processing unit: the one QApplication of the program, a
// ManagementApp that also serves the processor packet protocol. It brings the hardware up,
// creates the fixture library service, builds the back end once (processor comms, firmware
// library, panel controller, topology discovery, video engine, model servers, project library,
// remote-control controller, e-mail client, the 100 ms processor tick), starts and stops its
// per-project part with each project, restarts it when the redundant loops or failover control
// change, applies front-panel presses, serves one remote management client at a time and tears
// everything down in order at exit.
//
// Created once by create (from main), destroyed by ManagementApp::destroyInstance. Main (GUI)
// thread only; the front-panel button callback and the video engine's parameter sink come from
// other threads and only queue calls to it.

#include "archive/ObjectHandle.h"
#include "main/ManagementApp.h"
#include "main/PanelParameterHooks.h"
#include "os/util/Bitvector.h"
#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/ProcessorCommsDelegate.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QByteArray>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class BlockTransactionManager;
class ConnectRequestPacket;
class EmailClient;
class PanelController;
class ParallelVeridelBlockReadManager;
class ProjectAutoLoadNotifier;
class ProjectAutoLoader;
class QAction;
class QTemporaryDir;
class RemoteIoController;
class ServerFixtureLibrary;
class SharedItemModelServer;
class TopologyDiscovery;
class TopologyFrameChannel;
class ZentavoProgressHandler;

// The transport's connection key: -1 none, -2 all connections, -3 the connected peer.
using ProcessorCommsKey = SocketId;

class LocalManagementApp : public ManagementApp, public ProcessorCommsDelegate, public PanelParameterHooks
{
    Q_OBJECT

public:
    // The ids of the 26 colour-management parameters registered by initialiseFixtureLibrary.
    static constexpr quint16 FirstCmsParameterId = 520;
    static constexpr quint16 LastCmsParameterId = 545;
    static constexpr int ButtonIntervalMs = 100;
    static constexpr int TickIntervalMs = 100;
    static constexpr int TakeControlTimeoutMs = 20000;
    static constexpr int SendTimeoutMs = 50;
    static constexpr quint32 FrontPanelButtonsCapability = 0x1000;
    static constexpr quint32 RedundancyTrunkCapability = 0x800000;

    // ConnectResponsePacket results.
    enum ConnectResult : quint8 {
        TakeOverForwarded = 0,
        PasswordRequired = 1,
        PasswordWrong = 2,
        Accepted = 3,
        AcceptedWithHardwareError = 4,
        TakeOverAllowed = 5,
        TakeOverRefused = 6,
        Refused = 7,
        Busy = 8,
    };

    // The existing application object, else a new one made from the arguments. argc is kept by
    // reference, as QApplication requires.
    static LocalManagementApp *create(int &argc, char **argv);
    static LocalManagementApp *instance() { return static_cast<LocalManagementApp *>(ManagementApp::instance()); }

    ~LocalManagementApp() override;

    static QAction *takeControlAction() { return s_takeControlAction; }
    static QAction *rebootAction() { return s_rebootAction; }

    // QObject and QApplication.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool notify(QObject *receiver, QEvent *event) override;

    // Hooks of ManagementApp.
    bool isBusy() const override;
    Calvio::OperationDelegate *calvioOperationDelegate() override;
    void retranslateActions() override;
    void requestShutdown(bool confirm) override;
    // An alert: to the connected client when there is one, else on the unit's screen; nothing is
    // shown before the back end exists (logged).
    void showMessage(const QString &title, const QString &text) override;
    void onLaunched() override;
    void initialiseFixtureLibrary() override;
    void shutdown() override;
    void processorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                    const ProcessorProperties::Data &newData) override;
    void applyNotificationSettings() override;
    bool startBackend(ProgressReporter &progress) override;
    bool initialiseHardware(ProgressReporter &progress) override;

    // ProjectManagementDelegate (the project operations come with the project service).
    void openProjectFile(const QString &path) override;
    void exportProjectFile(const QString &path) override;
    void deleteProjectFile(const QString &path) override;

    // ProcessorCommsDelegate.
    void handleProcessorCommsPacket(ProcessorCommsKey sender, const ProcessorCommsPacket &packet) override;
    bool beginFileReceive(uint8_t fileType, const QString &fileName, uint32_t size, const QByteArray &extra) override;
    bool receiveFileChunk(const char *data, uint32_t length) override;
    void endFileReceive(bool success) override;
    void connectionClosed(ProcessorCommsKey key) override;
    void handlePromptResponse(uint32_t value) override;
    void interfaceAddressesChanged(uint32_t address, uint32_t netmask, uint32_t gateway) override;

    // The state the launch and the back end leave, for the interface and the tests.
    int managementInterfaceIndex() const { return m_managementInterfaceIndex; }
    const std::vector<int> &panelInterfaceIndices() const { return m_panelInterfaceIndices; }
    ProjectAutoLoader *autoLoader() const { return m_autoLoader; }
    ProjectAutoLoadNotifier *autoLoadNotifier() const { return m_autoLoadNotifier; }
    ZentavoProgressHandler *processorProgressHandler() const { return m_processorProgressHandler; }
    ServerFixtureLibrary *fixtureLibraryService() const { return m_fixtureLibrary; }
    int clientOperationsRunning() const { return m_clientOperationsRunning; }
    bool isBackendStarted() const { return m_backendStarted; }
    int tickTimerId() const { return m_tickTimerId; }
    PanelController *panelController() const { return m_panelController; }
    TopologyDiscovery *topologyDiscovery() const { return m_topologyDiscovery; }
    ParallelVeridelBlockReadManager *blockReadManager() const { return m_blockReads; }
    RemoteIoController *remoteIoController() const { return m_remoteIo; }
    EmailClient *emailClient() const { return m_emailClient; }
    QTemporaryDir *importFilesFolder() const { return m_importFilesFolder; }
    QTemporaryDir *projectImportExportFolder() const { return m_projectImportExportFolder; }
    SharedItemModelServer *projectLibraryServer() const { return m_projectLibraryServer; }
    SharedItemModelServer *firmwareLibraryServer() const { return m_firmwareLibraryServer; }
    ProgressReporter *backendProgress() const { return m_backendProgress; }
    bool isButtonTimerActive() const { return m_buttonTimer.isActive(); }
    quint32 pendingButtonChanges() const { return m_pendingButtonChanges; }
    // How often reconfigureBackend has run.
    int backendRestarts() const { return m_backendRestarts; }
    quint8 standbyIndication() const { return m_standbyIndication; }

    // The settings of the processor comms that startBackend creates (tests put a loopback network
    // in); before startBackend.
    void setProcessorCommsSettings(const LocalProcessorCommsSettings &settings) { m_commsSettings = settings; }

    // "/usr/share/keymaps/<code>.qmap": us 1, fr 2, de 3, uk any other layout value.
    static QString keyboardMapFile(quint8 layout);
    // Hands the map to the display platform when it can load one ("EglFSLoadKeymap").
    static void loadKeyboardMap(quint8 layout);

    // A copy of the project file in the project library folder as "<base>.bck_<suffix>.<extension>",
    // replacing an older one only when the copy is whole; then added to the library. False when
    // the copy failed (an older backup stays).
    bool backupOldProject(const QString &sourcePath, const QString &suffix) override;
    // Formats the user partition; refused (false) while a project is open. The storage action
    // shows busy (1), then done (2) or failed (3).
    bool formatInternalStorage() override;
    // The backups announced, by file name (the notification hook joins later).
    QStringList backupNotifications;

    // The file path of the open project; empty when none is open.
    QString openProjectPath() const;
    // The project hooks of the back end: after a project has been loaded and shown, and before
    // the open project closes.
    void projectActivated() override;
    void aboutToCloseProject() override;
    // After a project was created (listed in the project library) or opened: the interface is
    // built for it, then auto-save is switched on.
    void afterProjectCreated(const QString &path, ProgressReporter *progress) override;
    void afterProjectOpened(ProgressReporter *progress) override;
    // Change hooks the back end follows (each after the base handling).
    void projectPropertiesChange(const Archive::ConstObjectPtr &oldObject, const Archive::ConstObjectPtr &newObject);
    void failoverPropertiesChange(const Archive::ConstObjectPtr &newObject);
    void failoverNetworkStateChange(const Archive::ConstObjectPtr &oldObject, const Archive::ConstObjectPtr &newObject);
    void videoModeStateChange();
    // The Mirel parameter copy and paste and the panel firmware reload of the unit; logged until
    // the processor serves them.
    void getMirelParameterData(std::function<void(const QByteArray &)> completion) override;
    void pasteMirelParameters(const QByteArray &data) override;
    void reloadFirmwareOf(const Bitvector &panelIds) override;

protected:
    // The archive watches' handlers, each followed by the back end's share of the change.
    void onProjectPropertiesChange(const Archive::ObjectChangeSignal &signal) override;
    void onFailoverPropertiesChange(const Archive::ObjectChangeSignal &signal) override;
    void onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &signal) override;
    void onVideoModeStateChange(const Archive::ObjectChangeSignal &signal) override;

public:
    // The hook through which both front-panel buttons ask for a failover; true when one was
    // requested.
    virtual bool requestFailover();

    // PanelParameterHooks: to the panel controller; nothing without one.
    void writePanelParameterLists(const ParameterWriteList &list, bool checkValid) override;
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool checkValid) override;
    int readPanelParameters(quint64 nodeAddress, const std::set<PID> &pids, ParameterReadCallback callback) override;

    // Root-node configuration of the fixtures (ids 0 to 2199; larger ids are skipped and logged).
    void configureRootNodes(const std::set<quint32> &fixtureIds);
    void configureRootNodeBits(const Bitvector &fixtures);

    // Remote clients.
    void handleConnectRequest(ProcessorCommsKey sender, const ConnectRequestPacket &request);
    void setConnectedPeer(ProcessorCommsKey key, bool restricted);
    void answerPendingConnect(quint8 code);
    ProcessorCommsKey pendingConnectKey() const { return m_pendingConnectKey; }
    bool isTakeControlTimerRunning() const { return m_takeControlTimerId != -1; }
    // How long a waiting client waits for the connected client's answer (tests shorten it).
    void setTakeControlTimeoutMs(int timeoutMs) { m_takeControlTimeoutMs = timeoutMs; }
    bool isRemoteClientConnected() const;
    bool remoteProjectSynced() const { return m_remoteProjectSynced; }
    // The unit's user takes control: a waiting client is refused and the connected one dropped.
    void takeControl();
    // The delay before answering the next connect request with a password from this address
    // (0 while it has not failed three times in a row).
    int authenticationDelayMs(quint32 address) const;

signals:
    // The project to open now, from an auto-load (countdown over, or a time-out of 0).
    void autoLoadOpening(const QString &path);

public slots:
    void onClientChanged();
    void reconfigureBackend();
    void setPanelParameters(SharedParameterWriteList list);
    // A front-panel button event (1 the first button, 2 the second), queued from the bring-up's
    // callback thread.
    Q_INVOKABLE void buttonPressCallback(int button);

protected:
    LocalManagementApp(int &argc, char **argv);
    // Registers a newly made application object (of this class or a test's) as the instance.
    static void registerInstance(LocalManagementApp *app) { setInstance(app); }
    void timerEvent(QTimerEvent *event) override;

    // The processor tick, every 100 ms (the periodic work joins with the processor status).
    virtual void processorTick();

    // The two halves of shutdown around ManagementApp::shutdown (tests restart the back end with
    // them).
    void shutdownRemoteSide();
    void shutdownBackend();
    // What the destructor frees of the back end when shutdown has not.
    void destroyBackendRest();
    void applyPendingBackendChanges();
    // The per-project back end: engine thread, panel controller, discovery, redundancy.
    void startProjectBackend();
    // Its panel-network part: engine thread, panel controller and discovery with the project's
    // redundant loops.
    void startPanelNetwork();
    // One row of the dispatch table that a later part of the program serves: logged.
    void notYetServed(ProcessorCommsKey sender, int packetType);
    // A Mirel request of the connected client (packets 181 to 187) to the engine's MirelInterface.
    void forwardMirelRequest(const ProcessorCommsPacket &packet);

    // A fresh auto-loader and notifier in place of the current ones.
    void createAutoLoader();

private:
    void releaseAutoLoader();
    void openAutoLoadedProject(const QString &path);
    void postBootNotification(const QString &processorName, int bootReason, const QDateTime &time);
    void postBackupNotification(const QString &backupName);

    static QAction *s_takeControlAction;
    static QAction *s_rebootAction;

    int m_managementInterfaceIndex = 0;
    std::vector<int> m_panelInterfaceIndices;
    PanelController *m_panelController = nullptr;
    TopologyDiscovery *m_topologyDiscovery = nullptr;
    QTemporaryDir *m_projectImportExportFolder = nullptr;
    QTemporaryDir *m_importFilesFolder = nullptr;
    ZentavoProgressHandler *m_processorProgressHandler = nullptr;
    ProgressReporter *m_backendProgress = nullptr;
    SharedItemModelServer *m_projectLibraryServer = nullptr;
    SharedItemModelServer *m_firmwareLibraryServer = nullptr;
    bool m_backendStarted = false;
    int m_takeControlTimerId = -1;
    int m_shutdownCountdownTimerId = -1;
    int m_rebootCountdownTimerId = -1;
    ProjectAutoLoader *m_autoLoader = nullptr;
    ProjectAutoLoadNotifier *m_autoLoadNotifier = nullptr;
    int m_tickTimerId = 0;
    int m_tickCounter = 0;
    quint32 m_pendingButtonChanges = 0;
    QTimer m_buttonTimer;
    int m_clientOperationsRunning = 0;
    ServerFixtureLibrary *m_fixtureLibrary = nullptr;

    // Back end.
    LocalProcessorCommsSettings m_commsSettings;
    std::unique_ptr<TopologyFrameChannel> m_topologyChannel;
    std::shared_ptr<BlockTransactionManager> m_blockTransactions;
    ParallelVeridelBlockReadManager *m_blockReads = nullptr;
    RemoteIoController *m_remoteIo = nullptr;
    EmailClient *m_emailClient = nullptr;
    bool m_buttonsEnabled = true;
    quint32 m_freezeButtonBehaviour = 0;
    std::optional<quint32> m_freezeButtonFrame;
    quint8 m_failoverFlag = 0;
    quint8 m_standbyIndication = 1;
    bool m_importFolderValid = false;
    int m_backendRestarts = 0;

    // Remote clients.
    ProcessorCommsKey m_pendingConnectKey = SocketIds::None;
    int m_takeControlTimeoutMs = TakeControlTimeoutMs;
    ProcessorCommsKey m_countdownRequesterKey = SocketIds::None;
    bool m_remoteProjectSynced = false;
    // The comms whose log forwarding is a log sink while a client is connected.
    ProcessorComms *m_logSinkComms = nullptr;
    bool m_projectOpenAtConnect = false;
    quint8 m_incomingFileType = 0;
    QByteArray m_incomingExtraData;
    std::shared_ptr<QSaveFile> m_incomingFile;
    qint64 m_incomingRemaining = 0;
    quint32 m_promptResponse = 0;
    bool m_promptResponseReceived = false;
    struct AuthFailures
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    std::map<quint32, AuthFailures> m_authFailures;

    // End-to-end test hooks of the whole program (LocalE2eHooks.cpp), each off unless its
    // environment variable is set. CORVANE_E2E_NEW_PROJECT names a project file: with no project
    // open after the launch, a new one is created there, as an operator would, so the panel network
    // starts without a management client. CORVANE_E2E_PLACE_PANELS: every project panel that no
    // fixture is bound to gets a new fixture of its type bound to it, on the first layer in a row,
    // as a client associating discovered panels does. CORVANE_E2E_FAILOVER_ROLE ("primary" or
    // "backup"): the new project has failover enabled in that role. Changes of this unit's control
    // in a redundant pair are logged either way.
public:
    void startEndToEndHooks();
    static void logFailoverControl(std::optional<bool> wasActive, std::optional<bool> isActive);

private:
    void placeDiscoveredPanels();
    QTimer *m_panelPlacementTimer = nullptr;
};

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
#include "management_app_local/LocalPeerRequests.h"
#include "management_app_local/LocalProcessorTick.h"
#include "mirel/PanelParameterHooks.h"
#include "os/threads/ClockTimer.h"
#include "os/util/Bitvector.h"
#include "panel_comms/PanelFirmwareLibrary.h"
#include "platform_definitions/HardwareStateUpdateStrategy.h"
#include "processor_comms/LocalProcessorComms.h"
#include "processor_comms/ProcessorCommsDelegate.h"
#include "vortan_core/SoftwareVersion.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_objects/VeridelParameters.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QByteArray>
#include <QFuture>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class BlockTransactionManager;
class ConnectRequestPacket;
class NewProjectPacket;
class SaveProjectAsPacket;
class EmailClient;
class LocalCalvioDelegate;
class LocalMirelTransfer;
class MirelCopyDataPacket;
class MirelModeData;
class RemoteAppState;
class SpectralPreviewUiParams;
class PanelController;
class ParallelVeridelBlockReadManager;
class ProjectAutoLoadNotifier;
class ProjectAutoLoader;
class QAction;
class QTemporaryDir;
class QTemporaryFile;
class ConsoleWindow;
class LocalRemoteIoController;
class ServerFixtureLibrary;
class SharedItemModelServer;
class TopologyDiscovery;
class TopologyFrameChannel;
class ZentavoProgressHandler;

// The transport's connection key: -1 none, -2 all connections, -3 the connected peer.
using ProcessorCommsKey = SocketId;

class LocalManagementApp : public ManagementApp,
                           public ProcessorCommsDelegate,
                           public PanelParameterHooks,
                           public ProcessorFirmwareDelegate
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
    ProcessorFirmwareDelegate *processorFirmwareDelegate() override { return this; }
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
    // What the firmware reloads report through: the processor progress handler's reporter (shown
    // on the firmware reload page), or the application's own before the launch made it.
    ProgressReporter &firmwareReloadProgress();
    ServerFixtureLibrary *fixtureLibraryService() const { return m_fixtureLibrary; }
    int clientOperationsRunning() const { return m_clientOperationsRunning; }
    bool isBackendStarted() const { return m_backendStarted; }
    int tickTimerId() const { return m_tickTimerId; }
    PanelController *panelController() const { return m_panelController; }
    TopologyDiscovery *topologyDiscovery() const { return m_topologyDiscovery; }
    ParallelVeridelBlockReadManager *blockReadManager() const { return m_blockReads; }
    LocalRemoteIoController *remoteIoController() const { return m_remoteIo; }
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
    // The Mirel parameter copy and paste (through mirelTransfer) and the panel firmware reload of
    // the panels of the set (by panel id, through the panel controller).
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
    bool isTakeControlTimerRunning() const { return m_takeControlTimer != nullptr; }
    bool isRemoteClientConnected() const;
    bool remoteProjectSynced() const { return m_remoteProjectSynced; }
    // The unit's user takes control: a waiting client is refused and the connected one dropped.
    void takeControl();
    // The delay before answering the next connect request with a password from this address
    // (0 while it has not failed three times in a row).
    int authenticationDelayMs(quint32 address) const;
    // The clock those delays and the take-over time-out count on (tests hand a manual one); a
    // delay or time-out already running keeps the clock it started on.
    void setRemoteClientClock(WaitClock &clock) { m_remoteClientClock = &clock; }
    // Refusals still waiting out their delay.
    int delayedConnectAnswers() const { return m_delayedConnectAnswers; }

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
    // A Mirel request of the connected client (packets 181 to 187) to the engine's MirelInterface.
    void forwardMirelRequest(const ProcessorCommsPacket &packet);

    // A fresh auto-loader and notifier in place of the current ones.
    void createAutoLoader();

private:
    void releaseAutoLoader();
    void openAutoLoadedProject(const QString &path);
    void postBootNotification(const QString &processorName, int bootReason, const QDateTime &time);
    // A unit without any of its panel-port interfaces discovers no panel: it says so in the log
    // at start and in a notification of each project it opens, naming the interfaces it looked
    // for.
    void checkPanelPorts();
    void postPanelPortNotification();
    void postBackupNotification(const QString &backupName);

    static QAction *s_takeControlAction;
    static QAction *s_rebootAction;

    int m_managementInterfaceIndex = 0;
    std::vector<int> m_panelInterfaceIndices;
    // The names looked for when none of them was found; empty when a port was found.
    QString m_missingPanelPorts;
    PanelController *m_panelController = nullptr;
    // What the controller delivers as panel firmware; lives as long as the controller.
    std::unique_ptr<PanelFirmwareLibrary> m_panelFirmware;
    TopologyDiscovery *m_topologyDiscovery = nullptr;
    QTemporaryDir *m_projectImportExportFolder = nullptr;
    QTemporaryDir *m_importFilesFolder = nullptr;
    ZentavoProgressHandler *m_processorProgressHandler = nullptr;
    ProgressReporter *m_backendProgress = nullptr;
    SharedItemModelServer *m_projectLibraryServer = nullptr;
    SharedItemModelServer *m_firmwareLibraryServer = nullptr;
    bool m_backendStarted = false;
    // The take-over time-out while a client waits for the connected one's answer.
    void stopTakeControlTimer();
    ClockTimer *m_takeControlTimer = nullptr;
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
    LocalRemoteIoController *m_remoteIo = nullptr;
    // The on-screen console, when the controller has a console server; destroyed before it.
    ConsoleWindow *m_consoleWindow = nullptr;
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
    ProcessorCommsKey m_countdownRequesterKey = SocketIds::None;
    bool m_remoteProjectSynced = false;
    // The comms whose log forwarding is a log sink while a client is connected.
    ProcessorComms *m_logSinkComms = nullptr;
    bool m_projectOpenAtConnect = false;
    quint8 m_incomingFileType = 0;
    QByteArray m_incomingExtraData;
    std::shared_ptr<QSaveFile> m_incomingFile;
    qint64 m_incomingRemaining = 0;
    // Numbers the folders of uploads that wait to be installed, so that two of one name do not
    // overwrite each other.
    quint64 m_uploadNumber = 0;
    quint32 m_promptResponse = 0;
    bool m_promptResponseReceived = false;
    struct AuthFailures
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    std::map<quint32, AuthFailures> m_authFailures;
    WaitClock *m_remoteClientClock = &systemWaitClock();
    int m_delayedConnectAnswers = 0;

    // Incoming files and processor firmware reload.
public:
    // The signatures that open a firmware file which is not a gzip archive, by model id:
    // 06 06 06 2A for 0 to 2, 16 07 16 2B for 3 and 6, 0 for every other model.
    static quint32 firmwareSignature(int modelId);
    // False with the reason when the hardware runs no older software than the version: 3.4.0
    // BETA8 and later with COM module type 2 and above, 3.4.0 BETA9 and later from board
    // revision 6.
    static bool isFirmwareVersionSupported(const SoftwareVersion &version, int comModuleType, int boardRevision,
                                           QString *reason);
    bool isFirmwareVersionSupported(const SoftwareVersion &version, QString *reason) const;
    // A whole upload (projects aside) of the file type given at its start: committed and handed on
    // by type; a type nothing takes is dropped uncommitted.
    void handleIncomingFile(std::shared_ptr<QSaveFile> file);
    // Firmware requests of the connected client: a reload or the deletion of library packages,
    // each named by its plain file name in the firmware library.
    void handleFirmwareReloadPacket(const QString &fileName);
    void handleDeleteProcessorFirmwarePacket(const QStringList &fileNames);
    // The firmware operations of the unit's screen: a chosen file (imported into the library or
    // only validated), a library package after a confirmation, the deletion of a library package.
    void reloadFirmwareFromFile();
    // ProcessorFirmwareDelegate: the import is reloadFirmwareFromFile.
    void importFirmware() override { reloadFirmwareFromFile(); }
    void reloadFirmware(const QString &path) override;
    void deleteFirmware(const QString &path, bool skipConfirmation) override;
    std::optional<QString> importFirmwareForReload(const QString &path, ProgressReporter &progress);
    bool validateFirmwareForReload(const QString &path, ProgressReporter &progress);
    // Validates, extracts and installs the package on the boot storage with the remote clients
    // stopped and the watchdog overridden, then prompts for the reboot and reboots. silent keeps
    // failures off the screen (logged only). Null progress: the application's own reporter. True
    // when the package was installed.
    bool reloadProcessorFirmwarePrivate(const QString &path, bool silent, ProgressReporter *progress = nullptr);

private:
    void handleIncomingProcessorFirmware();
    void handleIncomingFixturePack();
    bool handleIncomingCalvioProfile(QSaveFile &file);
    void showFirmwarePrompt(const QString &text, const QString &buttonText = QString(), int countdownSeconds = 0);
    // OK on the box with the title, the text, "Are you sure?" and the icon.
    bool confirmFirmwareOperation(const QString &title, const QString &text, const QString &icon);

    // A committed upload waiting for its queued handling, with the transfer's extra data.
    std::shared_ptr<QSaveFile> m_incomingFirmwareFile;
    QByteArray m_incomingFirmwareExtraData;
    // Kept until the next pack: the fixture library installs it later, queued.
    std::shared_ptr<QSaveFile> m_incomingPackFile;

    // Reboot and shutdown.
public:
    static constexpr int CountdownMs = 10000;
    static constexpr int RebootBoxCloseMs = 11000;
    // RebootShutdownResponsePacket: the kind, and the result.
    enum RebootShutdownKind : quint8 { RebootRequest = 0, ShutdownRequest = 1 };
    enum RebootShutdownResult : quint8 {
        RebootShutdownPasswordRequired = 0,
        RebootShutdownPasswordWrong = 1,
        RebootShutdownAccepted = 2,
        RebootShutdownBusy = 3,
    };
    // The remote requests (packets 12, 17, 201, 200) of any client; a null digest is a plain
    // request. Answered with RebootShutdownResponsePacket, then a countdown the user in charge can
    // cancel. Main thread, queued by the dispatcher.
    Q_INVOKABLE void handleShutdownRequest(ProcessorCommsKey sender);
    Q_INVOKABLE void handleRebootRequest(ProcessorCommsKey sender);
    Q_INVOKABLE void handleShutdownPasswordRequest(ProcessorCommsKey sender, const QByteArray &digest);
    Q_INVOKABLE void handleRebootPasswordRequest(ProcessorCommsKey sender, const QByteArray &digest);
    // Closes the project and ends the event loop; with confirm (and hardware that came up) the
    // user is asked first, and Cancel answers false.
    bool shutdownProcessor(bool confirm);
    // Stops the running countdowns and tells their requester (shutdown first).
    void cancelCountdowns();
    bool isShutdownCountdownRunning() const { return m_shutdownCountdownTimerId != -1; }
    bool isRebootCountdownRunning() const { return m_rebootCountdownTimerId != -1; }
    // The countdown and the reboot box's self-close, in ms (tests shorten them).
    void setCountdownTimes(int countdownMs, int rebootBoxCloseMs);
    // The LED blink of a press that was not taken, which the processor tick shows.
    FrontPanelLeds::Feedback ledFeedback() const { return m_ledFeedback; }
    void clearLedFeedback() { m_ledFeedback = {}; }

protected:
    // Ends the Qt event loop, after which the program leaves through its exit path.
    virtual void quitProgram();

private:
    void handleRebootShutdownRequest(ProcessorCommsKey sender, RebootShutdownKind kind, const QByteArray *digest);
    // Answers the sender; true when the request may go on to its countdown.
    bool authoriseRebootShutdownRequest(ProcessorCommsKey sender, bool idle, RebootShutdownKind kind,
                                        const QByteArray *digest);
    void startCountdown(ProcessorCommsKey sender, RebootShutdownKind kind);
    void shutdownCountdownExpired();
    void rebootCountdownExpired();
    void leaveMirelModeForExit();

    // Set while one request is handled (its box may run a nested event loop).
    bool m_rebootShutdownBusy = false;
    int m_countdownMs = CountdownMs;
    int m_rebootBoxCloseMs = RebootBoxCloseMs;

    // Project import and export.
public:
    // Copies the project files the user picks into the project library, one copy task at a time
    // while the event loop turns; an existing project is replaced only by a whole copy.
    void importProject() override;
    // Copies the library project of that file name to a location the user picks.
    void exportProject(const QString &name);
    // Commits a project file a remote client has sent (created at its library path), lists it
    // and answers the connected client with ProjectImportedPacket.
    void handleIncomingProject(const std::shared_ptr<QSaveFile> &file);

    // Mirel parameter transfer between clients and the Calvio profile delegate.
public:
    // Packets 188 and 189: served for the connected client only (others are reported and dropped).
    void handleMirelCopyRequest(ProcessorCommsKey sender);
    void handleMirelCopyData(ProcessorCommsKey sender, const MirelCopyDataPacket &packet);
    // Packets 206 and 207: the named cached profile removed or uploaded to the packet's panels.
    void handleCalvioProfilePacket(const ProcessorCommsPacket &packet);
    // The pending copy reads, made on first use.
    LocalMirelTransfer &mirelTransfer();
    // The unit's Calvio delegate, made on first use.
    LocalCalvioDelegate &calvioDelegate();
    // storageDirectory + "/calvio": the stored profile bundles.
    static QString calvioProfileFolder();
    // Creates the profile folder when missing and caches every bundle in it in the project.
    void loadStoredProfiles();

public slots:
    // Sends MirelCopyDataPacket with the data to the connected client.
    void sendMirelCopyResponse(const QByteArray &data);

private:
    // The sink of a client's copy: queues sendMirelCopyResponse on the application object.
    static void queueMirelCopyResponse(const QByteArray &data);
    bool isMirelCopyPeer(ProcessorCommsKey sender) const;
    std::unique_ptr<LocalMirelTransfer> m_mirelTransfer;
    std::unique_ptr<LocalCalvioDelegate> m_calvioDelegate;

    // ---- Project service for the remote client ----
public:
    // The temporary copy of the open project sent to clients: an empty pointer when there is none
    // or it failed; the file is removed when the last reference goes.
    using ProjectCopy = std::shared_ptr<QTemporaryFile>;
    static constexpr int FilePendingIntervalMs = 500;

    // The connected client's requests (main thread). A name is a plain file name of the project
    // library; any other name is refused with the request's failure answer and logged.
    // New: ProjectOpenedPacket 2 on failure; success is told by projectActivated.
    void handleNewRequest(ProcessorCommsKey sender, const NewProjectPacket &packet);
    // Open: 0 with the name when that project is open already, 1 on failure.
    void handleOpenRequest(ProcessorCommsKey sender, const QString &name);
    // Save as: ProjectSavedPacket 0 for an existing name, 1 failed, 2 saved; the client's copy is
    // then out of step (remoteProjectSynced false).
    void handleSaveAsRequest(ProcessorCommsKey sender, const SaveProjectAsPacket &packet);
    // current: the open project, from the temporary copy, with FilePendingPacket every 500 ms
    // until it is ready (on a pool thread; returns at once); else the named library file at once.
    void handleProjectRequest(ProcessorCommsKey sender, bool current, const QString &path);
    // Deletes library projects and drops them from the recent files; the open project stays open.
    void deleteProjects(const QStringList &names);
    void sendFilePending(ProcessorCommsKey sender);
    // File type 0, with the firmware library's updates held back meanwhile.
    void sendProjectFile(ProcessorCommsKey sender, const QString &path);
    // Starts a new temporary copy in the background (the database saved first), or drops it.
    void saveTemporaryCopy();
    void resetTemporaryCopy();
    QFuture<ProjectCopy> temporaryCopy() const { return m_temporaryCopy; }
    // Blocks until no copy or request task of the service runs (destruction, tests).
    void waitForProjectServiceTasks();

    // A relative path is a library name (false when the library does not hold it).
    bool openProject(const QString &path, bool recover) override;
    // Also lists a file of the library and announces the new name.
    bool saveProjectAs(const QString &path) override;
    void promptSaveProjectAs() override;
    // Asks first only when confirm is set and the project has configured fixtures.
    void closeProject(bool confirm) override;
    // Save a copy: to the library ("Internal") or a chosen file ("USB").
    void backupProject() override;

private:
    struct ServiceTasks
    {
        void begin();
        void end();
        void waitUntilIdle();
        std::mutex mutex;
        std::condition_variable idle;
        int running = 0;
    };
    template<class Function> auto runServiceTask(Function function);
    // The copy task: packs the working folder into a new temporary file under the project mutex.
    ProjectCopy writeTemporaryCopy(const QString &folder, std::recursive_timed_mutex &mutex);

    QFuture<ProjectCopy> m_temporaryCopy;
    ServiceTasks m_serviceTasks;
    // Set while a file goes to a client; a status export ready meanwhile waits for it.
    bool m_sendingFile = false;
    // ---- end of project service ----

    // Processor tick and front-panel LEDs.
public:
    // The LED request of this tick: heartbeat and traffic, then the project's LEDs.
    void updateFrontPanelLeds();
    // The engine's processor status re-reads its changing values (Nerin family).
    void refreshProcessorStatus();
    // A press that was not taken: LED bit 128 (Blackout) or 256 (Freeze) blinks three times.
    void startLedFeedback(quint32 ledBit);
    // Where the tick reads the interface counters ("/proc/net/dev"; tests put fixtures there).
    void setNetDevPath(const QString &path) { m_netDevPath = path; }
    int tickCounter() const { return m_tickCounter; }
    // How often the tick wrote the panel network state and refreshed the status.
    int panelStateUpdates() const { return m_panelStateUpdates; }
    int statusRefreshes() const { return m_statusRefreshes; }

private:
    void updatePanelNetworkState();
    std::optional<FrontPanelLeds::ProjectInputs> frontPanelInputs() const;

    QString m_netDevPath = QStringLiteral("/proc/net/dev");
    FrontPanelLeds::NetCounters m_lastNetCounters;
    FrontPanelLeds::Feedback m_ledFeedback;
    std::unique_ptr<HardwareStateUpdateStrategy> m_stateUpdateStrategy;
    int m_panelStateUpdates = 0;
    int m_statusRefreshes = 0;

    // Processor properties, peer requests, notifications and prompts.
public:
    // The client's processor properties: every setting but the digest, saved and announced.
    void handleProcessorPropertiesPrivate(const ProcessorProperties::Data &data);
    // Refused (false) while a project is open. Formats both partitions, then resets the
    // properties, the preferences and the notification settings; a reset that changes the network
    // settings drops the client first. The factory-reset action shows busy, done or failed.
    bool restoreFactorySettings() override;
    // The client's reset or format, answered with the result when it is still connected.
    void restoreFactorySettingsFromPeer();
    void formatInternalStorageFromPeer();
    // A notification: to the connected client when there is one, else on the unit's own list.
    void postNotification(const QUuid &id, const QString &text, qint32 value);
    // Asks the connected client; true when its answer came within the prompt time (30 s).
    bool promptRemoteUser(const QString &title, const QString &text);
    // The answer of the last prompt when it was prompted and answered (then cleared), else 0.
    quint32 takePromptAnswer(bool prompted);
    void setPromptTimeoutMs(int timeoutMs) { m_promptTimeoutMs = timeoutMs; }
    // A test e-mail's result: to the connected client, else to the unit's own settings page.
    void handleTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result);
    // The log model's lines to the connected client, oldest first, between a start and an end.
    void handleLogSyncRequest();
    // The refreshed processor status to the sender.
    void handleProcessorStatusRequest(ProcessorCommsKey sender);
    // The processor status bundle, built on a pool thread (its driver listing waits for commands),
    // goes to the connected client as file type 13 with its file name as extra data, whoever
    // asked; the bundle is removed once sent (or not).
    void handleStatusExportRequest();
    // The client takes the notification settings: they follow the session archive's mirror, and
    // the sender learns the archive's id. The disconnect gives them back to the unit.
    void handleSessionDataRequest(ProcessorCommsKey sender);
    void useLocalNotificationSettings();
    // The management interface's address, netmask and gateway (0 while the link is down) into the
    // processor status record that status requests send.
    void managementAddressChanged(quint32 address, quint32 netmask, quint32 gateway);
    // A test e-mail to the address through the server, as a test notification event.
    void raiseTestNotification(const QString &smtpServer, const QString &emailAddress);
    // The application's notifications and questions: to the connected client while there is one
    // (a question without its time-out), else as the application shows them.
    void raiseNotification(const QUuid &id, const QString &text, int level) override;
    int askQuestion(const QString &title, const QString &text, int timeoutMs) override;
    // A new platform configuration: the test e-mails of its e-mail settings page raise test
    // notification events.
    void platformConfigurationChanged() override;

signals:
    void testEmailResult(const QString &smtpServer, const QString &emailAddress, bool result);

private:
    // A bundle ready while another file goes to a client waits for it: the other transfer
    // processes events between its chunks, and a second file would interleave with it.
    void sendStatusExport(const QString &path);
    static constexpr int StatusExportRetryMs = 100;
    static constexpr int PromptTimeoutMs = 30000;
    int m_promptTimeoutMs = PromptTimeoutMs;
    LocalTestEmailForwarder m_testEmailForwarder{*this};

    // Prompts on the unit and the panel requests of the client.
public:
    // Without a connected client: a box with Ok and Cancel over the main window, which closes by
    // itself after timeoutMs (above 0) as if Cancel had been pressed. 1 for Ok, 2 for Cancel (also
    // when it closed by itself), 0 when it was closed otherwise.
    int promptLocalUser(const QString &title, const QString &text, int timeoutMs);
    // Reboots the panels at the node addresses (unknown nodes are skipped).
    void resetPanels(const std::set<quint64> &nodes) override;
    // Queues the root-node configuration block transfer to each node (unknown nodes are skipped).
    void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block) override;
    // A change of the seam correction switch, else of the module colour correction switch, to
    // every fixture (through MirelInterface); nothing when neither changed.
    void sendMirelSwitchChange(const MirelModeData &oldData, const MirelModeData &newData);
    // The remote-control controller recounts the configured fixtures.
    void configuredFixturesChanged(const ConfiguredFixturesChangeSet &secondary) override;

protected:
    // The changes the remote-control controller follows, each after the base handling.
    void onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal) override;
    // Added and changed panels have their spectral parameter blocks read again; the controller
    // recounts its panel figures.
    void onPanelArrayChange(const Archive::ArrayChangeSignal &signal) override;
    void onSpectrelStateChange(const Archive::ObjectChangeSignal &signal) override;
    void onVideoPropertiesChange(const Archive::ObjectChangeSignal &signal) override;
    void onIpControlProfileChange(const Archive::ObjectChangeSignal &signal) override;
    // The controller's stacking handling and the Mirel switches run after the change.
    void onStackingPropertiesChange(const Archive::ObjectChangeSignal &signal) override;
    void onMirelModeDataChange(const Archive::ObjectChangeSignal &signal) override;
    // The spectral preview of the active preset's changed settings entries, and of all of them for
    // new preview parameters; the active preset's change is published too.
    void onEditPresetChange(const Archive::ObjectChangeSignal &signal) override;
    void onSpectralPreviewUiParamsChange(const Archive::ObjectChangeSignal &signal) override;

public:
    // While the client holds the unit and has the project: thumbnails (kind 0) and histograms go
    // to it when its view state wants them, else nowhere; otherwise the unit shows them.
    void videoEvent(VideoEvent *event) override;
    void histogramEvent(HistogramEvent *event) override;
    // Only without a client: the adjacency computation is asked to finish, then Mirel mode is
    // entered, with showProgress once the progress dialog was accepted.
    void beginMirelMode(bool showProgress) override;

protected:
    // The client's view state is stored and the inputs' histograms follow it.
    void onRemoteAppStateChange(const Archive::ObjectChangeSignal &signal) override;
    // Before a project is shown: its usage trackers rebuilt, the video engine started, the stored
    // view state read and applied.
    void aboutToActivateProject() override;

private:
    // Lets the remote-control controller send the stacked peers what changed.
    // Each committed video input's histogram on exactly when the stored view state wants it.
    void applyRemoteAppState();
    // Runs the spectral preview of the entries after the current change.
    void queueSpectralPreview(std::map<quint32, VeridelParameters> entries,
                              std::shared_ptr<const SpectralPreviewUiParams> parameters);

    std::shared_ptr<const RemoteAppState> m_remoteAppState;

    // End-to-end test hooks of the whole program (LocalE2eHooks.cpp), each off unless its
    // environment variable is set; the tests make their project through CORVANE_PROJECT_AT_START
    // (DevelopmentRun.h), so the panel network starts without a management client.
    // CORVANE_E2E_PLACE_PANELS: every project panel that no fixture is bound to gets a new fixture
    // of its type bound to it, on the first layer in a row, as a client associating discovered
    // panels does. CORVANE_E2E_FAILOVER_ROLE ("primary" or "backup"): the project opened or made
    // at start has failover enabled in that role (applyEndToEndProjectHooks, called once it is
    // open). Changes of this unit's control in a redundant pair are logged either way.
    // CORVANE_E2E_CRASH_FILE (a path): once a file appears there, it is removed (so that the
    // program started again does not follow) and the program crashes with SIGSEGV in
    // crashForEndToEndTest, a frame of its own for the debugger that reads the dump.
    // CORVANE_E2E_WIDGET_MAP (a path): each time a file "<path>.request" appears, it is removed and
    // the map of the visible windows' controls (E2eWidgetMap.h) is written to the path, for the
    // tests that drive the program with real input on an X server.
public:
    void startEndToEndHooks();
    void applyEndToEndProjectHooks();
    static void logFailoverControl(std::optional<bool> wasActive, std::optional<bool> isActive);
    [[noreturn]] static void crashForEndToEndTest();

private:
    void placeDiscoveredPanels();
    void crashWhenAsked(const QString &path);
    QTimer *m_panelPlacementTimer = nullptr;
    QTimer *m_crashFileTimer = nullptr;
    bool m_widgetMapStarted = false;
};

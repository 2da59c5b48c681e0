/*
 * Builds the unit's application object, launches it in stages and routes its events. create makes
 * and registers the object; the constructor prepares settings, actions and the auto-loader and
 * posts a launch event, while hardware bring-up, the fixture library service and onLaunched follow
 * as separate hooks. Bring-up leaves an error code and a management interface index, which
 * onLaunched and the boot notification read later. The auto-loader is dropped once it is
 * cancelled, has delivered its path or is found not counting at launch; until then the event
 * overrides feed or cancel it. Button presses and loader signals arrive queued on the main thread.
 */
#include "management_app_local/LocalManagementApp.h"

#include "management_app_local/LocalCalvioDelegate.h"
#include "management_app_local/LocalMirelTransfer.h"

#include "main_work_area/WorkAreaActions.h"
#include "management_app_local/UnitModelFactory.h"

#include "appengine/fixture_service/ServerFixtureLibrary.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/project_loading/ProjectAutoLoadNotifier.h"
#include "appengine/project_loading/ProjectAutoLoader.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "fixture_library/FixtureLibrary.h"
#include "hardware/BoardControllers.h"
#include "hardware/BoardServices.h"
#include "hardware/BringUp.h"
#include "hardware/PanelVlans.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/UserInterface.h"
#include "nerin_ioeth/UnitBoardControllers.h"
#include "notifications_dispatch/EventProcessor.h"
#include "notifications_system/NotificationEvent.h"
#include "notifications_system/ProcessorBootEventPayload.h"
#include "os/net/NetworkInterfaces.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "processor_comms/StatusPackets.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "session_archive/SessionAccessors.h"
#include "session_archive/SessionArchive.h"
#include "session_archive/SessionFixtureLibraryData.h"
#include "topology/TopologyDiscovery.h"
#include "topology/TopologyFrameChannel.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/file_browser/RemovableMedia.h"
#include "zentavo_objects/AdditionalParameters.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAction>
#include <QDateTime>
#include <QKeyEvent>
#include <QMetaType>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

// Both actions are null outside the application object's lifetime: the constructor sets them and
// the destructor clears them. Code that can run at other times has to test them first.
QAction *LocalManagementApp::s_takeControlAction = nullptr;
QAction *LocalManagementApp::s_rebootAction = nullptr;

namespace {

// Puts all the files into one QIcon as variants of the same picture, from which Qt picks the best
// fit for the size it draws.
QIcon localIconOf(std::initializer_list<const char *> files)
{
    QIcon icon;
    for (const char *file : files)
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

// The bring-up calls this on the coprocessor link's thread; the press is handled on the main
// thread.
void queueButtonPress(int button)
{
    // A press that arrives before the object is registered is dropped. The method is looked up by
    // its name at run time, so renaming buttonPressCallback or changing its int parameter breaks
    // this call without a compile error.
    if (auto *app = LocalManagementApp::instance())
        QMetaObject::invokeMethod(app, "buttonPressCallback", Qt::QueuedConnection, Q_ARG(int, button));
}

} // namespace

// A second call returns the first object and ignores its own arguments.
LocalManagementApp *LocalManagementApp::create(int &argc, char **argv)
{
    if (auto *existing = instance())
        return existing;
    // A throwing constructor frees what it built; nothing is registered then.
    auto *app = new LocalManagementApp(argc, argv);
    registerInstance(app);
    return app;
}

LocalManagementApp::LocalManagementApp(int &argc, char **argv) : ManagementApp(argc, argv)
{
    // process ends the program by itself for --help and for an unknown option, so a new option has
    // to be added before that call.
    QCommandLineParser &parser = commandLineParser();
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(QStringLiteral("use_native_file_dialogs"), tr("Use native file dialogs")));
    parser.addOption(QCommandLineOption(QStringLiteral("enable_bsp_index"), tr("Enable BSP index")));
    // The crash-dump server's descriptor passes as a positional argument.
    parser.process(arguments());

    // Sets the period and the slot only; the timer is not started here.
    m_buttonTimer.setInterval(ButtonIntervalMs);
    connect(&m_buttonTimer, &QTimer::timeout, this, &LocalManagementApp::applyPendingBackendChanges);

    // Queued calls copy their arguments into an event, which needs these types known to the
    // meta-object system under the names used in the signatures.
    qRegisterMetaType<ProcessorCommsKey>("ProcessorCommsKey");
    qRegisterMetaType<ProcessorProperties::Data>("ProcessorProperties::Data");
    registerParameterWriteListTypes();

    const bool nativeFileDialogs = parser.isSet(QStringLiteral("use_native_file_dialogs"));
    // The Qt attribute is a negative, hence the inversion. It and the FileDialogs flag come from
    // the same option so that both kinds of dialog agree.
    setAttribute(Qt::AA_DontUseNativeDialogs, !nativeFileDialogs);
    FileDialogs::useNativeFileDialogs = nativeFileDialogs;
    setStartDragDistance(10);

    // Both actions are children of this object, so QObject's destructor deletes them.
    s_takeControlAction = new QAction(this);
    s_takeControlAction->setIcon(localIconOf({":/icons/take_control_32x32.png"}));
    connect(s_takeControlAction, &QAction::triggered, this, [this] { takeControl(); });
    s_rebootAction = new QAction(this);
    s_rebootAction->setShortcut(QKeySequence::New);
    s_rebootAction->setIcon(localIconOf({":/icons/restart_16x16.png", ":/icons/restart_32x32.png"}));
    s_rebootAction->setVisible(false);
    WorkAreaActions::registerAction(WorkAreaActions::Reboot, s_rebootAction);

    createAutoLoader();
    // The engine objects' panel parameter reads and writes reach the panel controller through
    // this object.
    PanelParameterHooks::install(this);
    // The factory outlives the configurations it fills, which go with ManagementApp.
    static UnitModelFactory modelFactory;
    setPlatformModelFactory(&modelFactory);

    // Posted rather than called, so it is handled only when events are processed, after
    // construction has finished. High priority puts it ahead of normal-priority events already
    // waiting. Qt owns the event from here.
    QCoreApplication::postEvent(this, new ApplicationLaunchedEvent, Qt::HighEventPriority);
}

LocalManagementApp::~LocalManagementApp()
{
    // The project service's pool tasks call back into this object.
    waitForProjectServiceTasks();
    // Unhooked before the back end is freed, so that a parameter access during the teardown no
    // longer goes through this half-destroyed object.
    PanelParameterHooks::install(nullptr);
    destroyBackendRest();
    m_buttonTimer.stop();
    releaseAutoLoader();
    delete m_topologyDiscovery;
    // The QAction objects still exist here and go with the QObject base; clearing the pointers
    // first keeps the static accessors from handing out dying actions.
    s_takeControlAction = nullptr;
    s_rebootAction = nullptr;
    // The fixture library service and the back-end progress reporter live until the process
    // ends: the fixture library instance and the last transfers may still point at them.
}

// Both loader signals are connected queued because their handlers release the loader: run
// directly, they would do so while the loader is still inside its own emit.
void LocalManagementApp::createAutoLoader()
{
    releaseAutoLoader();
    m_autoLoader = new ProjectAutoLoader;
    connect(
        m_autoLoader, &ProjectAutoLoader::autoLoadReady, this,
        [this](const QString &path) {
            // Released before the open, so that events handled while the project loads find no
            // loader to feed or cancel. The path stays valid, since a queued connection carries
            // its own copy.
            releaseAutoLoader();
            openAutoLoadedProject(path);
        },
        Qt::QueuedConnection);
    connect(
        m_autoLoader, &ProjectAutoLoader::autoLoadCancelled, this, [this] { releaseAutoLoader(); },
        Qt::QueuedConnection);
    // The notifier holds the loader's pointer, which is why releaseAutoLoader deletes the notifier
    // first.
    m_autoLoadNotifier = new ProjectAutoLoadNotifier(m_autoLoader);
}

// Clears the members before deleting anything, so code reached during the release sees null
// pointers. Calling it again with nothing to release does nothing.
void LocalManagementApp::releaseAutoLoader()
{
    ProjectAutoLoadNotifier *notifier = m_autoLoadNotifier;
    ProjectAutoLoader *loader = m_autoLoader;
    m_autoLoadNotifier = nullptr;
    m_autoLoader = nullptr;
    delete notifier;
    // A queued signal of the loader may still be on its way: deleteLater drops it with the loader.
    if (loader)
        loader->deleteLater();
}

void LocalManagementApp::openAutoLoadedProject(const QString &path)
{
    logMessage(LogPriorities::Info, "Auto-loading project %s", qPrintable(path));
    emit autoLoadOpening(path);
    openProjectFile(path);
}

// Answers a received remote I/O message by sending its success flag to the connected peer; without
// processor comms no answer goes out. The event still continues to the base class. The type test
// is what makes the static_cast valid.
bool LocalManagementApp::event(QEvent *event)
{
    if (event->type() == RemoteIoMessageReceivedEvent::eventType()) {
        if (auto *comms = ProcessorComms::instance()) {
            RemoteIoPacket packet;
            packet.success = static_cast<RemoteIoMessageReceivedEvent *>(event)->success;
            comms->sendPacket(comms->connectedPeer(), packet, SendTimeoutMs);
        }
    }
    return ManagementApp::event(event);
}

// Takes the Escape key from the progress page and ends its delivery there by returning true. The
// null test on watched matters because a missing progress page object would otherwise compare
// equal to a null one.
bool LocalManagementApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched && watched == UserInterface::instance().progressPageObject() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (m_autoLoader)
            m_autoLoader->cancel();
        UserInterface::instance().setProgressPageDetail(tr("Cancelled project auto-load"));
        event->accept();
        return true;
    }
    return ManagementApp::eventFilter(watched, event);
}

// Qt passes events through here before their receiver sees them. The thread test stands first so
// that other threads don't read m_autoLoadNotifier, which the main thread may be changing.
bool LocalManagementApp::notify(QObject *receiver, QEvent *event)
{
    // Events of other threads pass here too; the notifier belongs to this thread and watches the
    // user's input, which arrives only here.
    if (QThread::currentThread() == thread() && m_autoLoadNotifier)
        m_autoLoadNotifier->filterEvent(event);
    return ManagementApp::notify(receiver, event);
}

// Tells the timers apart by id. An idle tick timer is 0 and an idle countdown is -1, and ids that
// match none of the three go to the base class.
void LocalManagementApp::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_tickTimerId && id != 0) {
        processorTick();
    } else if (id == m_shutdownCountdownTimerId) {
        // Qt timers repeat until killed, so a countdown is made one-shot here. The id is reset
        // before the expiry handler runs, so isShutdownCountdownRunning is already false inside
        // it; the reboot branch does the same.
        killTimer(id);
        m_shutdownCountdownTimerId = -1;
        shutdownCountdownExpired();
    } else if (id == m_rebootCountdownTimerId) {
        killTimer(id);
        m_rebootCountdownTimerId = -1;
        rebootCountdownExpired();
    } else {
        ManagementApp::timerEvent(event);
    }
}

// Launch hooks.

bool LocalManagementApp::initialiseHardware(ProgressReporter &progress)
{
    // The unit's coprocessor, HDMI controller and I/O card, for the rest of the process.
    static IoEth::UnitBoardControllers boardControllers;
    Hardware::installBoardControllers(&boardControllers);
    // 0 means success. A failure doesn't stop the launch: the code is stored, the steps below
    // still run, and onLaunched later shows the error instead of auto-loading.
    const uint32_t code = Hardware::bringUp(Hardware::allowedProductTypes(), 0, &progress, queueButtonPress);
    setHardwareErrorCode(code);
    if (code != 0)
        debugPrintf("Hardware init error code: %x\n", code);

    // The callbacks go in before the Interface client is enabled below. The lambda only adapts the
    // unsigned seconds to the int that the hardware function takes.
    installWatchdogCallbacks(
        Hardware::tickleWatchdog, [](uint32_t seconds) { Hardware::overrideWatchdogTimeout(int(seconds)); },
        Hardware::clearWatchdogTimeoutOverride);
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    startRemovableMedia();

    // A negative index means the interface was not found; postBootNotification then reports
    // address 0.
    m_managementInterfaceIndex = findNetworkInterface("eth0");
    m_panelInterfaceIndices = Hardware::panelInterfaceIndices();
    checkPanelPorts();
    return isHardwareInitialised();
}

void LocalManagementApp::initialiseFixtureLibrary()
{
    std::vector<Parameter> &additional = additionalParameterDefinitions();
    // Both ends are included: 520 to 545 gives 545 - 520 + 1 = 26 ids. A definition already in the
    // shared list is kept, so running this again adds no duplicates.
    for (quint16 id = FirstCmsParameterId; id <= LastCmsParameterId; ++id) {
        const PID pid(id);
        const bool present = std::any_of(additional.begin(), additional.end(),
                                         [&](const Parameter &parameter) { return parameter.pid == pid; });
        if (!present)
            additional.push_back(Parameter::define(pid, 2, Parameter::Access::ReadWrite, Parameter::Type::ByteArray,
                                                   Parameter::Unit::Dimensionless, Parameter::Custom,
                                                   Parameter::Scope::All));
    }

    // Uses the open session archive's database, or the default id when the engine has no archive.
    const Archive::DatabaseId sessionDatabase =
        engine().sessionArchive ? engine().sessionArchive->databaseId() : SessionArchive::Detail::databaseId;
    m_fixtureLibrary = new ServerFixtureLibrary(
        std::make_unique<DatabaseWrapper::ArchiveInterface::WriteAccessor<SessionFixtureLibraryData>>(sessionDatabase),
        storageDirectory() + QStringLiteral("/fixture_packs"),
        resourcesDirectory() + QStringLiteral("/builtin_fixture_packs"), 2);
    m_fixtureLibrary->setApplicationMessageHandler(this);
    // The engine and the global instance share this one service object, so both have to be changed
    // together.
    engine().fixtureLibrary = m_fixtureLibrary;
    FixtureLibrary::setInstance(m_fixtureLibrary);

    // Operations may overlap, so they are counted and only the first disables the action. With two
    // of them the count runs 1 (disabled), 2, 1, 0 (enabled again).
    connect(m_fixtureLibrary, &ServerFixtureLibrary::clientOperationStarted, this, [this] {
        if (++m_clientOperationsRunning == 1 && s_takeControlAction)
            s_takeControlAction->setEnabled(false);
    });
    connect(m_fixtureLibrary, &ServerFixtureLibrary::clientOperationFinished, this, [this] {
        // The test above zero ignores a finish without a start. Otherwise the count would fall to
        // -1, the next start would bring it to 0 instead of 1, and the action would stay enabled
        // during that operation.
        if (m_clientOperationsRunning > 0 && --m_clientOperationsRunning == 0 && s_takeControlAction)
            s_takeControlAction->setEnabled(true);
    });
}

// Does nothing until both the event processor and the settings exist, so it can be called at any
// stage of the launch.
void LocalManagementApp::applyNotificationSettings()
{
    if (engine().eventProcessor && engine().notificationsSettings)
        engine().eventProcessor->applySettings(engine().notificationsSettings->data().notificationSettings);
}

void LocalManagementApp::onLaunched()
{
    delete m_processorProgressHandler;
    m_processorProgressHandler = new ZentavoProgressHandler(QEventLoop::AllEvents);
    m_processorProgressHandler->setParent(this);
    UserInterface::instance().connectProgressDisplay(m_processorProgressHandler);

    // A copy, with default values when no properties object exists, so the decisions below all use
    // the same settings.
    const ProcessorProperties::Data properties =
        ProcessorProperties::instance() ? ProcessorProperties::instance()->data() : ProcessorProperties::Data();
    // The first matching case wins: a hardware error rules out auto-loading, then an open project,
    // a missing or cancelled loader or the disabled setting does, and an empty recent list leaves
    // nothing to open.
    if (hardwareErrorCode() != 0) {
        UserInterface::instance().showInitialisationError(hardwareErrorCode());
    } else if (currentProject() || !m_autoLoader || m_autoLoader->isCancelled() || !properties.autoLoadEnabled) {
        // No auto-load.
    } else if (const QStringList recent = recentFiles() ? recentFiles()->files() : QStringList(); !recent.isEmpty()) {
        // A time-out of 5 starts the countdown with 5 and leaves the opening to autoLoadReady; 0
        // opens the most recent file right away, without the loader.
        if (properties.autoLoadTimeoutSecs != 0)
            m_autoLoader->start(recent.first(), int(properties.autoLoadTimeoutSecs));
        else
            openAutoLoadedProject(recent.first());
    }
    // Only a running countdown still needs the loader. The other outcomes, including the immediate
    // open above, release it here.
    if (m_autoLoader && !m_autoLoader->isCounting())
        releaseAutoLoader();
    startEndToEndHooks();

    const QString name = properties.userName;
    const int reason = Hardware::bootReason();
    const QDateTime now = QDateTime::currentDateTime();
    // The name, boot reason and time are captured now, so the event posted two seconds later still
    // carries the launch time. With this as context, the call is dropped if the object is
    // destroyed first.
    QTimer::singleShot(2000, Qt::CoarseTimer, this,
                       [this, name, reason, now] { postBootNotification(name, reason, now); });
}

void LocalManagementApp::postBootNotification(const QString &processorName, int bootReason, const QDateTime &time)
{
    const uint32_t address = m_managementInterfaceIndex >= 0 ? networkInterfaceAddress(m_managementInterfaceIndex) : 0;
    postNotificationEvent(ProcessorBootEventPayload(processorName, address, quint32(bootReason), hardwareErrorCode()),
                          time);
}

bool LocalManagementApp::isBusy() const
{
    if (ManagementApp::isBusy())
        return true;
    // The handler is null until onLaunched has made it, and a missing handler counts as idle.
    return m_processorProgressHandler && m_processorProgressHandler->isBusy();
}

// Sets the texts that the constructor leaves out, so the actions have no wording until this has
// run.
void LocalManagementApp::retranslateActions()
{
    if (s_takeControlAction) {
        s_takeControlAction->setText(tr("Take Control"));
        s_takeControlAction->setToolTip(tr("Take control from the remote user"));
    }
    if (s_rebootAction) {
        s_rebootAction->setText(tr("Reboot"));
        s_rebootAction->setToolTip(tr("Reboot the processor"));
    }
    ManagementApp::retranslateActions();
}

/*
 * Runs the application from construction to teardown on the main thread. The constructor registers
 * types and installs the style, actions and callbacks; the launch event then shows a progress page
 * while initialise brings up the engine, preferences, libraries, project database and backend in
 * that order. Afterwards event() hands custom events to their handlers, and onDatabaseCommit
 * carries commits over from other threads. Many handlers consult the platform configuration, which
 * selectPlatform replaces and which may be null. Teardown goes through destroyInstance, which
 * calls shutdown before deleting the object.
 */
#include "main/ManagementApp.h"

#include "../../3_services/processor_status/SharedClientInfo.h"
#include "appengine/actions/ActionManager.h"
#include "appengine/actions/ContextMenuActions.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/UncleanShutdownNotice.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/project_loading/ProjectCompatibility.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/settings/ApplicationVersion.h"
#include "appengine/settings/PersistentRecentFiles.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "appengine/snapshots/VideoSnapshotHandler.h"
#include "appengine/state/StateMachine.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/Database.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectTransponder.h"
#include "commands/ArchiveObjectEvent.h"
#include "commands/CameraPasswordSetting.h"
#include "engine_record/ToolSet.h"
#include "fixture_library/FixtureLibrary.h"
#include "live_control_templates/LiveControlLibrary.h"
#include "main/ApplicationEvents.h"
#include "main/ApplicationPanelOperations.h"
#include "main/CrashClientInfo.h"
#include "main/ProjectPopulation.h"
#include "main/QtMessageLog.h"
#include "main/UserInterface.h"
#include "main/UserInterfaceBoxes.h"
#include "main_work_area/WorkAreaActions.h"
#include "models/AddFixtureProxyModel.h"
#include "models/ClipboardHelper.h"
#include "models/CombinedPanelErrorModel.h"
#include "models/LogFilterModel.h"
#include "notifications_dispatch/EventProcessor.h"
#include "platform_configurations/CaskoPlatformConfiguration.h"
#include "platform_configurations/DunloPlatformConfiguration.h"
#include "platform_configurations/FerroPlatformConfiguration.h"
#include "platform_configurations/OrlenPlatformConfiguration.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "platform_configurations/VarroPlatformConfiguration.h"
#include "processor_comms/RemoteIoMessageReceivedEvent.h"
#include "property_models/PropertyModelRoles.h"
#include "property_widgets/MirelToolActions.h"
#include "video_engine/VideoEngineEvents.h"
#include "vortan_core/ColourScience.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "vortan_widgets/FeedbackAction.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/CanvasCapacity.h"
#include "zentavo_objects/FrameRate.h"
#include "zentavo_objects/ParameterWriteList.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_session_data/StorageLocations.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QMetaType>
#include <QSettings>
#include <QStyle>
#include <QThread>

ManagementApp *ManagementApp::s_instance = nullptr;

// createActions makes these as children of the application object and the destructor sets them
// back to null, so they are usable only between the two.
QAction *ManagementApp::saveAsAction = nullptr;
QAction *ManagementApp::saveCopyAction = nullptr;
QAction *ManagementApp::closeAction = nullptr;
QAction *ManagementApp::shutdownAction = nullptr;
QAction *ManagementApp::mirelAction = nullptr;
QAction *ManagementApp::addSubFixturesAction = nullptr;
QAction *ManagementApp::selectGroupedFixturesAction = nullptr;
QAction *ManagementApp::selectStringAction = nullptr;
QAction *ManagementApp::selectSameTypeAction = nullptr;
QAction *ManagementApp::deleteAction = nullptr;
FeedbackAction *ManagementApp::restoreFactorySettingsAction = nullptr;
FeedbackAction *ManagementApp::formatInternalStorageAction = nullptr;
QAction *ManagementApp::calvioProfilesAction = nullptr;
QAction *ManagementApp::saveLogAction = nullptr;

namespace {

// Where a crash left its marker, below the data directory.
const char UncleanExitMarker[] = "/crash_dumps/.unclean_exit";

// Kept for the first 16 bits of the notification flags: no ticker (2) and shown once (0x10).
constexpr uint UncleanShutdownFlags = 0x12;

// Each file adds one size to the same icon, and QIcon picks the best fit when it paints.
QIcon iconOf(std::initializer_list<const char *> files)
{
    QIcon icon;
    for (const char *file : files)
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

// Installed as the objectStarted callback of the project database. The arguments do not matter:
// the call itself shows the watchdog that a long database operation is still making progress.
void kickInterfaceWatchdog(Archive::DatabaseId, Archive::ArrayId, uint32_t)
{
    kickWatchdog(WatchdogClient::Interface);
}

} // namespace

// The progress handler kicks the interface watchdog whenever it is called, whatever the amounts
// are. The project mutex is recursive, so a thread that holds it may lock it again, and timed, so
// a waiting thread can give up.
ManagementApp::ManagementApp(int &argc, char **argv)
    : QApplication(argc, argv),
      m_progressHandler([](uint64_t, uint64_t, void *) { kickWatchdog(WatchdogClient::Interface); }),
      m_projectMutex(std::make_shared<std::recursive_timed_mutex>())
{
    // Stops Qt from loading the @2x variants of image files. It is set before the first icons
    // below are loaded.
    qputenv("QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING", "1");

    // The archived object classes, before any project database is read.
    ZentavoObjects::registerTypes();
    // Registering the type by name lets it travel as an argument of queued signals and calls.
    qRegisterMetaType<Archive::DatabaseId>("Archive::DatabaseId");
    registerParameterWriteListTypes();
    qRegisterMetaType<CanvasCapacity>("CanvasCapacity");
    // Lets two QVariants that hold this type be compared by value; without comparators Qt would
    // not see two equal values as equal. The same holds for FrameRate below.
    QMetaType::registerComparators<CanvasCapacity>();
    qRegisterMetaType<FrameRate>("FrameRate");
    QMetaType::registerComparators<FrameRate>();

    m_hardwareErrorCode = 0;
    // A default-constructed QSettings finds its storage by these names, and initialise creates
    // one, so they must be set before that.
    setOrganizationName(QStringLiteral("RezoziDezinology"));
    setOrganizationDomain(QStringLiteral("rezozidezinology.com"));
    setApplicationName(QStringLiteral("Corvane"));

    // The application's own style, a proxy over Fusion.
    if (QStyle *style = ZentavoStyle::instance()) {
        // QApplication takes ownership of the style. The palette is set along with it so that the
        // colours match.
        setStyle(style);
        setPalette(style->standardPalette());
    }
    NotificationController::setIcon(Notification::Information,
                                    iconOf({":/icons/information_16x16.png", ":/icons/information_32x32.png"}));
    NotificationController::setIcon(Notification::Error,
                                    iconOf({":/icons/error_16x16.png", ":/icons/error_32x32.png"}));
    NotificationController::setIcon(Notification::Warning,
                                    iconOf({":/icons/warning_16x16.png", ":/icons/warning_32x32.png"}));
    QFont font(QStringLiteral("droid sans"));
    font.setPointSizeF(9.0);
    setFont(font);

    createActions();
    m_boxes = std::make_unique<UserInterfaceBoxes>();
    // The installed pointer does not own the object; the member does. The destructor therefore
    // installs null before its members go, and the same applies to the panel operations below.
    MessageBoxes::install(m_boxes.get());
    m_panelOperations = std::make_unique<ApplicationPanelOperations>(*this);
    PanelOperations::install(m_panelOperations.get());
    m_videoSnapshots = std::make_unique<VideoSnapshotHandler>();
    m_videoSnapshots->setMessageDisplay([](const QString &title, const QString &text) {
        UserInterface::instance().messageBox(UserInterface::BoxKind::Warning, title, text, QMessageBox::Ok,
                                             QMessageBox::Ok);
    });
    m_videoSnapshots->setProgressReporter(&m_progressHandler);
    setVideoSnapshotHandler(m_videoSnapshots.get());
    // Asked at the moment of need, so the answer follows connections made or lost later.
    m_videoSnapshots->setRemoteAppConnectedCheck([this] { return isRemoteAppConnected(); });

    // The callbacks are just stored here; initialise hands them to the project database once that
    // exists.
    m_databaseCallbacks.commitCallback = [this](Archive::DatabaseId databaseId) { onDatabaseCommit(databaseId); };
    m_databaseCallbacks.objectStarted = kickInterfaceWatchdog;
    m_databaseCallbacks.saveNotify = projectUpdateCallback;
    CommandExecutor::setInstance(this);
    // The settings screen's firmware page asks the application object of the moment.
    ProcessorFirmwareDelegate::setApplicationProvider([] {
        ManagementApp *app = ManagementApp::instance();
        return app ? app->processorFirmwareDelegate() : nullptr;
    });
}

ManagementApp::~ManagementApp()
{
    // A running auto-save finishes before the project and the engine go.
    m_autoSaveThread.reset();
    // Withdraws the registration only if it still names this object, so an executor installed
    // since then stays.
    if (CommandExecutor::instance() == this)
        CommandExecutor::setInstance(nullptr);
    // The watches go first, because their handlers use objects that are released below, such as
    // the platform configuration.
    removeArchiveWatches();
    ActionManager::destroyInstance();
    ClipboardHelper::destroyInstance();
    ZentavoPreferences::destroyInstance();
    // Set by initialise, so an application that was destroyed without being launched does not
    // destroy properties it did not create.
    if (m_createdProcessorProperties)
        ProcessorProperties::destroy();
    ZentavoSelectionManager::destroyInstance();
    m_recentFiles.reset();
    m_platformConfiguration.reset();
    m_currentProject.reset();
    // The snapshot handler outlives the engine shutdown on the next line, so it must let go of the
    // eye dropper, which belongs to the engine's tool set. On the destroyInstance path, shutdown()
    // has already done both steps once.
    m_videoSnapshots->setEyeDropper(nullptr);
    m_engine.shutdown();
    // The installed objects are members and die after this body ends; nothing may reach them
    // through the global pointers from here on.
    PanelOperations::install(nullptr);
    MessageBoxes::install(nullptr);
    // The actions are children of this object and go with it.
    MirelToolActions::setModeAction(nullptr);
    // The children are deleted by the QObject base destructor, after this body. Clearing the
    // static pointers now keeps later code from finding dangling ones.
    saveAsAction = saveCopyAction = closeAction = shutdownAction = mirelAction = nullptr;
    addSubFixturesAction = selectGroupedFixturesAction = selectStringAction = selectSameTypeAction = nullptr;
    deleteAction = calvioProfilesAction = saveLogAction = nullptr;
    restoreFactorySettingsAction = formatInternalStorageAction = nullptr;
    // The source set in createActions captures this object, so it must not outlive it.
    WorkAreaActions::setProjectPathSource(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

// "Failed" with the detail "disk full" gives "Failed (disk full)"; without a text, the detail
// stands alone and without brackets.
QString ManagementApp::joinWithDetail(const QString &text, const QString &detail)
{
    if (text.isEmpty())
        return detail;
    return text + QStringLiteral(" (") + detail + QStringLiteral(")");
}

// Null while no platform is selected; platformInfo turns that into an empty result, which
// loadProject reports.
std::shared_ptr<const PlatformDefinition> ManagementApp::platformDefinition() const
{
    if (!m_platformConfiguration)
        return {};
    return m_platformConfiguration->definition();
}

void ManagementApp::watchdogCallback()
{
    kickWatchdog(WatchdogClient::Interface);
}

const QUuid &ManagementApp::uncleanShutdownNotificationId()
{
    // The leading :: selects the free function of the same name; without it the method would call
    // itself endlessly.
    return ::uncleanShutdownNotificationId();
}

void ManagementApp::onDatabaseCommit(Archive::DatabaseId databaseId)
{
    // A plain queued call: the committing thread never waits for the main thread, which may
    // itself be waiting for that thread (joining the engine at shutdown, a nested wait).
    const auto deliver = [this, databaseId] {
        // Tested when the call is delivered, not when it is queued, because the project may have
        // been closed in between.
        if (m_currentProject)
            archiveEditCallback(databaseId);
    };
    // A commit on the main thread is handled before the callback returns. From another thread the
    // call is queued with this object as its context, so Qt discards it if the application is
    // destroyed first.
    if (QThread::currentThread() == thread())
        deliver();
    else
        QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

// Each static_cast relies on the type comparison before it, as the cast itself checks nothing. Qt
// deletes a posted event after this method returns, so a handler must copy whatever it wants to
// keep. Types not listed here go to QApplication, whose answer is passed on.
bool ManagementApp::event(QEvent *event)
{
    const auto type = event->type();
    if (type == VideoEvent::eventType()) {
        videoEvent(static_cast<VideoEvent *>(event));
    } else if (type == HistogramEvent::eventType()) {
        histogramEvent(static_cast<HistogramEvent *>(event));
    } else if (type == VideoPreviewEvent::eventType()) {
        handleVideoPreview(*static_cast<VideoPreviewEvent *>(event));
    } else if (type == RunOnMainEvent::eventType()) {
        static_cast<RunOnMainEvent *>(event)->run();
    } else if (type == ObjectCreatedEvent::eventType()) {
        handleObjectCreated(*static_cast<ObjectCreatedEvent *>(event));
    } else if (type == ObjectRemovedEvent::eventType()) {
        handleObjectRemovedEvent(*static_cast<ObjectRemovedEvent *>(event));
    } else if (type == PresetRecordedEvent::eventType()) {
        handlePresetRecorded(*static_cast<PresetRecordedEvent *>(event));
    } else if (type == PresetAppliedEvent::eventType()) {
        // Taken here; the preset editor's applied values join with the preset editor.
    } else if (type == FixturesRemovedFromGroupEvent::eventType()) {
        handleFixturesRemovedFromGroup(*static_cast<FixturesRemovedFromGroupEvent *>(event));
    } else if (type == ApplicationLaunchedEvent::eventType()) {
        applicationLaunchedEvent();
    } else if (type == FixtureConnectionEvent::eventType()) {
        sendMirelModeParameters(*static_cast<FixtureConnectionEvent *>(event));
    } else if (type == RemoteIoMessageReceivedEvent::eventType()) {
        handleRemoteIoMessage(event);
    } else {
        return QApplication::event(event);
    }
    return true;
}

// A frame of 640 by 480 must bring exactly 307200 pixels. The width is widened to size_t before
// the multiplication so that the product is not formed in a narrower type. Four bytes per pixel
// also give the 32-bit aligned rows that this QImage constructor expects.
void ManagementApp::handleVideoPreview(const VideoPreviewEvent &event)
{
    // A picture without all of its pixels is not shown.
    if (event.pixels.empty() || event.pixels.size() != size_t(event.width) * event.height)
        return;
    // The image only borrows the event's pixels: the scene copies what it keeps.
    const QImage image(reinterpret_cast<const uchar *>(event.pixels.data()), event.width, event.height,
                       QImage::Format_RGB32);
    if (m_engine.toolSet && m_engine.toolSet->canvasScene)
        m_engine.toolSet->canvasScene->setVideoFrame(image);
}

void ManagementApp::handleObjectCreated(const ObjectCreatedEvent &event)
{
    // The configuration follows created layers: the one created becomes the current layer.
    if (m_platformConfiguration) {
        // The ids are copied because the configuration takes a vector of ObjectId rather than the
        // event's own list.
        std::vector<Archive::ObjectId> created;
        for (const quint32 id : event.objectIds)
            created.push_back(id);
        m_platformConfiguration->selectObjects(Archive::ArrayId(event.archiveTypeId), created);
    }
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    // Clear together with Select makes the new objects the whole selection. Objects of other
    // archive types leave the selection as it was.
    const auto flags = SelectionManager::Clear | SelectionManager::Select;
    if (event.archiveTypeId == ZentavoSelectionManager::Fixtures)
        selection->selectFixtures(event.objectIds, flags);
    else if (event.archiveTypeId == ZentavoSelectionManager::Groups)
        selection->selectGroups(event.objectIds, flags);
}

void ManagementApp::handlePresetRecorded(const PresetRecordedEvent &event)
{
    // The state machine is told first, so that the recording step ends even if there is no
    // selection manager or the selection is left alone.
    if (m_engine.toolSet && m_engine.toolSet->stateMachine)
        m_engine.toolSet->stateMachine->postEvent(new QEvent(QEvent::Type(StateMachine::finishRecordPresetEvent)));
    auto *selection = ZentavoSelectionManager::instance();
    if (!selection)
        return;
    const auto kind = selection->currentKind();
    // A current selection of fixtures or groups is kept; with any other kind, the recorded preset
    // becomes the selection.
    if (kind == ZentavoSelectionManager::Fixtures || kind == ZentavoSelectionManager::Groups)
        return;
    const auto presetId = event.singleSelectedId();
    // INVALID_OBJECT means the event names no single preset, and then nothing is selected.
    if (presetId != Archive::INVALID_OBJECT)
        selection->selectPreset(presetId, SelectionManager::Clear | SelectionManager::Select);
}

void ManagementApp::handleFixturesRemovedFromGroup(const FixturesRemovedFromGroupEvent &event)
{
    // Takes the given fixtures out of the selection and leaves the others selected.
    if (auto *selection = ZentavoSelectionManager::instance())
        selection->selectFixtures(event.objectIds, SelectionManager::Deselect);
}

void ManagementApp::videoEvent(VideoEvent *event)
{
    if (!m_platformConfiguration)
        return;
    // The event carries its picture in a QVariant; if that holds no image, the cast yields a null
    // QImage. Without a platform configuration the event is dropped above.
    m_platformConfiguration->setVideoInputSnapshot(event->key, qvariant_cast<QImage>(event->image));
}

void ManagementApp::histogramEvent(HistogramEvent *event)
{
    if (m_platformConfiguration)
        m_platformConfiguration->setVideoInputHistogram(event->key, event->data);
}

void ManagementApp::applicationLaunchedEvent()
{
    // A refusal by canLaunch leaves m_launched unset, so a later launch event can try again. After
    // a successful start, further launch events do nothing.
    if (m_launched || !canLaunch())
        return;
    m_launched = true;
    auto &ui = UserInterface::instance();
    // The window and its progress page come before the slow work, so that the steps of initialise
    // can be shown.
    ui.createMainWindow();
    ProgressReporter progress;
    ui.showProgressPage(progress, this);

    progress.setText(tr("Starting"));
    // The result is not used: the interface is built even when the hardware or the backend did not
    // start, and setHardwareState below passes on the error code.
    initialise(progress);

    progress.setText(tr("Creating User Interface"));
    progress.setDetailText(QString());
    createLaunchProgressHandler();

    ui.setEngine(m_engine);
    ui.setHardwareState(m_hardwareErrorCode, m_platformConfiguration.get());
    // The actions were created without texts and get their first ones here, before the window is
    // shown.
    retranslate();
    ui.showMainWindow();
    // Lets the main window handle its pending show and paint events before the progress page is
    // hidden.
    processEvents();
    ui.hideProgressPage();

    onLaunched();
    showUncleanShutdownNotice();
    ui.deleteProgressPage();
}

// The marker works once: finding it posts the notice, and removing it keeps the next start quiet
// unless a new marker appears.
void ManagementApp::showUncleanShutdownNotice()
{
    const QString marker = dataDirectory() + QLatin1String(UncleanExitMarker);
    if (!QFile::exists(marker))
        return;
    // A marker that cannot be removed is still reported once per start.
    if (!QFile::remove(marker))
        logMessage(LogPriorities::Warning, "Could not remove %s", qPrintable(marker));
    Notification notice;
    notice.level = Notification::Warning;
    notice.flags = UncleanShutdownFlags;
    notice.action = UserInterface::instance().viewCrashReportsAction();
    // Given as a function, so the text can be made again in the language in use when it is asked
    // for.
    notice.text = [] {
        return tr("%1 didn't shutdown cleanly last time. A crash report has been saved.")
            .arg(QStringLiteral("Corvane"));
    };
    NotificationController::post(notice, uncleanShutdownNotificationId());
}

// The order matters: hardware comes first, then the preferences, the engine with its tool set, the
// models that use the tool set, the libraries, the project database and finally the backend. A
// failure of the hardware does not end the method; it is remembered for the return value.
bool ManagementApp::initialise(ProgressReporter &progress)
{
    progress.beginStage(5);
    m_engine.createLogModel();
    qInstallMessageHandler(qtMessageHandler);
    // Done before the hardware is touched, so that the shared record already identifies the
    // application if that step crashes.
    writeCrashInfo();

    const bool hardwareReady = initialiseHardware(progress);
    auto *properties = ProcessorProperties::create();
    m_createdProcessorProperties = true;
    // Connected before load(), so that changes made by loading are already handled. A log level
    // that arrives before the filter model exists has no effect, which is why it is applied again
    // after the engine is initialised.
    connect(properties, &ProcessorProperties::changed, this,
            [this](ProcessorProperties::Data oldData, ProcessorProperties::Data newData) {
                processorPropertiesChanged(oldData, newData);
            });
    properties->load();
    progress.advance();

    auto *preferences = ZentavoPreferences::instance();
    connect(preferences, &Preferences::valueChanged, this, &ManagementApp::handlePreferenceValueChange);
    // valueChanged reports later changes, so the stored values are written here once. After that
    // handlePreferenceValueChange keeps the record up to date.
    if (SharedClientInfo *info = m_engine.sharedClientInfo.get()) {
        CrashClientInfo::setCrashRestartTimeout(*info,
                                                preferences->value(ZentavoPreferences::CrashRestartTimeout).toUInt());
        CrashClientInfo::setShowCrashDialog(*info, preferences->value(ZentavoPreferences::ShowCrashDialog).toBool());
    }
    // retranslate is connected to the language signal near the end of this method, so this first
    // call does not reach it; applicationLaunchedEvent calls retranslate itself.
    changeAppLanguage(preferences->value(ZentavoPreferences::Language).toString());
    // The camera-control password a new or reset camera record gets, when the unit's settings
    // give one.
    loadDefaultCameraPassword(QSettings());

    // The code below uses the tool set without testing it, so it must exist once this call
    // returns.
    m_engine.initialise();
    // The canvas is made: its geometry cache answers every geometry question from now on.
    CanvasGeometryCache::instance();
    setLogFilterLevel(properties->data().logLevel);
    LayerCache::create();
    m_videoSnapshots->setEyeDropper(m_engine.toolSet->eyeDropper.get());
    // selectPlatform makes the same call, but it does nothing while there is no canvas. Repeating
    // it here covers a platform that was selected earlier.
    updateCanvasPanelStates();
    connectMirelModeToSpectrel();
    connectApplicationActions();

    // The selection manager is given the tool set's widget list and the panel topology, so it
    // cannot be created before the engine is initialised.
    auto *selection = ZentavoSelectionManager::createInstance(m_engine.toolSet->propertyWidgetList.get(),
                                                              m_engine.panelTopology.get());
    connect(selection, &SelectionManager::selectionChanged, this, &ManagementApp::handleSelectionChange);
    // Fixtures that a layer change hides drop out of the selection. The selection manager is the
    // context object, so the connection ends when it is destroyed.
    connect(LayerCache::instance(), &LayerCache::visibleFixturesChanged, selection,
            [selection](const Bitvector &, const Bitvector &deselect) {
                selection->selectFixtures(deselect, SelectionManager::Deselect);
            });

    m_recentFiles = std::make_unique<PersistentRecentFiles>(QStringLiteral("File/RecentFile"), 5);
    // Set before load(), so that the rule already holds when the stored entries come in.
    m_recentFiles->setCaseSensitivity(Qt::CaseInsensitive);
    m_recentFiles->load();
    // A paste lands on the layer list's current layer (property 0; none without a configuration).
    ClipboardHelper::create()->setCurrentLayerFunction([this] {
        // Looked up on every call, because selectPlatform may have replaced the configuration
        // since the last paste.
        const LayerModelRole *layers =
            m_platformConfiguration ? m_platformConfiguration->layerPropertyModel() : nullptr;
        // toUInt clears ok when the value is no number. Without the flag, a missing layer would
        // look like layer 0; with it, the result is INVALID_OBJECT.
        bool ok = false;
        const uint layerId = layers ? layers->value(0).toUInt(&ok) : 0;
        return ok ? quint32(layerId) : Archive::INVALID_OBJECT;
    });

    const QString builtInLiveControls = resourcesDirectory() + QStringLiteral("/live_controls");
    const QString userLiveControls = storageDirectory() + QStringLiteral("/live_controls");
    progress.advance();
    progress.setText(tr("Initialising fixture library"));
    initialiseFixtureLibrary();
    if (m_engine.fixtureLibrary && m_engine.toolSet->addFixtureProxyModel)
        m_engine.toolSet->addFixtureProxyModel->setSourceModel(m_engine.fixtureLibrary->fixtureLibraryModel());

    progress.advance();
    progress.setText(tr("Loading Live Controls"));
    LiveControlLibrary::load(builtInLiveControls, userLiveControls);

    const auto settings = projectDatabaseSettings();
    const auto directories = projectDirectoryTable();
    buildLocusHueTable();
    m_projectDatabaseId = Archive::createDatabase(settings, directories);
    // Installed before a project is loaded into the database, so that its commits reach
    // onDatabaseCommit from the start.
    Archive::database(m_projectDatabaseId).setCallbacks(m_databaseCallbacks);
    // The project is the current database of every edit, also when another database (the session
    // archive) was created before it.
    Archive::setCurrentDatabaseId(m_projectDatabaseId);

    // A filter on the application object sees the events of the main thread's objects before they
    // do.
    if (m_engine.eventProcessor)
        installEventFilter(m_engine.eventProcessor.get());
    // Applied once directly, because the two signals connected below report later edits only.
    applyNotificationSettings();
    progress.advance();
    if (auto *notificationSettings = m_engine.notificationsSettings.get()) {
        connect(notificationSettings, &NotificationsSettings::changed, this, [this] { applyNotificationSettings(); });
        connect(notificationSettings, &NotificationsSettings::committed, this, [this] { applyNotificationSettings(); });
    }

    // Started even if the hardware failed; both results are combined at the end.
    const bool backendReady = startBackend(progress);
    startArchiveReplication();
    connect(this, &ManagementApp::onLanguageChange, this, &ManagementApp::retranslate);
    progress.endStage();
    return hardwareReady && backendReady;
}

std::optional<PlatformInfo> ManagementApp::platformInfo(bool, const NewProjectData *)
{
    // Both arguments are ignored here; the answer depends solely on the selected platform. No
    // definition means no value.
    auto definition = platformDefinition();
    if (!definition)
        return std::nullopt;
    return PlatformInfo{false, true, std::move(definition)};
}

// Fills the open database inside one transaction: populate, check compatibility, migrate, fix up
// or apply the new project's data, then commit. Failures handled here are logged, reported to the
// user and answered with false. Platform info is held in a local for the whole call, which keeps
// alive the definition that the steps refer to.
bool ManagementApp::loadProject(const DatabaseOpenParameters &record, const NewProjectData *newProject)
{
    const QString title = newProject ? tr("Project cannot be created") : tr("Project cannot be loaded");
    const auto platform = platformInfo(newProject != nullptr, newProject);
    if (!platform || !platform->definition) {
        // Every open would fail without a word on a unit whose product type selects no platform.
        logMessage(LogPriorities::Error, "Project not loaded: no hardware platform is selected");
        reportMessage(title, tr("No hardware platform is selected."));
        return false;
    }
    try {
        // The incompatible case and an archive exception both leave this block before commit(), so
        // the transaction ends uncommitted.
        Archive::EditTransaction transaction;
        populateProject(record, platform->liveProject, *platform->definition);
        const ProjectCompatibility checker{platform->definition.get(), platform->checkFlag};
        QString reason;
        if (!checker.check(reason)) {
            logQString(LogPriorities::Warning, title + QStringLiteral(": ") + reason);
            reportMessage(title, reason);
            return false;
        }
        // Runs after the compatibility check, so a project that is refused is not migrated.
        const ProjectMigration::Report migration = migrateProject(record.arrayVersions, *platform->definition);
        if (platform->liveProject)
            checker.fixUp();
        if (newProject)
            applyNewProjectData(*newProject, *platform->definition);
        transaction.commit();
        // Reported after the commit, so the user is not told of a migration that did not take
        // effect.
        reportMigration(migration);
        return true;
    } catch (const Archive::archive_exception &error) {
        // Exceptions of other types pass through to the caller. The text is taken as local 8-bit
        // for the message box.
        logMessage(LogPriorities::Error, "%s: %s", qPrintable(title), error.what());
        reportMessage(title, QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void ManagementApp::setLogFilterLevel(quint32 level)
{
    // Without a tool set the level is dropped here; initialise applies the stored one once the
    // engine is up.
    if (m_engine.toolSet && m_engine.toolSet->logFilterModel)
        m_engine.toolSet->logFilterModel->setMaximumPriority(level);
}

void ManagementApp::processorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                               const ProcessorProperties::Data &newData)
{
    if (oldData.logLevel != newData.logLevel)
        setLogFilterLevel(newData.logLevel);
}

// Replaces the platform configuration and then tells the dependents. The order is processor
// status, new configuration, notification, canvas sources and, on real hardware, the engine.
void ManagementApp::selectPlatform(quint32 type, bool variant)
{
    // The same type and variant keep the existing configuration with its models, so repeating a
    // call costs nothing. A change of the variant alone still builds a new one.
    if (m_platformConfiguration && m_platformConfiguration->definition() &&
        m_platformConfiguration->definition()->platformType() == PlatformType(type) &&
        m_platformConfiguration->variant() == variant)
        return;
    m_engine.setUpProcessorStatus(type);

    std::shared_ptr<PlatformConfiguration> configuration;
    // Without a model factory, no configuration can be built; the old one is still replaced, by
    // null.
    if (m_modelFactory) {
        const bool hardware = isHardwareInitialised();
        auto &factory = *m_modelFactory;
        // Types without a case, such as 4 and 5, leave the new configuration null, so the
        // application then has no platform.
        switch (type) {
        case 0:
            configuration = std::make_shared<CaskoPlatformConfiguration>(variant, hardware, m_engine, factory, this);
            break;
        case 1:
            configuration = std::make_shared<DunloPlatformConfiguration>(variant, hardware, m_engine, factory, this);
            break;
        case 2:
            configuration = std::make_shared<FerroPlatformConfiguration>(variant, hardware, m_engine, factory, this);
            break;
        case 3:
            configuration = std::make_shared<VarroPlatformConfiguration>(variant, hardware, m_engine, factory, this);
            break;
        case 6:
            configuration = std::make_shared<OrlenPlatformConfiguration>(variant, hardware, m_engine, factory, this);
            break;
        default:
            break;
        }
    } else {
        logMessage(LogPriorities::Error, "No platform configuration for type %u: no model factory", type);
    }
    m_platformConfiguration = std::move(configuration);
    // Called after the member has been replaced, so that whoever is notified finds the new
    // configuration, or null.
    platformConfigurationChanged();
    updateCanvasPanelStates();
    // The engine gets the platform only when there is a configuration and the hardware has been
    // initialised.
    if (m_platformConfiguration && isHardwareInitialised())
        m_engine.setPlatform(m_platformConfiguration->definition(), m_platformConfiguration->variant());
}

void ManagementApp::updateCanvasPanelStates()
{
    CanvasScene *canvas = m_engine.toolSet ? m_engine.toolSet->canvasScene.get() : nullptr;
    if (!canvas)
        return;
    // An error model of another class gives null here, as does a missing configuration. The canvas
    // is then handed a null error source together with the topology.
    auto *errors = m_platformConfiguration
        ? dynamic_cast<ErrorModels::CombinedPanelErrorModel *>(m_platformConfiguration->combinedPanelErrors())
        : nullptr;
    canvas->setPanelStateSources(errors, m_engine.panelTopology.get());
}

// The window goes before the engine whose objects it was given, and the snapshot handler drops its
// eye dropper before the tool set ends.
void ManagementApp::shutdown()
{
    UserInterface::instance().destroyMainWindow();
    m_videoSnapshots->setEyeDropper(nullptr);
    m_engine.shutdown();
    CanvasGeometryCache::destroyInstance();
    stopArchiveReplication();
}

void ManagementApp::destroyInstance()
{
    ManagementApp *app = s_instance;
    if (!app)
        return;
    // Called while the object is still whole; inside the destructor, virtual calls would no longer
    // reach a subclass.
    app->shutdown();
    delete app;
    s_instance = nullptr;
}

// tr() gives a fixed string in the language of the moment, so every text must be set again after a
// change. The platform configuration and the clipboard helper may be missing and are tested; the
// action manager and the preferences must exist.
void ManagementApp::retranslate()
{
    retranslateActions();
    m_engine.retranslate();
    if (m_platformConfiguration)
        m_platformConfiguration->retranslate();
    ActionManager::instance()->retranslate();
    if (auto *clipboard = ClipboardHelper::instance())
        clipboard->retranslate();
    ZentavoPreferences::instance()->retranslate();
}

// The language "de" loads ":translations/corvane_de.qm". A failed load empties the translator, so
// texts without another translation appear as written in the source. The signal is emitted in both
// cases.
void ManagementApp::changeAppLanguage(const QString &language)
{
    const QString file = QStringLiteral(":translations/corvane_%1.qm").arg(language);
    if (!m_translator.load(file, QString(), QString(), QString()))
        logMessage(LogPriorities::Warning, "No interface translation %s", qPrintable(file));
    installTranslator(&m_translator);
    emit onLanguageChange();
}

void ManagementApp::handlePreferenceValueChange(uint id, const QVariant &value)
{
    // May be null, in which case the two crash settings are not passed on; the language does not
    // depend on it.
    SharedClientInfo *info = m_engine.sharedClientInfo.get();
    switch (id) {
    case ZentavoPreferences::CrashRestartTimeout:
        if (info)
            CrashClientInfo::setCrashRestartTimeout(*info, value.toUInt());
        break;
    case ZentavoPreferences::ShowCrashDialog:
        if (info)
            CrashClientInfo::setShowCrashDialog(*info, value.toBool());
        break;
    case ZentavoPreferences::Language:
        changeAppLanguage(value.toString());
        break;
    default:
        break;
    }
}

void ManagementApp::writeCrashInfo()
{
    SharedClientInfo *info = m_engine.sharedClientInfo.get();
    if (!info)
        return;
    const QString folder = dataDirectory() + QStringLiteral("/crash_dumps");
    // mkpath also creates missing parent folders. A failure is just logged, and the folder's path
    // is still written to the record.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        logMessage(LogPriorities::Warning, "Could not create %s", qPrintable(folder));
    CrashClientInfo::write(*info, applicationSoftwareVersion(), buildRevision(), applicationFilePath(), folder);
}

// Fixed ids that notificationText compares to choose the text.
const QUuid ManagementApp::OldProjectNotificationId(QStringLiteral("{2243AB2A-8490-43D6-A360-D845AEB02A82}"));
const QUuid
    ManagementApp::ProjectVersionChangedNotificationId(QStringLiteral("{626F39E4-E340-46E8-96E0-CA74BC3A0890}"));

// Returns a function rather than a string, so that tr() runs whenever the text is needed and
// follows the current language. The argument is copied into the function and may go out of scope.
// An unknown id gets a function that returns an empty string, so the result can be called in every
// case.
std::function<QString()> ManagementApp::notificationText(const QUuid &id, const QString &argument)
{
    if (id == OldProjectNotificationId)
        return [] {
            return tr("This project file was created in an earlier version of software so is not compatible with "
                      "Umbrel or Zez Odi Duroz.\nTo use these features, please create a new project file using the "
                      "latest software version.");
        };
    if (id == ProjectVersionChangedNotificationId)
        return [argument] {
            return tr("The project file version has changed. A backup of the old project (%1) has been created.")
                .arg(argument);
        };
    return [] { return QString(); };
}

QObject *ManagementApp::mirelModeTool() const
{
    CanvasScene *canvas = m_engine.toolSet ? m_engine.toolSet->canvasScene.get() : nullptr;
    return canvas ? canvas->mirelModeTool() : nullptr;
}

bool ManagementApp::isBusy() const
{
    // Also false before the launch progress handler exists.
    return m_launchProgress && m_launchProgress->isBusy();
}

// Does nothing here. The Mirel action calls it through a lambda, so an override takes effect.
void ManagementApp::beginMirelMode(bool) { }

// Messages.

void ManagementApp::message(const QString &text)
{
    showMessage(QString(), text);
}

void ManagementApp::message(const QString &title, const QString &text)
{
    showMessage(title, text);
}

void ManagementApp::showMessage(const QString &title, const QString &text)
{
    UserInterface::instance().showBox(UserInterface::BoxKind::Information, title, text);
}

void ManagementApp::report(const QString &text)
{
    message(text);
}

void ManagementApp::reportWithContext(const QString &title, const QString &text)
{
    showMessage(title, text);
}

void ManagementApp::reportMessage(const QString &title, const QString &text)
{
    // The box opens from the event loop, after the caller has returned: loadProject, for example,
    // has left its transaction by then. The texts are copied into the call, and it may be made
    // from another thread.
    QMetaObject::invokeMethod(
        this, [this, title, text] { reportWithContext(title, text); }, Qt::QueuedConnection);
}

// Actions.

void ManagementApp::createActions()
{
    // Parented to the application object, which deletes them. Texts follow in retranslateActions.
    saveAsAction = new QAction(this);
    saveCopyAction = new QAction(this);
    closeAction = new QAction(this);
    shutdownAction = new QAction(this);
    mirelAction = new QAction(this);
    addSubFixturesAction = new QAction(this);
    selectGroupedFixturesAction = new QAction(this);
    selectStringAction = new QAction(this);
    selectSameTypeAction = new QAction(this);
    deleteAction = new QAction(this);
    restoreFactorySettingsAction = new FeedbackAction(this);
    formatInternalStorageAction = new FeedbackAction(this);
    calvioProfilesAction = new QAction(this);
    saveLogAction = new QAction(this);
    // The main work area lists these in its menus and tool bars.
    const std::pair<WorkAreaActions::Entry, QAction *> listed[] = {
        {WorkAreaActions::SaveAs, saveAsAction},
        {WorkAreaActions::SaveACopy, saveCopyAction},
        {WorkAreaActions::Close, closeAction},
        {WorkAreaActions::Shutdown, shutdownAction},
        {WorkAreaActions::Delete, deleteAction},
        {WorkAreaActions::Mirel, mirelAction},
        {WorkAreaActions::CalvioProfiles, calvioProfilesAction},
        {WorkAreaActions::SaveLog, saveLogAction}};
    for (const auto &[entry, listedAction] : listed)
        WorkAreaActions::registerAction(entry, listedAction);
    // The canvas's context menus list these.
    const std::pair<ContextMenuActions::Entry, QAction *> inContextMenus[] = {
        {ContextMenuActions::SelectString, selectStringAction},
        {ContextMenuActions::SelectFixturesWithSameType, selectSameTypeAction},
        {ContextMenuActions::SelectGroupedFixtures, selectGroupedFixturesAction},
        {ContextMenuActions::AddSubFixtures, addSubFixturesAction},
        {ContextMenuActions::Delete, deleteAction}};
    for (const auto &[entry, listedAction] : inContextMenus)
        ContextMenuActions::registerAction(entry, listedAction);
    // Asked for the path each time, so that the work area gets that of the project open at the
    // moment.
    WorkAreaActions::setProjectPathSource([this] { return projectPath(); });
    // The global colour panel places the mode action beside the Mirel corrections.
    MirelToolActions::setModeAction(mirelAction);

    saveAsAction->setShortcut(QKeySequence::SaveAs);
    closeAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_W));
    shutdownAction->setShortcut(QKeySequence::Quit);
    mirelAction->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_O));
    // Starts from the platform's own delete keys and adds Backspace, which not every platform
    // lists.
    auto deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
    deleteKeys.append(QKeySequence(Qt::Key_Backspace));
    deleteAction->setShortcuts(deleteKeys);
    // Makes the keys work whichever of the application's windows is active.
    deleteAction->setShortcutContext(Qt::ApplicationShortcut);

    saveAsAction->setIcon(iconOf({":/icons/project_save_as_16x16.png", ":/icons/project_save_as_32x32.png"}));
    saveCopyAction->setIcon(iconOf({":/icons/project_save_as_32x32.png"}));
    closeAction->setIcon(iconOf({":/icons/project_close_16x16.png", ":/icons/project_close_32x32.png"}));
    shutdownAction->setIcon(iconOf({":/icons/shutdown_16x16.png", ":/icons/shutdown_32x32.png"}));
    mirelAction->setIcon(iconOf({":/icons/mirel_16x16.png", ":/icons/mirel_32x32.png"}));
    deleteAction->setIcon(iconOf({":/icons/delete_16x16.png"}));
    saveLogAction->setIcon(iconOf({":/icons/log_save_22x22.png"}));

    // Enabled while a project is open, and while something deletable is selected.
    saveAsAction->setEnabled(false);
    saveCopyAction->setEnabled(false);
    closeAction->setEnabled(false);
    deleteAction->setEnabled(false);

    // Through the virtual hooks, so that the subclass's overrides take effect.
    connect(saveAsAction, &QAction::triggered, this, [this] { promptSaveProjectAs(); });
    connect(saveCopyAction, &QAction::triggered, this, [this] { backupProject(); });
    connect(closeAction, &QAction::triggered, this, [this] { closeProject(true); });
    connect(shutdownAction, &QAction::triggered, this, [this] { requestShutdown(true); });
    connect(mirelAction, &QAction::triggered, this, [this] { beginMirelMode(true); });
    connect(deleteAction, &QAction::triggered, this, &ManagementApp::deleteSelection);
    connect(calvioProfilesAction, &QAction::triggered, this, &ManagementApp::spawnCalvioProfilesUploadDialog);
    connect(saveLogAction, &QAction::triggered, this, [this] { saveLog(); });
    // Comes last, when every action exists and is registered.
    connectActionHandlers();
}

void ManagementApp::retranslateActions()
{
    // An empty tool tip makes QAction fall back to its text, as for Add Sub-fixtures. Empty status
    // tips clear any earlier one.
    const auto set = [](QAction *action, const QString &text, const QString &toolTip, const QString &statusTip) {
        action->setText(text);
        action->setToolTip(toolTip);
        action->setStatusTip(statusTip);
    };
    set(saveAsAction, tr("Save As..."), tr("Save As..."), QString());
    set(saveCopyAction, tr("Save A Copy..."), tr("Save A Copy..."), QString());
    set(closeAction, tr("Close"), tr("Close"), QString());
    set(shutdownAction, tr("Shutdown"), tr("Shutdown"), QString());
    set(mirelAction, tr("Mirel"), tr("Mirel"), QString());
    set(addSubFixturesAction, tr("Add Sub-fixtures"), QString(), QString());
    set(selectGroupedFixturesAction, tr("Select Grouped Fixtures"), tr("Select Grouped Fixtures"),
        tr("Select all of the fixtures in the group"));
    set(selectStringAction, tr("Select String"), tr("Select String"), tr("Select all of the fixtures in the string"));
    set(selectSameTypeAction, tr("Select Fixtures With Same Type"), tr("Select Fixtures With Same Type"),
        tr("Select all fixtures with the same type"));
    set(deleteAction, tr("Delete"), tr("Delete"), tr("Delete the selected items"));
    set(restoreFactorySettingsAction, tr("Restore Factory Settings"),
        tr("This will delete all projects, fixture packs and other imported resources, and reset all preferences "
           "and settings."),
        QString());
    set(formatInternalStorageAction, tr("Format Internal Storage"),
        tr("This will delete all projects, fixture packs and other imported resources."), QString());
    set(calvioProfilesAction, tr("Calvio Profiles"), tr("Upload Calvio Profiles"), tr("Upload Calvio Profiles"));
    set(saveLogAction, tr("Save Log..."), tr("Save the log"), QString());
}

void ManagementApp::spawnCalvioProfilesUploadDialog()
{
    // The delegate is fetched when the dialog is opened, not when the action is connected.
    UserInterface::instance().openCalvioProfilesUpload(calvioOperationDelegate());
}

#pragma once
// The application object of the interface program: the QApplication, constructed once before the
// event loop starts. It owns the engine record, the platform configuration, the project mutex,
// the translator and the command-line parser, receives the custom events that the engine, the
// commands and the background threads post to the application, and runs the launch when the
// ApplicationLaunchedEvent arrives: the progress page, the initialisation, the main window, the
// start-up hook and the unclean-shutdown notice. It holds the application-wide actions and shows
// the plain messages of the program.
//
// Abstract: the processor-side application derives from it, supplies the pure hooks, creates the
// one instance (setInstance), adds the command-line options and posts the launch event. The
// windows are reached only through UserInterface.
//
// Main (GUI) thread only. Other threads reach it by posting events (RunOnMainEvent, the video
// events); the database commit callback queues its call to the main thread and never waits.

#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "appengine/selection/IdChangeSet.h"
#include "archive/ArchiveTypes.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/DatabaseCallbacks.h"
#include "archive/ObjectChangeSignal.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "main/ConfiguredFixtureChanges.h"
#include "main/LiveControlTemplateCheck.h"
#include "main/ProjectDatabase.h"
#include "main/ProjectMigration.h"
#include "main/ProjectSaving.h"
#include "os/util/Bitvector.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTranslator>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

class ApplicationPanelOperations;
class FeedbackAction;
class PlatformModelFactory;
class HistogramEvent;
class PersistentRecentFiles;
class PlatformConfiguration;
class PlatformDefinition;
class QAction;
class VideoEvent;
class VideoPreviewEvent;
class ZentavoProject;
class ObjectCreatedEvent;
class PresetRecordedEvent;
class FixturesRemovedFromGroupEvent;
class FixtureConnectionEvent;
class UserInterfaceBoxes;
class VideoSnapshotHandler;
class ZentavoProgressHandler;
class MirelModeData;
class VideoSnapshotHandler;

namespace Archive {
class ArrayTransponder;
class ObjectTransponder;
} // namespace Archive
class LiveControlLibrary;
class Bitvector;
class ObjectRemovedEvent;

namespace Calvio {
class OperationDelegate;
}

class ProcessorFirmwareDelegate;

class ManagementApp : public QApplication,
                      public ProjectManagementDelegate,
                      public MessageHandler,
                      public CommandExecutor
{
    Q_OBJECT

public:
    // The bits of the hardware error code that still count as initialised hardware (0x800,
    // 0x4000, 0x100000).
    static constexpr quint32 HardwareInitialisedMask = 0xFFEFB7FF;

    // The application actions, created by the constructor, children of the application object.
    static QAction *saveAsAction;
    static QAction *saveCopyAction;
    static QAction *closeAction;
    static QAction *shutdownAction;
    static QAction *mirelAction;
    static QAction *addSubFixturesAction;
    static QAction *selectGroupedFixturesAction;
    static QAction *selectStringAction;
    static QAction *selectSameTypeAction;
    static QAction *deleteAction;
    static FeedbackAction *restoreFactorySettingsAction;
    static FeedbackAction *formatInternalStorageAction;
    static QAction *calvioProfilesAction;
    static QAction *saveLogAction;

    // The one application object, or null.
    static ManagementApp *instance() { return s_instance; }

    // Deletes the application-wide singletons (all but the layer cache, which lives until the
    // process ends), the recent files and the engine.
    ~ManagementApp() override;

    // After the event loop has returned: the hook shutdown, then the application object goes and
    // the instance pointer is cleared. Once.
    static void destroyInstance();

    // The initialisation between the launch event and the main window, in its fixed order, with
    // the launch's progress handler: true when both initialiseHardware and startBackend answered
    // true; a false answer does not stop the sequence.
    bool initialise(ProgressReporter &progress);

    // Keeps the configuration when one of the type and variant exists; otherwise replaces it by a
    // new configuration of the type (0 Casko, 1 Dunlo, 2 Ferro, 3 Varro, 6 Orlen; other types
    // none), tells platformConfigurationChanged and, with initialised hardware, the engine.
    void selectPlatform(quint32 type, bool variant);
    // The factory of the configurations' models, supplied by the processor side; not owned. Without
    // one selectPlatform creates no configuration.
    void setPlatformModelFactory(PlatformModelFactory *factory) { m_modelFactory = factory; }

    PersistentRecentFiles *recentFiles() const { return m_recentFiles.get(); }

    // The project database, created by the initialisation; INVALID_ID before.
    Archive::DatabaseId projectDatabaseId() const { return m_projectDatabaseId; }
    // Turns the freshly read (or empty, for a new project) current database into a usable project
    // in one edit transaction: population, the compatibility check, migration, the fix-ups of a
    // live project and the new-project choices, committed together. False, with one message
    // reported after the load, when the hardware cannot show the project, no hardware platform
    // is selected or the database refuses; the transaction is then rolled back.
    bool loadProject(const DatabaseOpenParameters &record, const NewProjectData *newProject);

    // The detail alone when the text is empty, else "text (detail)".
    static QString joinWithDetail(const QString &text, const QString &detail);

    std::shared_ptr<PlatformConfiguration> platformConfiguration() const { return m_platformConfiguration; }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override;
    bool isHardwareInitialised() const { return (m_hardwareErrorCode & HardwareInitialisedMask) == 0; }
    quint32 hardwareErrorCode() const { return m_hardwareErrorCode; }
    void setHardwareErrorCode(quint32 code) { m_hardwareErrorCode = code; }

    ZentavoAppEngine &engine() { return m_engine; }
    QCommandLineParser &commandLineParser() { return m_parser; }
    const std::shared_ptr<std::recursive_timed_mutex> &projectMutex() const { return m_projectMutex; }
    ProgressReporter &progressHandler() { return m_progressHandler; }
    QTranslator &translator() { return m_translator; }
    ZentavoProject *currentProject() const { return m_currentProject.get(); }

    // The callbacks handed to every project database: the commit callback brings the database's
    // changes to the main thread (queued, never waiting, and nothing while no project is open) and
    // the watchdog callback marks the interface thread alive.
    const Archive::DatabaseCallbacks &databaseCallbacks() const { return m_databaseCallbacks; }
    static void watchdogCallback();

    // The two fixed identifiers of the project-version notifications: project too old for the
    // newer colour features, and project file version changed with a backup made.
    static const QUuid OldProjectNotificationId;
    static const QUuid ProjectVersionChangedNotificationId;
    // The text of a notification raised by identifier, translated on every call; empty for other
    // identifiers. The argument fills the version-changed text.
    static std::function<QString()> notificationText(const QUuid &id, const QString &argument);

    // Fills the crash client information of the engine record; nothing without one.
    void writeCrashInfo();

    // The identifier of the unclean-shutdown notification, made once per run.
    static const QUuid &uncleanShutdownNotificationId();

    // Shows the message once the event loop runs again, after the reporting operation has
    // returned; messages appear in the order of reporting.
    void reportMessage(const QString &title, const QString &text);

    bool event(QEvent *event) override;

    // MessageHandler: the text alone behaves as message(text); with a context, showMessage with
    // the context as title.
    void report(const QString &text) override;
    void reportWithContext(const QString &title, const QString &text) override;

    // ProjectManagementDelegate: create, browse and import go to the hooks; the processor side
    // answers the others.
    void createProject(const QString &path) override;
    void browseAndOpenProject() override;
    void importProjectFile() override { importProject(); }

    // Hooks (the processor-side application overrides them in this order).
    virtual void promptSaveProjectAs();
    virtual void importProject() { }
    virtual bool isBusy() const;
    virtual Calvio::OperationDelegate *calvioOperationDelegate() = 0;
    // The firmware operations of the settings screen; null when this application has none.
    virtual ProcessorFirmwareDelegate *processorFirmwareDelegate() { return nullptr; }
    virtual void videoEvent(VideoEvent *event);
    virtual void histogramEvent(HistogramEvent *event);
    virtual void retranslateActions();
    virtual void message(const QString &text);
    virtual void message(const QString &title, const QString &text);
    virtual void showMessage(const QString &title, const QString &text);
    virtual void requestShutdown(bool confirm) = 0;
    virtual void backupProject();
    virtual bool canLaunch() { return true; }
    virtual void onLaunched() { }
    virtual void beginMirelMode(bool showProgress);
    virtual void initialiseFixtureLibrary() = 0;
    // Destroys the main window, tears down the engine objects.
    virtual void shutdown();
    virtual void platformConfigurationChanged() { }
    // Follows the log level of the processor properties in the log filter.
    virtual void processorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                            const ProcessorProperties::Data &newData);
    virtual void applyNotificationSettings() { }
    // Empty without a platform definition, else {false, true, the definition}.
    virtual std::optional<PlatformInfo> platformInfo(bool creating, const NewProjectData *newProject);
    virtual bool startBackend(ProgressReporter &) { return true; }
    virtual bool initialiseHardware(ProgressReporter &) { return true; }

signals:
    // After a language switch.
    void onLanguageChange();

public slots:
    void spawnCalvioProfilesUploadDialog();
    // Loads ":translations/corvane_<language>.qm" (an empty translator when it cannot) and installs
    // it, then emits onLanguageChange.
    void changeAppLanguage(const QString &language);
    // Preference 7 and 8 into the crash client information, 10 switches the language.
    void handlePreferenceValueChange(uint id, const QVariant &value);
    // The interface texts in the current language: the actions, the engine, the platform
    // configuration, the action manager and the preferences.
    virtual void retranslate();

protected:
    ManagementApp(int &argc, char **argv);
    // The subclass's creation function registers the one instance.
    static void setInstance(ManagementApp *app) { s_instance = app; }

    // The launch, run on ApplicationLaunchedEvent.
    void applicationLaunchedEvent();

    // The database's commit, on the main thread; does nothing while no project is open.
    virtual void archiveEditCallback(Archive::DatabaseId databaseId);

private:
    void createActions();
    void handleVideoPreview(const VideoPreviewEvent &event);
    void handleObjectCreated(const ObjectCreatedEvent &event);
    void handlePresetRecorded(const PresetRecordedEvent &event);
    void handleFixturesRemovedFromGroup(const FixturesRemovedFromGroupEvent &event);
    void showUncleanShutdownNotice();
    void onDatabaseCommit(Archive::DatabaseId databaseId);
    void setLogFilterLevel(quint32 level);

    static ManagementApp *s_instance;

    QCommandLineParser m_parser;
    quint32 m_hardwareErrorCode = 0;
    ZentavoAppEngine m_engine;
    std::unique_ptr<ZentavoProject> m_currentProject;
    bool m_autoSave = false;
    std::unique_ptr<PersistentRecentFiles> m_recentFiles;
    std::optional<qint32> m_commonGroup;
    bool m_inputRateValid = false;
    bool m_hasConfiguredFixtures = false;
    Archive::DatabaseCallbacks m_databaseCallbacks;
    std::shared_ptr<PlatformConfiguration> m_platformConfiguration;
    ProgressReporter m_progressHandler;
    std::shared_ptr<std::recursive_timed_mutex> m_projectMutex;
    bool m_savedLiveControl = false;
    // Since the Mirel mode was entered (not cleared by entering it again while it runs).
    bool m_mirelAdjusted = false;
    QTranslator m_translator;
    bool m_launched = false;
    PlatformModelFactory *m_modelFactory = nullptr;
    bool m_createdProcessorProperties = false;
    Archive::DatabaseId m_projectDatabaseId = Archive::INVALID_ID;

    // Initialisation steps, launch progress and event delivery.
public:
    // Offers the event to an open popover, then to the eye dropper; either may consume it.
    // Otherwise QApplication delivers it, and the main window's modifier monitor sees it after.
    bool notify(QObject *receiver, QEvent *event) override;
    // The launch's progress handler for the long operations after it; null before the launch.
    ZentavoProgressHandler *launchProgressHandler() const { return m_launchProgress.get(); }
    // What becomes of a captured video snapshot; its messages are boxes of the interface.
    VideoSnapshotHandler &videoSnapshotHandler() { return *m_videoSnapshots; }

protected:
    // Replicates the project database over the unit's processor comms while they exist: the
    // processor side stops it before it destroys the comms and starts it again with new ones.
    void startArchiveReplication();
    void stopArchiveReplication();

private:
    void connectMirelModeToSpectrel();
    void connectApplicationActions();
    void createLaunchProgressHandler();
    void sendMirelModeParameters(const FixtureConnectionEvent &event);
    void handleRemoteIoMessage(QEvent *event);

    std::unique_ptr<UserInterfaceBoxes> m_boxes;
    // The property models' way to the panel requests, installed while the application lives.
    std::unique_ptr<ApplicationPanelOperations> m_panelOperations;
    std::unique_ptr<ZentavoProgressHandler> m_launchProgress;
    std::unique_ptr<VideoSnapshotHandler> m_videoSnapshots;
    // ---- Command executor and selection edits; archive change dispatch and watches ----
public:
    // The executor of every undoable edit (installed as the process's CommandExecutor while this
    // object exists): prepare, then push on the active stack of the engine's undo stack, which
    // runs the command. True only when the command was pushed and its first run succeeded (a
    // failed run is rolled back and the stack drops the command); the pointer is then empty. A
    // refused command stays with the caller: with an error text it is shown in a critical box
    // titled with the command's text, without one nothing is shown. Main thread.
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override;
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override;

    // Asks for a file and writes the whole log model to it as CSV; an unwritable file, a failed
    // write or a failed commit shows "Failed to save log to %1". The old file is replaced only
    // by a complete new one.
    void saveLog();

    // The snapshot consumer that takes VideoSnapshotState changes; not owned, may be null.
    void setVideoSnapshotHandler(VideoSnapshotHandler *handler) { m_videoSnapshotHandler = handler; }

    // Run by the subclass after a project was created or opened: every service reloads from the
    // project (11 steps on the progress handler, when given), then the watches are installed.
    void onProjectOpened(ProgressReporter *progress = nullptr);
    // One transponder per watched array and object of the current database, replacing earlier
    // ones; changes then reach the handlers on the main thread. Queued changes of earlier watches
    // are dropped from here on.
    void installArchiveWatches();
    // Detaches every transponder; changes still queued are dropped when they arrive.
    void removeArchiveWatches();
    bool archiveWatchesInstalled() const { return !m_arrayTransponders.empty(); }

    void applyMirelModeData(const MirelModeData *oldData, const MirelModeData *newData);
    // The Mirel mode tool of the engine's canvas scene; null while there is no scene.
    QObject *mirelModeTool() const;

    // Run the handler of the signal's array (object); a signal without a handler, or one that
    // arrives while no watches are installed, is dropped.
    Q_INVOKABLE void arrayTransponderCallbackDispatcher(Archive::ArrayChangeSignal signal);
    Q_INVOKABLE void objectTransponderCallbackDispatcher(Archive::ObjectChangeSignal signal);

    // The dispatch tables' keys, in table order.
    struct ArchiveObjectKey
    {
        quint32 databaseId = 0;
        quint32 arrayId = 0;
        quint32 objectId = 0;
        bool operator<(const ArchiveObjectKey &other) const
        {
            return std::tie(databaseId, arrayId, objectId) < std::tie(other.databaseId, other.arrayId, other.objectId);
        }
    };
    static std::vector<Archive::ArrayId> watchedArrays();
    static std::vector<ArchiveObjectKey> watchedObjects();

public slots:
    void groupSelection();
    void ungroupSelection();
    void addSelectionToGroup(QAction *groupAction);
    void removeSelectionFromGroup();
    void sendSelectionToBack();
    void disassociateSelection();
    void setLayerOfSelectedFixtures(int layerId);
    void deleteSelection();

protected:
    virtual void aboutToActivateProject() { }
    virtual void projectActivated() { }

    // Array handlers.
    virtual void onFixtureTemplateArrayChange(const Archive::ArrayChangeSignal &signal);
    void onFixtureArrayChange(const Archive::ArrayChangeSignal &signal);
    void onGroupArrayChange(const Archive::ArrayChangeSignal &signal);
    void onPresetArrayChange(const Archive::ArrayChangeSignal &signal);
    void onLiveControlValueArrayChange(const Archive::ArrayChangeSignal &signal);
    virtual void onPanelArrayChange(const Archive::ArrayChangeSignal &signal);
    void onVideoInputArrayChange(const Archive::ArrayChangeSignal &signal);
    void onLayerArrayChange(const Archive::ArrayChangeSignal &signal);
    void onMirelItemsArrayChange(const Archive::ArrayChangeSignal &signal);
    void onFixtureTemplateStateArrayChange(const Archive::ArrayChangeSignal &signal);
    void onOutputColorimetryArrayChange(const Archive::ArrayChangeSignal &signal);
    void onColourLutDataArrayChange(const Archive::ArrayChangeSignal &signal);
    void onCalvioProfileArrayChange(const Archive::ArrayChangeSignal &signal);
    void onFrameStoreArrayChange(const Archive::ArrayChangeSignal &signal);
    void onSpectralPreviewArrayChange(const Archive::ArrayChangeSignal &signal);

    // Object handlers.
    void onCanvasPropertiesChange(const Archive::ObjectChangeSignal &signal);
    virtual void onVideoPropertiesChange(const Archive::ObjectChangeSignal &signal);
    void onLiveControlProfileChange(const Archive::ObjectChangeSignal &signal);
    virtual void onMirelModeDataChange(const Archive::ObjectChangeSignal &signal);
    void onArchiveImageDataChange(const Archive::ObjectChangeSignal &signal);
    void onDorskConfigurationChange(const Archive::ObjectChangeSignal &signal);
    virtual void onFailoverPropertiesChange(const Archive::ObjectChangeSignal &signal);
    virtual void onIpControlProfileChange(const Archive::ObjectChangeSignal &signal);
    virtual void onStackingPropertiesChange(const Archive::ObjectChangeSignal &signal);
    virtual void onProjectPropertiesChange(const Archive::ObjectChangeSignal &signal);
    void onTestPatternPropertiesChange(const Archive::ObjectChangeSignal &signal);
    void onFallbackFrameChange(const Archive::ObjectChangeSignal &signal);
    void onFrameStoreDirectoryChange(const Archive::ObjectChangeSignal &signal);
    virtual void onEditPresetChange(const Archive::ObjectChangeSignal &signal);
    virtual void onVideoModeStateChange(const Archive::ObjectChangeSignal &signal);
    // The configured-fixture change handling: sets the configured-fixtures flag and hands the two
    // differences to their receivers in order. Main thread.
    virtual void onConfiguredFixturesChange(const Archive::ObjectChangeSignal &signal);
    void onPanelProgressChange(const Archive::ObjectChangeSignal &signal);
    void onPanelNetworkStateChange(const Archive::ObjectChangeSignal &signal);
    void onVideoTimingStateChange(const Archive::ObjectChangeSignal &signal);
    void onLiveControlStateChange(const Archive::ObjectChangeSignal &signal);
    void onMirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &signal);
    void onMirelModeStateChange(const Archive::ObjectChangeSignal &signal);
    virtual void onRemoteAppStateChange(const Archive::ObjectChangeSignal &signal);
    void onVideoSnapshotStateChange(const Archive::ObjectChangeSignal &signal);
    void onVideoPipelineStateChange(const Archive::ObjectChangeSignal &signal);
    virtual void onFailoverNetworkStateChange(const Archive::ObjectChangeSignal &signal);
    virtual void onSpectrelStateChange(const Archive::ObjectChangeSignal &signal);
    void onOutputColorimetryStateChange(const Archive::ObjectChangeSignal &signal);
    void onPanelOutputStateChange(const Archive::ObjectChangeSignal &signal);
    void onCameraStateChange(const Archive::ObjectChangeSignal &signal);
    virtual void onStackingMemberStateChange(const Archive::ObjectChangeSignal &signal);
    void onStackingCommunicationStateChange(const Archive::ObjectChangeSignal &signal);
    void onFixtureErrorsChange(const Archive::ObjectChangeSignal &signal);
    virtual void onSpectralPreviewUiParamsChange(const Archive::ObjectChangeSignal &signal);
    void onSpectralPreviewOutputChange(const Archive::ObjectChangeSignal &signal);

    bool inputRateValid() const { return m_inputRateValid; }

signals:
    // After MirelAdjacentFixtures changed, with the change.
    void mirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &signal);

private:
    using ArrayHandler = void (ManagementApp::*)(const Archive::ArrayChangeSignal &);
    using ObjectHandler = void (ManagementApp::*)(const Archive::ObjectChangeSignal &);
    static const std::map<Archive::ArrayId, ArrayHandler> &arrayHandlers();
    static const std::map<ArchiveObjectKey, ObjectHandler> &objectHandlers();
    // The transponders' callbacks, on the committing thread: run the dispatcher at once on the
    // main thread, else queue a copy of the signal tagged with the watch generation.
    static void forwardArrayChange(void *userData, const Archive::ArrayChangeSignal &signal);
    static void forwardObjectChange(void *userData, const Archive::ObjectChangeSignal &signal);
    template<class Signal> static void forwardChange(const Signal &signal, void (ManagementApp::*dispatcher)(Signal));
    bool isCurrentWatchGeneration(quint64 generation) const;
    // The fixtures the selection stands for: members of the selected groups, or the selected
    // fixtures (also for panels); empty for any other kind.
    Bitvector fixturesOfSelection() const;
    bool confirmUngroup();
    bool confirmRemoveFromGroup();
    // Runs the command through the executor; a command that was not pushed is destroyed.
    void executeAndDispose(std::unique_ptr<ArchiveCommand> command);

    std::map<Archive::ArrayId, std::unique_ptr<Archive::ArrayTransponder>> m_arrayTransponders;
    std::map<ArchiveObjectKey, std::unique_ptr<Archive::ObjectTransponder>> m_objectTransponders;
    // Tags the watches of one open project: advanced by every install and removal, so a change
    // queued under earlier watches is recognised and dropped. Read on committing threads.
    std::atomic<quint64> m_watchGeneration{0};
    VideoSnapshotHandler *m_videoSnapshotHandler = nullptr;
    // ---- end of command executor and archive watches ----
    // Project life cycle: creating, opening, converting and closing the project. Main thread; one
    // operation at a time (a request that arrives while the close waits for events is refused).
public:
    using ProjectManagementDelegate::openProjectFile;

    // Closes the current project, then creates the project file data.filePath (replacing a file
    // there once the new one is written) and opens it. True when the project is open.
    bool newProject(const NewProjectData &data) override;
    // openProjectFile with both flags clear.
    virtual bool openProject(const QString &path, bool recover);
    // Closes the current project, then opens path: a project file, or a bare database stream that
    // is converted into a project file at the same path. Opening the open project's path does
    // nothing and answers true. The flags answer the recovery of a leftover working folder:
    // recover keeps it, discard extracts the file again; neither asks the user.
    bool openProjectFile(const QString &path, bool recoverWorkingFolder, bool discardWorkingFolder);
    // The default closes at once; confirm is for the subclass, which may ask first.
    virtual void closeProject(bool confirm);
    // Closes the current project, if any: the final write and compression, then no project.
    void closeProjectPrivate();
    // The common core of create (data set) and open (data null); false leaves no project.
    bool initialiseProject(const QString &path, const NewProjectData *data, bool recover, bool discard,
                           ProgressReporter *progress);
    virtual QString projectPath() const;
    QString projectFileName() const;
    bool isProjectOpen() const;
    // Records the project file path and fills the project fields of the crash client information.
    void setProjectFile(const QString &path, const QUuid &uuid);
    void finishProjectLoad();
    // The open-file dialog for project files; a null string when cancelled.
    QString chooseProjectFile(const QString &caption);
    // Switches the auto-save of the project on or off.
    void setAutoSaveEnabled(bool enabled);

protected:
    // Hooks of the life cycle (defaults: false, 0, nothing; backupOldProject has none).
    virtual bool isRemoteAppConnected() const;
    // The answer (a button code) to a question shown at most timeoutMs.
    virtual int askQuestion(const QString &title, const QString &text, int timeoutMs);
    virtual void raiseNotification(const QUuid &id, const QString &text, int level);
    // Keeps a copy of a project saved with older arrays before it is migrated; false refuses the
    // open. versionText names the old version ("v1.3" or a stream version).
    virtual bool backupOldProject(const QString &path, const QString &versionText) = 0;
    virtual void afterProjectCreated(const QString &path, ProgressReporter *progress);
    virtual void afterProjectOpened(ProgressReporter *progress);
    virtual void aboutToCloseProject();

private:
    ProgressReporter &projectProgressHandler();
    void closeOpenProject();
    // The final write and compression; false when the working folder must be kept.
    bool writeBackOnClose();
    bool refuseWhileProjectOperationWaits(const char *operation) const;
    void processEventsWhileWaiting();

    bool m_projectOperationWaiting = false;
    // Project migration, configured-fixture changes and the live-control template check.
public:
    // Adapts the freshly populated project to this program and the platform, inside the load's
    // edit transaction (database failures throw Archive::archive_exception). What the user is to
    // be told goes to reportMigration once the load has committed.
    ProjectMigration::Report migrateProject(const ArrayVersionMap &versions, const PlatformDefinition &definition);
    // Part of the migration: the project's templates refreshed from the engine's fixture library.
    void refreshFixtureTemplates(uint16_t version);
    // Tells the user of frames the migration discarded; nothing when none were.
    void reportMigration(const ProjectMigration::Report &report);

    // Hook: the difference of the second fixture map of each change; nothing by default.
    virtual void configuredFixturesChanged(const ConfiguredFixturesChangeSet &) { }
    // Whether the committed ConfiguredFixtures counts configured display fixtures.
    bool hasConfiguredFixtures() const { return m_hasConfiguredFixtures; }
    // Replaces the receivers of the changes (tests record them); null restores the engine's.
    void setConfiguredFixtureReceivers(std::unique_ptr<ConfiguredFixtureReceivers> receivers);

    // Adds the open project's live-control template to the template library when the library does
    // not list its name; the processor side calls it first after a project has opened. A template
    // so that tests can hand a library of their own.
    template<class Library = LiveControlLibrary> void ensureLiveControlTemplateListed()
    {
        listProjectLiveControlTemplate(Library::instance());
    }

private:
    std::unique_ptr<ConfiguredFixtureReceivers> m_configuredFixtureReceivers;
    // Selection-dependent actions, Mirel mode control, confirmations and action handlers.
public:
    // The common group of the selected fixtures: set when they all share one (its id, -1 when
    // none of them is grouped), empty when they differ or none is selected.
    std::optional<qint32> commonGroup() const { return m_commonGroup; }
    void updateCommonGroup();
    // The enabled states of the selection actions from the selection's kind and content.
    void updateSelectionActions();
    // A project was opened and activated (or a remote client disconnected), or closed (or a
    // remote client connected).
    void enableProjectActions();
    void disableProjectActions();
    // The canvas's "Edit", "Rear Edit" and "Heat Map" follow the project actions.
    void setCanvasEditModesEnabled(bool enabled);
    // The canvas takes its panel states from the current configuration's error model and the
    // engine's panel topology.
    void updateCanvasPanelStates();
    // Deselects what a command is about to remove, in one selection change.
    void handleObjectRemovedEvent(const ObjectRemovedEvent &event);
    // True when the fixture library holds a template; otherwise offers to import packs and
    // returns false.
    static bool ensureFixturesAvailable();
    void selectGroupedFixtures();
    void selectString();
    void addSubFixtures();

    // Ends Mirel mode, asking the question first unless it is empty; Cancel changes nothing.
    void finishMirelMode(bool commit, const QString &question);
    // Notes a change of the panels' adjustments in the running Mirel mode: a nudge, a reset, a
    // paste or an import, from the unit's screen or a client. Committing or discarding asks its
    // question only after one; a mode left without one ends without a question.
    void noteMirelAdjustment() { m_mirelAdjusted = true; }
    bool hasMirelAdjustments() const { return m_mirelAdjusted; }
    // Shows the image-overflow notice when the mode is on and the image overflowed, else removes it.
    void refreshMirelStateNotification(bool modeOn);
    // Switches the adjustment image, suspending live control while it is on.
    void setMirelVideoEnabled(bool on);
    // Completes an export with the delivered data.
    static void exportMirelData(const QByteArray &data);
    static const QUuid &mirelStateNotificationId();
    // Mirel settings files above this size hold no settings block and are refused.
    static constexpr qint64 MaxMirelFileBytes = 4 * 1024 * 1024;

    // The application-level confirmations; each true when confirmed (and done).
    bool confirmCloseProject();
    bool confirmFormatInternalStorage();
    bool confirmRestoreFactorySettings();
    // Asks, checks the firmware of the panels (array 6 ids) and hands those with firmware to
    // reloadFirmwareOf; true when any panel was handed on.
    bool reloadFirmware(Bitvector panelIds);
    void selectFixturesWithSameType();

    // Hooks of these shares (the processor-side application overrides them).
    virtual void refreshPanels(const Bitvector &fixtureIds) { Q_UNUSED(fixtureIds); }
    virtual void finaliseMirelAdjustments(bool commit) { Q_UNUSED(commit); }
    virtual void getMirelParameterData(std::function<void(const QByteArray &)> completion) = 0;
    virtual void pasteMirelParameters(const QByteArray &data) = 0;
    virtual void reloadFirmwareOf(const Bitvector &panelIds) = 0;
    virtual bool formatInternalStorage() { return false; }
    virtual bool restoreFactorySettings() { return false; }

public slots:
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    void enterMirelMode();
    void commitMirelMode();
    void discardMirelMode();
    void copyMirel();
    void pasteMirel();
    void exportMirel();
    void importMirel();

signals:
    // The opposite of the adjustment image's state, for the Mirel tool bar's video button.
    void pressMirelVideoButton(bool checked);

private:
    // Connects the handlers of the application actions of these shares; once, from createActions.
    void connectActionHandlers();
    // The one selected fixture or panel, as {array id, object id}; empty otherwise.
    std::optional<std::pair<Archive::ArrayId, Archive::ObjectId>> currentSelectionObject() const;
    void writeMirelModeActive(bool active);

    // Between enableProjectActions and disableProjectActions.
    bool m_projectActionsEnabled = false;

    // ---- Auto-save, save as, save copy and backup (main thread unless said otherwise) ----
public:
    // Continues the open project under path: a new working folder and UUID, the folder compressed
    // into path (a file there is replaced only by the complete new one), replicated afresh. On
    // failure the project stays as it was: its database writes into the old working folder again
    // and replication is on. False without an open project.
    virtual bool saveProjectAs(const QString &path);
    // Compresses the current state into path under the project mutex; the project stays as it is.
    bool saveProjectCopy(const QString &path);
    // Asks for a project name ("zvb" appended, unsafe characters replaced) until one is given; an
    // existing file of the final name in the project library must be confirmed. A null string
    // when cancelled or without a project.
    QString promptProjectName(const QString &title);
    // Around every write of the project database: before it, waits while a compression reads the
    // database files (kicking the watchdog while it progresses); after it, asks for an auto-save
    // when enabled.
    Q_INVOKABLE void archiveUpdateCallback(Archive::DatabaseId databaseId, bool beginning);
    // The auto-save task: compresses the working folder into the project file under the project
    // mutex. The auto-save thread only.
    void autoSave();
    bool autoSaveEnabled() const { return m_autoSave; }
    void setAutoSaveTiming(const AutoSaveTiming &timing) { m_autoSaveTiming = timing; }
    // Blocks until no auto-save runs or waits (tests and benchmarks).
    void waitForAutoSaveIdle();
    // Tests: called on the compressing thread before it reads the database files (database writes
    // wait meanwhile), and once they are in the project file and writes may go on, before the
    // resources follow.
    std::function<void()> beforeDatabaseRead;
    std::function<void()> afterDatabaseArchived;
    // The notice shown while auto-saves fail.
    static const QUuid &autoSaveFailureNotificationId();

signals:
    // After a save as, with the new project file path.
    void projectNameChanged(const QString &path);

private:
    // The database's save notification: forwards to the application instance.
    static void projectUpdateCallback(Archive::DatabaseId databaseId, bool beginning);
    // Waits until attempt answers true: kicks the watchdog while the compression progresses, then
    // logs the stall once and leaves the watchdog to expire.
    void waitForCompression(const std::function<bool(std::chrono::milliseconds)> &attempt);
    // Compresses the project's working folder into path; database writes wait only while the
    // database files are read. Any thread.
    bool compressProject(ZentavoProject &project, const QString &path);
    // Runs compressProject on a thread of its own (on this thread when none can be started) while
    // processing events.
    bool compressWhileProcessingEvents(ZentavoProject &project, const QString &path);
    void lockProjectMutexProcessingEvents();
    // The old working folder takes the database's writes again, with its UUID; replication on.
    void restoreAfterFailedSaveAs(const QString &oldStreamFile, const QUuid &oldUuid);
    void enableReplication(Archive::DatabaseId databaseId);
    // On the main thread, after an auto-save: the failure notice once per failing run, withdrawn
    // by the next success.
    void autoSaveFinished(bool succeeded);

    AutoSaveTiming m_autoSaveTiming;
    CompressionProgress m_compressionProgress;
    std::unique_ptr<AutoSaveThread> m_autoSaveThread;
    DatabaseFilesGate m_databaseFiles;
    // The database writes of this process, counted at their end, and how many of them the open
    // project's own file holds (NotPacked: not known to hold its folder): the close packs the folder
    // when they differ. A compression takes the count as it reads the database files, which no
    // write changes meanwhile; modification times cannot tell a write made in the clock tick of a
    // pack, or during the rest of a compression, from one the file holds.
    static constexpr uint64_t NotPacked = UINT64_MAX;
    std::atomic<uint64_t> m_databaseWrites{0};
    std::atomic<uint64_t> m_packedWrites{NotPacked};
    bool m_autoSaveFailureNoticed = false;
    // ---- end of auto-save, save as, save copy and backup ----

    // Panel requests that the processor side serves.
public:
    // Reboots the receiver cards at the node addresses; nothing here.
    virtual void resetPanels(const std::set<quint64> &nodes) { Q_UNUSED(nodes); }
    // Transfers the 1024-byte root-node configuration block to the nodes; nothing here.
    virtual void sendRootNodeConfiguration(const std::set<quint64> &nodes, const QByteArray &block)
    {
        Q_UNUSED(nodes);
        Q_UNUSED(block);
    }
};

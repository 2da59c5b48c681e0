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

#include "appengine/engine/ZentavoAppEngine.h"
#include "appengine/selection/IdChangeSet.h"
#include "archive/ArchiveTypes.h"
#include "archive/DatabaseCallbacks.h"
#include "archive/ObjectChangeSignal.h"
#include "main/ProjectDatabase.h"
#include "main/ProjectManagementDelegate.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/ProgressReporter.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTranslator>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
class Bitvector;
class ObjectRemovedEvent;

namespace Calvio {
class OperationDelegate;
}

class ManagementApp : public QApplication, public ProjectManagementDelegate, public MessageHandler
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
    std::shared_ptr<const PlatformDefinition> platformDefinition() const;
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
    void createProject(const QString &path) override { newProject(path); }
    void browseAndOpenProject() override;
    void importProjectFile() override { importProject(); }

    // Hooks (the processor-side application overrides them in this order).
    virtual void newProject(const QString &path);
    virtual void promptSaveProjectAs();
    virtual void closeProject(bool confirm);
    virtual void importProject() { }
    virtual bool isBusy() const;
    virtual Calvio::OperationDelegate *calvioOperationDelegate() = 0;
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
    QTranslator m_translator;
    bool m_launched = false;
    PlatformModelFactory *m_modelFactory = nullptr;
    bool m_createdProcessorProperties = false;
    Archive::DatabaseId m_projectDatabaseId = Archive::INVALID_ID;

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
    void mirelAdjacentFixturesChange(const Archive::ObjectChangeSignal &changes);

private:
    // Connects the handlers of the application actions of these shares; once, from createActions.
    void connectActionHandlers();
    // Connects the action manager's Mirel actions to the slots; again is a no-op.
    void connectMirelActions();
    // The one selected fixture or panel, as {array id, object id}; empty otherwise.
    std::optional<std::pair<Archive::ArrayId, Archive::ObjectId>> currentSelectionObject() const;
    void writeMirelModeActive(bool active);

    // Between enableProjectActions and disableProjectActions.
    bool m_projectActionsEnabled = false;
};

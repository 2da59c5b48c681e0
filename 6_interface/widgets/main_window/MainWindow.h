#pragma once
// The one top-level window of the interface: frameless and full screen, it shows one page at a
// time. The base page is the start screen while no project is open and the main work area while
// one is; the settings, prompt, progress, firmware reload, take-control and initialisation-error
// screens and the project-operation popup are pushed over it and removed again, so that a screen
// always returns to what was below it, and every push or removal first closes open popups. The
// window also shows the progress of the application's long operations, owns the Settings, View
// Crash Report and Fixture Firmware actions and the window title, and asks the application before
// it closes. It is the parent of the program's dialogs and boxes; it takes the keyboard when it
// shows and back when one of them or a menu goes (KeyboardReturn).
//
// The main work area comes through the page interface of WindowPage, made by the maker the
// application passes to setup (without one a plain page stands in); the window builds the settings
// screen over the setup's page table and services, the take-control screen over the application's
// take control action and the hardware failure screen itself.
//
// Main (interface) thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/blank_slate/BlankSlateWidget.h"
#include "widgets/main_window/WindowPage.h"
#include "widgets/settings/SettingsWidget.h"

#include <QMainWindow>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class FirmwareReloadWidget;
class InitialisationErrorWidget;
class KeyboardModifierMonitor;
class ProjectManagementDelegate;
class QAbstractItemModel;
class QAction;
class QStackedWidget;
class QStateMachine;
class TakeControlWidget;
class ZentavoProgressHandler;
class ZentavoProgressWidget;
class ZentavoPromptDialog;

class MainWindow : public TranslatableWidget<QMainWindow, Ui::NoForm>
{
    Q_OBJECT

public:
    // What the window takes of the application object and its engine. Every function may be
    // empty: the hardware then counts as initialised, the project path as empty, a close request
    // as confirmed and the project-view switch as absent.
    struct Setup
    {
        QAbstractItemModel *logModel = nullptr;
        ProjectManagementDelegate *projectManagement = nullptr;
        // The start screen's actions; the window adds its Settings action.
        BlankSlateWidget::Application startScreen;
        std::function<bool()> hardwareInitialised;
        std::function<QString()> projectPath;
        // Asks (when the argument is true) and shuts the unit down; false when the user declined.
        std::function<bool(bool)> requestShutdown;
        // The action manager's project-view switch (on: the project actions are enabled).
        std::function<void(bool)> setProjectViewEnabled;
        // The interface state machine with the four project-operation states, found by their
        // object names; none: no project-operation popup.
        QStateMachine *stateMachine = nullptr;
        // The main work area, built elsewhere; returns a new page without parent.
        std::function<WindowPage *(KeyboardModifierMonitor *)> makeMainPage;
        // The settings screen's services and the pages plugged into its table.
        SettingsWidget::Setup settings;
        // The application's action that ends a remote client's control (not owned; null: none).
        QAction *takeControlAction = nullptr;
    };
    // Milliseconds of a monotonic clock.
    using Clock = std::function<uint64_t()>;

    // Constructs the window and stores it as the instance; a second window while one exists is a
    // fatal invariant failure.
    static MainWindow *create();
    static MainWindow *instance();
    static void destroyInstance();

    // Made by setup, children of the window; null before.
    static QAction *settingsAction;
    static QAction *crashReportAction;
    static QAction *fixtureFirmwareAction;

    ~MainWindow() override;

    void setup(const Setup &setup);
    // Hands the hardware model to the pages that depend on it; an empty one also ends a running
    // settings screen. Any configuration type with definition(), variant() and
    // processorStatusModel().
    template<class Configuration>
    void setPlatformConfiguration(quint32 hardwareErrorCode, const std::shared_ptr<Configuration> &configuration)
    {
        BlankSlateWidget::Platform platform;
        if (configuration) {
            platform.configuration = configuration;
            platform.definition = configuration->definition();
            platform.variant = configuration->variant();
            platform.statusModel = configuration->processorStatusModel();
        }
        setPlatformParts(hardwareErrorCode, platform);
    }
    void setPlatformParts(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform);

    // The page shown while nothing is pushed; shown at once only when nothing is.
    void setBasePage(QWidget *page);
    // Pushes the page on top (nothing when it is on top already; a page further down is pushed
    // again) or removes its newest entry (the page below shows when it was on top).
    void setPageShown(QWidget *page, bool shown);
    // After a project was loaded or closed; they need the main work area.
    void showProjectPage();
    void showStartPage();
    // Runs the prompt page pushed: the text (a "%1" counts the seconds down), the picture, the
    // button text (empty: "OK") and the time-out in seconds (0: none). Returns the prompt's result.
    int prompt(const QString &text, const QPixmap &picture, const QString &buttonText, int timeoutSeconds);
    // Pushed while a remote client controls the unit; open dialogs are hidden when it is taken.
    void setTakeControlShown(bool shown);

    // Progress of the application's long operations: the progress page is pushed by a first
    // report (index 0 of a non-zero total) and removed by the completing one (index equal to
    // total); a report of 0 of 0 shows nothing.
    void onProgress(quint64 index, quint64 total);
    void onProgressInfo(const QString &text);
    // The handler's reports go to onFirmwareReloadProgress and onFirmwareReloadInfo: the processor
    // progress handler, through which the firmware reloads report.
    void connectFirmwareReloadHandler(ZentavoProgressHandler *handler);
    // The firmware reload page shows from the second report of a reload on, when it comes in a
    // later millisecond than the first, and goes with the last step. A text that comes while no
    // reload runs (the handler clears its texts after the last step) is shown and brings nothing
    // back.
    void onFirmwareReloadProgress(quint64 index, quint64 total);
    void onFirmwareReloadInfo(const QString &text);
    void noteFirmwareReloadActivity();
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // "Corvane", or the project file's name, " - " and "Corvane".
    void updateTitle();
    // The project's path after it changed (empty after a close).
    void onProjectNameChanged(const QString &path);

    // Forwarders to the main work area and the settings screen.
    void attachProjectView();
    void detachProjectView();
    void canvasScaleChanged(qreal newScale, qreal oldScale);
    void canvasPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change);
    void presetsChanged(const Archive::ArrayChangeSignal &change);
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change);
    void setSettingsModels(QAbstractItemModel *source, QAbstractItemModel *model);
    // Every event the application delivers, for the keyboard modifiers.
    void observeKeyEvent(const QEvent *event);

    QStackedWidget *pages() const { return m_pages; }
    QWidget *basePage() const { return m_basePage; }
    const std::list<QWidget *> &pageStack() const { return m_pageStack; }
    BlankSlateWidget *startPage() const { return m_startPage; }
    // Null when the hardware did not initialise.
    WindowPage *mainPage() const { return m_mainPage; }
    SettingsWidget *settingsPage() const { return m_settingsPage; }
    ZentavoPromptDialog *promptPage() const { return m_promptPage; }
    InitialisationErrorWidget *initialisationErrorPage() const { return m_initialisationErrorPage; }
    ZentavoProgressWidget *progressPage() const { return m_progressPage; }
    TakeControlWidget *takeControlPage() const { return m_takeControlPage; }
    FirmwareReloadWidget *firmwareReloadPage() const { return m_firmwareReloadPage; }
    ZentavoProgressWidget *projectOperationPopup() const { return m_projectOperationPopup; }
    KeyboardModifierMonitor *keyboardModifierMonitor() const { return m_keyboardModifierMonitor.get(); }
    bool isTakeControlShown() const { return m_takeControlShown; }

public slots:
    void showInitialisationError();
    void showSettings(int page, bool showSolo);
    void showSettings(int page);
    void showSettings();
    void showCrashReports();
    void showFixtureLibrary();

protected:
    void closeEvent(QCloseEvent *event) override;
    void retranslate() override;

private:
    MainWindow();
    void createActions();
    void createPages();
    void attachProjectOperationPopup(QStateMachine *machine);
    void addPage(QWidget *page);

    bool m_takeControlShown = false;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_basePage = nullptr;
    std::list<QWidget *> m_pageStack;
    BlankSlateWidget *m_startPage = nullptr;
    WindowPage *m_mainPage = nullptr;
    SettingsWidget *m_settingsPage = nullptr;
    ZentavoPromptDialog *m_promptPage = nullptr;
    InitialisationErrorWidget *m_initialisationErrorPage = nullptr;
    int64_t m_firmwareReloadStartMs = 0;
    // From a report before the last step to the last step.
    bool m_firmwareReloadRunning = false;
    ZentavoProgressWidget *m_progressPage = nullptr;
    TakeControlWidget *m_takeControlPage = nullptr;
    FirmwareReloadWidget *m_firmwareReloadPage = nullptr;
    ZentavoProgressWidget *m_projectOperationPopup = nullptr;
    std::unique_ptr<KeyboardModifierMonitor> m_keyboardModifierMonitor;
    Setup m_setup;
    Clock m_clock;
};

/*
 * Puts the pages, boxes and prompts of the user interface on screen with widgets. The page methods
 * first call their HeadlessUserInterface version and then act on the main window if there is one,
 * so they can also be called without a window. createMainWindow has to come before setEngine:
 * setEngine fills one MainWindow::Setup from the engine, the application object and m_program, and
 * the window calls back into it to build its main page. That callback sets m_workArea, which then
 * decides whether canvas, video, preset and local-editing calls are passed on. The start-up
 * progress page and the prompt shown without a window are owned here, outside the window.
 */
#include "main/WidgetUserInterface.h"

#include "appengine/state/StateMachine.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "main/ManagementApp.h"
#include "main_work_area/MainWorkAreaPage.h"
#include "main_work_area/WorkAreaActions.h"
#include "models/LogModel.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "processor_status_pages/ProcessorStatusWidget.h"
#include "vortan_core/ProgressReporter.h"
#include "vortan_widgets/FullScreen.h"
#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/calvio/UploadDialog.h"
#include "widgets/canvas/GridManipulation.h"
#include "widgets/dialogs/WidgetDialogs.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/file_browser/WindowFileDialogs.h"
#include "widgets/main_window/MainWindow.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/progress/InitialisationProgressWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// Frameless and full screen at the primary screen's size, as the unit's display shows pages.
void showFullScreen(QWidget &page)
{
    // Changing the window flags hides a widget that is already visible, so show() has to come
    // last.
    page.setWindowFlags(page.windowFlags() | Qt::FramelessWindowHint);
    setFullScreen(page);
    // Without a screen there is no size to fix, and the page keeps what setFullScreen gave it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        page.setFixedSize(screen->size());
    page.show();
}

// Limits before the cast, because a value above INT_MAX could come out negative: 4294967295
// becomes 2147483647, while 30 stays 30 and 0 stays 0.
int clampedSeconds(unsigned seconds)
{
    return int(std::min(seconds, unsigned(INT_MAX)));
}

// An empty name gives a null pixmap straight away, so no file path is made from it.
QPixmap promptPicture(const QString &picture)
{
    return picture.isEmpty() ? QPixmap() : QPixmap(hiDpiFilePath(picture));
}

// Carries the result out of execRequest, whose box is gone by then. An index of -1 alone does not
// tell Escape from the time-out; the second field does.
struct RequestAnswer
{
    int index = -1; // the clicked button's, -1 when it closed without one
    // True only together with index -1.
    bool closedByItself = false;
};

// The box of the request on the parent, closing by itself after closeAfterMs when above 0.
RequestAnswer execRequest(QWidget *parent, const UserInterface::MessageBoxRequest &request, int closeAfterMs)
{
    ZentavoMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setInformativeText(request.informativeText);
    box.setIconPixmap(request.icon);
    // Filled in the request's order, so that a position in this list is also the button's index in
    // request.buttons.
    std::vector<QPushButton *> buttons;
    for (const UserInterface::BoxButton &button : request.buttons) {
        // QMessageBox and QDialogButtonBox share the roles' and the standard buttons' values.
        QPushButton *push = button.standardButton != 0
            ? box.addStandardButton(QDialogButtonBox::StandardButton(button.standardButton))
            : box.addButton(button.text, QDialogButtonBox::ButtonRole(button.role));
        if (!button.icon.isNull())
            push->setIcon(button.icon);
        buttons.push_back(push);
    }
    // With 0 or less no timer is set, and the box waits for the user.
    if (closeAfterMs > 0)
        box.setAutoCloseTimeout(closeAfterMs);
    box.exec();
    RequestAnswer answer;
    // With three buttons and the second one clicked, the distance from begin() is 1. Closing
    // without a button finds no match and leaves the index at -1.
    const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    if (clicked != buttons.end())
        answer.index = int(clicked - buttons.begin());
    // Escape also closes it without a button, before the time-out has run out.
    answer.closedByItself = answer.index < 0 && closeAfterMs > 0 && !box.isAutoCloseActive();
    return answer;
}

// Turns the dialog's answer into the numbers the interface promises. Cancel shares the final
// return with a value outside the enumeration, so an unexpected answer never means overwrite.
int overwriteChoice(Dialogs::OverwriteAnswer answer)
{
    switch (answer) {
    case Dialogs::OverwriteAnswer::Overwrite:
        return 0;
    case Dialogs::OverwriteAnswer::Skip:
        return 1;
    case Dialogs::OverwriteAnswer::Cancel:
        break;
    }
    return 2;
}

} // namespace

// A change of fixture type re-lays the grids of the changed fixtures for the new size.
WidgetUserInterface::WidgetUserInterface()
{
    GridManipulation::installGridFixtureLayout();
}

// Does not delegate to the default constructor, so it installs the grid layout itself. Whichever
// constructor ran, the destructor uninstalls it once.
WidgetUserInterface::WidgetUserInterface(Program program) : m_program(std::move(program))
{
    GridManipulation::installGridFixtureLayout();
}

// The progress page goes through deleteProgressPage rather than through its unique_ptr alone,
// because the reporter's callbacks have to be cleared first. Within a destructor the call resolves
// to this class's version, and the headless part still exists. The window is destroyed here too,
// for a caller that did not use destroyMainWindow.
WidgetUserInterface::~WidgetUserInterface()
{
    GridManipulation::uninstallGridFixtureLayout();
    deleteProgressPage();
    MainWindow::destroyInstance();
}

void WidgetUserInterface::createMainWindow()
{
    HeadlessUserInterface::createMainWindow();
    MainWindow::create();
}

// m_workArea needs no reset here: it is a QPointer and turns null by itself when its page is
// deleted.
void WidgetUserInterface::destroyMainWindow()
{
    HeadlessUserInterface::destroyMainWindow();
    MainWindow::destroyInstance();
}

// Serves as the parent of the boxes and dialogs below. It is null while no window exists, and they
// then open without a parent.
QWidget *WidgetUserInterface::mainWindow() const
{
    return MainWindow::instance();
}

MainWindow *WidgetUserInterface::window() const
{
    return MainWindow::instance();
}

// The action is a static member of MainWindow, so the window is checked first and no action is
// handed out while there is none.
QAction *WidgetUserInterface::viewCrashReportsAction() const
{
    return window() ? MainWindow::crashReportAction : nullptr;
}

QAction *WidgetUserInterface::fixtureFirmwareAction() const
{
    return window() ? MainWindow::fixtureFirmwareAction : nullptr;
}

// Needs the window to exist already; without one only the headless part takes the engine. The
// engine is captured by reference in callbacks given to the window, so it has to outlive their
// use.
void WidgetUserInterface::setEngine(ZentavoAppEngine &engine)
{
    HeadlessUserInterface::setEngine(engine);
    MainWindow *mainWindow = window();
    if (!mainWindow)
        return;
    // May be null. The callbacks below ask for the instance again at each call instead of
    // capturing this pointer, so they notice when the application object has gone.
    ManagementApp *app = ManagementApp::instance();
    MainWindow::Setup setup;
    setup.logModel = engine.logModel.get();
    setup.projectManagement = app;
    // The program's own start screen replaces the default as a whole: the two application actions
    // are set only when no startScreen function was given.
    if (m_program.startScreen) {
        setup.startScreen = m_program.startScreen();
    } else {
        setup.startScreen.shutdownAction = ManagementApp::shutdownAction;
        setup.startScreen.saveLogAction = ManagementApp::saveLogAction;
    }
    // Without an application object the hardware counts as initialised.
    setup.hardwareInitialised = [] {
        ManagementApp *current = ManagementApp::instance();
        return !current || current->isHardwareInitialised();
    };
    setup.projectPath = [] {
        ManagementApp *current = ManagementApp::instance();
        return current ? current->projectPath() : QString();
    };
    // The application object quits by itself when the shutdown goes ahead; the window stays.
    setup.requestShutdown = m_program.requestShutdown ? m_program.requestShutdown : [](bool ask) {
        if (ManagementApp *current = ManagementApp::instance())
            current->requestShutdown(ask);
        return false;
    };
    // Does nothing without an application object.
    setup.setProjectViewEnabled = [](bool enabled) {
        ManagementApp *current = ManagementApp::instance();
        if (!current)
            return;
        if (enabled)
            current->enableProjectActions();
        else
            current->disableProjectActions();
    };
    setup.stateMachine = engine.toolSet ? engine.toolSet->stateMachine.get() : nullptr;
    // The work area shows the engine's tools: without a tool set the window keeps its plain page.
    if (engine.toolSet) {
        // The panel properties panel reads the panel profiles through the application's delegate.
        Calvio::OperationDelegate *profiles = app ? app->calvioOperationDelegate() : nullptr;
        // Runs when the window builds its main page, not here. It captures this interface and the
        // engine, and takes the keyboard monitor from the window, so the page cannot be made
        // before the window calls it.
        setup.makeMainPage = [this, &engine, profiles](KeyboardModifierMonitor *monitor) -> WindowPage * {
            // The work area lists the window's two actions in its menus and tool bars; the window
            // has made them by the time it builds its pages.
            WorkAreaActions::registerAction(WorkAreaActions::Settings, MainWindow::settingsAction);
            // Both actions are static members read at this moment. Reading them outside the
            // callback could register pointers the window has not set yet.
            WorkAreaActions::registerAction(WorkAreaActions::FixtureFirmware, MainWindow::fixtureFirmwareAction);
            auto *page = new MainWorkAreaPage(engine, *monitor, nullptr, profiles);
            // From here on the local-editing, canvas, video and preset calls get through. The
            // QPointer observes the page and does not own it.
            m_workArea = page;
            // The video button is checked while the wall shows the input video, however switched.
            if (ManagementApp *current = ManagementApp::instance()) {
                // The tool bar is the receiver, so Qt drops the connection when either side is
                // deleted.
                QObject::connect(current, &ManagementApp::pressMirelVideoButton, page->mirelToolBarWidget(),
                                 &MirelModeToolBarWidget::setVideoButtonChecked);
            }
            return page;
        };
    }
    // A reference into setup, so the assignments below fill the settings pages' part of it
    // directly.
    SettingsWidgetStack::Services &services = setup.settings.stack.services;
    services.fixtureLibrary = engine.fixtureLibrary;
    services.notificationsSettings = engine.notificationsSettings.get();
    services.progressHandler = m_program.progressHandler ? m_program.progressHandler() : nullptr;
    services.restoreFactorySettingsAction = ManagementApp::restoreFactorySettingsAction;
    services.formatInternalStorageAction = ManagementApp::formatInternalStorageAction;
    services.calvioDelegate = app ? app->calvioOperationDelegate() : nullptr;
    // Without an application object no project counts as open.
    services.projectOpen = [] {
        ManagementApp *current = ManagementApp::instance();
        return current && current->isProjectOpen();
    };
    // The configuration comes as a plain QObject. The cast gives null for null and for an object
    // of another class, and the result is then a null model.
    services.emailSettingsModel = [](QObject *configuration) -> EmailSettingsModel * {
        auto *platform = qobject_cast<PlatformConfiguration *>(configuration);
        return platform ? platform->emailSettingsModel() : nullptr;
    };
    services.connectTestEmailResult = m_program.connectTestEmailResult;
    // The processor status page reads the engine's status record for its export.
    setup.settings.stack.pageFactories[SettingsWidgetStack::ProcessorStatusPage] = [&engine] {
        auto *page =
            new ProcessorStatusWidget([&engine]() -> const ProcessorStatus * { return engine.processorStatus(); });
        SettingsWidgetStack::Page made;
        made.widget = page;
        // Holds the bare page pointer, so the hook may be called only while that page lives.
        made.hooks.setPlatformConfiguration = [page](const BlankSlateWidget::Platform &platform) {
            page->setPlatform(platform);
        };
        return made;
    };
    setup.takeControlAction = m_program.takeControlAction ? m_program.takeControlAction() : nullptr;
    // The setup is handed over whole, so anything added to it has to be assigned above this line.
    mainWindow->setup(setup);
    // A plain connection, without a check for an existing one: calling setEngine once per window
    // keeps each name change delivered once.
    if (app)
        QObject::connect(app, &ManagementApp::projectNameChanged, mainWindow, &MainWindow::onProjectNameChanged);
}

// Gives the window a shared_ptr made from a plain pointer without taking over its ownership. A
// null configuration arrives there as an empty shared_ptr.
void WidgetUserInterface::setHardwareState(quint32 hardwareErrorCode, const PlatformConfiguration *configuration)
{
    HeadlessUserInterface::setHardwareState(hardwareErrorCode, configuration);
    MainWindow *mainWindow = window();
    if (!mainWindow)
        return;
    // The application object's own pointer when it is that one; otherwise the configuration is
    // only borrowed: the window goes before the application object's configuration.
    std::shared_ptr<PlatformConfiguration> shared;
    ManagementApp *app = ManagementApp::instance();
    // Compares addresses: if the application object holds this very configuration, its own
    // shared_ptr is used and the ownership count stays common. Otherwise the pointer is wrapped
    // with a deleter that does nothing, so that releasing the last copy does not delete an object
    // owned elsewhere.
    if (app && app->platformConfiguration().get() == configuration)
        shared = app->platformConfiguration();
    else if (configuration)
        shared = std::shared_ptr<PlatformConfiguration>(const_cast<PlatformConfiguration *>(configuration),
                                                        [](PlatformConfiguration *) {});
    mainWindow->setPlatformConfiguration(hardwareErrorCode, shared);
}

void WidgetUserInterface::showMainWindow()
{
    HeadlessUserInterface::showMainWindow();
    if (MainWindow *mainWindow = window())
        mainWindow->show();
}

// Works in a fixed order: the settings get this project's models, the page is shown, and then the
// project view is attached. Without a main page it stops after the first step.
void WidgetUserInterface::showProjectPage()
{
    HeadlessUserInterface::showProjectPage();
    MainWindow *mainWindow = window();
    if (!mainWindow)
        return;
    // The settings' Calvio page shows the profile models the engine made for this project.
    ManagementApp *app = ManagementApp::instance();
    // The tool set keeps owning both models; the window gets bare pointers.
    if (app && app->engine().toolSet) {
        const ToolSet &tools = *app->engine().toolSet;
        mainWindow->setSettingsModels(tools.availableProfiles.get(), tools.profiledTypes.get());
    }
    // The main page is missing when the engine had no tool set, as setEngine then gives the window
    // no makeMainPage.
    if (!mainWindow->mainPage())
        return;
    mainWindow->showProjectPage();
    // The canvas takes the project's scene and the project's actions come on, unless a remote
    // client holds the unit (its leaving enables local editing again).
    if (!isRemoteControlled())
        mainWindow->attachProjectView();
}

// The counterpart of showProjectPage. The view is detached before the page changes, and without
// asking about remote control, so a view attached earlier is let go in either case.
void WidgetUserInterface::showStartPage()
{
    HeadlessUserInterface::showStartPage();
    MainWindow *mainWindow = window();
    if (mainWindow && mainWindow->mainPage()) {
        mainWindow->detachProjectView();
        mainWindow->showStartPage();
    }
}

void WidgetUserInterface::showProgressPage(ProgressReporter &progress, QObject *eventFilter)
{
    HeadlessUserInterface::showProgressPage(progress, eventFilter);
    // A page from an earlier call is removed while m_progressReporter still names its reporter, so
    // that the old reporter loses its callbacks before the pointer is replaced.
    deleteProgressPage();
    // Borrowed, not owned: the reporter has to live until deleteProgressPage has cleared its
    // callbacks.
    m_progressReporter = &progress;
    m_progressPage = std::make_unique<InitialisationProgressWidget>(&progress);
    m_progressPage->setObjectName(QStringLiteral("initialisationProgressPage"));
    // Installed before the page is shown, so the filter also receives the events of showing it.
    if (eventFilter)
        m_progressPage->installEventFilter(eventFilter);
    showFullScreen(*m_progressPage);
}

// The page is hidden but kept and stays connected to its reporter; deleteProgressPage ends that.
void WidgetUserInterface::hideProgressPage()
{
    HeadlessUserInterface::hideProgressPage();
    if (m_progressPage)
        m_progressPage->hide();
}

// Can be called repeatedly: once the page is gone it returns before it reaches the headless
// version or the reporter.
void WidgetUserInterface::deleteProgressPage()
{
    if (!m_progressPage)
        return;
    HeadlessUserInterface::deleteProgressPage();
    // The reporter outlives the page: a report after this (its destructor closes open stages)
    // must not reach a deleted page.
    if (m_progressReporter) {
        m_progressReporter->setProgressCallback(nullptr);
        m_progressReporter->setTextCallback(nullptr);
        m_progressReporter->setUserData(nullptr);
    }
    m_progressReporter = nullptr;
    m_progressPage.reset();
}

// Goes through the reporter, which feeds the page, and not to the page itself. The reporter
// pointer is set and cleared together with the page, so without a page the text reaches the
// headless interface alone.
void WidgetUserInterface::setProgressPageDetail(const QString &text)
{
    HeadlessUserInterface::setProgressPageDetail(text);
    if (m_progressReporter)
        m_progressReporter->setDetailText(text);
}

// A page that is merely hidden is still returned. The headless object stands in only when no page
// exists.
QObject *WidgetUserInterface::progressPageObject() const
{
    return m_progressPage ? m_progressPage.get() : HeadlessUserInterface::progressPageObject();
}

void WidgetUserInterface::showOperationProgress(quint64 index, quint64 total)
{
    HeadlessUserInterface::showOperationProgress(index, total);
    if (MainWindow *mainWindow = window())
        mainWindow->onProgress(index, total);
}

void WidgetUserInterface::showOperationText(const QString &text)
{
    HeadlessUserInterface::showOperationText(text);
    if (MainWindow *mainWindow = window())
        mainWindow->onProgressInfo(text);
}

void WidgetUserInterface::connectProgressDisplay(ZentavoProgressHandler *handler)
{
    HeadlessUserInterface::connectProgressDisplay(handler);
    if (MainWindow *mainWindow = window())
        mainWindow->connectFirmwareReloadHandler(handler);
}

// The error code goes to the headless interface alone; the window's page is asked for without it.
// As the window is the receiver of the queued call, Qt drops the call if the window is destroyed
// before the event loop gets to it.
void WidgetUserInterface::showInitialisationError(quint32 hardwareErrorCode)
{
    HeadlessUserInterface::showInitialisationError(hardwareErrorCode);
    // The page runs its own loop until it ends; from the event loop, so that the launch that asks
    // for it goes on (its timers and the boot notification).
    if (MainWindow *mainWindow = window())
        QMetaObject::invokeMethod(mainWindow, &MainWindow::showInitialisationError, Qt::QueuedConnection);
}

// The headless call comes first. showProjectPage later asks isRemoteControlled to decide whether
// the project view may be attached.
void WidgetUserInterface::setRemoteControlled(bool remote)
{
    HeadlessUserInterface::setRemoteControlled(remote);
    if (MainWindow *mainWindow = window())
        mainWindow->setTakeControlShown(remote);
}

void WidgetUserInterface::monitorEvent(const QEvent *event)
{
    if (MainWindow *mainWindow = window())
        mainWindow->observeKeyEvent(event);
}

// The kind is ignored, so every kind appears as the same information box.
void WidgetUserInterface::showBox(BoxKind, const QString &title, const QString &text)
{
    ZentavoMessageBox::information(mainWindow(), title, text);
}

// The integers are button flags and the answer is a button's flag, not a position as in
// showMessageBox.
int WidgetUserInterface::question(const QString &title, const QString &text, int buttons, int defaultButton)
{
    return ZentavoMessageBox::question(mainWindow(), title, text, QDialogButtonBox::StandardButtons(buttons),
                                       QDialogButtonBox::StandardButton(defaultButton));
}

int WidgetUserInterface::messageBox(BoxKind, const QString &title, const QString &text, int buttons, int defaultButton)
{
    // The engine's boxes, through the application's box seam; the kinds carry no icon.
    return ZentavoMessageBoxes().show(MessageBoxes::Kind::Question, mainWindow(), title, text,
                                      QMessageBox::StandardButtons(buttons),
                                      QMessageBox::StandardButton(defaultButton));
}

// A time of 0 sets no timer in execRequest, so this box waits for the user.
int WidgetUserInterface::showMessageBox(const MessageBoxRequest &request)
{
    return showTimedMessageBox(request, 0);
}

int WidgetUserInterface::showTimedMessageBox(const MessageBoxRequest &request, int closeAfterMs)
{
    // The answer is logged, so that a box that closed by itself on a unit nobody watched (the
    // "Recover Project" question) says afterwards what it chose.
    const RequestAnswer answer = execRequest(mainWindow(), request, closeAfterMs);
    // The time is passed on only when the time-out decided. With 30000 ms a box that ran out logs
    // index -1 and 30000, one ended by Escape logs -1 and 0, and the caller gets -1 for both.
    logBoxAnswer(request, answer.index, answer.closedByItself ? closeAfterMs : 0);
    return answer.index;
}

// Passes false for the Skip choice; confirmOverwriteOrSkip passes true and is otherwise the same.
int WidgetUserInterface::confirmOverwrite(const QString &name)
{
    return overwriteChoice(WidgetDialogs().confirmOverwrite(name, false, mainWindow()));
}

int WidgetUserInterface::confirmOverwriteOrSkip(const QString &name)
{
    return overwriteChoice(WidgetDialogs().confirmOverwrite(name, true, mainWindow()));
}

QString WidgetUserInterface::chooseOpenFileName(const QString &caption, const QString &filter,
                                                const QString &settingsKey)
{
    return WindowFileDialogs::chooseOpenFileName(mainWindow(), caption, filter, settingsKey);
}

QStringList WidgetUserInterface::chooseOpenFileNames(const QString &caption, const QString &filter,
                                                     const QString &settingsKey)
{
    return WindowFileDialogs::chooseOpenFileNames(mainWindow(), caption, filter, settingsKey);
}

UserInterface::FileChoice WidgetUserInterface::getSaveFileName(const QString &caption, const QString &filterDescription,
                                                               const QString &extension, const QString &proposedName,
                                                               const QString &settingsKey)
{
    const WindowFileDialogs::SaveChoice choice = WindowFileDialogs::getSaveFileName(
        mainWindow(), caption, filterDescription, extension, proposedName, settingsKey);
    // Rebuilds the browser's result as the interface's own type. The values are matched by
    // position, path first and status second.
    return {choice.path, choice.status};
}

QString WidgetUserInterface::getText(const QString &title, const QString &label, int maxLength, const QString &text)
{
    // Normal echo mode: the text appears as it is typed.
    return ZentavoInputDialog::getText(mainWindow(), title, label, maxLength, QLineEdit::Normal, text);
}

// The window's page takes precedence, even if a page of its own was made here before the window
// existed.
ZentavoPromptDialog *WidgetUserInterface::promptPage() const
{
    if (MainWindow *mainWindow = window())
        return mainWindow->promptPage();
    return m_promptPage.get();
}

// With a window the request is handed on whole. Without one the texts are set first, the page is
// shown, and exec holds the caller until the wait ends.
void WidgetUserInterface::showPrompt(const QString &text, const QString &picture, const QString &buttonText,
                                     unsigned seconds)
{
    HeadlessUserInterface::showPrompt(text, picture, buttonText, seconds);
    if (MainWindow *mainWindow = window()) {
        mainWindow->prompt(text, promptPicture(picture), buttonText, clampedSeconds(seconds));
        return;
    }
    // Made at the first prompt without a window and then kept, hidden between prompts.
    if (!m_promptPage) {
        m_promptPage = std::make_unique<ZentavoPromptDialog>(nullptr);
        m_promptPage->setObjectName(QStringLiteral("promptPage"));
    }
    // A second prompt while one waits is refused by the page itself; its texts stay the first's.
    if (m_promptPage->isWaiting()) {
        m_promptPage->exec(clampedSeconds(seconds));
        return;
    }
    m_promptPage->setText(text);
    m_promptPage->setPixmap(promptPicture(picture));
    // An empty text is passed as no value rather than as an empty label, which leaves the page its
    // default button text.
    m_promptPage->setButtonText(buttonText.isEmpty() ? std::nullopt : std::optional<QString>(buttonText));
    // Has to come before exec: changing the window flags hides a visible page, and hiding ends a
    // wait.
    showFullScreen(*m_promptPage);
    m_promptPage->exec(clampedSeconds(seconds));
    m_promptPage->hide();
}

// Goes straight to the work area and not through the window. A null m_workArea, before the page is
// built or after it is deleted, makes this a no-op.
void WidgetUserInterface::enableLocalEditing()
{

    if (m_workArea)
        m_workArea->enableLocalEditing();
}

void WidgetUserInterface::disableLocalEditing()
{

    if (m_workArea)
        m_workArea->disableLocalEditing();
}

// The work area is a page built by the window, so its presence stands for the window's too; that
// is why window() is used here without a check of its own. The three methods below rely on the
// same rule.
void WidgetUserInterface::canvasScaleChanged(double newScale, double oldScale)
{

    if (m_workArea)
        window()->canvasScaleChanged(newScale, oldScale);
}

void WidgetUserInterface::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{

    if (m_workArea)
        window()->canvasPropertiesChanged(change);
}

void WidgetUserInterface::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{

    if (m_workArea)
        window()->videoPropertiesChanged(change);
}

void WidgetUserInterface::presetsChanged(const Archive::ArrayChangeSignal &change)
{

    if (m_workArea)
        window()->presetsChanged(change);
}

// The dialog gets the main window as its parent, or none while there is no window.
void WidgetUserInterface::openCalvioProfilesUpload(Calvio::OperationDelegate *delegate)
{
    HeadlessUserInterface::openCalvioProfilesUpload(delegate);
    Calvio::Widgets::openUploadDialog(delegate, mainWindow());
}

/*
 * Builds the program's one main window and decides which of its pages is on top. After create,
 * setup has to run before the pages are used: it makes the shared actions, then the stacked pages.
 * A base page, the start page or the main page, lies under a stack of overlay pages; the settings,
 * prompt, error, take-control, progress and reload methods all put their pages on and off through
 * setPageShown. Project, canvas and settings changes are handed on to the main page or the
 * settings page. The stored Setup supplies the callbacks for the project path and for shutting
 * down.
 */
#include "widgets/main_window/MainWindow.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "os/threads/Clock.h"
#include "vortan_core/Check.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/FullScreen.h"
#include "vortan_widgets/Popover.h"
#include "widgets/delegates/ZentavoPopoverWidgetDelegate.h"
#include "widgets/main_window/KeyboardReturn.h"
#include "widgets/main_window/PlainWindowPage.h"
#include "widgets/pages/InitialisationErrorWidget.h"
#include "widgets/pages/TakeControlWidget.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/progress/FirmwareReloadWidget.h"
#include "widgets/progress/ZentavoProgressWidget.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QStackedWidget>
#include <QState>
#include <QStateMachine>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <optional>

// Null until setup has made the actions and again once the window is destroyed, so code that reads
// them must allow for null.
QAction *MainWindow::settingsAction = nullptr;
QAction *MainWindow::crashReportAction = nullptr;
QAction *MainWindow::fixtureFirmwareAction = nullptr;

namespace {

// Set by create after the constructor has finished, so instance() still gives null while the
// window is being constructed.
MainWindow *windowInstance = nullptr;

const QString productName = QStringLiteral("Corvane");

// The popup's texts of the four project-operation states, by the states' object names.
struct ProjectOperation
{
    const char *stateName;
    const char *text;
};
// QT_TRANSLATE_NOOP just marks the texts for translation. They are translated by tr(text) when a
// state is entered, so the popup follows the language of that moment.
const ProjectOperation projectOperations[] = {
    {"projectSavingState", QT_TRANSLATE_NOOP("MainWindow", "Saving project...")},
    {"projectClosingState", QT_TRANSLATE_NOOP("MainWindow", "Closing project...")},
    {"projectImportingState", QT_TRANSLATE_NOOP("MainWindow", "Importing project...")},
    {"projectExportingState", QT_TRANSLATE_NOOP("MainWindow", "Exporting project...")},
};

} // namespace

MainWindow *MainWindow::create()
{
    if (windowInstance)
        reportFatalError("Assert: 'instance == NULL' is FALSE", 94, "widgets/main_window");
    windowInstance = new MainWindow;
    return windowInstance;
}

MainWindow *MainWindow::instance()
{
    return windowInstance;
}

void MainWindow::destroyInstance()
{
    // The destructor clears the pointer too. Deleting null does nothing, so a call without a
    // window is harmless.
    delete windowInstance;
    windowInstance = nullptr;
}

MainWindow::MainWindow()
    : TranslatableWidget(nullptr),
      m_keyboardModifierMonitor(std::make_unique<KeyboardModifierMonitor>()),
      m_clock([] { return monotonicMs(); })
{
    // Popovers get the application's look from the first window on.
    static bool popoverLookSet = false;
    if (!popoverLookSet) {
        Popover::setDefaultDelegate(ZentavoPopoverWidgetDelegate::instance());
        popoverLookSet = true;
    }
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFullScreen(*this);
    // The unit's screen has no window manager to give the window the keyboard when it shows and
    // back when one of its dialogs or menus goes.
    new KeyboardReturn(this);
}

MainWindow::~MainWindow()
{
    // Covers a window deleted by other means than destroyInstance: instance() then gives null
    // instead of a dangling pointer.
    if (windowInstance == this)
        windowInstance = nullptr;
    // The pages go first: they show the window's actions, and an action deleted under a page
    // that still lists it makes the page rebuild its menus while it is being destroyed.
    delete takeCentralWidget();
    // From here on setPageShown returns without switching pages.
    m_pages = nullptr;
    // The actions are children and go with the window.
    settingsAction = nullptr;
    crashReportAction = nullptr;
    fixtureFirmwareAction = nullptr;
    m_pageStack.clear();
}

// The order matters: createPages reads m_setup and hands settingsAction to the start page, so both
// must be there before it, and the popup's state handlers use a page that createPages makes.
void MainWindow::setup(const Setup &setup)
{
    m_setup = setup;
    setAttribute(Qt::WA_AlwaysShowToolTips);
    createActions();
    createPages();
    attachProjectOperationPopup(m_setup.stateMachine);
    if (ProcessorProperties *properties = ProcessorProperties::instance())
        connect(properties, &ProcessorProperties::changed, this, [this] { updateTitle(); });
    updateTitle();
}

void MainWindow::createActions()
{
    settingsAction = new QAction(this);
    settingsAction->setObjectName(QStringLiteral("settingsAction"));
    settingsAction->setIcon(
        iconFromFiles({QStringLiteral(":/icons/settings_16x16.png"), QStringLiteral(":/icons/settings_22x22.png")}));
    connect(settingsAction, &QAction::triggered, this, [this] { showSettings(-1, false); });
    crashReportAction = new QAction(this);
    crashReportAction->setObjectName(QStringLiteral("crashReportAction"));
    connect(crashReportAction, &QAction::triggered, this, &MainWindow::showCrashReports);
    fixtureFirmwareAction = new QAction(this);
    fixtureFirmwareAction->setObjectName(QStringLiteral("fixtureFirmwareAction"));
    connect(fixtureFirmwareAction, &QAction::triggered, this, &MainWindow::showFixtureLibrary);
    retranslate();
}

// The stacked widget becomes parent and owner of the page, which is why the pages are created
// without a parent. The first page added becomes the current one.
void MainWindow::addPage(QWidget *page)
{
    m_pages->addWidget(page);
}

void MainWindow::createPages()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages);
    setCentralWidget(central);

    // A copy, so that the action can be added without changing the stored setup.
    BlankSlateWidget::Application startScreen = m_setup.startScreen;
    startScreen.settingsAction = settingsAction;
    m_startPage = new BlankSlateWidget(m_setup.logModel, m_setup.projectManagement, nullptr, startScreen);
    m_startPage->setObjectName(QStringLiteral("startPage"));
    addPage(m_startPage);

    KeyboardModifierMonitor *monitor = m_keyboardModifierMonitor.get();
    m_settingsPage = new SettingsWidget(m_setup.settings, monitor);
    m_settingsPage->setObjectName(QStringLiteral("settingsPage"));
    addPage(m_settingsPage);

    m_promptPage = new ZentavoPromptDialog(nullptr);
    m_promptPage->setObjectName(QStringLiteral("promptPage"));
    addPage(m_promptPage);

    m_progressPage = new ZentavoProgressWidget(nullptr);
    m_progressPage->setObjectName(QStringLiteral("progressPage"));
    m_progressPage->setCancelVisible(false);
    addPage(m_progressPage);

    m_firmwareReloadPage = new FirmwareReloadWidget;
    m_firmwareReloadPage->setObjectName(QStringLiteral("firmwareReloadPage"));
    addPage(m_firmwareReloadPage);

    m_takeControlPage = new TakeControlWidget(m_setup.takeControlAction);
    m_takeControlPage->setObjectName(QStringLiteral("takeControlPage"));
    addPage(m_takeControlPage);

    m_initialisationErrorPage = new InitialisationErrorWidget;
    m_initialisationErrorPage->setObjectName(QStringLiteral("initialisationErrorPage"));
    addPage(m_initialisationErrorPage);

    m_projectOperationPopup = new ZentavoProgressWidget(nullptr);
    m_projectOperationPopup->setObjectName(QStringLiteral("projectOperationPopup"));
    m_projectOperationPopup->setProgress(0, 0);
    addPage(m_projectOperationPopup);

    // Without a hardwareInitialised callback the hardware counts as initialised. When the callback
    // says no, no main page is made and m_mainPage stays null, which is why the methods below test
    // it before use. Without a makeMainPage callback a plain page takes its place.
    if (!m_setup.hardwareInitialised || m_setup.hardwareInitialised()) {
        m_mainPage = m_setup.makeMainPage ? m_setup.makeMainPage(monitor) : new PlainWindowPage(QString(), false);
        m_mainPage->widget()->setObjectName(QStringLiteral("mainWidget"));
        addPage(m_mainPage->widget());
    }
    setBasePage(m_startPage);
}

// Gives each project-operation state a child state whose entry shows the popup with that
// operation's text and whose exit removes it. Without a machine nothing is attached; a state that
// is not found is logged and the others are still attached.
void MainWindow::attachProjectOperationPopup(QStateMachine *machine)
{
    if (!machine)
        return;
    for (const ProjectOperation &operation : projectOperations) {
        auto *state = machine->findChild<QState *>(QLatin1String(operation.stateName));
        if (!state) {
            logMessage(LogPriorities::Warning, "No state %s for the project operation popup", operation.stateName);
            continue;
        }
        // The operation states are parallel: this child is active exactly while its parent is.
        auto *popupState = new QState(state);
        // Points to a string literal in the static table, so the handler can keep the pointer for
        // as long as the state exists.
        const char *text = operation.text;
        connect(popupState, &QState::entered, this, [this, text] {
            m_projectOperationPopup->setText(tr(text));
            m_projectOperationPopup->setCancelVisible(false);
            setPageShown(m_projectOperationPopup, true);
        });
        connect(popupState, &QState::exited, this, [this] { setPageShown(m_projectOperationPopup, false); });
    }
}

// The parts are passed on and not kept, so this has to be called after setup: a page that does not
// exist yet is skipped and does not get them later. The main page may be missing for good.
void MainWindow::setPlatformParts(quint32 hardwareErrorCode, const BlankSlateWidget::Platform &platform)
{
    if (m_startPage)
        m_startPage->setPlatformParts(platform);
    if (m_progressPage)
        m_progressPage->setPlatform(platform.definition, platform.variant);
    // The pages are of different classes, joined here by their WindowPage base; a null page
    // pointer stays null in that conversion and is skipped.
    for (WindowPage *page : std::initializer_list<WindowPage *>{m_initialisationErrorPage, m_takeControlPage,
                                                                m_mainPage, m_settingsPage}) {
        if (page)
            page->setPlatformConfiguration(hardwareErrorCode, platform);
    }
}

// While overlay pages are up the new base page is just remembered, and setPageShown switches to it
// when the last overlay goes. A project opened under the progress page thus becomes visible once
// that page is removed.
void MainWindow::setBasePage(QWidget *page)
{
    m_basePage = page;
    if (m_pageStack.empty() && page)
        m_pages->setCurrentWidget(page);
}

// Shows by pushing the page on the stack and hides by taking it off, so overlays can end in
// another order than they began. With settings and then progress shown, hiding settings leaves
// progress on top, and hiding progress then brings back the base page.
void MainWindow::setPageShown(QWidget *page, bool shown)
{
    // Menus, combo box lists and popovers go before the page changes.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        // Popups can be nested, so they are closed one after the other from the active one. One
        // that refuses to close ends the loop, which would otherwise never finish.
        if (!popup->close())
            break;
    }
    if (!page || !m_pages)
        return;
    if (shown) {
        // Showing the page that is already on top adds no second entry, so one hide is enough to
        // remove it.
        if (!m_pageStack.empty() && m_pageStack.back() == page)
            return;
        m_pageStack.push_back(page);
        m_pages->setCurrentWidget(page);
        return;
    }
    if (m_pageStack.empty())
        return;
    if (m_pageStack.back() == page) {
        m_pageStack.pop_back();
        QWidget *current = m_pageStack.empty() ? m_basePage : m_pageStack.back();
        if (current)
            m_pages->setCurrentWidget(current);
        return;
    }
    // A page below the top was covered, so it is taken out without changing what is visible. A
    // page that is not on the stack is ignored, which lets callers hide a page that was never
    // shown.
    const auto found = std::find(m_pageStack.begin(), m_pageStack.end(), page);
    if (found != m_pageStack.end())
        m_pageStack.erase(found);
}

void MainWindow::showProjectPage()
{
    if (!VORTAN_CHECK(m_mainPage))
        return;
    // Both pages hear of the project before the main page becomes the base page, so it does not
    // appear with the state from before the opening.
    m_mainPage->projectOpened();
    m_settingsPage->projectOpened();
    updateTitle();
    setBasePage(m_mainPage->widget());
}

void MainWindow::showStartPage()
{
    if (!VORTAN_CHECK(m_mainPage))
        return;
    m_mainPage->projectClosed();
    m_settingsPage->projectClosed();
    setBasePage(m_startPage);
    updateTitle();
}

void MainWindow::showInitialisationError()
{
    setPageShown(m_initialisationErrorPage, true);
    m_initialisationErrorPage->exec();
    setPageShown(m_initialisationErrorPage, false);
}

void MainWindow::showSettings(int page, bool showSolo)
{
    // A run while one runs is refused by the screen; the first run keeps its page on top.
    if (m_settingsPage->isRunning()) {
        m_settingsPage->exec(page, showSolo);
        return;
    }
    // The page stays on the stack until exec returns, and other pages may be put over it and
    // removed meanwhile.
    setPageShown(m_settingsPage, true);
    m_settingsPage->exec(page, showSolo);
    setPageShown(m_settingsPage, false);
}

void MainWindow::showSettings(int page)
{
    showSettings(page, false);
}

void MainWindow::showSettings()
{
    showSettings(-1, false);
}

void MainWindow::showCrashReports()
{
    showSettings(8, false);
}

void MainWindow::showFixtureLibrary()
{
    showSettings(3, true);
}

// Fills the prompt page before showing it and returns the result of its exec unchanged.
int MainWindow::prompt(const QString &text, const QPixmap &picture, const QString &buttonText, int timeoutSeconds)
{
    // A prompt from inside a waiting one is refused by the page; the first keeps its texts.
    if (m_promptPage->isWaiting())
        return m_promptPage->exec(timeoutSeconds);
    m_promptPage->setText(text);
    m_promptPage->setPixmap(picture);
    // An empty button text is handed over as no value at all, not as an empty label.
    m_promptPage->setButtonText(buttonText.isEmpty() ? std::nullopt : std::optional<QString>(buttonText));
    setPageShown(m_promptPage, true);
    const int result = m_promptPage->exec(timeoutSeconds);
    setPageShown(m_promptPage, false);
    return result;
}

void MainWindow::setTakeControlShown(bool shown)
{
    // Without this test a second show with another page on top would put the page on the stack
    // twice, and one hide would leave an entry behind.
    if (shown == m_takeControlShown)
        return;
    m_takeControlShown = shown;
    if (shown) {
        // Open dialogs are windows of their own and would stay above the page. Hiding a dialog
        // that runs exec() also ends its event loop, so the code that opened it goes on as after a
        // rejection.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QDialog"))
                widget->hide();
        }
    }
    setPageShown(m_takeControlPage, shown);
}

// A run of 10 steps shows the page at 0 of 10, just updates it at 1 to 9 and removes it at 10 of
// 10. A run whose first report is not 0 updates the page without bringing it up.
void MainWindow::onProgress(quint64 index, quint64 total)
{
    m_progressPage->setProgress(index, total);
    // The completing report removes the page also when it is the first one: an operation that
    // fails before its first step reports 0 of 0 at its start and again at its end.
    if (index == total)
        setPageShown(m_progressPage, false);
    else if (index == 0)
        setPageShown(m_progressPage, true);
}

void MainWindow::onProgressInfo(const QString &text)
{
    m_progressPage->setText(text);
}

void MainWindow::connectFirmwareReloadHandler(ZentavoProgressHandler *handler)
{
    if (!handler)
        return;
    connect(handler, &ZentavoProgressHandler::progress, this, &MainWindow::onFirmwareReloadProgress);
    connect(handler, &ZentavoProgressHandler::progressInfo, this, &MainWindow::onFirmwareReloadInfo);
}

// The page is put on top before it takes the report, so that the events it processes after the
// report paint it at once.
void MainWindow::onFirmwareReloadProgress(quint64 index, quint64 total)
{
    // Equal numbers mean the reload is complete; other reports count as activity, which may bring
    // the page up.
    if (index != total) {
        m_firmwareReloadRunning = true;
        noteFirmwareReloadActivity();
        m_firmwareReloadPage->setProgress(index, total);
        return;
    }
    m_firmwareReloadPage->setProgress(index, total);
    setPageShown(m_firmwareReloadPage, false);
    // Back to 0, so that the next reload measures its time from its own first report.
    m_firmwareReloadStartMs = 0;
    m_firmwareReloadRunning = false;
}

void MainWindow::onFirmwareReloadInfo(const QString &text)
{
    // A text that arrives before the first progress report or after the last one is stored in the
    // page but does not bring the page up.
    if (m_firmwareReloadRunning)
        noteFirmwareReloadActivity();
    m_firmwareReloadPage->setText(text);
}

// Shows the page only for a reload that lasts: the first report stores the time, and a later one
// shows the page once the clock has moved on. Reports at 500, 500 and 501 ms show it at the third,
// while a reload that ends within one millisecond never shows it. The value 0 stands for no reload
// started.
void MainWindow::noteFirmwareReloadActivity()
{
    const auto now = int64_t(m_clock());
    if (m_firmwareReloadStartMs == 0) {
        m_firmwareReloadStartMs = now;
        return;
    }
    if (now != m_firmwareReloadStartMs)
        setPageShown(m_firmwareReloadPage, true);
}

// A path such as /a/show.dat gives show.dat, a dash and the product name; without a callback or
// with an empty path the product name stands alone.
void MainWindow::updateTitle()
{
    const QString path = m_setup.projectPath ? m_setup.projectPath() : QString();
    setWindowTitle(path.isEmpty() ? productName : QFileInfo(path).fileName() + QStringLiteral(" - ") + productName);
}

// The title asks the projectPath callback and does not use this path, so the callback must already
// return the new one when this is called.
void MainWindow::onProjectNameChanged(const QString &path)
{
    updateTitle();
    if (m_mainPage)
        m_mainPage->setProjectPath(path);
}

// The null tests let this run before createActions has made the actions; createActions calls it at
// its end to give them their first texts.
void MainWindow::retranslate()
{
    if (settingsAction) {
        settingsAction->setText(tr("Settings"));
        settingsAction->setToolTip(tr("Settings"));
    }
    if (crashReportAction) {
        crashReportAction->setText(tr("View"));
        crashReportAction->setToolTip(tr("View Crash Report"));
    }
    if (fixtureFirmwareAction) {
        fixtureFirmwareAction->setText(tr("Fixture Firmware"));
        fixtureFirmwareAction->setToolTip(tr("Manage fixture library"));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The shutdown callback decides: false refuses the close and the window stays open. Without a
    // callback the window simply closes, as a close event starts out accepted.
    const bool shuttingDown = m_setup.requestShutdown ? m_setup.requestShutdown(true) : true;
    if (!shuttingDown)
        event->ignore();
}

void MainWindow::attachProjectView()
{
    if (!VORTAN_CHECK(m_mainPage))
        return;
    // The scene is attached before the project view is enabled, and detachProjectView goes the
    // other way round, so the view is not enabled without its scene.
    m_mainPage->attachCanvasScene();
    if (m_setup.setProjectViewEnabled)
        m_setup.setProjectViewEnabled(true);
}

void MainWindow::detachProjectView()
{
    if (!VORTAN_CHECK(m_mainPage))
        return;
    if (m_setup.setProjectViewEnabled)
        m_setup.setProjectViewEnabled(false);
    m_mainPage->detachCanvasScene();
}

void MainWindow::canvasScaleChanged(qreal newScale, qreal oldScale)
{
    // This and the three methods after it pass a change on to the main page, which is missing when
    // the hardware was not initialised; the change is then dropped.
    if (VORTAN_CHECK(m_mainPage))
        m_mainPage->canvasScaleChanged(newScale, oldScale);
}

void MainWindow::canvasPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (VORTAN_CHECK(m_mainPage))
        m_mainPage->canvasPropertiesChanged(change);
}

void MainWindow::videoPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    if (VORTAN_CHECK(m_mainPage))
        m_mainPage->videoPropertiesChanged(change);
}

void MainWindow::presetsChanged(const Archive::ArrayChangeSignal &change)
{
    if (VORTAN_CHECK(m_mainPage))
        m_mainPage->presetsChanged(change);
}

void MainWindow::panelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    // Dropped without a check when setup has not made the settings page yet.
    if (m_settingsPage)
        m_settingsPage->panelNetworkStateChanged(change);
}

void MainWindow::setSettingsModels(QAbstractItemModel *source, QAbstractItemModel *model)
{
    if (m_settingsPage)
        m_settingsPage->setSettingsModels(source, model);
}

void MainWindow::observeKeyEvent(const QEvent *event)
{
    // The monitor made in the constructor also goes to the settings page and the main page, so key
    // events handed in here reach the state that both of them read.
    m_keyboardModifierMonitor->handleEvent(event);
}

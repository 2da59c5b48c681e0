// The main window over a real start screen (a project library in a temporary folder) with a
// recording page in place of the main work area and a recording page plugged into the settings
// screen's page table: the page stack, the titles, the
// progress display of operations that succeed and fail, the project-operation popup on the
// interface state machine, the take-control and firmware reload pages (the reload cover painted
// by its reports, input held until the reload returns), the screens' local loops,
// the close request and a screenshot over the start screen.

#include "widgets/main_window/MainWindow.h"
#include "widgets/main_window/PlainWindowPage.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/progress/ZentavoProgressHandler.h"
#include "appengine/project_loading/ProjectManagementDelegate.h"
#include "appengine/state/StateMachine.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "testing/Grabs.h"
#include "testing/PaintCounter.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/pages/TakeControlWidget.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/progress/FirmwareReloadWidget.h"
#include "widgets/progress/ZentavoProgressWidget.h"
#include "widgets/tests/StartScreenStores.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace main_window_test {

class NoProjects : public ProjectManagementDelegate
{
public:
    bool newProject(const NewProjectData &) override { return false; }
    void createProject(const QString &) override { }
    void browseAndOpenProject() override { }
    void openProjectFile(const QString &) override { }
    void importProjectFile() override { }
    void exportProjectFile(const QString &) override { }
    void deleteProjectFile(const QString &) override { }
};

// A plain page that writes every hook it is given into the shared log.
class RecordingPage : public PlainWindowPage
{
public:
    // The name is the prefix of this page's log entries; in the page stack the same page goes by
    // the object name mainWidget. The log is held by reference and has to outlive the page.
    RecordingPage(const QString &name, QStringList &log) : PlainWindowPage(name, false), m_name(name), m_log(log) { }

    void projectOpened() override { note(QStringLiteral("opened")); }
    void projectClosed() override { note(QStringLiteral("closed")); }
    void setProjectPath(const QString &path) override { note(QStringLiteral("path ") + path); }
    // Notes the call and then passes it on to the base class, as exec() does; the other hooks here
    // just write their entry.
    void setPlatformConfiguration(quint32 code, const BlankSlateWidget::Platform &platform) override
    {
        note(QStringLiteral("platform %1 %2").arg(code).arg(platform.configuration ? "set" : "none"));
        PlainWindowPage::setPlatformConfiguration(code, platform);
    }
    void attachCanvasScene() override { note(QStringLiteral("attach")); }
    void detachCanvasScene() override { note(QStringLiteral("detach")); }
    void canvasScaleChanged(qreal newScale, qreal oldScale) override
    {
        note(QStringLiteral("scale %1 %2").arg(newScale).arg(oldScale));
    }
    void setSettingsModels(QAbstractItemModel *source, QAbstractItemModel *model) override
    {
        note(QStringLiteral("models %1 %2").arg(source->objectName(), model->objectName()));
    }
    int exec(int page, bool showSolo) override
    {
        note(QStringLiteral("exec %1 %2").arg(page).arg(showSolo));
        return PlainWindowPage::exec(page, showSolo);
    }

private:
    // Entries read like "main scale 2 1": the page's name, a blank, then the hook with its
    // arguments. A bool given to arg() comes out as 1 or 0.
    void note(const QString &what) { m_log << m_name + QLatin1Char(' ') + what; }

    QString m_name;
    QStringList &m_log;
};

// Owns what the window's setup points to, so that it stays alive for as long as the window does.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stores.setUp();
        machine = std::make_unique<StateMachine>(&undoStack, nullptr);
        // Runs what the machine has queued since its construction, so that a test starts from a
        // settled state and the events it posts are the next ones handled.
        machine->processPendingEvents();
    }
    void TearDown() override
    {
        // The window goes first, because its setup holds a plain pointer to the machine and
        // callbacks into this fixture. Some tests have destroyed the window themselves by now, so
        // this call has to cope with there being none.
        MainWindow::destroyInstance();
        machine.reset();
        stores.tearDown();
    }

    // The flag decides whether the window gets a main work area. The start screen is told that the
    // hardware is ready in either case, so a test with false varies just the window's own answer.
    MainWindow &createWindow(bool hardwareInitialised = true)
    {
        MainWindow *made = MainWindow::create();
        MainWindow::Setup setup;
        setup.logModel = &logModel;
        setup.projectManagement = &projects;
        setup.startScreen.hardwareInitialised = [] { return true; };
        setup.hardwareInitialised = [hardwareInitialised] { return hardwareInitialised; };
        // Reads the member when the window asks, so a test can change projectPath after the window
        // is made. The shutdown answer below works in the same way.
        setup.projectPath = [this] { return projectPath; };
        setup.requestShutdown = [this](bool ask) {
            log << QStringLiteral("shutdown %1").arg(ask);
            return shutdownAccepted;
        };
        setup.setProjectViewEnabled = [this](bool on) { log << QStringLiteral("project view %1").arg(on); };
        setup.stateMachine = machine.get();
        setup.makeMainPage = [this](KeyboardModifierMonitor *) { return new RecordingPage("main", log); };
        // The settings screen's forwarded calls reach the pages that take them.
        setup.settings.stack.pageFactories[SettingsWidgetStack::DeveloperPage] = [this] {
            // A bare widget is enough for the page: what matters are the hooks, which write to the
            // log what the settings screen passes on.
            SettingsWidgetStack::Page page{new QWidget, {}};
            page.hooks.projectOpened = [this] { log << QStringLiteral("settings opened"); };
            page.hooks.projectClosed = [this] { log << QStringLiteral("settings closed"); };
            page.hooks.setPlatformConfiguration = [this](const BlankSlateWidget::Platform &platform) {
                log << QStringLiteral("settings platform %1").arg(platform.configuration ? "set" : "none");
            };
            page.hooks.setProfileModels = [this](QAbstractItemModel *source, QAbstractItemModel *model) {
                log << QStringLiteral("settings models %1 %2").arg(source->objectName(), model->objectName());
            };
            return page;
        };
        made->setup(setup);
        return *made;
    }

    // Dereferences the instance without a check, so createWindow() has to come first, and the call
    // is not valid after destroyInstance().
    MainWindow &window() const { return *MainWindow::instance(); }

    // The visible page's object name, then the pushed pages, oldest first.
    QString stackState() const
    {
        // With nothing pushed the result is "startPage []"; with the settings screen pushed it is
        // "settingsPage [settingsPage]". The base page never stands inside the brackets unless it
        // has been pushed as well.
        QStringList pushed;
        for (QWidget *page : window().pageStack())
            pushed << page->objectName();
        return window().pages()->currentWidget()->objectName() + QStringLiteral(" [") + pushed.join(QLatin1Char(',')) +
            QLatin1Char(']');
    }

    QWidget *page(const QString &name) const
    {
        for (int index = 0; index < window().pages()->count(); ++index) {
            if (window().pages()->widget(index)->objectName() == name)
                return window().pages()->widget(index);
        }
        // ADD_FAILURE marks the test as failed but lets it go on, so the caller continues with the
        // null pointer.
        ADD_FAILURE() << "no page " << name.toStdString();
        return nullptr;
    }

    StartScreenStores stores;
    QStandardItemModel logModel;
    NoProjects projects;
    // Declared before the machine, which is built on its address, so it is also destroyed after
    // it.
    UndoStack undoStack{12u};
    std::unique_ptr<StateMachine> machine;
    QString projectPath;
    // Close requests are refused unless a test says otherwise.
    bool shutdownAccepted = false;
    QStringList log;
};

TEST_F(MainWindowTest, PagesAreMadeInOrderAndTheStartScreenIsTheBase)
{
    createWindow();
    QStringList names;
    for (int index = 0; index < window().pages()->count(); ++index)
        names << window().pages()->widget(index)->objectName();
    // Nine pages, with the work area made last. Without it eight remain, the count that the test
    // without initialised hardware expects.
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("startPage,settingsPage,promptPage,progressPage,firmwareReloadPage,takeControlPage,"
                             "initialisationErrorPage,projectOperationPopup,mainWidget"));
    EXPECT_EQ(window().basePage(), window().startPage());
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    EXPECT_TRUE(window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window().windowState().testFlag(Qt::WindowFullScreen));
    EXPECT_TRUE(window().testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(MainWindowTest, ASecondWindowIsAFatalInvariantFailure)
{
    // The threadsafe style starts the test program afresh for the death check instead of
    // continuing in a forked copy of a process that already runs a GUI.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    createWindow();
    // The pattern contains the position of the assertion in its source, so moving that assertion
    // means changing this text as well.
    EXPECT_DEATH(MainWindow::create(),
                 "Error Assert: 'instance == NULL' is FALSE at line 94 in file widgets/main_window\n$");
}

TEST_F(MainWindowTest, WithoutInitialisedHardwareThereIsNoMainWorkArea)
{
    createWindow(false);
    EXPECT_EQ(window().mainPage(), nullptr);
    EXPECT_EQ(window().pages()->count(), 8);
    // The hooks that need the work area are refused and change nothing.
    window().showProjectPage();
    window().attachProjectView();
    EXPECT_EQ(window().basePage(), window().startPage());
    // An empty log shows that the refused calls did not reach the settings hooks or the
    // application's project view callback either.
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowTest, PageStackSequences)
{
    struct Step
    {
        const char *page; // object name; "base:<name>" sets the base page
        bool shown;
    };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        const char *state;
    };
    // One removal takes out one entry, the newest of that page: settings, prompt, settings becomes
    // settings, prompt, and the prompt shows. Pushing the page that is already on top adds
    // nothing, while a page further down is pushed a second time. A new base page stays hidden
    // until the stack is empty.
    const Case cases[] = {
        {"settings, take-control, settings removed",
         {{"settingsPage", true}, {"takeControlPage", true}, {"settingsPage", false}},
         "takeControlPage [takeControlPage]"},
        {"then take-control removed",
         {{"settingsPage", true}, {"takeControlPage", true}, {"settingsPage", false}, {"takeControlPage", false}},
         "startPage []"},
        {"the same page twice in a row",
         {{"settingsPage", true}, {"settingsPage", true}},
         "settingsPage [settingsPage]"},
        {"A, B, A",
         {{"settingsPage", true}, {"promptPage", true}, {"settingsPage", true}},
         "settingsPage [settingsPage,promptPage,settingsPage]"},
        {"A, B, A, A removed once",
         {{"settingsPage", true}, {"promptPage", true}, {"settingsPage", true}, {"settingsPage", false}},
         "promptPage [settingsPage,promptPage]"},
        {"A, B, A, lower A removed from the oldest",
         {{"settingsPage", true}, {"promptPage", true}, {"settingsPage", true}, {"promptPage", false}},
         "settingsPage [settingsPage,settingsPage]"},
        {"removing from an empty stack", {{"settingsPage", false}}, "startPage []"},
        {"removing a page not in the stack",
         {{"takeControlPage", true}, {"settingsPage", false}},
         "takeControlPage [takeControlPage]"},
        {"base page changed under a pushed page",
         {{"progressPage", true}, {"base:mainWidget", true}},
         "progressPage [progressPage]"},
        {"and shown once the stack empties",
         {{"progressPage", true}, {"base:mainWidget", true}, {"progressPage", false}},
         "mainWidget []"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        createWindow();
        for (const Step &step : c.steps) {
            const QString name = QLatin1String(step.page);
            // The prefix is five characters long, so mid(5) turns "base:mainWidget" into
            // "mainWidget".
            if (name.startsWith(QLatin1String("base:")))
                window().setBasePage(page(name.mid(5)));
            else
                window().setPageShown(page(name), step.shown);
        }
        EXPECT_EQ(stackState(), QLatin1String(c.state));
        // The next case creates a window of its own, and creating one while another exists is a
        // fatal assertion.
        MainWindow::destroyInstance();
    }
}

TEST_F(MainWindowTest, PushingAndRemovingClosesOpenPopups)
{
    createWindow();
    window().show();
    // The second pass removes the page that the first one pushed, so the order of the two values
    // matters.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        QMenu menu(&window());
        menu.addAction(QStringLiteral("Item"));
        // popup() returns at once, unlike exec(), so the test keeps control while the menu is
        // open.
        menu.popup(QPoint(10, 10));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        window().setPageShown(window().settingsPage()->widget(), shown);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(menu.isVisible());
    }
}

TEST_F(MainWindowTest, TitlesAreExact)
{
    createWindow();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane"));
    struct Case
    {
        const char *path;
        const char *title;
    };
    // The title takes the file name alone, so the same project in two folders gives the same
    // title, and an empty path leaves the application's name by itself.
    const Case cases[] = {
        {"/data/projects/Show.corvane_project", "Show.corvane_project - Corvane"},
        {"/media/usb/other folder/Show.corvane_project", "Show.corvane_project - Corvane"},
        {"Show.zvb", "Show.zvb - Corvane"},
        {"", "Corvane"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Drops what earlier steps wrote, so that the comparison below sees exactly one entry.
        log.clear();
        projectPath = QLatin1String(c.path);
        window().onProjectNameChanged(projectPath);
        EXPECT_EQ(window().windowTitle(), QLatin1String(c.title));
        // The work area is told the path, the file name of which it shows.
        EXPECT_EQ(log, QStringList{QStringLiteral("main path ") + QLatin1String(c.path)});
    }
    // A project opened and closed: the title follows the application's project path.
    projectPath = QStringLiteral("/data/projects/Show.corvane_project");
    // No path is passed here: the title comes from the projectPath callback, which is why the
    // member is set before this call and cleared before showStartPage().
    window().showProjectPage();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Show.corvane_project - Corvane"));
    EXPECT_EQ(stackState(), QStringLiteral("mainWidget []"));
    projectPath.clear();
    window().showStartPage();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
}

TEST_F(MainWindowTest, ProjectHooksAndForwardersInOrder)
{
    createWindow();
    // Creating the window may already have written entries, and the comparison covers the whole
    // log.
    log.clear();
    window().showProjectPage();
    window().attachProjectView();
    window().canvasScaleChanged(2.0, 1.0);
    QStandardItemModel source;
    source.setObjectName(QStringLiteral("source"));
    QStandardItemModel profiles;
    profiles.setObjectName(QStringLiteral("profiles"));
    window().setSettingsModels(&source, &profiles);
    window().detachProjectView();
    window().showStartPage();
    // Opening and closing reach the work area before the settings screen. Attaching gives the page
    // its scene before the project view is enabled, and detaching runs the other way round. The
    // scale goes to the work area alone and the models to the settings screen alone.
    EXPECT_EQ(log.join(QLatin1Char('|')),
              QStringLiteral("main opened|settings opened|main attach|project view 1|main scale 2 1|"
                             "settings models source profiles|project view 0|main detach|main closed|settings closed"));
}

TEST_F(MainWindowTest, PlatformConfigurationReachesThePages)
{
    createWindow();
    log.clear();
    // Any object will do as the configuration, since the hooks log just whether the pointer is
    // set.
    auto configuration = std::make_shared<QObject>();
    BlankSlateWidget::Platform platform;
    platform.configuration = configuration;
    window().setPlatformParts(3, platform);
    EXPECT_EQ(log.join(QLatin1Char('|')), QStringLiteral("main platform 3 set|settings platform set"));
    // An empty configuration ends a running settings screen.
    log.clear();
    bool ranWhenEmptied = false;
    // Queued before showSettings() blocks, so it fires inside the settings screen's own loop. The
    // flag records that the screen really was running at that moment; without it the test could
    // pass with a screen that never started.
    QTimer::singleShot(0, [this, &ranWhenEmptied] {
        ranWhenEmptied = window().settingsPage()->isRunning();
        window().setPlatformParts(0, BlankSlateWidget::Platform());
    });
    // Returns once the emptied configuration has ended the loop; nothing else in this test would
    // end it.
    window().showSettings();
    EXPECT_TRUE(ranWhenEmptied);
    EXPECT_FALSE(window().settingsPage()->isRunning());
    EXPECT_EQ(log.join(QLatin1Char('|')), QStringLiteral("main platform 0 none|settings platform none"));
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
}

TEST_F(MainWindowTest, ScreensRunTheirLoopsPushedAndAreRemovedAfter)
{
    createWindow();
    window().show();
    struct Case
    {
        const char *name;
        std::function<void()> run;
        // The settings page current while the screen runs (-1: not the settings screen).
        int settingsPage;
        const char *page;
        const char *closeButton;
    };
    // Without a fixture library the fixture library request keeps the page before (crash reports).
    const Case cases[] = {
        {"settings action", [] { MainWindow::settingsAction->trigger(); }, 0, "settingsPage", "backButton"},
        {"crash reports", [] { MainWindow::crashReportAction->trigger(); }, 8, "settingsPage", "backButton"},
        {"fixture library", [] { MainWindow::fixtureFirmwareAction->trigger(); }, 8, "settingsPage", "backButton"},
        {"initialisation error", [this] { window().showInitialisationError(); }, -1, "initialisationErrorPage",
         "okButton"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString seen;
        bool closeShown = false;
        int settingsPage = -1;
        // Runs inside the screen's loop, where the pushed page can be observed, and then clicks
        // the button that lets the blocking call below return.
        QTimer::singleShot(0, [&] {
            seen = stackState();
            // Stays at -1 when the settings screen is not running, which is what the
            // initialisation error case expects.
            if (window().settingsPage()->isRunning())
                settingsPage = window().settingsPage()->stack()->currentId();
            auto *close = window().pages()->currentWidget()->findChild<QAbstractButton *>(QLatin1String(c.closeButton));
            ASSERT_NE(close, nullptr);
            closeShown = close->isVisible();
            QTest::mouseClick(close, Qt::LeftButton);
        });
        c.run();
        // Both %1 are replaced by the same name: the visible page is also the single entry on the
        // stack.
        EXPECT_EQ(seen, QStringLiteral("%1 [%1]").arg(QLatin1String(c.page)));
        EXPECT_TRUE(closeShown);
        EXPECT_EQ(settingsPage, c.settingsPage);
        EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    }
}

// A settings request while the screen runs (crash reports asked for from a box, say) is refused:
// the running screen stays on top and keeps its page until it is left.
TEST_F(MainWindowTest, ASettingsRequestWhileTheScreenRunsKeepsItOnTop)
{
    createWindow();
    window().show();
    QString during;
    int pageDuring = -1;
    // The nested request has to return at once. If it started a loop of its own, the lines after
    // it would not run until that loop had ended.
    QTimer::singleShot(0, [&] {
        window().showCrashReports();
        during = stackState();
        pageDuring = window().settingsPage()->stack()->currentId();
        // Leaves the first request's loop, so that showSettings() below returns.
        QTest::mouseClick(window().settingsPage()->menu()->backButton(), Qt::LeftButton);
    });
    window().showSettings(0, false);
    EXPECT_EQ(during, QStringLiteral("settingsPage [settingsPage]"));
    EXPECT_EQ(pageDuring, 0);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
}

TEST_F(MainWindowTest, PromptIsPushedWithItsTextsAndRemoved)
{
    createWindow();
    window().show();
    for (const char *buttonText : {"Reboot now", ""}) {
        SCOPED_TRACE(buttonText);
        QString seen;
        QString button;
        // prompt() blocks until its button is clicked, so the texts are read from inside its loop.
        QTimer::singleShot(0, [&] {
            seen = stackState();
            auto *push = window().promptPage()->findChild<QPushButton *>(QStringLiteral("promptButton"));
            button = push->text();
            QTest::mouseClick(push, Qt::LeftButton);
        });
        EXPECT_EQ(window().prompt(QStringLiteral("Reloading firmware"), QPixmap(), QLatin1String(buttonText), 0), 0);
        EXPECT_EQ(seen, QStringLiteral("promptPage [promptPage]"));
        // The expected label falls back to OK when the case brings no text of its own.
        EXPECT_EQ(button, *buttonText ? QLatin1String(buttonText) : QStringLiteral("OK"));
        // The text is still on the page after the prompt has been removed from the stack.
        EXPECT_EQ(window().promptPage()->text(), QStringLiteral("Reloading firmware"));
        EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    }
}

TEST_F(MainWindowTest, ProgressPageOverOperationsThatSucceedAndFail)
{
    createWindow();
    // A real handler feeds the window's slots, so the sequence of reports is the one the
    // operations produce and not one made up by the test.
    ZentavoProgressHandler handler;
    QObject::connect(&handler, &ZentavoProgressHandler::progress, &window(), &MainWindow::onProgress);
    QObject::connect(&handler, &ZentavoProgressHandler::progressInfo, &window(), &MainWindow::onProgressInfo);
    ProgressReporter &reporter = handler.handler();
    struct Case
    {
        const char *name;
        std::function<void(std::function<void()>)> operation; // calls its argument midway
        const char *shownMidway;
    };
    const Case cases[] = {
        {"counted, completes",
         [&](std::function<void()> midway) {
             // The middle step looks at the stack, when the run has begun and has not yet ended.
             reporter.runSteps({[] {}, midway, [] {}});
         },
         "progressPage [progressPage]"},
        {"counted, fails at its second step",
         [&](std::function<void()> midway) {
             try {
                 // The exception passes through runSteps() to the catch below. The page still has
                 // to be gone afterwards, although the last step never ran.
                 reporter.runSteps({[] {},
                                    [&] {
                                        midway();
                                        throw std::runtime_error("failed");
                                    },
                                    [] {}});
             } catch (const std::runtime_error &) { }
         },
         "progressPage [progressPage]"},
        // 0 of 0 at its start and again at its end: nothing to show.
        {"indeterminate, fails before any step",
         [&](std::function<void()> midway) {
             // The stage ends when the lambda returns, so the look at the stack happens while it
             // is open.
             ProgressReporter::ScopedStage stage(&reporter);
             midway();
         },
         "startPage []"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString midway;
        c.operation([&] { midway = stackState(); });
        EXPECT_EQ(midway, QLatin1String(c.shownMidway));
        // Checked after the failing operation too: a failure must leave neither the handler busy
        // nor the page on the stack.
        EXPECT_FALSE(handler.isBusy());
        EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    }
    // The texts of the reports go to the page.
    reporter.setText(QStringLiteral("Importing fixtures"));
    EXPECT_EQ(window().progressPage()->findChild<QLabel *>(QStringLiteral("progressText"))->text(),
              QStringLiteral("Importing fixtures"));
}

TEST_F(MainWindowTest, DirectProgressReports)
{
    createWindow();
    struct Case
    {
        std::vector<std::pair<quint64, quint64>> reports;
        const char *state;
    };
    // A total of 0 shows nothing and also ends a display that is running. 0 of 4 shows the page, 2
    // of 4 keeps it and 4 of 4 takes it away. 3 of 4 with no report before it leaves the start
    // page in place.
    const Case cases[] = {
        {{{0, 0}}, "startPage []"},
        {{{0, 4}}, "progressPage [progressPage]"},
        {{{0, 4}, {2, 4}}, "progressPage [progressPage]"},
        {{{0, 4}, {2, 4}, {4, 4}}, "startPage []"},
        {{{0, 4}, {0, 0}}, "startPage []"},
        {{{3, 4}}, "startPage []"},
    };
    for (const Case &c : cases) {
        QString trace;
        for (const auto &[index, total] : c.reports)
            trace += QStringLiteral("%1/%2 ").arg(index).arg(total);
        SCOPED_TRACE(trace.toStdString());
        for (const auto &[index, total] : c.reports)
            window().onProgress(index, total);
        EXPECT_EQ(stackState(), QLatin1String(c.state));
        // A last step of a one-step run. It takes away a page that a case left shown, as the
        // window is shared by all the cases.
        window().onProgress(1, 1);
    }
}

TEST_F(MainWindowTest, ProjectOperationPopupFollowsTheOperationStates)
{
    createWindow();
    struct Case
    {
        int started;
        int finished;
        const char *text;
    };
    const Case cases[] = {
        {StateMachine::projectSaveStartedEvent, StateMachine::projectSaveFinishedEvent, "Saving project..."},
        {StateMachine::projectCloseStartedEvent, StateMachine::projectCloseFinishedEvent, "Closing project..."},
        {StateMachine::projectImportStartedEvent, StateMachine::projectImportFinishedEvent, "Importing project..."},
        {StateMachine::projectExportStartedEvent, StateMachine::projectExportFinishedEvent, "Exporting project..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The case before ended with the work area as the base page, so the start page is put back
        // first.
        window().setBasePage(window().startPage());
        // post() queues the event, and processPendingEvents() lets the machine act on it here,
        // without an event loop.
        machine->post(c.started);
        machine->processPendingEvents();
        EXPECT_EQ(stackState(), QStringLiteral("projectOperationPopup [projectOperationPopup]"));
        auto *text = window().projectOperationPopup()->findChild<QLabel *>(QStringLiteral("progressText"));
        EXPECT_EQ(text->text(), QLatin1String(c.text));
        // The window is not shown in this test, so isVisible() would be false for any button.
        // isVisibleTo() asks whether the button would appear if the popup did.
        EXPECT_FALSE(window()
                         .projectOperationPopup()
                         ->findChild<QPushButton *>(QStringLiteral("progressCancel"))
                         ->isVisibleTo(window().projectOperationPopup()));
        // A project page shown meanwhile becomes the base; the popup stays until the state ends.
        window().showProjectPage();
        EXPECT_EQ(stackState(), QStringLiteral("projectOperationPopup [projectOperationPopup]"));
        machine->post(c.finished);
        machine->processPendingEvents();
        // The work area appears although it was not raised again: it became the base page while
        // the popup covered it.
        EXPECT_EQ(stackState(), QStringLiteral("mainWidget []"));
    }
}

// The cover shows the platform's picture and offers the application's take control action.
TEST_F(MainWindowTest, TakeControlCoverShowsThePlatformAndTheAction)
{
    QAction takeControl(QStringLiteral("Take Control"), nullptr);
    // Set up by hand because the fixture's createWindow() passes no take control action. No state
    // machine or work area is needed here.
    MainWindow *made = MainWindow::create();
    MainWindow::Setup setup;
    setup.logModel = &logModel;
    setup.projectManagement = &projects;
    setup.takeControlAction = &takeControl;
    made->setup(setup);
    made->show();
    BlankSlateWidget::Platform platform;
    auto configuration = std::make_shared<QObject>();
    platform.configuration = configuration;
    // The cover's picture is checked after this definition has been handed over through
    // setPlatformParts().
    platform.definition = std::make_shared<const CaskoPlatformDefinition>();
    made->setPlatformParts(0, platform);
    made->setTakeControlShown(true);
    TakeControlWidget *cover = made->takeControlPage();
    ASSERT_EQ(made->pages()->currentWidget(), cover);
    EXPECT_FALSE(cover->renderLabel()->pixmap(Qt::ReturnByValue).isNull());
    // The spy is on the application's own action, so the click has to go through the button to
    // that action, and just once.
    QSignalSpy triggered(&takeControl, &QAction::triggered);
    QTest::mouseClick(cover->takeControlButton(), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    made->setTakeControlShown(false);
    EXPECT_EQ(made->pages()->currentWidget(), made->startPage());
}

TEST_F(MainWindowTest, TakeControlIsPushedOnceAndHidesDialogs)
{
    createWindow();
    window().show();
    QDialog dialog;
    dialog.show();
    // Releasing control that was never taken changes nothing, and the dialog stays open.
    window().setTakeControlShown(false);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    EXPECT_TRUE(dialog.isVisible());
    window().setTakeControlShown(true);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // Control is already taken, so the repeated call neither pushes the cover a second time nor
    // hides the dialog that was opened since.
    window().setTakeControlShown(true);
    EXPECT_TRUE(dialog.isVisible()) << "hidden only when control is taken";
    EXPECT_EQ(stackState(), QStringLiteral("takeControlPage [takeControlPage]"));
    // It stays over a page pushed later until control is released.
    window().setPageShown(window().settingsPage()->widget(), true);
    // The cover was pushed before the settings page, so it is not the newest entry. Releasing
    // control takes it out from below and leaves the settings page.
    window().setTakeControlShown(false);
    EXPECT_EQ(stackState(), QStringLiteral("settingsPage [settingsPage]"));
    EXPECT_FALSE(window().isTakeControlShown());
}

TEST_F(MainWindowTest, FirmwareReloadPageFromTheSecondReportInALaterMillisecond)
{
    createWindow();
    // The window reads the time through this callback, so the test decides whether two reports
    // fall into the same millisecond.
    uint64_t nowMs = 5000;
    window().setClock([&] { return nowMs; });
    // One report only: never shown; the last step resets.
    window().onFirmwareReloadProgress(0, 3);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    // The last step ends the reload before a second report at a later time could show the page,
    // and forgets the recorded time.
    window().onFirmwareReloadProgress(3, 3);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    // Two in one millisecond: not yet; a later one shows it.
    window().onFirmwareReloadInfo(QStringLiteral("Erasing"));
    // The text report before this one counts as the first, at 5000. This is the second at 5000, so
    // the page stays away; the next comes at 5001 and shows it.
    window().onFirmwareReloadProgress(1, 3);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    nowMs += 1;
    window().onFirmwareReloadProgress(2, 3);
    EXPECT_EQ(stackState(), QStringLiteral("firmwareReloadPage [firmwareReloadPage]"));
    // The text arrived before the page was visible and has to be there when it appears.
    EXPECT_EQ(window().firmwareReloadPage()->findChild<QLabel *>(QStringLiteral("progressText"))->text(),
              QStringLiteral("Erasing"));
    window().onFirmwareReloadProgress(3, 3);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    // The handler clears its texts after the last step: the ended reload does not come back.
    window().onFirmwareReloadInfo(QString());
    // Two text reports 5 ms apart would be enough to show the page if cleared texts counted as the
    // start of a reload.
    nowMs += 5;
    window().onFirmwareReloadInfo(QString());
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    // The next reload starts afresh: its first report only records the time.
    nowMs += 10;
    // The time is now 5016, long after the reports of the ended reload. Had their time been kept,
    // this first report would show the page at once.
    window().onFirmwareReloadProgress(0, 3);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
}

TEST_F(MainWindowTest, FirmwareReloadCoverIsPaintedByTheReportThatShowsItAndHoldsInput)
{
    createWindow();
    window().show();
    window().activateWindow();
    // A shortcut of the window fires just while the window is active, so without this wait the key
    // count could stay at 0 for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    uint64_t nowMs = 5000;
    window().setClock([&] { return nowMs; });
    FirmwareReloadWidget *cover = window().firmwareReloadPage();
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->findChild<QPushButton *>(QStringLiteral("progressCancel"))->isVisibleTo(cover));
    // Counts the paint events that reach the cover, which shows whether it was really drawn and
    // not merely made current.
    PaintCounter counter;
    cover->installEventFilter(&counter);
    int keys = 0;
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F6), &window()), &QShortcut::activated, [&] { ++keys; });

    window().onFirmwareReloadProgress(0, 2);
    nowMs += 1;
    // Posted and not sent, so the key waits in the queue when the next report comes. If painting
    // the cover ran the ordinary event loop, the key would be delivered there. The queue takes
    // ownership of the event, hence the new.
    QCoreApplication::postEvent(&window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier));
    window().onFirmwareReloadInfo(QStringLiteral("Writing"));
    EXPECT_EQ(stackState(), QStringLiteral("firmwareReloadPage [firmwareReloadPage]"));
    // The test has not processed events since the first report, so the paint must come from the
    // report itself.
    EXPECT_GE(counter.counts[cover], 1);
    window().onFirmwareReloadProgress(1, 2);
    EXPECT_EQ(keys, 0);
    window().onFirmwareReloadProgress(2, 2);
    EXPECT_EQ(stackState(), QStringLiteral("startPage []"));
    // Ending the reload does not deliver the key from within the report either.
    EXPECT_EQ(keys, 0);
    QCoreApplication::processEvents();
    // The key was held back and not dropped: it arrives with the first ordinary processing of
    // events after the reload.
    EXPECT_EQ(keys, 1);
}

TEST_F(MainWindowTest, CloseRequestAsksTheApplication)
{
    createWindow();
    window().show();
    // The refused request comes first, so the window is still open for the accepted one.
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted);
        shutdownAccepted = accepted;
        log.clear();
        // A new event for each pass, since the accepted flag is the window's answer and must not
        // carry over.
        QCloseEvent event;
        QApplication::sendEvent(&window(), &event);
        EXPECT_EQ(event.isAccepted(), accepted);
        // The 1 is the callback's argument: the window has the application ask the user before it
        // shuts down.
        EXPECT_EQ(log, QStringList{QStringLiteral("shutdown 1")});
    }
}

TEST_F(MainWindowTest, ActionsAndKeyboardModifiers)
{
    createWindow();
    struct Case
    {
        QAction *action;
        const char *text;
        const char *toolTip;
        bool icon;
    };
    const Case cases[] = {
        {MainWindow::settingsAction, "Settings", "Settings", true},
        {MainWindow::crashReportAction, "View", "View Crash Report", false},
        {MainWindow::fixtureFirmwareAction, "Fixture Firmware", "Manage fixture library", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(c.action, nullptr);
        // The actions are children of the window and end with it, although they are reached
        // through static pointers.
        EXPECT_EQ(c.action->parent(), &window());
        EXPECT_EQ(c.action->text(), QLatin1String(c.text));
        EXPECT_EQ(c.action->toolTip(), QLatin1String(c.toolTip));
        EXPECT_EQ(!c.action->icon().isNull(), c.icon);
        EXPECT_TRUE(c.action->isEnabled());
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
    // Handed straight to the window without being dispatched, so the monitor learns the modifiers
    // from this call alone.
    window().observeKeyEvent(&press);
    EXPECT_EQ(window().keyboardModifierMonitor()->modifiers(), Qt::ShiftModifier);
    MainWindow::destroyInstance();
    EXPECT_EQ(MainWindow::instance(), nullptr);
    // The static pointer has to be reset together with the window, or it would point to a deleted
    // action.
    EXPECT_EQ(MainWindow::settingsAction, nullptr);
}

TEST_F(MainWindowTest, ScreenshotOverTheStartScreen)
{
    createWindow();
    window().show();
    QApplication::processEvents();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QImage grab = Grabs::image(window().grab());
    Grabs::keep(grab, QStringLiteral("main-window-start-page"));
    EXPECT_EQ(window().size(), screen);
    // The screen size is in device-independent pixels and the grab in real ones: at a ratio of 2,
    // a 1920 by 1080 screen gives an image of 3840 by 2160.
    EXPECT_EQ(grab.size(), screen * window().devicePixelRatioF());
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(window().pages()->currentWidget(), window().startPage());
    // The start page covers the whole screen, so the window leaves no margin or frame around its
    // pages.
    EXPECT_EQ(window().startPage()->geometry().size(), screen);
    // The start screen's menu shows the window's Settings action as an enabled button.
    QToolButton *settingsButton = nullptr;
    // The button is found by its default action, not by a name, which also shows that it is tied
    // to the window's own Settings action and not to a copy.
    for (QToolButton *button : window().startPage()->findChildren<QToolButton *>()) {
        if (button->defaultAction() == MainWindow::settingsAction)
            settingsButton = button;
    }
    ASSERT_NE(settingsButton, nullptr);
    EXPECT_TRUE(settingsButton->isVisible());
    EXPECT_TRUE(settingsButton->isEnabled());
    EXPECT_EQ(settingsButton->text(), QStringLiteral("Settings"));
    EXPECT_TRUE(MainWindow::settingsAction->isEnabled());
    EXPECT_TRUE(MainWindow::crashReportAction->isEnabled());
    EXPECT_TRUE(MainWindow::fixtureFirmwareAction->isEnabled());
}

} // namespace main_window_test

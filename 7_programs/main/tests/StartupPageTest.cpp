// The launch with the widget interface: the start-up page is shown, fed by the launch's progress
// reporter, while the application initialises; a timer posted before the launch runs in the
// middle of it (the page lets the event loop run after every report) and takes a screenshot
// there; the software watchdog's interface client is marked on the page's progress reports; the
// page is gone once the main window is up over the start screen. The one-line text input is the
// input dialog; a prompt is the window's prompt page, shown until its button is pressed, refusing
// a second prompt while it waits; the boxes are the application's message boxes on the window.
#include "main/WidgetUserInterface.h"
#include "main/tests/TestManagementApp.h"
#include "main/tests/TestPlatform.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"
#include "command_helpers/PresetDirectory.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main_work_area/MainWidget.h"
#include "processor_status_pages/NerinStatusWidget.h"
#include "processor_status_pages/ProcessorStatusWidget.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/calvio/ProfilesManagementWidget.h"
#include "widgets/calvio/UploadDialog.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/file_browser/FileBrowserDialog.h"
#include "widgets/main_window/MainWindow.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/presets/PresetDirectoryWidget.h"
#include "widgets/progress/InitialisationProgressWidget.h"
#include "widgets/settings/SettingsWidget.h"
#include "zentavo_objects/NewProjectData.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

WidgetUserInterface &ui()
{
    return static_cast<WidgetUserInterface &>(UserInterface::instance());
}

bool recorded(const QString &event)
{
    const auto &events = ui().events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

// The unit's storage of a case, in a temporary folder.
struct LaunchRoot
{
    LaunchRoot() : seams(unitSeams(root))
    {
        QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
        QDir().mkpath(storageDirectory());
    }
    static Hardware::UnitSeams unitSeams(const QTemporaryDir &root)
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        return unit;
    }
    QTemporaryDir root;
    Hardware::ScopedUnitSeams seams;
};

// What the start-up page showed while the launch ran, and the software watchdog's marks of the
// interface client meanwhile.
struct LaunchSeen
{
    bool ran = false;
    bool pageShown = false;
    bool cancelShown = true;
    QString text;
    QRect geometry;
    bool fullScreen = false;
    int tickles = 0;
};

// The launch runs once per process: the first case that needs it launches, on a unit storage of
// its own kept to the end, and what the page showed is kept for the case that checks it.
const LaunchSeen &launch()
{
    static QTemporaryDir root;
    static LaunchSeen seen;
    static bool launched = false;
    if (launched)
        return seen;
    launched = true;
    Hardware::ScopedUnitSeams seams(LaunchRoot::unitSeams(root));
    QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
    QDir().mkpath(storageDirectory());
    installWatchdogCallbacks([] { ++seen.tickles; }, nullptr, nullptr);
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    // Posted before the launch: it can only run inside one of the page's reports.
    QTimer::singleShot(0, [] {
        seen.ran = true;
        InitialisationProgressWidget *page = ui().progressPage();
        if (!page)
            return;
        seen.pageShown = page->isVisible();
        seen.cancelShown = page->findChild<QPushButton *>(QStringLiteral("progressCancel"))->isVisible();
        seen.text = page->findChild<QLabel *>(QStringLiteral("progressText"))->text();
        seen.geometry = page->geometry();
        seen.fullScreen = page->isFullScreen();
        Grabs::keep(Grabs::image(page->grab()), QStringLiteral("startup-page"));
    });
    ApplicationLaunchedEvent launchedEvent;
    QCoreApplication::sendEvent(qApp, &launchedEvent);
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks(nullptr, nullptr, nullptr);
    return seen;
}

} // namespace

TEST(StartupPage, ShownAndFedWhileTheApplicationInitialises)
{
    const LaunchSeen &seen = launch();
    EXPECT_TRUE(seen.ran);
    EXPECT_TRUE(seen.pageShown);
    EXPECT_FALSE(seen.cancelShown);
    EXPECT_EQ(seen.text, QStringLiteral("Starting"));
    // Full screen, and covering the screen where no window manager would resize it for that.
    EXPECT_TRUE(seen.fullScreen);
    EXPECT_EQ(seen.geometry, QGuiApplication::primaryScreen()->geometry());
    EXPECT_GT(seen.tickles, 0);
    EXPECT_TRUE(recorded(QStringLiteral("progress page")));
    EXPECT_TRUE(recorded(QStringLiteral("show main window")));
    EXPECT_TRUE(recorded(QStringLiteral("delete progress page")));
    EXPECT_EQ(ui().progressPage(), nullptr);
}

TEST(StartupPage, DetailTextIsJoinedToTheMainText)
{
    ProgressReporter progress;
    ui().showProgressPage(progress, nullptr);
    progress.setText(QStringLiteral("Starting"));
    ui().setProgressPageDetail(QStringLiteral("Loading Projects"));
    EXPECT_EQ(ui().progressPage()->findChild<QLabel *>(QStringLiteral("progressText"))->text(),
              QStringLiteral("Starting - Loading Projects"));
    EXPECT_EQ(ui().progressPageObject(), ui().progressPage());
    ui().deleteProgressPage();
    // The reporter outlives the page: its later reports go nowhere.
    progress.beginStage(2);
    progress.setText(QStringLiteral("after"));
    progress.endStage();
    EXPECT_NE(ui().progressPageObject(), nullptr);
}

TEST(StartupPage, TextInputIsTheInputDialog)
{
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<ZentavoInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Project"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("inputLineEdit"));
        EXPECT_EQ(dialog->maxLength(), 100);
        edit->setText(QStringLiteral("Show"));
        dialog->accept();
    });
    EXPECT_EQ(ui().getText(QStringLiteral("New Project"), QStringLiteral("Choose a name for the project"), 100,
                           QStringLiteral("Untitled")),
              QStringLiteral("Show"));
}

TEST(StartupPage, PromptsAreThePromptPage)
{
    struct Seen
    {
        bool visible = false;
        QString text;
        QString button;
        QSize size;
        bool secondReturned = false;
    };
    struct Case
    {
        const char *buttonText;
        const char *shownButton;
    };
    for (const Case &c : {Case{"Reboot now", "Reboot now"}, Case{"", "OK"}}) {
        SCOPED_TRACE(c.shownButton);
        Seen seen;
        QTimer::singleShot(0, [&] {
            ZentavoPromptDialog *page = ui().promptPage();
            ASSERT_NE(page, nullptr);
            seen.visible = page->isVisible();
            seen.text = page->findChild<QLabel *>(QStringLiteral("promptLabel"))->text();
            auto *button = page->findChild<QPushButton *>(QStringLiteral("promptButton"));
            seen.button = button->text();
            seen.size = page->size();
            // A prompt from a nested loop while this one waits returns at once.
            ui().showPrompt(QStringLiteral("Second"), QString(), QString(), 0);
            seen.secondReturned = true;
            EXPECT_TRUE(page->isWaiting());
            Grabs::keep(Grabs::image(page->grab()), QStringLiteral("prompt-page"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // No time-out: only the button ends this wait.
        ui().showPrompt(QStringLiteral("Firmware reload is complete. The processor will now reboot."),
                        QStringLiteral(":/images/firmware_reloading.png"), QLatin1String(c.buttonText), 0);
        EXPECT_TRUE(seen.visible);
        EXPECT_EQ(seen.text, QStringLiteral("Firmware reload is complete. The processor will now reboot."));
        EXPECT_EQ(seen.button, QLatin1String(c.shownButton));
        EXPECT_EQ(seen.size, QGuiApplication::primaryScreen()->size());
        EXPECT_TRUE(seen.secondReturned);
        EXPECT_FALSE(ui().promptPage()->isVisible());
        EXPECT_FALSE(ui().promptPage()->isWaiting());
        EXPECT_FALSE(ui().promptPage()->isTimerActive());
        EXPECT_TRUE(recorded(QStringLiteral("prompt Firmware reload is complete. The processor will now reboot. 0s")));
    }
}

TEST(StartupPage, MainWindowIsUpOverTheStartScreenAfterTheLaunch)
{
    LaunchRoot root;
    launch();
    MainWindow *window = MainWindow::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui().mainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    // The offscreen screen (800 x 600) is smaller than the window's minimum, which takes it out of
    // the full-screen state; it still covers the screen from the top left.
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(window->startPage()->size(), window->size()) << "the start page fills the window";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane"));
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());
    EXPECT_EQ(ui().viewCrashReportsAction(), MainWindow::crashReportAction);
    EXPECT_EQ(ui().fixtureFirmwareAction(), MainWindow::fixtureFirmwareAction);
    // The operations' progress reaches the window's progress page; 0 of 0 shows nothing.
    ui().showOperationProgress(0, 0);
    EXPECT_TRUE(window->pageStack().empty());
    ui().showOperationProgress(0, 2);
    ui().showOperationText(QStringLiteral("Saving"));
    EXPECT_EQ(window->pages()->currentWidget(), window->progressPage());
    ui().showOperationProgress(2, 2);
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());
    Grabs::keep(Grabs::image(window->grab()), QStringLiteral("main-window-after-launch"));

    // The initialisation-error page runs from the event loop: the caller goes on at once.
    ui().showInitialisationError(0x40);
    EXPECT_TRUE(window->pageStack().empty());
    bool closed = false;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(window->pages()->currentWidget()->objectName(), QStringLiteral("initialisationErrorPage"));
        auto *close = window->pages()->currentWidget()->findChild<QPushButton *>(QStringLiteral("okButton"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        closed = true;
    });
    for (int round = 0; round < 100 && !closed; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());
}

// The window's settings screen over the application's services: opened on the crash reports and
// left by its back button, back to the start screen.
TEST(StartupPage, SettingsScreenOpensOnCrashReportsAndBack)
{
    LaunchRoot root;
    launch();
    MainWindow *window = MainWindow::instance();
    ASSERT_NE(window, nullptr);
    SettingsWidget *settings = window->settingsPage();
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->stack()->action(SettingsWidgetStack::RestoreFactorySettingsPage), nullptr);
    int current = -1;
    QString shown;
    QTimer::singleShot(0, [&] {
        current = settings->stack()->currentId();
        shown = window->pages()->currentWidget()->objectName();
        QTest::mouseClick(settings->menu()->backButton(), Qt::LeftButton);
    });
    window->showCrashReports();
    EXPECT_EQ(current, int(SettingsWidgetStack::CrashManagementPage));
    EXPECT_EQ(shown, QStringLiteral("settingsPage"));
    EXPECT_FALSE(settings->isRunning());
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());
}

// The settings screen's processor status page is the real one, and the platform the screen
// receives reaches it (the test platform is an Orlen: the Nerin page and the zip export).
TEST(StartupPage, TheProcessorStatusPageFollowsThePlatform)
{
    LaunchRoot root;
    launch();
    MainWindow *window = MainWindow::instance();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->settingsPage(), nullptr);
    auto *page = qobject_cast<ProcessorStatusWidget *>(
        window->settingsPage()->stack()->page(SettingsWidgetStack::ProcessorStatusPage));
    ASSERT_NE(page, nullptr) << "the plain page is still in its place";
    BlankSlateWidget::Platform platform;
    platform.definition = std::make_shared<TestPlatform>(0);
    window->settingsPage()->setPlatformConfiguration(0, platform);
    EXPECT_NE(qobject_cast<NerinStatusWidget *>(page->statusPage()), nullptr);
    EXPECT_TRUE(page->exportsZip());
}

TEST(StartupPage, BoxesAreTheApplicationsOwnOnTheWindow)
{
    // Answers the next modal box by the button of that text (null: Escape) and keeps its title.
    const auto answer = [](const char *button, QString *title) {
        QTimer::singleShot(0, [button, title] {
            auto *box = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *title = box->windowTitle();
            EXPECT_EQ(box->parentWidget(), MainWindow::instance());
            if (!button)
                return QTest::keyClick(box, Qt::Key_Escape);
            for (QPushButton *push : box->findChildren<QPushButton *>()) {
                if (push->text().remove(QLatin1Char('&')) == QLatin1String(button))
                    return QTest::mouseClick(push, Qt::LeftButton);
            }
            ADD_FAILURE() << "no button " << button;
            box->reject();
        });
    };
    QString title;
    // The engine's boxes go through the application's box seam.
    answer("No", &title);
    EXPECT_EQ(MessageBoxes::current().question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete it?")),
              QMessageBox::No);
    EXPECT_EQ(title, QStringLiteral("Delete"));
    answer(nullptr, &title);
    EXPECT_EQ(MessageBoxes::current().question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete it?")),
              QMessageBox::Cancel);

    UserInterface::MessageBoxRequest request;
    request.title = QStringLiteral("Shutdown");
    request.text = QStringLiteral("Shutting down the processor");
    request.buttons.push_back({QStringLiteral("Shutdown"), QMessageBox::AcceptRole, 0, QIcon()});
    request.buttons.push_back({QString(), 0, QMessageBox::Cancel, QIcon()});
    struct Case
    {
        const char *button;
        int index;
    };
    // Each answer is logged as the headless interface logs it.
    const struct
    {
        const char *button; // null: Escape; empty: nobody answers
        int index;
        int closeAfterMs; // 0: an untimed box
        const char *logged;
    } timed[] = {
        {"Shutdown", 0, 0, "Interface: answer to Shutdown: Shutdown"},
        {"Cancel", 1, 0, "Interface: answer to Shutdown: Cancel"},
        {nullptr, -1, 0, "Interface: answer to Shutdown: no button"},
        {nullptr, -1, 60000, "Interface: answer to Shutdown: no button\n"},
        // A timed box nobody answers closes by itself without a button.
        {"", -1, 1, "Interface: answer to Shutdown: no button, the box closed by itself after 1 ms"},
    };
    for (const auto &c : timed) {
        SCOPED_TRACE(c.button ? c.button : "Escape");
        testing_support::LogCapture log;
        if (!c.button || *c.button)
            answer(c.button, &title);
        EXPECT_EQ(c.closeAfterMs ? ui().showTimedMessageBox(request, c.closeAfterMs) : ui().showMessageBox(request),
                  c.index);
        EXPECT_EQ(title, QStringLiteral("Shutdown"));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }

    for (const Case &c : {Case{"Overwrite", 0}, Case{"Skip", 1}, Case{"Cancel", 2}, Case{nullptr, 2}}) {
        SCOPED_TRACE(c.button ? c.button : "Escape");
        answer(c.button, &title);
        EXPECT_EQ(ui().confirmOverwriteOrSkip(QStringLiteral("Show.zvb")), c.index);
        EXPECT_EQ(title, QStringLiteral("Overwrite Confirmation"));
    }
    answer("Overwrite", &title);
    EXPECT_EQ(ui().confirmOverwrite(QStringLiteral("firmware.zfp")), 0);
}

TEST(StartupPage, FileChoosersAreTheBuiltInBrowserOnTheWindow)
{
    // Closes the next modal dialog without a choice after checking it is the browser on the window.
    const auto cancelBrowser = [](FileBrowserDialog::Mode mode) {
        QTimer::singleShot(0, [mode] {
            auto *dialog = dynamic_cast<FileBrowserDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), MainWindow::instance());
            EXPECT_EQ(dialog->mode(), mode);
            dialog->reject();
        });
    };
    const QString filter = QStringLiteral("Projects (*.zvb)");
    cancelBrowser(FileBrowserDialog::OpenFile);
    EXPECT_TRUE(ui().chooseOpenFileName(QStringLiteral("Open"), filter, QStringLiteral("Paths/Open")).isNull());
    cancelBrowser(FileBrowserDialog::OpenFiles);
    EXPECT_TRUE(ui().chooseOpenFileNames(QStringLiteral("Import"), filter, QStringLiteral("Paths/Import")).isEmpty());
    cancelBrowser(FileBrowserDialog::Save);
    const UserInterface::FileChoice saved =
        ui().getSaveFileName(QStringLiteral("Save"), QStringLiteral("Projects"), QStringLiteral("zvb"),
                             QStringLiteral("Show"), QStringLiteral("Paths/Save"));
    EXPECT_TRUE(saved.path.isEmpty());
    EXPECT_EQ(saved.status, 1);
}

TEST(StartupPage, OpeningAProjectShowsTheMainWorkAreaOnTheWindow)
{
    LaunchRoot root;
    launch();
    MainWindow *window = MainWindow::instance();
    ASSERT_NE(window, nullptr);
    MainWidget *workArea = ui().workArea();
    ASSERT_NE(workArea, nullptr);
    ASSERT_NE(window->mainPage(), nullptr);
    EXPECT_EQ(window->mainPage()->widget(), workArea);
    EXPECT_EQ(workArea->objectName(), QStringLiteral("mainWidget"));
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());

    app().platformOverride = PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};
    NewProjectData data;
    data.filePath = storageDirectory() + QStringLiteral("/show.zvb");
    ASSERT_TRUE(app().newProject(data));
    // The application's activation step of an opened project shows the project page.
    app().onProjectOpened();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pages()->currentWidget(), workArea);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("show.zvb - Corvane"));
    Grabs::keep(Grabs::image(window->grab()), QStringLiteral("main-window-with-project"));
    // The shown project is the operator's to edit: the canvas has the project's scene and the
    // project's actions are on, with no remote client in between.
    auto *canvas = workArea->findChild<CanvasView *>(QStringLiteral("CanvasView"));
    ASSERT_NE(canvas, nullptr);
    CanvasScene *scene = app().engine().toolSet->canvasScene.get();
    EXPECT_EQ(canvas->scene(), static_cast<QGraphicsScene *>(scene));
    // The scene holds the project's layers, so that new fixtures have a layer to go onto.
    for (auto layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID); layers.next();)
        EXPECT_NE(scene->layerItem(layers.id()), nullptr) << "layer " << layers.id();
    EXPECT_GT(Archive::objectCount(LAYER_ARRAY_ID), 0u);
    // The selection manager's changes reach the scene, which keeps its own record of the selected
    // fixtures (its rotate action and its checks for locked fixtures read it).
    ZentavoSelectionManager *selection = ZentavoSelectionManager::instance();
    ASSERT_NE(selection, nullptr);
    Bitvector chosen(CanvasGeometryCache::FixtureSlots);
    chosen.set(7);
    selection->selectFixtures(chosen, SelectionManager::Select);
    EXPECT_TRUE(scene->record().selectedFixtures.test(7));
    selection->clearSelection(ZentavoSelectionManager::Fixtures);
    EXPECT_TRUE(scene->record().selectedFixtures.none());
    EXPECT_TRUE(ManagementApp::closeAction->isEnabled());
    EXPECT_TRUE(ManagementApp::saveAsAction->isEnabled());

    // The settings' Calvio page shows the project's profile models; the upload opens on the window.
    auto *calvioPage = qobject_cast<Calvio::Widgets::ProfilesManagementWidget *>(
        window->settingsPage()->stack()->page(SettingsWidgetStack::CalvioProfilesPage));
    ASSERT_NE(calvioPage, nullptr);
    ASSERT_NE(app().engine().toolSet->profiledTypes, nullptr);
    EXPECT_EQ(calvioPage->typeTree()->model(), app().engine().toolSet->profiledTypes.get());
    ui().openCalvioProfilesUpload(app().calvioOperationDelegate());
    QPointer<Calvio::Widgets::UploadDialog> upload = window->findChild<Calvio::Widgets::UploadDialog *>();
    ASSERT_TRUE(upload);
    EXPECT_TRUE(upload->isModal());
    EXPECT_TRUE(upload->isVisible());
    upload->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return upload.isNull(); }, 10000));

    // The application object's calls reach the work area through the interface.
    auto *presets = workArea->findChild<PresetDirectoryWidget *>();
    ASSERT_NE(presets, nullptr);
    // A preset recorded under number 1 shows once the preset array's change has reached the panel.
    const quint64 tilesBefore = presets->tileCount();
    {
        Archive::EditTransaction transaction(Archive::currentDatabaseId());
        Archive::ObjectPtr holder;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        editedPresetDirectory(holder).add(Archive::ObjectPtr(std::make_unique<Preset>()), id, Archive::CURRENT_DATABASE,
                                          1);
        transaction.commit();
    }
    ui().disableLocalEditing();
    ui().enableLocalEditing();
    ui().canvasScaleChanged(2.0, 1.0);
    ui().canvasPropertiesChanged(Archive::ObjectChangeSignal{});
    ui().videoPropertiesChanged(Archive::ObjectChangeSignal{});
    ui().presetsChanged(Archive::ArrayChangeSignal{});
    EXPECT_NE(canvas->scene(), nullptr) << "local editing shows the canvas again";
    EXPECT_EQ(presets->tileCount(), tilesBefore + 1);
    // The Mirel tool bar's video button is checked while the wall shows the input video.
    MirelModeToolBarWidget *mirelToolBar = workArea->mirelToolBarWidget();
    ASSERT_NE(mirelToolBar, nullptr);
    app().setMirelVideoEnabled(false);
    EXPECT_TRUE(mirelToolBar->videoButton->isChecked());
    app().setMirelVideoEnabled(true);
    EXPECT_FALSE(mirelToolBar->videoButton->isChecked());

    app().closeProjectPrivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->pages()->currentWidget(), window->startPage());
    EXPECT_EQ(canvas->scene(), nullptr) << "the start page lets the project view go";
    EXPECT_FALSE(ManagementApp::closeAction->isEnabled());
    app().platformOverride.reset();
}

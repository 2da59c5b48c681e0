#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/state/StateMachine.h"
#include "appengine/tools/FixturePainter.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "hardware_simulation/Unit.h"
#include "main/WidgetUserInterface.h"
#include "main_work_area/WorkAreaActions.h"
#include "management_app_local/ProgramEntry.h"
#include "panel_comms/tests/PanelTestNetwork.h"
#include "panel_simulator/PanelSimulator.h"
#include "panel_simulator/PanelWall.h"
#include "panel_simulator/WallFixturePack.h"
#include "property_widgets/AddFixtureWidget.h"
#include "testing/FatalSignals.h"
#include "testing/Grabs.h"
#include "widgets/devices/FixtureTypesWidgetDelegate.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/menu/MenuWidget.h"
#include "widgets/pages/ZentavoToolPageWidget.h"
#include "widgets/settings/FixtureLibraryManagementWidget.h"
#include "widgets/settings/FixturePacksWidget.h"
#include "widgets/settings/SettingsWidget.h"
#include "widgets/settings/SettingsWidgetStack.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/ConstArrayIterator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSize>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace e2e_window {

namespace {

// The demo wall's card maker, the one the built-in pack describes (the wall's hubs are of another).
constexpr quint16 WallCardMaker = 0x0CA1;
// The simulated cards announce themselves this often, as corvane-panel-sim does by default.
constexpr int WallAnnouncementMs = 200;

struct WindowProcess
{
    std::unique_ptr<panel_test::PanelTestNetwork> network;
    std::vector<FixTemplateKey> keys;
    WallPanelTypes types;
    WindowTestApp *app = nullptr;
    // Grabs kept so far, per case.
    std::map<std::string, int> grabs;
};

WindowProcess &windowProcess()
{
    static WindowProcess state;
    return state;
}

// The wall's card types, for the built-in pack, and the number of ports its cards sit on; an error
// text, empty when the description was read.
QString readWall(const QString &wallFile, PanelWall *wall, int *ports)
{
    QString error;
    std::optional<PanelWall> description = loadPanelWall(wallFile, &error);
    if (!description) {
        return error;
    }
    *ports = 0;
    for (const SimulatedCard &card : description->cards) {
        *ports = std::max(*ports, card.port + 1);
        for (const SimulatedNode &node : card.nodes) {
            std::vector<FixTemplateKey> &keys = windowProcess().keys;
            if (node.key.manufacturerId == WallCardMaker &&
                std::find(keys.begin(), keys.end(), node.key) == keys.end()) {
                keys.push_back(node.key);
            }
        }
    }
    *wall = std::move(*description);
    return {};
}

// The wall's fixture pack, built from the wall and its panel types, as the unit's built-in pack
// and on the USB stick; an error text, empty when both are written.
QString installWallPack(const PanelWall &wall)
{
    QString error;
    std::optional<WallPanelTypes> types = loadWallPanelTypes(
        QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/panel-types.json"), &error);
    if (!types) {
        return error;
    }
    windowProcess().types = *types;
    const std::optional<WallFixturePack> pack = wallFixturePack(wall, *types, &error);
    if (!pack ||
        !writeWallFixturePack(*pack, builtinFixturePacksDirectory() + QStringLiteral("/demo-wall.ldx"), &error) ||
        !writeWallFixturePack(*pack, usbStickFolder() + QLatin1Char('/') + QLatin1String(StickPackFile), &error)) {
        return error;
    }
    return {};
}

// The wall's network with the simulated cards playing it; an error text, empty when it runs.
QString startWall(const PanelWall &description, int ports)
{
    auto network = std::make_unique<panel_test::PanelTestNetwork>(ports);
    if (!network->ok()) {
        return network->error();
    }
    // Management clients of the cases reach the unit over the namespace's loopback interface.
    QProcess loopback;
    loopback.start(QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
    if (!loopback.waitForFinished(60000) || loopback.exitCode() != 0) {
        return QStringLiteral("the namespace's loopback interface did not come up");
    }
    network->attachSimulator(std::make_unique<PanelSimulator>(description), WallAnnouncementMs);
    windowProcess().network = std::move(network);
    return {};
}

// The unit's display keeps the activation on its one window; the offscreen platform may leave it
// on a menu that has closed (Project > Close), and keys would then reach no widget of the window.
void keepWindowActive()
{
    if (QApplication::activeWindow() != &window()) {
        window().activateWindow();
        EXPECT_TRUE(pumpUntil([] { return QApplication::activeWindow() == &window(); })) << "the window is not active";
    }
}

// A step never waits for good in a loop that nothing answers: a dialog or menu that a click
// opened with an event loop of its own (a question the step did not expect, an error box) is
// closed once it has shown for UnansweredLimitMs, and the case fails naming it.
class UnansweredLoopWatch
{
public:
    static constexpr int UnansweredLimitMs = 30000;

    UnansweredLoopWatch()
    {
        m_timer.setInterval(250);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
        m_timer.start();
    }

private:
    // The dialog or menu shown over the window's own loop; null when none.
    static QWidget *waiting()
    {
        if (QThread::currentThread()->loopLevel() == 0) {
            return nullptr;
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            return popup;
        }
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<QDialog *>(widget) && widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    static std::string describe(QWidget *widget)
    {
        QStringList texts{widget->windowTitle()};
        for (const QLabel *label : widget->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                texts << label->text();
            }
        }
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(widget->metaObject()->className()), texts.join(QStringLiteral(": ")))
            .toStdString();
    }
    void check()
    {
        QWidget *shown = waiting();
        if (shown != m_shown) {
            m_shown = shown;
            m_since.start();
            return;
        }
        if (!shown || m_since.elapsed() < UnansweredLimitMs) {
            return;
        }
        ADD_FAILURE() << "a step waited " << UnansweredLimitMs / 1000 << " s on " << describe(shown)
                      << ", which nothing answered: closed";
        m_shown = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(shown)) {
            dialog->reject();
        } else {
            shown->close();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_shown;
    QElapsedTimer m_since;
};

} // namespace

WindowTestApp::WindowTestApp(int &argc, char **argv) : LocalManagementApp(argc, argv)
{
    registerInstance(this);
}

WindowTestApp &app()
{
    return *windowProcess().app;
}

WidgetUserInterface &interface()
{
    return static_cast<WidgetUserInterface &>(UserInterface::instance());
}

MainWindow &window()
{
    return *MainWindow::instance();
}

Simulation::Unit &unit()
{
    return *Simulation::installedSimulatedUnit();
}

panel_test::PanelTestNetwork *wall()
{
    return windowProcess().network.get();
}

const std::vector<FixTemplateKey> &wallKeys()
{
    return windowProcess().keys;
}

QString wallTypeName(const FixTemplateKey &key)
{
    const auto type = windowProcess().types.types.find(key);
    return type == windowProcess().types.types.end() ? QString() : type->second.name;
}

QString usbStickFolder()
{
    return unit().mounts().devicePath(QStringLiteral("/dev/") + QLatin1String(UsbDrive));
}

QString outputFolder()
{
    const QString folder = qEnvironmentVariable("CORVANE_GRAB_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

std::vector<quint32> fixtureIds()
{
    std::vector<quint32> ids;
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        if (fixtures.object().as<Fixture>()) {
            ids.push_back(quint32(fixtures.id()));
        }
    }
    return ids;
}

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void launched()
{
    // The launch ends with the removal of its progress page, which the interface records.
    static const bool done = pumpUntil(
        [] {
            const std::vector<QString> &events = interface().events();
            return std::find(events.begin(), events.end(), QStringLiteral("delete progress page")) != events.end();
        },
        180000);
    ASSERT_TRUE(done) << "the launch did not finish";
    ASSERT_NE(MainWindow::instance(), nullptr);
    ASSERT_TRUE(pumpUntil([] { return window().isVisible(); })) << "the main window is not shown";
    // The offscreen screen (800 x 600) is smaller than the unit's display: the window takes the
    // display's size instead of the screen's.
    const QSize display(1920, 1080);
    if (window().size() != display.expandedTo(window().minimumSize())) {
        window().setWindowState(Qt::WindowNoState);
        window().resize(display);
        ASSERT_TRUE(pumpUntil([&] { return window().size() == display.expandedTo(window().minimumSize()); }))
            << window().width() << "x" << window().height();
    }
    keepWindowActive();
}

QToolButton *buttonOf(const QAction *action)
{
    for (QToolButton *button : window().findChildren<QToolButton *>()) {
        if (button->defaultAction() == action && button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

void clickAction(const QAction *action)
{
    ASSERT_NE(action, nullptr);
    QToolButton *button = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (button = buttonOf(action)) != nullptr; }))
        << "no button shows " << action->objectName().toStdString() << " " << action->text().toStdString();
    ASSERT_TRUE(button->isEnabled()) << action->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void chooseFromMenu(QMenu *menu, const QAction *action)
{
    ASSERT_TRUE(menu && action);
    QMenuBar *bar = nullptr;
    for (QMenuBar *candidate : window().findChildren<QMenuBar *>()) {
        if (candidate->isVisible() && candidate->actions().contains(menu->menuAction())) {
            bar = candidate;
        }
    }
    ASSERT_NE(bar, nullptr) << "no menu bar shows " << menu->objectName().toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); })) << menu->objectName().toStdString();
    const QRect place = menu->actionGeometry(const_cast<QAction *>(action));
    ASSERT_TRUE(place.isValid() && action->isVisible() && action->isEnabled())
        << action->text().toStdString() << " valid " << place.isValid() << " visible " << action->isVisible()
        << " enabled " << action->isEnabled();
    QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    EXPECT_TRUE(pumpUntil([&] { return !menu->isVisible(); }));
}

void canvasMouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers modifiers)
{
    auto *view = child<QGraphicsView>(QStringLiteral("CanvasView"));
    ASSERT_TRUE(view && view->isVisible()) << "the canvas does not show";
    const QPoint point = view->mapFromScene(scenePoint);
    // The pointer enters the canvas before it moves there, as a mouse does.
    if (!view->viewport()->underMouse() && !view->viewport()->property("e2eWindowPointerInside").toBool()) {
        view->viewport()->setProperty("e2eWindowPointerInside", true);
        QEnterEvent enter(point, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &enter);
    }
    QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button, held, modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

void canvasClick(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    canvasMouse(QEvent::MouseMove, scenePoint, Qt::NoButton, Qt::NoButton, modifiers);
    canvasMouse(QEvent::MouseButtonPress, scenePoint, Qt::LeftButton, Qt::LeftButton, modifiers);
    canvasMouse(QEvent::MouseButtonRelease, scenePoint, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::processEvents();
}

void canvasDrag(const QPointF &fromScene, const QPointF &toScene, Qt::KeyboardModifiers modifiers)
{
    auto *view = child<QGraphicsView>(QStringLiteral("CanvasView"));
    ASSERT_NE(view, nullptr);
    canvasMouse(QEvent::MouseMove, fromScene, Qt::NoButton, Qt::NoButton, modifiers);
    canvasMouse(QEvent::MouseButtonPress, fromScene, Qt::LeftButton, Qt::LeftButton, modifiers);
    const QPointF distance = view->mapFromScene(toScene) - view->mapFromScene(fromScene);
    const int steps = std::max(4, int(std::hypot(distance.x(), distance.y()) / 4.0));
    for (int step = 1; step <= steps; ++step) {
        canvasMouse(QEvent::MouseMove, fromScene + (toScene - fromScene) * (double(step) / steps), Qt::NoButton,
                    Qt::LeftButton, modifiers);
        QCoreApplication::processEvents();
    }
    canvasMouse(QEvent::MouseButtonRelease, toScene, Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::processEvents();
}

void createProject(const QString &name)
{
    BlankSlateWidget *start = window().startPage();
    ASSERT_TRUE(start && window().basePage() == start) << "the start page does not show";
    clickAction(start->findChild<QAction *>(QStringLiteral("newAction")));
    auto *nameEdit = start->findChild<QLineEdit *>(QStringLiteral("nameEdit"));
    ASSERT_NE(nameEdit, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return nameEdit->isVisible(); }));
    nameEdit->setFocus();
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, name);
    auto *create = start->findChild<QPushButton *>(QStringLiteral("createButton"));
    ASSERT_TRUE(create && create->isVisible());
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([] {
        return app().currentProject() && window().mainPage() && window().basePage() == window().mainPage()->widget() &&
            window().pageStack().empty();
    })) << "the project "
        << name.toStdString() << " did not open";
}

void clickItem(QAbstractItemView *view, const QModelIndex &index)
{
    // The view lays its items out (and expands their parents) from the event loop: until it has,
    // the item has no place to click.
    const QPersistentModelIndex item(index);
    ASSERT_TRUE(pumpUntil([&] {
        const QRect place = view->visualRect(item);
        return !place.isEmpty() && view->viewport()->rect().contains(place.center());
    })) << "the item "
        << item.data().toString().toStdString() << " does not show";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

void chooseFromLibrary(const QString &typeName, const FixTemplateKey &key)
{
    clickAction(StateMachine::addFixturesFromLibraryAction);
    auto *library = child<AddFixtureWidget>(QStringLiteral("AddFixtureWidget"));
    ASSERT_TRUE(library);
    ASSERT_TRUE(pumpUntil([&] { return library->isVisible(); }));
    QTreeView *tree = library->delegate()->treeView();
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, typeName, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << typeName.toStdString();
    clickItem(tree, found.first());
    ASSERT_TRUE(pumpUntil([&] { return app().engine().toolSet->fixturePainter->activeTemplateKey() == key; }))
        << "the painter did not take " << typeName.toStdString();
}

void chooseFromLibrary(const FixTemplateKey &key)
{
    chooseFromLibrary(wallTypeName(key), key);
}

void placeFixtures(const FixTemplateKey &key, const std::vector<QPointF> &scenePoints)
{
    chooseFromLibrary(key);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const size_t before = fixtureIds().size();
    for (size_t placed = 1; placed <= scenePoints.size(); ++placed) {
        canvasClick(scenePoints[placed - 1]);
        ASSERT_TRUE(pumpUntil([&] { return fixtureIds().size() == before + placed; })) << fixtureIds().size();
    }
    leaveTask();
}

void leaveTask()
{
    auto *menu = child<QMenu>(QStringLiteral("projectMenu"));
    ASSERT_NE(menu, nullptr);
    const auto menuShows = [menu] {
        for (QMenuBar *bar : window().findChildren<QMenuBar *>()) {
            if (bar->isVisible() && bar->actions().contains(menu->menuAction())) {
                return true;
            }
        }
        return false;
    };
    for (int escape = 0; escape < 5 && !menuShows(); ++escape) {
        if (auto *view = child<QGraphicsView>(QStringLiteral("CanvasView"))) {
            QTest::keyClick(view->viewport(), Qt::Key_Escape);
        }
        pumpUntil(menuShows, 2000);
    }
    ASSERT_TRUE(pumpUntil(menuShows)) << "a task still hides the menu bar";
}

void closeProject()
{
    ASSERT_TRUE(app().currentProject()) << "no project is open";
    leaveTask();
    // Once the unit has configured a fixture of the project it asks first ("Are you sure you want
    // to close the project?", from the click's own loop); the operator answers Close.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (auto *box : window().findChildren<ZentavoMessageBox *>()) {
            if (box->isVisible() && box->windowTitle() == QStringLiteral("Close Project")) {
                for (auto *button : box->findChildren<QPushButton *>()) {
                    if (button->isVisible() && button->text() == QStringLiteral("Close")) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
                }
            }
        }
    });
    answer.start();
    chooseFromMenu(child<QMenu>(QStringLiteral("projectMenu")), WorkAreaActions::action(WorkAreaActions::Close));
    // The close's progress screen goes from over the start page too.
    ASSERT_TRUE(pumpUntil([] {
        return !app().currentProject() && window().basePage() == window().startPage() && window().pageStack().empty();
    })) << "the project did not close";
    keepWindowActive();
}

// Leaves the running settings screen with its Back button, as the operator does: an edit left
// uncommitted by a failed step is dropped first, so that no question holds the screen.
void leaveSettings(SettingsWidget &screen)
{
    if (auto *page = dynamic_cast<ZentavoToolPageWidget *>(screen.stack()->stack()->currentWidget())) {
        if (page->hasUncommittedChanges()) {
            ADD_FAILURE() << "the settings screen is left with uncommitted changes";
            page->discardChanges();
        }
    }
    // Back goes through the pages the menu has shown before it leaves the screen.
    for (int back = 0; back < 4 && !screen.isLeaving(); ++back) {
        QTest::mouseClick(screen.menu()->backButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(screen.isLeaving()) << "Back did not leave the settings screen";
}

// Opens the settings screen with the start page's Settings button (or, with a project open, from
// the Tools menu) and runs the steps while it shows, then leaves it with Back. The screen runs an
// event loop of its own until it is left, from inside the click on the button: the steps are posted
// before the click and run in that loop.
void onSettingsScreen(const std::function<void(SettingsWidget &)> &steps)
{
    SettingsWidget *screen = window().settingsPage();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->isRunning());
    const bool projectOpen = app().currentProject() != nullptr;
    QToolButton *button = nullptr;
    if (!projectOpen) {
        ASSERT_EQ(window().basePage(), window().startPage()) << "the start page does not show";
        ASSERT_TRUE(pumpUntil([&] { return (button = buttonOf(MainWindow::settingsAction)) != nullptr; }))
            << "the start page shows no Settings button";
    }
    bool ran = false;
    QTimer::singleShot(0, screen, [&] {
        ran = true;
        if (!pumpUntil([&] { return screen->isRunning() && screen->isVisible(); })) {
            ADD_FAILURE() << "the settings screen did not open";
            return;
        }
        steps(*screen);
        leaveSettings(*screen);
    });
    if (projectOpen)
        chooseFromMenu(child<QMenu>(QStringLiteral("toolsMenu")), MainWindow::settingsAction);
    else
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return ran && !screen->isRunning(); })) << "the settings screen still runs";
    ASSERT_TRUE(pumpUntil([] { return window().pageStack().empty(); })) << "a screen is left over the start page";
}

void onPackManager(const std::function<void(FixturePacksWidget &)> &steps)
{
    onSettingsScreen([&](SettingsWidget &screen) {
        auto *libraryPage = showPage<FixtureLibraryManagementWidget>(screen, SettingsWidgetStack::FixtureLibraryPage);
        ASSERT_NE(libraryPage, nullptr);
        QTest::mouseClick(libraryPage->managePacksButton(), Qt::LeftButton);
        auto *packs = screen.findChild<FixturePacksWidget *>(QStringLiteral("fixturePacksPage"));
        ASSERT_NE(packs, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return packs->isVisible(); })) << "the pack manager page does not show";
        steps(*packs);
    });
}

QImage grabStep(const QString &step, QWidget *widget)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("window");
    const int number = ++windowProcess().grabs[name];
    QWidget *shown = widget ? widget : &window();
    const QImage image = Grabs::image(shown->grab());
    qputenv("CORVANE_GRAB_DIR", outputFolder().toLocal8Bit());
    Grabs::keep(
        image,
        QStringLiteral("%1-%2-%3").arg(QString::fromStdString(name)).arg(number, 2, 10, QLatin1Char('0')).arg(step));
    return image;
}

} // namespace e2e_window

int main(int argc, char **argv)
{
    using namespace e2e_window;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::reportFatalSignals();
    // Death tests fork the process; the threads of the unit make the re-executing style safer.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh unit of its own in a folder of the process's, placed as scripts/run-unit places one:
    // its settings, and its temporary folder (where the key of the crash client information lies);
    // as root also the IPC namespace of the crash client information's segment, as each boot of
    // run-unit has.
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("unit"));
    for (const char *sub : {"unit/config", "tmp"}) {
        QDir().mkpath(folder.filePath(QLatin1String(sub)));
    }
    setenv("CORVANE_SIMULATED_UNIT", "7", 1);
    setenv("CORVANE_SIMULATED_ROOT", qPrintable(root), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
    setenv("TMPDIR", qPrintable(folder.filePath(QStringLiteral("tmp"))), 1);
    setenv("CORVANE_SIMULATED_USB_DRIVE", UsbDrive, 1);
    if (geteuid() == 0 && unshare(CLONE_NEWIPC) != 0) {
        std::perror("unshare(CLONE_NEWIPC)");
        return 1;
    }
    // The wall's namespace comes first: the unit's threads, made later, belong to it.
    PanelWall description;
    int ports = 0;
    QString error =
        readWall(QStringLiteral(CORVANE_SOURCE_DIR "/4_engine/panel_simulator/walls/show.json"), &description, &ports);
    if (error.isEmpty() && geteuid() == 0) {
        error = startWall(description, ports);
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "no panel wall: %s\n", qPrintable(error));
        return 1;
    }
    // From here on as corvane-app starts on a simulated unit (ProgramMain.cpp), with a USB stick
    // plugged in as scripts/run-unit plugs one.
    QString message;
    if (Simulation::installSimulatedUnitFromEnvironment(&message) != Simulation::Selection::Installed) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    // The Ostrel card's copper PHYs load their firmware from the package, as scripts/run-unit
    // provides it.
    const QString phyFirmware = unit().path(QStringLiteral("/usr/local/fw/88X3220-FW.hdr"));
    QDir().mkpath(QFileInfo(phyFirmware).absolutePath());
    QFile phy(phyFirmware);
    if (phy.open(QIODevice::WriteOnly)) {
        phy.write(QByteArray(64, '\x5A'));
    }
    phy.close();
    // The wall's own pack is the unit's built-in pack and waits on the USB stick too, as
    // scripts/run-unit installs it.
    error = installWallPack(description);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "the wall's fixture pack was not installed: %s\n", qPrintable(error));
        return 1;
    }
    const LocalProcessorCommsSettings comms = prepareSimulatedUnitProgram();
    // Replaced for the cases, which run in the one process of the program: a reboot or shutdown
    // asked of the simulated unit would end the process (its program end), and the application
    // would leave the event loop (quitProgram), after which no modal loop of the window runs.
    unit().setProgramEnd([](int) {});
    ProgramHooks hooks;
    hooks.createApplication = [](int &count, char **arguments) -> LocalManagementApp * {
        windowProcess().app = new WindowTestApp(count, arguments);
        return windowProcess().app;
    };
    // The cases run where the program's event loop would run, with the program's interface up.
    hooks.exec = [] {
        // The cards answer from the application's event loop, which exists from here on.
        if (wall()) {
            wall()->serveFromEventLoop();
        }
        // A box or menu that nobody answers fails its case instead of hanging it.
        UnansweredLoopWatch unanswered;
        return RUN_ALL_TESTS();
    };
    const int result = runProgram(argc, argv, comms, hooks);
    windowProcess().network.reset();
    return result;
}

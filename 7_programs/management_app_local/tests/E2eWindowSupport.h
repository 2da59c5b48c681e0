#pragma once
// The unit's program in the test process, as an operator meets it: the program's own application
// object and main window (ProgramInterface, as corvane-app shows them) on the offscreen platform,
// over a simulated unit whose panel ports reach the show-sized demo wall
// (4_engine/panel_simulator/walls/show.json, 208 cards on four ports). The wall's cards are played in
// this process by the panel simulator on a network namespace of the process's own, answering
// whenever the event loop runs; the unit's built-in fixture pack is the wall's own, built from the
// wall and its panel types (4_engine/panel_simulator/walls/panel-types.json) as scripts/run-unit
// installs it (also without root), and a USB stick (UsbDrive) is plugged in with a copy of that
// pack (StickPackFile) on it. The namespace needs root: without
// it the window runs with no wall and wall() is null. Management clients reach the unit over
// loopback (the namespace's own, brought up), on the first free port of the management range, as
// on any simulated unit.
//
// The test main (in E2eWindowSupport.cpp) starts it once per process through corvane-app's own
// start-up (the simulated unit selected by the environment, prepareSimulatedUnitProgram and
// runProgram: console, crash-dump client, application, interface, crash client information),
// with the cases run in the event loop's place; two steps are replaced, each said there. The cases
// share it, each leaving the window on the start page with no project open. Main thread only.

#include "management_app_local/LocalManagementApp.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QEvent>
#include <QImage>
#include <QModelIndex>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class FixturePacksWidget;
class MainWindow;
class QAbstractItemView;
class QAction;
class QMenu;
class QToolButton;
class SettingsWidget;
class WidgetUserInterface;

namespace Simulation {
class Unit;
}
namespace panel_test {
class PanelTestNetwork;
}

namespace e2e_window {

// The application object of the window tests: the program's own, except that a reboot or
// shutdown asked of it is counted instead of ending the event loop.
class WindowTestApp : public LocalManagementApp
{
public:
    WindowTestApp(int &argc, char **argv);
    void quitProgram() override { ++quits; }
    int quits = 0;
};

WindowTestApp &app();
WidgetUserInterface &interface();
// The program's main window; check launched() first.
MainWindow &window();
Simulation::Unit &unit();
// The wall's network with its simulated cards (simulator()->wall() is the description); null
// without root.
panel_test::PanelTestNetwork *wall();
// The template keys of the wall's card types that the built-in pack describes.
const std::vector<FixTemplateKey> &wallKeys();
// The name that the wall's pack gives the card type; empty for a type it does not describe.
QString wallTypeName(const FixTemplateKey &key);
// The simulated USB stick: its partition, the host folder of its files, and the wall's pack on it.
constexpr const char *UsbDrive = "sdb1";
constexpr const char *StickPackFile = "demo-wall-panels.ldx";
QString usbStickFolder();
// Where the window tests write what they keep beside their output (the grabs, saved projects):
// $CORVANE_GRAB_DIR when set, else the test program's folder.
QString outputFolder();

// The ids of the open project's committed fixtures in id order (the fixture array also holds
// distribution units, left out).
std::vector<quint32> fixtureIds();

// Pumps the event loop until the condition holds; false after the time (by default only a hang
// reaches it).
bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 60000);

// Asserts that the launch finished (waited for once per process) and that the main window shows,
// on the start page unless a case left a project open, and is the active window (keys reach it).
void launched();

// The window's child of that object name and type; null when there is none.
template<class T = QWidget> T *child(const QString &name);

// The visible tool button of the window that shows the action; null when none shows it.
QToolButton *buttonOf(const QAction *action);
// Clicks the button that shows the action, as the operator does; fails when none shows it.
void clickAction(const QAction *action);
// Chooses the action from the menu of the window's menu bar: a click on the menu's title, then
// one on the action in the menu that opened; fails when the menu or the action does not show.
void chooseFromMenu(QMenu *menu, const QAction *action);

// The pointer on the window's canvas view ("CanvasView") at a point of the scene, as the
// operator's mouse gives it: one event of that type with the button that changed and the buttons
// held.
void canvasMouse(QEvent::Type type, const QPointF &scenePoint, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A move to the point without a button, a press and a release there.
void canvasClick(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A press at one point, moves in steps of a few pixels to the other with the left button held,
// and the release there.
void canvasDrag(const QPointF &fromScene, const QPointF &toScene, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// From the start page: New, the project's name typed into the form, Create; asserts that the
// project is open and the main work area shows.
void createProject(const QString &name);
// Clicks the item of the view where it shows, once the view has laid it out; fails when it never
// shows.
void clickItem(QAbstractItemView *view, const QModelIndex &index);

// From the idle work area: Add Fixtures From Library through its button, then the type of that
// display name clicked in the library panel's tree; asserts that the fixture painter took the
// type's key.
void chooseFromLibrary(const QString &typeName, const FixTemplateKey &key);
// The same for a card type of the wall, by the name its pack gives it.
void chooseFromLibrary(const FixTemplateKey &key);
// From the idle work area: the card type of the wall (its key) chosen from the library, one
// fixture placed at each scene point with a click on the canvas, and the task left; asserts that
// each fixture was placed.
void placeFixtures(const FixTemplateKey &key, const std::vector<QPointF> &scenePoints);
// Escape on the canvas until the task on show (adding fixtures, drawing an array) has ended and
// the menu bar of the idle work area shows; asserts that it does.
void leaveTask();
// Project > Close (after leaveTask); asserts that no project is open, the start page shows with no
// screen over it and the window is active again.
void closeProject();

// Leaves the running settings screen with its Back button, as the operator does: an edit left
// uncommitted by a failed step is dropped first, so that no question holds the screen.
void leaveSettings(SettingsWidget &screen);
// Opens the settings screen with the start page's Settings button (or, with a project open, from
// the Tools menu) and runs the steps while it shows, then leaves it with Back. The screen runs an
// event loop of its own until it is left, from inside the click on the button: the steps are posted
// before the click and run in that loop.
void onSettingsScreen(const std::function<void(SettingsWidget &)> &steps);
// Shows the page of the settings screen as the operator does, with its entry in the screen's menu.
template<class Page> Page *showPage(SettingsWidget &screen, int id);
// On the settings screen: the Fixture Library page, then its button to the pack manager page, as
// the operator goes; the steps run there.
void onPackManager(const std::function<void(FixturePacksWidget &)> &steps);

// A grab of the window (or of the widget) as it shows now, written as
// "<suite>.<case>-<NN>-<step>.png" into outputFolder(), NN counting the grabs of the case; the
// image.
QImage grabStep(const QString &step, QWidget *widget = nullptr);

} // namespace e2e_window

#include "widgets/main_window/MainWindow.h"

template<class T> T *e2e_window::child(const QString &name)
{
    return e2e_window::window().findChild<T *>(name);
}

#include "widgets/settings/SettingsWidget.h"
#include "widgets/settings/SettingsWidgetStack.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

template<class Page> Page *e2e_window::showPage(SettingsWidget &screen, int id)
{
    auto *page = qobject_cast<Page *>(screen.stack()->page(id));
    if (!page) {
        ADD_FAILURE() << "no settings page " << id;
        return nullptr;
    }
    QToolButton *entry = buttonOf(screen.stack()->action(id));
    if (!entry) {
        ADD_FAILURE() << "the menu shows no entry of the settings page " << id;
        return nullptr;
    }
    QTest::mouseClick(entry, Qt::LeftButton);
    if (!pumpUntil([&] { return page->isVisible() && screen.stack()->currentId() == id; })) {
        ADD_FAILURE() << "the settings page " << id << " does not show";
        return nullptr;
    }
    return page;
}

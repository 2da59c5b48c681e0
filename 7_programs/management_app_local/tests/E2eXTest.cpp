// The unit's programs as `make run` starts them, on an X server, driven by an operator's mouse and
// keys (xdotool): the window maps full screen; a project is made on the start page and an array of
// the wall's cards drawn on its canvas; a card bound to a fixture reported offline on the ticker
// when the wall goes away; a fixture pack imported from the simulated USB stick; a
// preset recorded and recalled; fixtures deleted by Del and Edit > Delete, brought back by Ctrl+Z and
// deleted again by Ctrl+Shift+Z; a layer added, renamed and hidden in the layers panel that the
// tool bar's layers button opens; the keys taken by the window at the start and after a question,
// a dialog or a menu closed by the keyboard, with no click; the canvas where it was after Mirel
// mode; a group's own menu by a right click; a typed Draw Array committed by Return; the project
// saved, the unit
// shut down and rebooted from the switch-off page, the project opened again; and a SIGSEGV of the
// program then reported in the unit's crash_dumps, with the program's name and version and the
// project's snapshot, nothing of it outside the unit's folder. A picture of the screen at each step
// beside the test's output.
#include "management_app_local/tests/E2eXSupport.h"

#include "management_app_local/tests/E2ePanelsSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

using e2e_x::MapEntry;
using e2e_x::RunUnit;
using e2e_x::WidgetMap;
using e2e_x::XServer;

// How long a menu may take to open before its title is clicked again.
constexpr int MenuOpenTimeoutMs = 10000;

// A card type of the wall, as the wall's fixture pack (built in by run-unit) names it.
const QString WallType = QStringLiteral("Demo 500 Indoor r2");

std::string rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

bool hasEntry(const WidgetMap &map, const QString &kind, const QString &name, const QString &text = QString())
{
    return map.find(kind, name, text).has_value();
}

// The X server and the unit of a case, each case its own.
class E2eX : public ::testing::Test
{
protected:
    void start(const RunUnit::Options &options)
    {
        ASSERT_TRUE(x.isValid()) << x.error().toStdString();
        unit = std::make_unique<RunUnit>(x, options);
        ASSERT_TRUE(unit->started()) << unit->output().toStdString();
        ASSERT_TRUE(unit->waitForLog(QStringLiteral("Interface: delete progress page")))
            << e2e_x::describeFailure(QStringLiteral("the end of the launch"), *unit);
    }
    void TearDown() override
    {
        if (HasFailure() && x.isValid())
            x.keepScreen(QStringLiteral("failed"));
        unit.reset();
    }

    // Waits until the map shows what the condition asks; the map, or a failure that says what was
    // awaited.
    WidgetMap shows(const QString &what, const std::function<bool(const WidgetMap &)> &condition)
    {
        const std::optional<WidgetMap> map = unit->waitForMap(condition);
        EXPECT_TRUE(map.has_value()) << e2e_x::describeFailure(what, *unit);
        return map.value_or(WidgetMap());
    }
    void click(const QString &kind, const QString &name, const QString &text = QString(), int count = 1)
    {
        EXPECT_TRUE(unit->clickEntry(kind, name, text, count))
            << e2e_x::describeFailure(kind + QLatin1Char(' ') + name + QLatin1Char(' ') + text, *unit);
    }
    // From the menu bar: the menu's title clicked, then the action in the menu that opened. A
    // page that comes meanwhile (the project opened at the start still settling) closes an open
    // menu: then the title is clicked again, within the step's time.
    void chooseFromMenu(const QString &menu, const QString &action)
    {
        QElapsedTimer timer;
        timer.start();
        std::optional<WidgetMap> open;
        while (!open && timer.elapsed() < e2e_x::StepTimeoutMs) {
            click(QStringLiteral("action"), menu);
            open = unit->waitForMap(
                [&](const WidgetMap &shown) {
                    const std::optional<MapEntry> entry = shown.find(QStringLiteral("action"), action);
                    return entry && entry->className == menu && entry->enabled;
                },
                MenuOpenTimeoutMs);
        }
        ASSERT_TRUE(open.has_value()) << e2e_x::describeFailure(menu + QStringLiteral(" open with ") + action, *unit);
        EXPECT_TRUE(unit->pointerClick(open->find(QStringLiteral("action"), action)->centre()));
    }
    // The text typed into the line edit (or spin box) of that name: a click into it, all of it
    // chosen, the text and Return.
    void typeInto(const QString &name, const QString &text)
    {
        click(QStringLiteral("widget"), name);
        EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
        EXPECT_TRUE(x.type(text));
        EXPECT_TRUE(x.key(QStringLiteral("Return")));
    }
    // From the start page: New, the name typed into the form, Create; waits for the work area.
    void createProject(const QString &name)
    {
        click(QStringLiteral("action"), QStringLiteral("newAction"));
        shows(QStringLiteral("the new-project form"),
              [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("widget"), QStringLiteral("nameEdit")); });
        click(QStringLiteral("widget"), QStringLiteral("nameEdit"));
        EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
        EXPECT_TRUE(x.type(name));
        click(QStringLiteral("widget"), QStringLiteral("createButton"));
        projectOpen(name);
    }
    void projectOpen(const QString &name)
    {
        shows(QStringLiteral("the project ") + name + QStringLiteral(" open in the work area"),
              [&](const WidgetMap &map) {
                  return map.state(QStringLiteral("project"))
                             .endsWith(QLatin1Char('/') + name + QStringLiteral(".zvb")) &&
                      hasEntry(map, QStringLiteral("widget"), QStringLiteral("CanvasView")) &&
                      map.state(QStringLiteral("pages")) == QStringLiteral("0");
              });
    }
    // The task of adding fixtures from the library, with the wall's type chosen in its panel.
    WidgetMap chooseWallType()
    {
        // Its button in the canvas tool bar, as the operator starts the task.
        click(QStringLiteral("action"), QStringLiteral("Add Fixtures From Library"));
        const WidgetMap library =
            shows(QStringLiteral("the wall's type in the library panel"),
                  [](const WidgetMap &map) { return map.findText(QStringLiteral("item"), WallType).has_value(); });
        if (const std::optional<MapEntry> type = library.findText(QStringLiteral("item"), WallType)) {
            EXPECT_TRUE(unit->pointerClick(type->centre()));
        }
        return library;
    }
    // The canvas's screen point of a scene point, from a map that shows the canvas.
    QPoint canvasPoint(const WidgetMap &map, const QPointF &scene)
    {
        const std::optional<QPoint> point = RunUnit::scenePoint(map, QStringLiteral("CanvasView"), scene);
        EXPECT_TRUE(point.has_value()) << "no canvas in the map\n" << map.text().toStdString();
        return point.value_or(QPoint());
    }
    int fixtures(const WidgetMap &map) const { return map.state(QStringLiteral("fixtures")).toInt(); }
    // The wall's type chosen from the library and two fixtures of it placed on the canvas; the
    // task then left with Escape.
    void placeTwoFixtures()
    {
        chooseWallType();
        if (HasFailure())
            return;
        const WidgetMap placing =
            unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(WidgetMap());
        EXPECT_TRUE(unit->pointerClick(canvasPoint(placing, QPointF(400, 400))));
        EXPECT_TRUE(unit->pointerClick(canvasPoint(placing, QPointF(800, 400))));
        shows(QStringLiteral("two fixtures"),
              [](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")) == QStringLiteral("2"); });
        EXPECT_TRUE(x.key(QStringLiteral("Escape")));
    }

    XServer x;
    std::unique_ptr<RunUnit> unit;
};

// The program's window takes the whole screen, as on the unit's display (Xvfb has no window
// manager to do it).
TEST_F(E2eX, TheWindowMapsFullScreen)
{
    start({QStringLiteral("full-screen")});
    ASSERT_FALSE(HasFatalFailure());
    unit->waitForLog(QStringLiteral("Interface: project page"));
    const WidgetMap map = shows(QStringLiteral("the main window"), [](const WidgetMap &shown) {
        return hasEntry(shown, QStringLiteral("window"), QStringLiteral("mainWindow"));
    });
    x.keepScreen(QStringLiteral("work-area"));
    const std::vector<QRect> windows = x.mappedWindows(QStringLiteral("corvane-app"));
    ASSERT_EQ(windows.size(), 1u) << "the program's mapped windows";
    const std::string screen = rectText(QRect(0, 0, XServer::Width, XServer::Height));
    EXPECT_EQ(rectText(windows.front()), screen) << "the X window";
    EXPECT_EQ(rectText(map.find(QStringLiteral("window"), QStringLiteral("mainWindow"))->rect), screen)
        << "the main window";
}

// A new project from the start page; the wall's first type chosen in the library panel; an array
// of about the wall's size drawn by a drag over the canvas and committed: its fixtures in the
// project and drawn on the canvas.
TEST_F(E2eX, AnArrayIsDrawnOnTheCanvasOfANewProject)
{
    start({});
    ASSERT_FALSE(HasFatalFailure());
    x.keepScreen(QStringLiteral("start-page"));
    createProject(QStringLiteral("Array"));
    ASSERT_FALSE(HasFailure());
    const WidgetMap library = chooseWallType();
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("library"));

    // The array's corners, in the canvas's scene: 16 x 13 cards of 64 x 32.
    const QPointF from(168, 384);
    const QPointF to(168 + 16 * 64 - 1, 384 + 13 * 32 - 1);
    const WidgetMap canvas = unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(library);
    EXPECT_TRUE(unit->drag(canvasPoint(canvas, from), canvasPoint(canvas, to)));
    click(QStringLiteral("action"), QStringLiteral("Commit Array"));
    const WidgetMap drawn = shows(QStringLiteral("the array's fixtures in the project"), [](const WidgetMap &map) {
        return map.state(QStringLiteral("fixtures")).toInt() >= 16 * 13;
    });
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(x.key(QStringLiteral("Escape")));
    shows(QStringLiteral("the idle work area"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("projectMenu")); });
    const WidgetMap idle = unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(canvas);
    // On the screen the array's area is covered by its fixtures, not the canvas's grey.
    const QString picture = x.keepScreen(QStringLiteral("array"));
    const QImage screen(picture);
    ASSERT_FALSE(screen.isNull()) << picture.toStdString();
    const QRect area = QRect(canvasPoint(idle, from), canvasPoint(idle, to)).adjusted(2, 2, -2, -2);
    int grey = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            grey += screen.pixelColor(x, y) == QColor(180, 180, 180) ? 1 : 0;
    }
    EXPECT_LT(double(grey) / (area.width() * area.height()), 0.5) << "the array's area still shows the canvas";
    EXPECT_GE(fixtures(drawn), 16 * 13);
    // The unit found the demo wall's cards meanwhile (208 cards with 221 sub-devices).
    EXPECT_TRUE(unit->waitForPanels([](const PanelCounts &counts) { return counts.found >= 208; }))
        << e2e_x::describeFailure(QStringLiteral("the wall's cards"), *unit);
}

// "Add Fixtures From Network" on the wall of the demo unit: the chip of trunk A's first output
// clicked, then its first string's chip double-clicked; the association's page says which card comes first, and a
// click on the canvas places a fixture for it: the card reports itself assigned. Back on the
// strings, the next string is chosen by typing its code (the digits typed as they come, the code
// taking the keys) and associated the same way.
TEST_F(E2eX, StringChipsAndTypedCodesAssociateFixturesWithTheWallsCards)
{
    start({QStringLiteral("associate")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("associate"));
    const std::optional<PanelCounts> before =
        unit->waitForPanels([](const PanelCounts &counts) { return counts.inProject >= 208; });
    ASSERT_TRUE(before.has_value()) << e2e_x::describeFailure(QStringLiteral("the wall's cards in the project"), *unit);
    const auto associating = [](const WidgetMap &map) {
        const std::optional<MapEntry> progress = map.find(QStringLiteral("widget"), QStringLiteral("progressLabel"));
        return progress && progress->text.startsWith(QStringLiteral("Associating 1 of "));
    };
    const auto stringChips = [](const WidgetMap &map) {
        return map.find(QStringLiteral("chip"), QStringLiteral("001"));
    };
    // A fixture placed on the canvas for the card that comes next, and that card assigned.
    const auto placeFor = [&](const QPointF &scene, int placed) {
        const WidgetMap canvas =
            unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(WidgetMap());
        EXPECT_TRUE(unit->pointerClick(canvasPoint(canvas, scene)));
        shows(QStringLiteral("the placed fixture"),
              [&](const WidgetMap &map) { return fixtures(map) == placed && stringChips(map).has_value(); });
        EXPECT_TRUE(unit->waitForPanels([&](const PanelCounts &counts) {
            return counts.assigned >= before->assigned + placed;
        })) << e2e_x::describeFailure(QStringLiteral("the card assigned"), *unit);
    };

    click(QStringLiteral("action"), QStringLiteral("Add Fixtures From Network"));
    click(QStringLiteral("chip"), QStringLiteral("A1"));
    shows(QStringLiteral("the strings of output A1"),
          [&](const WidgetMap &map) { return stringChips(map).has_value(); });
    x.keepScreen(QStringLiteral("strings"));
    // A double click, as an operator may give it: the second click lands on the association's page.
    click(QStringLiteral("chip"), QStringLiteral("001"), QString(), 2);
    shows(QStringLiteral("the association of string 001"), associating);
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("string-chosen"));
    placeFor(QPointF(400, 400), 1);
    ASSERT_FALSE(HasFailure());

    // The second chip's code typed: the browser is back on the strings, the code has the keys.
    const WidgetMap strings = shows(QStringLiteral("the strings again"), [&](const WidgetMap &map) {
        return stringChips(map).has_value() && !associating(map);
    });
    std::optional<QString> code;
    for (const MapEntry &entry : strings.entries()) {
        if (entry.kind == QStringLiteral("chip") && entry.name != QStringLiteral("001") && entry.enabled) {
            code = entry.name;
            break;
        }
    }
    ASSERT_TRUE(code.has_value()) << strings.text().toStdString();
    EXPECT_TRUE(x.type(*code));
    shows(QStringLiteral("the association of the typed code ") + *code, associating);
    ASSERT_FALSE(HasFailure());
    // Escape discards that association: the browser is back on the strings, still in the task, and
    // the code has the keys again.
    EXPECT_TRUE(x.key(QStringLiteral("Escape")));
    shows(QStringLiteral("the strings after Escape"),
          [&](const WidgetMap &map) { return stringChips(map).has_value() && !associating(map); });
    EXPECT_TRUE(x.type(*code));
    shows(QStringLiteral("the association of the code typed again"), associating);
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("code-typed"));
    placeFor(QPointF(800, 400), 2);
    x.keepScreen(QStringLiteral("associated"));
}

// A card of the wall bound to a fixture through the association tool, then the panel simulator
// stopped: the wall's cards stop announcing themselves, the unit forgets them, and the card that
// had the fixture is reported offline in the log and on the tool bar's notification ticker.
TEST_F(E2eX, AWallThatGoesAwayIsReportedOfflineOnTheNotificationTicker)
{
    start({QStringLiteral("offline")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("offline"));
    const std::optional<PanelCounts> before =
        unit->waitForPanels([](const PanelCounts &counts) { return counts.inProject >= 208; });
    ASSERT_TRUE(before.has_value()) << e2e_x::describeFailure(QStringLiteral("the wall's cards in the project"), *unit);
    click(QStringLiteral("action"), QStringLiteral("Add Fixtures From Network"));
    click(QStringLiteral("chip"), QStringLiteral("A1"));
    click(QStringLiteral("chip"), QStringLiteral("001"), QString(), 2);
    shows(QStringLiteral("the association of string 001"), [](const WidgetMap &map) {
        const std::optional<MapEntry> progress = map.find(QStringLiteral("widget"), QStringLiteral("progressLabel"));
        return progress && progress->text.startsWith(QStringLiteral("Associating 1 of "));
    });
    ASSERT_FALSE(HasFailure());
    const WidgetMap canvas =
        unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(WidgetMap());
    EXPECT_TRUE(unit->pointerClick(canvasPoint(canvas, QPointF(400, 400))));
    ASSERT_TRUE(unit->waitForPanels([&](const PanelCounts &counts) { return counts.assigned >= before->assigned + 1; }))
        << e2e_x::describeFailure(QStringLiteral("the card assigned"), *unit);
    // Out of the task: the work area with its title row, where the ticker is.
    click(QStringLiteral("action"), QStringLiteral("Finish"));
    shows(QStringLiteral("the idle work area"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("action"), QStringLiteral("projectMenu")) &&
            hasEntry(map, QStringLiteral("widget"), QStringLiteral("notificationTicker"));
    });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("bound"));

    const QRegularExpressionMatch simulator = unit->script().waitForMatch(
        QRegularExpression(QStringLiteral("panel simulator started \\(pid (\\d+)\\)")), e2e_x::StepTimeoutMs);
    ASSERT_TRUE(simulator.hasMatch()) << unit->output().toStdString();
    ASSERT_EQ(::kill(pid_t(simulator.captured(1).toLongLong()), SIGTERM), 0);
    ASSERT_TRUE(unit->waitForPanels([](const PanelCounts &counts) { return counts.found == 0; }))
        << e2e_x::describeFailure(QStringLiteral("the wall forgotten"), *unit);
    ASSERT_TRUE(unit->waitForLog(QStringLiteral("Panel Offline. ")))
        << e2e_x::describeFailure(QStringLiteral("the log's Panel Offline"), *unit);
    // The ticker brings it up after its first delay, or in its turn among other notices.
    const std::optional<WidgetMap> ticker = unit->waitForMap(
        [](const WidgetMap &map) {
            const std::optional<MapEntry> shown =
                map.find(QStringLiteral("widget"), QStringLiteral("notificationTicker"));
            return shown && shown->text.startsWith(QStringLiteral("Panel Offline. "));
        },
        e2e_x::StartTimeoutMs);
    ASSERT_TRUE(ticker.has_value()) << e2e_x::describeFailure(QStringLiteral("Panel Offline on the ticker"), *unit);
    x.keepScreen(QStringLiteral("offline"));
}

// On the settings screen's Fixture Library page, the pack manager: the wall's built-in pack
// removed, then imported again from the simulated USB stick through the file browser (the stick
// entered by a double click, the pack file chosen, OK): the pack is listed again with the wall's
// card types.
TEST_F(E2eX, AFixturePackIsImportedFromTheSimulatedStick)
{
    start({});
    ASSERT_FALSE(HasFatalFailure());
    click(QStringLiteral("action"), QStringLiteral("settingsAction"));
    click(QStringLiteral("button"), QStringLiteral("Fixture Library"));
    click(QStringLiteral("action"), QStringLiteral("manageFixturePacksAction"));
    const QString pack = QStringLiteral("Demo Wall Panels");
    click(QStringLiteral("item"), QStringLiteral("addedPacksView"), pack);
    click(QStringLiteral("action"), QStringLiteral("removePackAction"));
    click(QStringLiteral("button"), QStringLiteral("OK"));
    shows(QStringLiteral("the pack manager without the built-in pack"), [&](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("widget"), QStringLiteral("addedPacksView")) &&
            !hasEntry(map, QStringLiteral("item"), QStringLiteral("addedPacksView"), pack);
    });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("removed"));

    click(QStringLiteral("action"), QStringLiteral("addPackAction"));
    click(QStringLiteral("item"), QStringLiteral("fileTable"), QStringLiteral("USB"), 2);
    click(QStringLiteral("item"), QStringLiteral("fileTable"), QStringLiteral("demo-wall-panels.ldx"));
    x.keepScreen(QStringLiteral("stick"));
    click(QStringLiteral("button"), QStringLiteral("OK"));
    shows(QStringLiteral("the imported pack with the wall's types"), [&](const WidgetMap &map) {
        return map.state(QStringLiteral("modal")).isEmpty() &&
            hasEntry(map, QStringLiteral("item"), QStringLiteral("addedPacksView"), pack);
    });
    click(QStringLiteral("item"), QStringLiteral("addedPacksView"), pack);
    shows(QStringLiteral("the pack's types"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("item"), QStringLiteral("singlePackView"), WallType);
    });
    x.keepScreen(QStringLiteral("imported"));
}

// A preset recorded on the first tile of the Presets pane with one look, the look changed, and the
// preset recalled by a double click on its tile: the recorded look shows again.
TEST_F(E2eX, APresetIsRecordedAndRecalled)
{
    start({QStringLiteral("presets")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("presets"));
    ASSERT_FALSE(HasFailure());
    const auto gammaShows = [&](const QString &value) {
        return shows(QStringLiteral("the gamma ") + value, [&](const WidgetMap &map) {
            return hasEntry(map, QStringLiteral("widget"), QStringLiteral("gammaSpinBox"), value);
        });
    };
    // The Global Colour panel from its tile of the pipeline strip; the gamma typed into its box
    // (which shows no trailing zeros).
    click(QStringLiteral("widget"), QStringLiteral("globalColourTile"));
    gammaShows(QStringLiteral("2.35"));
    typeInto(QStringLiteral("gammaSpinBox"), QStringLiteral("2.8"));
    gammaShows(QStringLiteral("2.8"));
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("gamma"));

    // Recorded on the first tile.
    click(QStringLiteral("tab"), QStringLiteral("bottomTabBar"), QStringLiteral("Presets"));
    click(QStringLiteral("action"), QStringLiteral("Record..."));
    shows(QStringLiteral("the recording"), [](const WidgetMap &map) {
        const std::optional<MapEntry> presets =
            map.find(QStringLiteral("widget"), QStringLiteral("PresetDirectoryWidget"));
        return presets && presets->text.endsWith(QStringLiteral("recording=1"));
    });
    click(QStringLiteral("preset"), QStringLiteral("1"));
    shows(QStringLiteral("the recorded tile"), [](const WidgetMap &map) {
        const std::optional<MapEntry> presets =
            map.find(QStringLiteral("widget"), QStringLiteral("PresetDirectoryWidget"));
        return presets && presets->text.startsWith(QStringLiteral("tiles=1"));
    });
    EXPECT_TRUE(x.key(QStringLiteral("Escape")));
    shows(QStringLiteral("the end of the recording"), [](const WidgetMap &map) {
        const std::optional<MapEntry> presets =
            map.find(QStringLiteral("widget"), QStringLiteral("PresetDirectoryWidget"));
        return presets && presets->text == QStringLiteral("tiles=1 recording=0");
    });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("recorded"));

    // Another look, then the preset recalled.
    click(QStringLiteral("widget"), QStringLiteral("globalColourTile"));
    typeInto(QStringLiteral("gammaSpinBox"), QStringLiteral("1.8"));
    gammaShows(QStringLiteral("1.8"));
    click(QStringLiteral("preset"), QStringLiteral("1"), QString(), 2);
    click(QStringLiteral("widget"), QStringLiteral("globalColourTile"));
    gammaShows(QStringLiteral("2.8"));
    x.keepScreen(QStringLiteral("recalled"));
}

// Two fixtures placed, all chosen with Ctrl+A and deleted with Del, as the operator's keyboard
// gives the keys: Ctrl+Z brings them back, Ctrl+Shift+Z deletes them again, and Edit > Delete
// deletes them as Del does.
TEST_F(E2eX, DeletedFixturesComeBackWithCtrlZAndGoAgainWithCtrlShiftZ)
{
    start({QStringLiteral("delete-keys")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("delete-keys"));
    placeTwoFixtures();
    const auto fixturesAre = [&](int count, const QString &after) {
        shows(QString::number(count) + QStringLiteral(" fixtures after ") + after,
              [count](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")).toInt() == count; });
    };
    shows(QStringLiteral("the idle work area"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")); });
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.key(QStringLiteral("Delete")));
    fixturesAre(0, QStringLiteral("Del"));
    x.keepScreen(QStringLiteral("deleted"));
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+z")));
    fixturesAre(2, QStringLiteral("Ctrl+Z"));
    x.keepScreen(QStringLiteral("undone"));
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+shift+z")));
    fixturesAre(0, QStringLiteral("Ctrl+Shift+Z"));
    x.keepScreen(QStringLiteral("redone"));
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+z")));
    fixturesAre(2, QStringLiteral("Ctrl+Z again"));
    ASSERT_FALSE(HasFailure());

    // The Edit menu's Delete, enabled once something deletable is chosen.
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("Delete"));
    fixturesAre(0, QStringLiteral("Edit > Delete"));
}

// The share of the screen's pixels in the rectangle that are not the canvas's grey.
double drawnShare(const QImage &screen, const QRect &area)
{
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            drawn += screen.pixelColor(x, y) != QColor(180, 180, 180) ? 1 : 0;
    }
    return area.isEmpty() ? 0 : double(drawn) / (double(area.width()) * area.height());
}

// The layers from the canvas tool bar's layers button, as the operator meets them: the button
// ("Layer 1") opens the layers panel; a layer is added with the panel's button and renamed in place
// (a double click on its row, the name typed, Enter), and the button then names it; the first
// layer is hidden with its row's check box: its fixtures leave the canvas on the screen, and
// Ctrl+Z brings them back.
TEST_F(E2eX, TheLayersButtonOpensThePanelWhereALayerIsAddedRenamedAndHidden)
{
    start({QStringLiteral("layers")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("layers"));
    placeTwoFixtures();
    const WidgetMap idle = shows(QStringLiteral("the idle work area with the layers button"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")) &&
            hasEntry(map, QStringLiteral("action"), QStringLiteral("layersAction"), QStringLiteral("Layer 1"));
    });
    ASSERT_FALSE(HasFailure());
    // The middle of the first fixture on the screen: a card stands centred on the point it was
    // placed at.
    const QPoint placed = canvasPoint(idle, QPointF(400, 400));
    const QRect fixtureArea(placed - QPoint(6, 3), QSize(12, 6));
    // Waits until the screen shows the fixture's area drawn or not (the program answering a map
    // between two looks); the last look is kept as the step's picture.
    QTemporaryDir looks;
    const auto screenShows = [&](bool drawn, const QString &step) {
        QElapsedTimer timer;
        timer.start();
        bool shown = false;
        while (!shown && timer.elapsed() < e2e_x::StepTimeoutMs && unit->widgetMap()) {
            const QString path = looks.filePath(QStringLiteral("look.png"));
            if (x.run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path})) {
                const double share = drawnShare(QImage(path), fixtureArea);
                shown = drawn ? share > 0.5 : share < 0.05;
            }
        }
        x.keepScreen(step);
        return shown;
    };
    EXPECT_TRUE(screenShows(true, QStringLiteral("fixtures"))) << "no fixture drawn at " << rectText(fixtureArea);

    click(QStringLiteral("action"), QStringLiteral("layersAction"));
    shows(QStringLiteral("the layers panel"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Layer 1 (Current)"));
    });
    x.keepScreen(QStringLiteral("layers-panel"));
    ASSERT_FALSE(HasFailure());

    click(QStringLiteral("action"), QStringLiteral("addLayerButton"));
    shows(QStringLiteral("the added layer, current"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("item"), QStringLiteral("layersList"),
                        QStringLiteral("Layer 2 (Current)")) &&
            hasEntry(map, QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Layer 1"));
    });
    ASSERT_FALSE(HasFailure());

    click(QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Layer 2 (Current)"), 2);
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.type(QStringLiteral("Front")));
    EXPECT_TRUE(x.key(QStringLiteral("Return")));
    shows(QStringLiteral("the renamed layer, named on the layers button"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Front (Current)")) &&
            hasEntry(map, QStringLiteral("action"), QStringLiteral("layersAction"), QStringLiteral("Front"));
    });
    x.keepScreen(QStringLiteral("renamed"));
    ASSERT_FALSE(HasFailure());

    // The check box stands at the left end of the row.
    const std::optional<WidgetMap> rows =
        unit->settledMap(QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Layer 1"));
    ASSERT_TRUE(rows.has_value()) << e2e_x::describeFailure(QStringLiteral("the row of Layer 1"), *unit);
    const QRect row = rows->find(QStringLiteral("item"), QStringLiteral("layersList"), QStringLiteral("Layer 1"))->rect;
    EXPECT_TRUE(unit->pointerClick(QPoint(row.left() + row.height() / 2, row.center().y())));
    EXPECT_TRUE(screenShows(false, QStringLiteral("hidden")))
        << "the hidden layer's fixture still shows at " << rectText(fixtureArea);

    EXPECT_TRUE(x.key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(screenShows(true, QStringLiteral("shown-again")))
        << "Ctrl+Z did not bring the fixture back at " << rectText(fixtureArea);
}

// Without a window manager nothing gives the program's window the keyboard: not when it maps, not
// when a window of the program that had it goes. From the start page with no click, Ctrl+N opens
// the new-project form and the name typed and Enter create the project. Then, after a question, a
// dialog or a menu is closed by Escape or Enter, the next key (Ctrl+Z, Ctrl+Shift+Z), with no
// click between, reaches the work area: the deleted fixtures come back and go again.
TEST_F(E2eX, KeysReachTheWindowAtStartAndAfterAQuestionADialogOrAMenuClosesByTheKeyboard)
{
    start({});
    ASSERT_FALSE(HasFatalFailure());
    shows(QStringLiteral("the start page"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("newAction")); });
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+n")));
    shows(QStringLiteral("the new-project form after Ctrl+N"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("widget"), QStringLiteral("nameEdit")); });
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(x.type(QStringLiteral("keys")));
    EXPECT_TRUE(x.key(QStringLiteral("Return")));
    projectOpen(QStringLiteral("keys"));
    ASSERT_FALSE(HasFailure());
    placeTwoFixtures();
    shows(QStringLiteral("the idle work area"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")); });
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.key(QStringLiteral("Delete")));
    shows(QStringLiteral("the fixtures deleted"),
          [](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")) == QStringLiteral("0"); });
    ASSERT_FALSE(HasFailure());

    const auto modalShows = [](const WidgetMap &map) { return !map.state(QStringLiteral("modal")).isEmpty(); };
    const auto noModal = [](const WidgetMap &map) { return map.state(QStringLiteral("modal")).isEmpty(); };
    const auto menuShows = [](const QString &menu) {
        return [menu](const WidgetMap &map) {
            for (const MapEntry &entry : map.entries()) {
                if (entry.kind == QStringLiteral("action") && entry.className == menu)
                    return true;
            }
            return false;
        };
    };
    const auto canvasMenuShows = [](const WidgetMap &map) {
        return std::any_of(map.entries().begin(), map.entries().end(), [](const MapEntry &entry) {
            return entry.kind == QStringLiteral("window") && entry.className == QStringLiteral("QMenu");
        });
    };
    struct Closing
    {
        QString what;
        std::function<void()> open;
        std::function<bool(const WidgetMap &)> opened;
        // The keys that close it.
        QString keys;
        std::function<bool(const WidgetMap &)> closed;
    };
    const std::vector<Closing> closings{
        {QStringLiteral("the Shutdown question by Escape"),
         [&] { chooseFromMenu(QStringLiteral("projectMenu"), QStringLiteral("Shutdown")); }, modalShows,
         QStringLiteral("Escape"), noModal},
        {QStringLiteral("Save As by Escape"),
         [&] { chooseFromMenu(QStringLiteral("projectMenu"), QStringLiteral("Save As...")); }, modalShows,
         QStringLiteral("Escape"), noModal},
        {QStringLiteral("Save As by a name and Enter"),
         [&] {
             chooseFromMenu(QStringLiteral("projectMenu"), QStringLiteral("Save As..."));
             shows(QStringLiteral("the name input"), modalShows);
             EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
             EXPECT_TRUE(x.type(QStringLiteral("keys saved")));
         },
         modalShows, QStringLiteral("Return"),
         [](const WidgetMap &map) {
             return map.state(QStringLiteral("modal")).isEmpty() &&
                 map.state(QStringLiteral("project")).endsWith(QStringLiteral("/keys saved.zvb")) &&
                 map.state(QStringLiteral("pages")) == QStringLiteral("0");
         }},
        {QStringLiteral("the Edit menu by Escape"),
         [&] { click(QStringLiteral("action"), QStringLiteral("editMenu")); }, menuShows(QStringLiteral("editMenu")),
         QStringLiteral("Escape"), [&](const WidgetMap &map) { return !menuShows(QStringLiteral("editMenu"))(map); }},
        {QStringLiteral("the canvas's menu by Escape"),
         [&] {
             const WidgetMap canvas =
                 unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(WidgetMap());
             EXPECT_TRUE(x.move(canvasPoint(canvas, QPointF(600, 700))));
             EXPECT_TRUE(x.run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")}).has_value());
         },
         canvasMenuShows, QStringLiteral("Escape"), [&](const WidgetMap &map) { return !canvasMenuShows(map); }},
    };
    bool back = false;
    for (const Closing &closing : closings) {
        SCOPED_TRACE(closing.what.toStdString());
        closing.open();
        shows(closing.what + QStringLiteral(": open"), closing.opened);
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(x.key(closing.keys));
        shows(closing.what + QStringLiteral(": closed"), closing.closed);
        ASSERT_FALSE(HasFailure());
        back = !back;
        EXPECT_TRUE(x.key(back ? QStringLiteral("ctrl+z") : QStringLiteral("ctrl+shift+z")));
        const QString count = back ? QStringLiteral("2") : QStringLiteral("0");
        shows(closing.what + QStringLiteral(": then ") + (back ? "Ctrl+Z" : "Ctrl+Shift+Z"),
              [&](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")) == count; });
        x.keepScreen(QStringLiteral("after ") + closing.what);
        ASSERT_FALSE(HasFailure());
    }
}

// Mirel mode, entered from the Tools menu and left with its Finish button, leaves the canvas where it
// was: the work area hides its lower pane and the view's scroll bars meanwhile, and the view is
// centred again on the same point once it has its size back.
TEST_F(E2eX, LeavingMirelModeLeavesTheCanvasWhereItWas)
{
    start({QStringLiteral("mirel")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("mirel"));
    placeTwoFixtures();
    shows(QStringLiteral("the idle work area"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")); });
    ASSERT_FALSE(HasFailure());
    const std::optional<WidgetMap> before = unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView"));
    ASSERT_TRUE(before.has_value()) << e2e_x::describeFailure(QStringLiteral("the canvas"), *unit);
    const QRect was = before->find(QStringLiteral("scene"), QStringLiteral("CanvasView"))->rect;

    chooseFromMenu(QStringLiteral("toolsMenu"), QStringLiteral("Mirel"));
    // "Entering Mirel Mode will disable video output."
    click(QStringLiteral("button"), QStringLiteral("OK"));
    shows(QStringLiteral("Mirel mode"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("widget"), QStringLiteral("mirelPage")); });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("mirel"));
    click(QStringLiteral("action"), QStringLiteral("Finish"));
    shows(QStringLiteral("the idle work area again"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")); });
    ASSERT_FALSE(HasFailure());
    const std::optional<WidgetMap> after = unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView"));
    ASSERT_TRUE(after.has_value()) << e2e_x::describeFailure(QStringLiteral("the canvas again"), *unit);
    x.keepScreen(QStringLiteral("after"));
    const QRect is = after->find(QStringLiteral("scene"), QStringLiteral("CanvasView"))->rect;
    EXPECT_EQ(is.size(), was.size()) << "the zoom";
    // Within the rounding of the centre to the viewport's pixels.
    EXPECT_LE((is.topLeft() - was.topLeft()).manhattanLength(), 2)
        << "the canvas's origin " << rectText(was) << " before, " << rectText(is) << " after";
}

// Two fixtures placed, both chosen with Ctrl+A and grouped with Ctrl+G: a right click on the new
// group opens the group's own menu, not a fixture's, and its "Select Grouped Fixtures" chooses the
// group's two fixtures.
TEST_F(E2eX, ARightClickOnAGroupOpensItsMenuWhoseSelectGroupedFixturesChoosesTheMembers)
{
    start({QStringLiteral("group-menu")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("group-menu"));
    placeTwoFixtures();
    shows(QStringLiteral("the idle work area"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("action"), QStringLiteral("editMenu")); });
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+g")));
    const WidgetMap grouped = shows(QStringLiteral("the new group chosen"), [](const WidgetMap &map) {
        return map.state(QStringLiteral("selection")).startsWith(QStringLiteral("groups "));
    });
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(unit->pointerClick(canvasPoint(grouped, QPointF(400, 400)), 1, XServer::RightButton));
    const WidgetMap menu = shows(QStringLiteral("the group's menu"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("action"), QStringLiteral("Select Grouped Fixtures"));
    });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("group-menu"));
    const MapEntry select = *menu.find(QStringLiteral("action"), QStringLiteral("Select Grouped Fixtures"));
    QStringList entries;
    for (const MapEntry &entry : menu.entries()) {
        if (entry.kind == QStringLiteral("action") && entry.className == select.className)
            entries << entry.text;
    }
    EXPECT_EQ(entries.join(QStringLiteral(", ")).toStdString(),
              "Copy, Paste, Ungroup, Select Grouped Fixtures, Send To Back, Move To Layer, Zoom To Selection, "
              "Snap Active Area, Snap Active Area To Selection");

    EXPECT_TRUE(unit->pointerClick(select.centre()));
    const WidgetMap members = shows(QStringLiteral("the group's fixtures chosen"), [](const WidgetMap &map) {
        return map.state(QStringLiteral("selection")).startsWith(QStringLiteral("fixtures "));
    });
    EXPECT_EQ(members.state(QStringLiteral("selection")).split(QLatin1Char(' ')).size(), 3)
        << members.state(QStringLiteral("selection")).toStdString();
    x.keepScreen(QStringLiteral("members"));
}

// The wall's type chosen from the library and an array begun by a drag over the canvas; then, in
// the Draw Array panel, its width typed into the Width field, Tab to the Height field, its height
// typed and Return, with no click between the typing and the key: the array is committed with
// that many fixtures, as Return commits it on the canvas.
TEST_F(E2eX, ReturnInTheDrawArrayFieldsCommitsTheTypedArray)
{
    start({QStringLiteral("array-keys")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("array-keys"));
    const WidgetMap library = chooseWallType();
    ASSERT_FALSE(HasFailure());
    const WidgetMap canvas = unit->settledMap(QStringLiteral("scene"), QStringLiteral("CanvasView")).value_or(library);
    // Two by two cards of 64 x 32.
    EXPECT_TRUE(unit->drag(canvasPoint(canvas, QPointF(400, 400)), canvasPoint(canvas, QPointF(400 + 127, 400 + 63))));
    shows(QStringLiteral("the Draw Array panel's fields"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("widget"), QStringLiteral("widthSpinBox")) &&
            hasEntry(map, QStringLiteral("widget"), QStringLiteral("heightSpinBox"));
    });
    ASSERT_FALSE(HasFailure());
    click(QStringLiteral("widget"), QStringLiteral("widthSpinBox"));
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.type(QStringLiteral("4")));
    // The height's slider, then its field, whose text Tab chooses whole.
    EXPECT_TRUE(x.key(QStringLiteral("Tab")));
    EXPECT_TRUE(x.key(QStringLiteral("Tab")));
    EXPECT_TRUE(x.type(QStringLiteral("3")));
    shows(QStringLiteral("the typed size in the fields"), [](const WidgetMap &map) {
        return hasEntry(map, QStringLiteral("widget"), QStringLiteral("widthSpinBox"), QStringLiteral("4")) &&
            hasEntry(map, QStringLiteral("widget"), QStringLiteral("heightSpinBox"), QStringLiteral("3"));
    });
    x.keepScreen(QStringLiteral("typed"));
    EXPECT_TRUE(x.key(QStringLiteral("Return")));
    shows(QStringLiteral("the typed array's 12 fixtures in the project"),
          [](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")) == QStringLiteral("12"); });
    x.keepScreen(QStringLiteral("committed"));
}

// The project saved under a new name, the unit shut down from the Project menu and rebooted with
// the switch-off page's Reboot button: the unit starts again and opens the saved project. Then the
// program dies by SIGSEGV: the crash reporter saves the report in the unit's crash_dumps with the
// program's name and version and the project's snapshot, removes the dump from the unit's
// temporary folder, and reboots the unit, which opens the project again.
TEST_F(E2eX, ASavedProjectOpensAfterARebootFromTheWindowAndACrashIsReported)
{
    start({QStringLiteral("before-reboot")});
    ASSERT_FALSE(HasFatalFailure());
    projectOpen(QStringLiteral("before-reboot"));
    placeTwoFixtures();
    ASSERT_FALSE(HasFailure());

    // Saved as "Saved show": its name typed into the text input of Save As.
    chooseFromMenu(QStringLiteral("projectMenu"), QStringLiteral("Save As..."));
    shows(QStringLiteral("the name input"),
          [](const WidgetMap &map) { return !map.state(QStringLiteral("modal")).isEmpty(); });
    EXPECT_TRUE(x.key(QStringLiteral("ctrl+a")));
    EXPECT_TRUE(x.type(QStringLiteral("Saved show")));
    EXPECT_TRUE(x.key(QStringLiteral("Return")));
    projectOpen(QStringLiteral("Saved show"));
    ASSERT_FALSE(HasFailure());

    // Shutdown from the Project menu, confirmed; the switch-off page's Reboot.
    chooseFromMenu(QStringLiteral("projectMenu"), QStringLiteral("Shutdown"));
    click(QStringLiteral("button"), QStringLiteral("Shutdown"));
    ASSERT_TRUE(unit->waitForLog(QStringLiteral("Client process exit")))
        << e2e_x::describeFailure(QStringLiteral("the program's end"), *unit);
    shows(QStringLiteral("the switch-off page"),
          [](const WidgetMap &map) { return hasEntry(map, QStringLiteral("button"), QStringLiteral("Reboot")); });
    x.keepScreen(QStringLiteral("switch-off"));
    click(QStringLiteral("button"), QStringLiteral("Reboot"));
    ASSERT_TRUE(unit->script().waitForText(QStringLiteral("run-unit: the unit reboots"), e2e_x::StartTimeoutMs))
        << e2e_x::describeFailure(QStringLiteral("the reboot"), *unit);
    ASSERT_TRUE(unit->waitForLog(QStringLiteral("Auto-loading project"), 2))
        << e2e_x::describeFailure(QStringLiteral("the auto-load after the reboot"), *unit);
    projectOpen(QStringLiteral("Saved show"));
    shows(QStringLiteral("the saved fixtures"),
          [](const WidgetMap &map) { return map.state(QStringLiteral("fixtures")) == QStringLiteral("2"); });
    ASSERT_FALSE(HasFailure());
    x.keepScreen(QStringLiteral("reopened"));

    // A SIGSEGV of the program: the report in the unit's crash_dumps, then the next boot.
    const qint64 program = unit->programPid(2);
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(pid_t(program), SIGSEGV), 0);
    ASSERT_TRUE(unit->script()
                    .waitForMatch(QRegularExpression(QStringLiteral("the unit reboots[\\s\\S]*the unit reboots")),
                                  e2e_x::StartTimeoutMs)
                    .hasMatch())
        << e2e_x::describeFailure(QStringLiteral("the reboot after the crash"), *unit);
    const QStringList packages = e2e::filesUnder(unit->root(), QStringLiteral("crash_report_*.cdp"));
    ASSERT_EQ(packages.size(), 1) << e2e_x::describeFailure(QStringLiteral("one crash report"), *unit);
    EXPECT_EQ(QFileInfo(packages.first()).dir().dirName().toStdString(), "crash_dumps")
        << packages.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(packages.first()).dir().filePath(QStringLiteral(".unclean_exit"))) ||
                unit->waitForLog(QStringLiteral("didn't shutdown cleanly"), 3))
        << "the unclean-exit marker or its notice";
    const QTemporaryDir unpacked;
    const auto untar = e2e_panels::runCommand(
        QStringLiteral("tar"), {QStringLiteral("-xzf"), packages.first(), QStringLiteral("-C"), unpacked.path()});
    ASSERT_TRUE(untar && untar->exitCode == 0) << (untar ? untar->output.toStdString() : "tar did not end");
    QFile report(QDir(unpacked.path()).filePath(QStringLiteral("report.xml")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<Name>Corvane</Name>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<Version>0.0 (Revision )</Version>"))) << xml.toStdString();
    const QStringList packed = QDir(unpacked.path()).entryList(QDir::Files);
    EXPECT_EQ(packed.filter(QStringLiteral(".dmp")).size(), 1) << packed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(packed.filter(QStringLiteral(".zvb")).size(), 1)
        << "the project's snapshot: " << packed.join(QLatin1Char(' ')).toStdString();
    // Nothing of the crash outside the unit's folder, and no dump left in its temporary folder.
    EXPECT_TRUE(e2e::filesUnder(unit->root(), QStringLiteral("*.dmp")).isEmpty());
    EXPECT_EQ(QDir(unit->root() + QStringLiteral("/tmp")).entryList({QStringLiteral("CrashReporter.*")}, QDir::Files),
              QStringList())
        << "the reporter's project snapshot";
    EXPECT_FALSE(QFileInfo::exists(QLatin1Char('/') + QFileInfo(packages.first()).fileName()));
    for (const QString &dump : packed.filter(QStringLiteral(".dmp")))
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/") + dump));
    // The rebooted unit opens the project once more.
    ASSERT_TRUE(unit->waitForLog(QStringLiteral("Auto-loading project"), 3))
        << e2e_x::describeFailure(QStringLiteral("the auto-load after the crash"), *unit);
    projectOpen(QStringLiteral("Saved show"));
    x.keepScreen(QStringLiteral("after-crash"));
    EXPECT_TRUE(unit->interrupt()) << e2e_x::describeFailure(QStringLiteral("the end on Ctrl-C"), *unit);
}

} // namespace

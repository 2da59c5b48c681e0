// The preset tile grid and the preset directory panel, offscreen and on a dense screen.
//
// The grid on its own (a subclass that logs its hooks): columns from the width, the height for a
// width, hit tests (the gap right of the last column hits nothing) and the one-press tracking
// (moving off a tile disarms it, a second button is ignored, a double click presses twice).
//
// The panel over a small project of its own (edit preset, directory, presets filed per test)
// with the command harness's executor, a started state machine, a preset editor and the global
// selection manager: the tile count without the edit preset (never below none), selection by
// press, apply by double click, recording by click while the record-preset state is active and
// its end when the panel hides, inline renaming, the context menu's deletions, the reload rule
// of the preset array's changes and the pictures: 80-pixel tiles, the number label or hot-key
// character, the kind icons in their fixed slots, the active indicator and the disabled tile.
#include "widgets/presets/PresetButtonsWidget.h"
#include "widgets/presets/PresetDirectoryWidget.h"
#include "widgets/presets/PresetHotKeys.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"
#include "command_helpers/PresetDirectory.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "testing/Grabs.h"
#include "testing/PaintCounter.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ArrayObjectChange.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace preset_tiles_test {

// What tileAt and hoverId give when there is no tile under the point.
const double inf = std::numeric_limits<double>::infinity();

// The scale of every length (1 at 96 dpi, 2 on the dense screen).
int scale()
{
    return int(dpiScaled(1));
}

// The edge of one grid cell. The tile picture is 76 pixels wide at scale 1 and drawn 2 pixels in
// from the cell's corner, which is where the offsets of 2 in the picture tests come from.
int cell()
{
    return 80 * scale();
}

// One mouse event with exactly the given button and held buttons.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Takes the position in the widget's own coordinates and delivers the event directly, so the
    // handlers have run when this returns.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt lists a button among the held ones during its press but no longer during its release,
    // hence the button twice here and NoButton below.
    sendMouse(widget, QEvent::MouseButtonPress, pos, button, button, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

// Sends Qt's own sequence of press, release, double click and release. The widget therefore sees a
// full click before the double click, and two releases in all.
void doubleClick(QWidget *widget, const QPoint &pos)
{
    click(widget, pos);
    sendMouse(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// The centre of the cell of a grid index in a grid of that many columns.
QPoint centreOf(int index, int columns)
{
    // Example at scale 1: index 6 in five columns is column 1 of row 1, so its centre is (120,
    // 120).
    return QPoint((index % columns) * cell() + cell() / 2, (index / columns) * cell() + cell() / 2);
}

// ---- the tile grid -------------------------------------------------------------------------

class LoggingGrid : public PresetButtonsWidget
{
public:
    using PresetButtonsWidget::PresetButtonsWidget;
    using PresetButtonsWidget::tileAt;
    using PresetButtonsWidget::tilePosition;

    void setCount(quint64 count)
    {
        // Sets the inherited count directly, so updateRows has to follow before rows or heights
        // are read.
        m_tileCount = count;
        updateRows();
    }

    std::vector<std::string> log;

protected:
    // Logs the button as Qt's number, 1 for left and 2 for right. The kind tells a plain press, 1,
    // from a double click, 2.
    void tilePressed(int button, int, int kind, double id) override
    {
        log.push_back("press " + std::to_string(button) + " kind " + std::to_string(kind) + " on " +
                      std::to_string(int(id)));
    }
    void tileClicked(int, double id) override { log.push_back("click " + std::to_string(int(id))); }
};

struct GridRig
{
    // The window is declared before the grid because it is the grid's parent; it also deletes the
    // grid, so the raw pointer needs no clean-up.
    explicit GridRig(int width = 400, quint64 count = 10) : grid(new LoggingGrid(&window))
    {
        window.resize(width, 400);
        grid->setGeometry(0, 0, width, 400);
        grid->setCount(count);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    LoggingGrid *grid;
};

TEST(PresetButtonsWidgetTest, ColumnsAndHeightFollowTheWidth)
{
    struct Row
    {
        int width;
        int columns;
    };
    // A widget narrower than two cells has one column, also at width 0.
    for (const Row &row : std::vector<Row>{{1, 1}, {50, 1}, {159, 1}, {160, 2}, {399, 4}, {400, 5}}) {
        // Whole cells count and at least one column is kept: 159 / 80 gives 1, 160 / 80 gives 2
        // and 399 / 80 still gives 4.
        GridRig rig(row.width * scale(), 7);
        EXPECT_EQ(rig.grid->columns(), row.columns) << row.width;
        // Rows are rounded up: 7 tiles in 2 columns need (7 + 1) / 2 = 4 rows, in 5 columns (7 +
        // 4) / 5 = 2.
        EXPECT_EQ(rig.grid->rows(), (7 + row.columns - 1) / row.columns) << row.width;
        // The hint asks for the width of a single cell however many columns there are; only its
        // height follows the current rows.
        EXPECT_EQ(rig.grid->sizeHint(), QSize(cell(), rig.grid->rows() * cell())) << row.width;
    }
    GridRig rig(400 * scale(), 5);
    EXPECT_TRUE(rig.grid->hasHeightForWidth());
    EXPECT_EQ(rig.grid->minimumHeight(), cell()) << "one row of space, also with no tiles";
    EXPECT_EQ(rig.grid->heightForWidth(0), 5 * cell()) << "width 0 uses one column";
    // Computed for the width passed in, not the grid's own: 170 holds two columns, so 5 tiles take
    // three rows.
    EXPECT_EQ(rig.grid->heightForWidth(170 * scale()), 3 * cell());
    EXPECT_EQ(rig.grid->heightForWidth(400 * scale()), cell());
    // Without tiles the height for a width falls to 0, while the minimum height stays at one cell.
    rig.grid->setCount(0);
    EXPECT_EQ(rig.grid->heightForWidth(400 * scale()), 0);
    EXPECT_EQ(rig.grid->rows(), 0);
    EXPECT_EQ(rig.grid->minimumHeight(), cell());
}

TEST(PresetButtonsWidgetTest, HitTestsGiveGridIndicesAndNothingInTheGap)
{
    GridRig rig(200 * scale()); // two columns, a gap of 40 pixels on the right
    ASSERT_EQ(rig.grid->columns(), 2);
    const int s = scale();
    EXPECT_EQ(rig.grid->tileAt(QPoint(10 * s, 10 * s)), 0);
    EXPECT_EQ(rig.grid->tileAt(QPoint(90 * s, 10 * s)), 1);
    // One row down in two columns adds 2 to the index, so the first tile of the second row is 2.
    EXPECT_EQ(rig.grid->tileAt(QPoint(10 * s, 90 * s)), 2);
    EXPECT_EQ(rig.grid->tileAt(QPoint(170 * s, 10 * s)), inf) << "the gap right of the last column";
    // The point lies more than a cell to the left because integer division rounds towards zero:
    // -100 / 80 is -1, but -10 / 80 would be 0. As an unsigned int, -1 is the largest value.
    EXPECT_EQ(rig.grid->tileAt(QPoint(-100 * s, 10 * s)), double(std::numeric_limits<unsigned int>::max()))
        << "a point a cell left of the widget reaches idAt as a large index";
    // The way back from index to corner: 3 in two columns is column 1, row 1.
    EXPECT_EQ(rig.grid->tilePosition(3), QPoint(cell(), cell()));
}

TEST(PresetButtonsWidgetTest, OnePressIsTrackedAndAClickNeedsTheSameTile)
{
    struct Event
    {
        QEvent::Type type;
        int tile; // -1: the gap right of the grid
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
    };
    const auto P = QEvent::MouseButtonPress;
    const auto R = QEvent::MouseButtonRelease;
    const auto M = QEvent::MouseMove;
    const auto D = QEvent::MouseButtonDblClick;
    const Qt::MouseButton L = Qt::LeftButton;
    const Qt::MouseButton Rt = Qt::RightButton;
    const Qt::MouseButton Mid = Qt::MiddleButton;
    const Qt::MouseButton No = Qt::NoButton;
    struct Row
    {
        const char *name;
        std::vector<Event> events;
        std::vector<std::string> log;
    };
    // Each row lists the events in order and the full log they must give. Releases appear in the
    // log only through the click they cause, so a missing "click" is the sign that the tracked
    // press was disarmed or never began.
    const std::vector<Row> rows = {
        {"press and release on one tile", {{P, 3, L, L}, {R, 3, L, No}}, {"press 1 kind 1 on 3", "click 3"}},
        {"right button", {{P, 2, Rt, Rt}, {R, 2, Rt, No}}, {"press 2 kind 1 on 2", "click 2"}},
        {"A to B gives no click", {{P, 0, L, L}, {M, 1, No, L}, {R, 1, L, No}}, {"press 1 kind 1 on 0"}},
        {"away and back gives no click",
         {{P, 0, L, L}, {M, 1, No, L}, {M, 0, No, L}, {R, 0, L, No}},
         {"press 1 kind 1 on 0"}},
        {"a right press during a left is ignored",
         {{P, 0, L, L}, {P, 1, Rt, L | Rt}, {R, 1, Rt, L}, {R, 0, L, No}},
         {"press 1 kind 1 on 0", "click 0"}},
        {"middle button reaches no hook and its release clears",
         {{P, 0, Mid, Mid}, {R, 0, Mid, No}, {P, 4, L, L}, {R, 4, L, No}},
         {"press 1 kind 1 on 4", "click 4"}},
        {"double click presses twice",
         {{P, 2, L, L}, {R, 2, L, No}, {D, 2, L, L}, {R, 2, L, No}},
         {"press 1 kind 1 on 2", "click 2", "press 1 kind 2 on 2", "click 2"}},
        {"a press in the gap", {{P, -1, L, L}, {M, 0, No, L}, {R, 0, L, No}}, {}},
    };
    for (const Row &row : rows) {
        // A new grid for each row, so no tracked press or log entry carries over. 440 pixels hold
        // five cells, which end at 400.
        GridRig rig(440 * scale()); // five columns and a gap
        for (const Event &event : row.events) {
            // x = 420 is the middle of the gap between 400 and 440.
            const QPoint pos = event.tile < 0 ? QPoint(420 * scale(), 10) : centreOf(event.tile, 5);
            sendMouse(rig.grid, event.type, pos, event.button, event.buttons);
        }
        // Compares the whole log, so an extra hook call fails just as a missing one does.
        EXPECT_EQ(rig.grid->log, row.log) << row.name;
    }
}

TEST(PresetButtonsWidgetTest, MovesWithoutAPressFollowTheHoveredTile)
{
    GridRig rig(400 * scale());
    // Reports a held left button although no press was sent: without mouse tracking Qt delivers
    // moves only while a button is down.
    sendMouse(rig.grid, QEvent::MouseMove, centreOf(0, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(rig.grid->hoverId(), 0);
    sendMouse(rig.grid, QEvent::MouseMove, centreOf(6, 5), Qt::NoButton, Qt::LeftButton);
    // In the plain grid the id is the index itself; 6 is the second tile of the second row.
    EXPECT_EQ(rig.grid->hoverId(), 6);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.grid, &leave);
    EXPECT_EQ(rig.grid->hoverId(), inf);
}

// Any pixel of the rectangle brighter than grey in all channels.
bool hasWhite(const QImage &image, const QRect &rect)
{
    // The bounds are inclusive, as bottom() and right() of a QRect are the last pixels inside it.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                return true;
        }
    return false;
}

QImage tileImage(const char *name)
{
    // Loads the picture file that belongs to the screen's scale, so expected colours are read at
    // the same resolution as the grab.
    return Grabs::image(QPixmap(hiDpiFilePath(QStringLiteral(":/images/style/%1.png").arg(QLatin1String(name)))));
}

TEST(PresetButtonsWidgetTest, PaintsNumberedUnselectedTiles)
{
    GridRig rig(400 * scale(), 3);
    const QImage grab = Grabs::image(rig.grid->grab());
    const QImage unselected = tileImage("tile_square_unselected");
    // The sample points below rely on this size, so the test stops if the picture differs.
    ASSERT_EQ(unselected.width(), 76 * scale());
    const int s = scale();
    for (int index = 0; index < 3; ++index) {
        const int x = index * cell();
        const QString name = QStringLiteral("preset-grid-tile-%1").arg(index);
        // The point (12, 71) of the cell is (10, 69) of the picture, as the picture starts 2
        // pixels in.
        EXPECT_TRUE(Grabs::pixelIs(grab, QPoint(x + 12 * s, 71 * s), unselected.pixelColor(10 * s, 69 * s), name));
        EXPECT_TRUE(hasWhite(grab, QRect(x + 4 * s, 4 * s, 30, int(QFontMetricsF(rig.grid->font()).height()))))
            << Grabs::keep(grab, name).toStdString();
    }
    // Reads the same spot in the fourth cell, where the tile picture must be missing.
    EXPECT_NE(grab.pixelColor(3 * cell() + 12 * s, 71 * s), unselected.pixelColor(10 * s, 69 * s))
        << "no fourth tile " << Grabs::keep(grab, QStringLiteral("preset-grid-three-tiles")).toStdString();
}

// ---- the preset directory panel ------------------------------------------------------------

// A project with the edit preset (applied from no preset) and an empty preset directory.
std::unique_ptr<object_test::ProjectTestDatabase> presetProject(bool withEditPreset = true)
{
    // Builds the project for the tests here. The directory is added in every case because
    // filePreset edits it, while the edit preset can be left out to test the tile count without
    // it.
    auto project = std::make_unique<object_test::ProjectTestDatabase>();
    if (withEditPreset) {
        auto edit = std::make_unique<EditPreset>();
        edit->activePresetId = Archive::INVALID_OBJECT;
        project->add(PRESET_ARRAY_ID, std::move(edit), editPresetRef.objectId);
    }
    project->add(MISC_ARRAY_ID, std::make_unique<PresetDirectory>(), presetDirectoryRef.objectId);
    return project;
}

// Files a preset under the number; returns its id.
Archive::ObjectId filePreset(double number, const QString &name = QString(), Preset::Kinds kinds = {},
                             bool applicable = true)
{
    // Filled in by add() within the edit, which is why the lambda captures by reference and the id
    // is read only after commitEdit.
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    command_test::commitEdit([&] {
        auto preset = std::make_unique<Preset>();
        preset->name = name;
        preset->kinds = kinds;
        // A preset with recorded set to false is the one the panel tests expect to be disabled and
        // not applied.
        preset->recorded = applicable;
        Archive::ObjectPtr holder;
        editedPresetDirectory(holder).add(Archive::ObjectPtr(std::move(preset)), id, Archive::CURRENT_DATABASE, number);
    });
    return id;
}

// The pointer leads into the object kept by the caller's holder, so use it only while that holder
// lives and has not been filled again. It is null when there is no preset at the number.
const Preset *presetAt(double number, Archive::ConstObjectPtr &holder)
{
    holder = committedPresetAt(number);
    return holder.as<Preset>();
}

// Builds a change signal by hand for the current database's preset array. The tests pass it
// straight to the panel's handler, so they decide which ids count as changed. Only the ids are
// filled in.
Archive::ArrayChangeSignal presetChange(std::initializer_list<Archive::ObjectId> ids)
{
    auto changes = std::make_shared<Archive::ArrayChangeSet>();
    for (Archive::ObjectId id : ids)
        changes->insert(Archive::ArrayObjectChange{id, {}, {}});
    return Archive::ArrayChangeSignal(Archive::currentDatabaseId(), PRESET_ARRAY_ID, changes);
}

TEST(PresetDirectoryWidgetCount, LeavesOutTheEditPresetAndNeverGoesBelowNone)
{
    struct Row
    {
        bool editPreset;
        int presets;
        quint64 tiles;
    };
    // The second row guards the unsigned count: taking one off for an edit preset that is not
    // there would wrap 0 round to a huge number instead of giving no tiles.
    for (const Row &row : std::vector<Row>{{true, 0, 0}, {false, 0, 0}, {true, 2, 2}, {false, 2, 2}}) {
        const auto project = presetProject(row.editPreset);
        // The stored presets under ids from 1 up: the count is the preset array's.
        for (int id = 1; id <= row.presets; ++id)
            project->add(PRESET_ARRAY_ID, std::make_unique<Preset>(), Archive::ObjectId(id));
        // Machine, editor, hot keys and monitor are all null here; counting the tiles must not
        // need them.
        PresetDirectoryWidget panel(nullptr, nullptr, nullptr, nullptr);
        panel.refresh();
        EXPECT_EQ(panel.tileCount(), row.tiles) << row.editPreset << " " << row.presets;
        // Two tiles fit one row on both screens: 400 pixels hold five cells of 80 or two of 160.
        EXPECT_EQ(panel.heightForWidth(400), row.tiles ? cell() : 0);
    }
    // Without a project database the panel shows nothing and still paints.
    PresetDirectoryWidget panel(nullptr, nullptr, nullptr, nullptr);
    panel.refresh();
    // The projects of the loop are gone by now, since each was local to its pass.
    EXPECT_EQ(panel.tileCount(), 0u);
    panel.resize(400, 100);
    EXPECT_FALSE(panel.grab().isNull());
}

// The fixture builds the panel with everything it listens to and drives it by hand: the tests post
// machine events, tell the editor of changes and pass array changes to the panel themselves.
class PresetDirectoryWidgetTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override { return presetProject(); }

    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // Made before the panel so that the panel can follow it from the start; one made later is
        // picked up only by the next refresh.
        selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
        machine.processPendingEvents();
        // Nothing in the fixture reports changes of the edit preset, so the tests call this again
        // after applying a preset and before asking the editor for the active one.
        editor.onEditPresetChanged();
        hotKeys = new PresetHotKeys(&window);
        panel = new PresetDirectoryWidget(&machine, &editor, hotKeys, &monitor, &window);
        panel->updateKindIcons(std::make_shared<const OrlenPlatformDefinition>());
        // Five columns and four rows. The tests rely on this width wherever they pass 5 to
        // centreOf.
        window.resize(5 * cell(), 4 * cell());
        panel->setGeometry(0, 0, 5 * cell(), 4 * cell());
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void TearDown() override
    {
        // The panel goes before the selection manager it follows. Deleting it also removes it from
        // the window's children, so the window does not delete it a second time.
        delete panel;
        ZentavoSelectionManager::destroyInstance();
        CommandHarnessTest::TearDown();
    }

    // Files the presets and reloads the panel.
    void fileAndRefresh(const std::vector<double> &numbers)
    {
        // Remembers the ids by number, so that a test can name presets by number and compare ids.
        // Filing alone does not reload the panel, hence the refresh below.
        for (double number : numbers)
            ids[number] = filePreset(number);
        panel->refresh();
    }

    std::set<Archive::ObjectId> selectedPresets() const
    {
        // Collected into a set because the tests compare which presets are selected, not their
        // order.
        std::set<Archive::ObjectId> chosen;
        for (quint32 id : selection->selection(ZentavoSelectionManager::Presets))
            chosen.insert(id);
        return chosen;
    }

    // Posts the event, has the machine process it at once, and then lets Qt deliver what the
    // change set off in the widgets.
    void post(int event)
    {
        machine.post(event);
        machine.processPendingEvents();
        QApplication::processEvents();
    }

    // Asks the machine and not the panel, so the tests can check that both agree.
    bool recordingState() const { return machine.configuration().contains(machine.recordPresetState()); }

    // Opens the context menu at the point; returns its entries ("text", "text (off)" or "-") and
    // triggers the entry of that text when there is one.
    std::vector<std::string> contextMenu(const QPoint &pos, const QString &choose = QString())
    {
        std::vector<std::string> entries;
        // Set up before the event is sent, because an open menu can keep sendEvent from returning
        // until it is closed. The timer then runs while the menu is up.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // No open menu leaves the list empty, which the tests read as "no menu shown".
            if (!menu)
                return;
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator()) {
                    entries.push_back("-");
                    continue;
                }
                entries.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
                if (action->text() == choose)
                    chosen = action;
            }
            // The chosen entry runs only after the full list is gathered and the popup is hidden.
            // A disabled entry does nothing when triggered.
            menu->hide();
            if (chosen)
                chosen->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, panel->mapToGlobal(pos));
        QApplication::sendEvent(panel, &event);
        // If no menu opened, the timer may still be waiting; this runs it while the local list it
        // refers to exists.
        QApplication::processEvents();
        return entries;
    }

    // Answers the next message box with the standard button, polling a bounded number of times.
    void answerNextBox(QDialogButtonBox::StandardButton button, int pollsLeft = 500)
    {
        // Has to be called before the step that opens the box, since a modal box blocks its
        // caller. It polls every 10 ms and gives up after about five seconds; the missing entry in
        // boxesShown then reveals that no box came.
        QTimer::singleShot(10, [this, button, pollsLeft] {
            auto *box = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                if (pollsLeft > 0)
                    answerNextBox(button, pollsLeft - 1);
                return;
            }
            // Notes the title and text before the click, which closes the box.
            boxesShown.push_back(
                (box->windowTitle() + " | " + box->findChild<QLabel *>("messageText")->text()).toStdString());
            box->findChild<QDialogButtonBox *>()->button(button)->click();
        });
    }

    UndoStack undoStack{12u};
    // Takes the address of undoStack, so that member has to stay declared above this one.
    StateMachine machine{&undoStack, nullptr};
    PresetEditor editor;
    KeyboardModifierMonitor monitor;
    ZentavoSelectionManager *selection = nullptr;
    // Parent of the hot keys and the panel. As it is declared after the machine, editor and
    // monitor, it is destroyed before them.
    QWidget window;
    PresetHotKeys *hotKeys = nullptr;
    PresetDirectoryWidget *panel = nullptr;
    std::map<double, Archive::ObjectId> ids;
    std::vector<std::string> boxesShown;
};

TEST_F(PresetDirectoryWidgetTest, PressesSelectAndControlAddsOrRemoves)
{
    fileAndRefresh({1, 2, 5});
    ASSERT_EQ(panel->tileCount(), 3u);
    struct Step
    {
        const char *name;
        int tile;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        std::set<double> selected;
    };
    // Each step starts from the selection the one before left behind, so the order matters. Tiles
    // are places, not numbers: with the presets 1, 2 and 5 filed, tile 2 is preset 5 and tile 3 is
    // empty.
    const std::vector<Step> steps = {
        {"press selects only this one", 0, Qt::LeftButton, Qt::NoModifier, {1}},
        {"control adds", 2, Qt::LeftButton, Qt::ControlModifier, {1, 5}},
        {"right press on a selected preset keeps the selection", 0, Qt::RightButton, Qt::NoModifier, {1, 5}},
        {"control on a selected preset removes it", 2, Qt::LeftButton, Qt::ControlModifier, {1}},
        {"right press on an unselected preset selects only it", 1, Qt::RightButton, Qt::NoModifier, {2}},
        {"control adds again", 0, Qt::LeftButton, Qt::ControlModifier, {1, 2}},
        {"a plain press on a selected preset selects only it", 1, Qt::LeftButton, Qt::NoModifier, {2}},
        {"a press beyond the presets changes nothing", 3, Qt::LeftButton, Qt::NoModifier, {2}},
    };
    for (const Step &step : steps) {
        click(panel, centreOf(step.tile, 5), step.button, step.modifiers);
        std::set<Archive::ObjectId> expected;
        // Every number in the table must have been filed: operator[] would quietly add an id of 0
        // for another one.
        for (double number : step.selected)
            expected.insert(ids[number]);
        EXPECT_EQ(selectedPresets(), expected) << step.name;
    }
    EXPECT_EQ(harness.stack().count(), 0) << "selection is no edit";
}

TEST_F(PresetDirectoryWidgetTest, DoubleClickAppliesOneUsablePreset)
{
    ids[1] = filePreset(1, QStringLiteral("Warm"));
    // Preset 3 is on tile 1, right behind preset 1: outside recording, unused numbers take up no
    // tile.
    ids[3] = filePreset(3, QStringLiteral("Unit B only"), {}, false);
    panel->refresh();
    doubleClick(panel, centreOf(0, 5));
    ASSERT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().text(0), QStringLiteral("Apply Preset"));
    // The editor learns of the applied preset only through this call, so it comes before the
    // check.
    editor.onEditPresetChanged();
    EXPECT_TRUE(editor.isActivePreset(int(ids[1])));

    doubleClick(panel, centreOf(1, 5));
    EXPECT_EQ(harness.stack().count(), 1) << "a preset not valid here is not applied";
    doubleClick(panel, centreOf(4, 5));
    EXPECT_EQ(harness.stack().count(), 1) << "no preset there";
}

TEST_F(PresetDirectoryWidgetTest, RecordingShowsAllNumbersAndAClickRecords)
{
    fileAndRefresh({2});
    EXPECT_FALSE(panel->hasMouseTracking());
    post(StateMachine::startRecordPresetEvent);
    ASSERT_TRUE(recordingState());
    EXPECT_TRUE(panel->isRecording());
    EXPECT_TRUE(panel->hasMouseTracking()) << "hover follows the pointer while recording";
    // Recording shows 128 numbers: 25 full rows of five hold 125, and one more row holds the last
    // three.
    EXPECT_EQ(panel->rows(), 128 / 5 + 1);
    EXPECT_EQ(panel->heightForWidth(5 * cell()), (128 / 5 + 1) * cell());

    // Number 4 is the fourth slot, empty: a click records there.
    click(panel, centreOf(3, 5));
    Archive::ConstObjectPtr holder;
    // While recording, a tile's number is its index plus one, whether or not a preset is stored
    // there.
    EXPECT_NE(presetAt(4, holder), nullptr);
    ASSERT_EQ(harness.stack().count(), 1);
    // A double click on a stored number applies nothing while recording; its press selects and
    // its releases record again.
    const int before = harness.stack().count();
    doubleClick(panel, centreOf(1, 5));
    // Tile 1 is number 2 here, which is stored, so the press could select it.
    EXPECT_EQ(selectedPresets(), std::set<Archive::ObjectId>{ids[2]});
    // Goes over the new entries only and leaves their number open; none of them may be an
    // application.
    for (int i = before; i < harness.stack().count(); ++i)
        EXPECT_NE(harness.stack().text(i), QStringLiteral("Apply Preset"));

    // Hiding the panel (another tab) ends recording.
    panel->hide();
    // The state is left through the machine's queue, so its events must run before the state is
    // checked.
    machine.processPendingEvents();
    QApplication::processEvents();
    EXPECT_FALSE(recordingState());
    EXPECT_FALSE(panel->isRecording());
    EXPECT_FALSE(panel->hasMouseTracking());
    panel->refresh();
    // The two tiles are the stored presets 2 and 4; the empty numbers are gone again.
    EXPECT_EQ(panel->tileCount(), 2u);
}

TEST_F(PresetDirectoryWidgetTest, RenamesInlineAndCommitsOnlyAnEditedName)
{
    fileAndRefresh({1, 2});
    struct Row
    {
        const char *name;
        const char *typed;
        std::function<void(QTextEdit *)> finish;
        QString expected;
    };
    // Makes the finishing step of a row: it copies the key and modifiers and returns a function
    // that sends them to the editor.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QTextEdit *editor) { QTest::keyClick(editor, k, m); };
    };
    const std::vector<Row> rows = {
        {"Enter", "Intro", key(Qt::Key_Enter), QStringLiteral("Intro")},
        {"Return", "Finale", key(Qt::Key_Return), QStringLiteral("Finale")},
        {"focus leaving", "Break", [this](QTextEdit *) { panel->setFocus(); }, QStringLiteral("Break")},
        {"Shift + Return breaks the line", "Two",
         [key](QTextEdit *editor) {
             // Typing goes on in the same rename after the line break; only the plain Enter
             // commits "Two" and "lines" together.
             key(Qt::Key_Return, Qt::ShiftModifier)(editor);
             QTest::keyClicks(editor, QStringLiteral("lines"));
             key(Qt::Key_Enter)(editor);
         },
         QStringLiteral("Two\nlines")},
    };
    // The menu's Rename opens the editor over the name of the preset under the pointer.
    selection->selectPreset(ids[2], SelectionManager::Select | SelectionManager::Clear);
    // Rename is enabled because exactly one preset is selected.
    EXPECT_EQ(contextMenu(centreOf(1, 5), QStringLiteral("Rename")),
              (std::vector<std::string>{"Rename", "Delete", "-", "Delete all"}));
    QTextEdit *editor = panel->nameEditor();
    ASSERT_NE(editor, nullptr);
    // The preset has no stored name, so the editor starts with a text made from the number.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Preset 2"));
    // Tile 1 begins one cell to the right, and nameRect takes that corner.
    EXPECT_EQ(editor->geometry(), panel->nameRect(QPointF(cell(), 0)).toRect());
    // The offscreen platform leaves the window inactive once a popup has closed (taking the
    // editor's focus with it); the rows rename on the active window.
    panel->finishRename();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Every row renames the same preset, so it starts from the name the row before gave it.
    for (const Row &row : rows) {
        panel->startRename(2);
        ASSERT_EQ(panel->renamingNumber(), 2) << row.name;
        ASSERT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->hasFocus());
        // With the whole text selected, typing replaces the old name instead of adding to it.
        EXPECT_EQ(editor->textCursor().selectedText(), editor->toPlainText()) << "all selected";
        QTest::keyClicks(editor, QLatin1String(row.typed));
        row.finish(editor);
        QApplication::processEvents();
        // 0 means that no rename is going on.
        EXPECT_EQ(panel->renamingNumber(), 0) << row.name;
        EXPECT_FALSE(editor->isVisible()) << row.name;
        Archive::ConstObjectPtr holder;
        EXPECT_EQ(presetAt(2, holder)->name, row.expected) << row.name;
        EXPECT_EQ(harness.stack().text(harness.stack().count() - 1), QStringLiteral("Rename Preset")) << row.name;
    }
    // An unchanged name gives no command.
    const int entries = harness.stack().count();
    panel->startRename(1);
    QTest::keyClick(panel->nameEditor(), Qt::Key_Enter);
    EXPECT_EQ(harness.stack().count(), entries);
    Archive::ConstObjectPtr holder;
    // The text made from the number was shown but not edited, so it must not have been stored: the
    // name stays empty.
    EXPECT_EQ(presetAt(1, holder)->name, QString());
}

TEST_F(PresetDirectoryWidgetTest, ContextMenuDeletesTheSelectionOrAll)
{
    fileAndRefresh({1, 2, 3});
    // Rename needs exactly one selected preset; Delete acts on the selection, not the tile.
    selection->selectPreset(ids[1], SelectionManager::Select | SelectionManager::Clear);
    // Without the Clear flag this adds to the selection, so presets 1 and 3 are both selected.
    selection->selectPreset(ids[3], SelectionManager::Select);
    EXPECT_EQ(contextMenu(centreOf(1, 5), QStringLiteral("Delete")),
              (std::vector<std::string>{"Rename (off)", "Delete", "-", "Delete all"}));
    Archive::ConstObjectPtr holder;
    EXPECT_EQ(presetAt(1, holder), nullptr);
    // The menu was opened over preset 2, which was not selected and so survives.
    EXPECT_NE(presetAt(2, holder), nullptr);
    EXPECT_EQ(presetAt(3, holder), nullptr);
    ASSERT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().text(0), QStringLiteral("Delete Presets"));

    // Nothing selected: Delete does nothing.
    panel->handlePresetArrayChange(presetChange({ids[1], ids[3]}));
    // Only preset 2 is left and moves to tile 0. The panel learned of the deletion through the
    // change passed in above.
    ASSERT_EQ(panel->tileCount(), 1u);
    selection->clearSelection(ZentavoSelectionManager::NoKind);
    // Delete stays enabled without a selection, but choosing it must add nothing to the stack.
    EXPECT_EQ(contextMenu(centreOf(0, 5), QStringLiteral("Delete")),
              (std::vector<std::string>{"Rename (off)", "Delete", "-", "Delete all"}));
    EXPECT_EQ(harness.stack().count(), 1);

    // Off a tile only "Delete all", which asks; Cancel keeps the presets, Ok deletes them.
    answerNextBox(QDialogButtonBox::Cancel);
    // With one preset left tile 3 is empty, so the entries for a single preset are missing.
    EXPECT_EQ(contextMenu(centreOf(3, 5), QStringLiteral("Delete all")), std::vector<std::string>{"Delete all"});
    EXPECT_NE(presetAt(2, holder), nullptr);
    answerNextBox(QDialogButtonBox::Ok);
    contextMenu(centreOf(3, 5), QStringLiteral("Delete all"));
    EXPECT_EQ(presetAt(2, holder), nullptr);
    // Two boxes with the same text: one for the Cancel, one for the Ok.
    EXPECT_EQ(boxesShown, (std::vector<std::string>(2, "Delete All Presets | Do you want to delete all presets?")));
    EXPECT_EQ(harness.stack().text(harness.stack().count() - 1), QStringLiteral("Clear All Presets"));

    // No presets: no menu.
    panel->handlePresetArrayChange(presetChange({ids[2]}));
    EXPECT_EQ(panel->tileCount(), 0u);
    EXPECT_TRUE(contextMenu(centreOf(0, 5)).empty());
}

TEST_F(PresetDirectoryWidgetTest, EditPresetChangesAloneDoNotReload)
{
    fileAndRefresh({1});
    // Filed without a refresh, so the panel still shows one tile until a change makes it reload.
    filePreset(2);
    panel->handlePresetArrayChange(presetChange({editPresetRef.objectId}));
    EXPECT_EQ(panel->tileCount(), 1u) << "only the edit preset changed";
    // One id besides the edit preset's is enough for a reload, and the reload then finds preset 2.
    panel->handlePresetArrayChange(presetChange({editPresetRef.objectId, 7}));
    EXPECT_EQ(panel->tileCount(), 2u);
    EXPECT_EQ(panel->heightForWidth(5 * cell()), cell());
}

TEST_F(PresetDirectoryWidgetTest, RepaintsWhenWhatItShowsChanges)
{
    fileAndRefresh({1, 2});
    PaintCounter paints;
    panel->installEventFilter(&paints);
    // Delivers older paint events first and clears the counts, so that only paints caused by the
    // change are counted. The second processEvents is needed because update() merely schedules a
    // paint.
    const auto repainted = [&](const std::function<void()> &change) {
        QApplication::processEvents();
        paints.counts.clear();
        change();
        QApplication::processEvents();
        return paints.counts[panel] > 0;
    };
    EXPECT_TRUE(repainted([&] { selection->selectPreset(ids[2], SelectionManager::Select); })) << "presets selected";
    EXPECT_FALSE(repainted([&] { selection->selectFixture(1, SelectionManager::Select); })) << "a fixture selected";
    EXPECT_TRUE(repainted([&] { monitor.setModifiers(Qt::ShiftModifier); })) << "modifiers";
    // The editor's kinds are drawn only as a preview on a hovered number while recording, so at
    // other times a change of them must not repaint.
    EXPECT_FALSE(repainted([&] { editor.setKinds(Preset::Kinds(Preset::Colour)); })) << "kinds, not recording";
    EXPECT_TRUE(repainted([&] {
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(panel, &change);
    })) << "language";
    post(StateMachine::startRecordPresetEvent);
    EXPECT_FALSE(repainted([&] { editor.setKinds(Preset::Kinds(Preset::Position)); })) << "kinds, nothing hovered";
    // Hovers number 6, which has no preset, so its tile shows the preview of the editor's kinds.
    sendMouse(panel, QEvent::MouseMove, centreOf(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(repainted([&] { editor.setKinds(Preset::Kinds(Preset::Colour)); })) << "kinds, a number hovered";

    // A selection manager made after the panel (the window is built before it) is followed from
    // the next reload on.
    ZentavoSelectionManager::destroyInstance();
    selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
    panel->refresh();
    // The paint due to the refresh is flushed inside repainted before counting starts, so what is
    // counted comes from the new manager's selection.
    EXPECT_TRUE(repainted([&] { selection->selectPreset(ids[1], SelectionManager::Select); })) << "a new manager";
}

// ---- pictures ------------------------------------------------------------------------------

class PresetDirectoryPictures : public PresetDirectoryWidgetTest
{
protected:
    QImage grab(const QString &name)
    {
        // Lets pending changes reach the panel first, so that the picture shows its current state.
        QApplication::processEvents();
        const QImage image = Grabs::image(panel->grab());
        Grabs::keep(image, name);
        return image;
    }

    // The tile's own picture at a spot clear of label, name, icons and indicator.
    ::testing::AssertionResult backgroundIs(const QImage &image, int index, const char *tile, const QString &name)
    {
        // Turns a tile index into its cell's corner, for the fixture's five columns.
        const QPoint cellCorner((index % 5) * cell(), (index / 5) * cell());
        const int s = scale();
        return Grabs::pixelIs(image, cellCorner + QPoint(12 * s, 71 * s), tileImage(tile).pixelColor(10 * s, 69 * s),
                              name);
    }

    // The label rectangle up to the first icon slot, as drawn for the text on an unselected tile.
    QImage expectedLabel(const QString &text)
    {
        // Draws the label on a canvas of its own, with the panel's font and the tile picture
        // beneath, so the comparison does not depend on how a font renders. An empty text leaves
        // the bare picture.
        QImage image(cell(), cell(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.drawImage(2 * scale(), 2 * scale(), tileImage("tile_square_unselected"));
        painter.setPen(Qt::white);
        painter.setFont(panel->font());
        painter.drawText(QRect(4 * scale(), 4 * scale(), 30, int(QFontMetricsF(panel->font()).height())),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.end();
        return image.copy(labelArea()).convertToFormat(QImage::Format_ARGB32);
    }
    // Ends at x = 26 at scale 1, just before the leftmost icon slot at 28, so kind icons cannot
    // disturb the comparison.
    QRect labelArea() const { return QRect(4 * scale(), 4 * scale(), 22 * scale(), 12 * scale()); }
};

TEST_F(PresetDirectoryPictures, KindIconsHaveFixedSlotsFromTheRightEdge)
{
    // In slot order from the right edge: preset 1 gets the kind of slot 1, the rightmost, and
    // preset 4 the kind of slot 4.
    const Preset::Kind kinds[] = {Preset::SpectrelColourSpace, Preset::VideoInput, Preset::Position, Preset::Colour};
    for (int slot = 1; slot <= 4; ++slot)
        ids[slot] = filePreset(slot, QString(), Preset::Kinds(kinds[slot - 1]));
    // 23 has four bits set, and this preset is expected to fill all four slots.
    ids[5] = filePreset(5, QString(), Preset::Kinds(23));
    panel->refresh();
    const QImage image = grab(QStringLiteral("preset-panel-kind-icons"));
    const QImage unselected = tileImage("tile_square_unselected");
    const int s = scale();
    // At scale 1 the slots' left edges are x + 64, 52, 40 and 28, all at y + 6.
    for (int index = 0; index < 5; ++index) {
        for (int slot = 1; slot <= 4; ++slot) {
            const QRect icon(index * cell() + (76 - 12 * slot) * s, 6 * s, 10 * s, 10 * s);
            // Stays true only if each pixel of the slot equals the bare tile picture, so a single
            // different pixel counts as a drawn icon.
            bool plain = true;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x)
                    plain =
                        plain && image.pixelColor(x, y) == unselected.pixelColor(x - index * cell() - 2 * s, y - 2 * s);
            // The fifth preset draws every slot; the others draw just the slot of their own
            // number.
            const bool drawn = index == 4 || index + 1 == slot;
            EXPECT_EQ(!plain, drawn) << "preset " << index + 1 << " slot " << slot << " "
                                     << Grabs::keep(image, QStringLiteral("preset-panel-kind-icons")).toStdString();
        }
    }
    // Without a platform definition there are no icons.
    panel->updateKindIcons(nullptr);
    panel->update();
    const QImage bare = grab(QStringLiteral("preset-panel-no-kind-icons"));
    // The centre of slot 1 on the fifth tile, 64 + 5 and 6 + 5, where the picture before had an
    // icon.
    EXPECT_TRUE(Grabs::pixelIs(bare, QPoint(4 * cell() + 69 * s, 11 * s), unselected.pixelColor(67 * s, 9 * s),
                               QStringLiteral("preset-panel-no-kind-icons")));
}

TEST_F(PresetDirectoryPictures, BackgroundsAndTheActiveIndicator)
{
    ids[1] = filePreset(1, QStringLiteral("Day"));
    ids[2] = filePreset(2, QStringLiteral("Night"));
    ids[3] = filePreset(3, QStringLiteral("Other unit"), {}, false);
    panel->refresh();
    doubleClick(panel, centreOf(0, 5)); // applies and selects preset 1
    editor.onEditPresetChanged();
    const QString name = QStringLiteral("preset-panel-backgrounds");
    const QImage image = grab(name);
    EXPECT_TRUE(backgroundIs(image, 0, "tile_square_selected", name));
    EXPECT_TRUE(backgroundIs(image, 1, "tile_square_unselected", name));
    EXPECT_TRUE(backgroundIs(image, 2, "tile_square_disabled", name));
    const int s = scale();
    const QImage on = tileImage("tile_indicator_on");
    const QImage off = tileImage("tile_indicator_off");
    // A spot inside the indicator picture; 2.5 is cut to 2 at scale 1 and is exactly 5 at scale 2.
    const QPoint sample(12 * s, int(2.5 * s));
    // The indicator: centred, its bottom on the tile's bottom edge.
    const QPoint indicator(2 * s + (76 * s - on.width()) / 2, 2 * s + 76 * s - on.height());
    EXPECT_TRUE(Grabs::pixelIs(image, indicator + sample, on.pixelColor(sample), name));
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(cell(), 0) + indicator + sample, off.pixelColor(sample), name));
    const QImage disabled = tileImage("tile_square_disabled");
    // The same spot in coordinates of the tile picture, to read what shows where no indicator is
    // drawn.
    const QPoint inTile = indicator + sample - QPoint(2 * s, 2 * s);
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(2 * cell(), 0) + indicator + sample, disabled.pixelColor(inTile), name))
        << "no indicator on a preset not valid here";

    // Recording draws every tile with the plain background and no indicators.
    post(StateMachine::startRecordPresetEvent);
    const QString recording = QStringLiteral("preset-panel-recording");
    const QImage recorded = grab(recording);
    // Covers the selected preset, the plain one, the disabled one and the empty number 4: while
    // recording they all look alike.
    for (int index : {0, 1, 2, 3})
        EXPECT_TRUE(backgroundIs(recorded, index, "tile_square_unselected", recording)) << index;
    const QImage unselected = tileImage("tile_square_unselected");
    EXPECT_TRUE(Grabs::pixelIs(recorded, indicator + sample, unselected.pixelColor(inTile), recording));
}

TEST_F(PresetDirectoryPictures, HotKeyCharactersWhileTheirModifiersAreHeld)
{
    // The first three have a hot key: 10 is "0", 11 is "A" and 36 is "Z". 37 lies beyond the last
    // key, so its label is empty while characters are shown.
    for (double number : {10.0, 11.0, 36.0, 37.0})
        ids[number] = filePreset(number);
    panel->refresh();
    struct Row
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        bool enabled;
        std::vector<QString> labels;
    };
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    const std::vector<Row> rows = {
        {"hot keys", all, true, {"0", "A", "Z", ""}},
        {"numbers without all three modifiers",
         Qt::ShiftModifier | Qt::ControlModifier,
         true,
         {"10", "11", "36", "37"}},
        {"numbers with the keys disabled", all, false, {"10", "11", "36", "37"}},
    };
    for (const Row &row : rows) {
        // Characters need both conditions, enabled keys and all three modifiers. The second and
        // third rows each drop one of them and must show the numbers.
        hotKeys->setEnabled(row.enabled);
        monitor.setModifiers(row.modifiers);
        const QString name = QStringLiteral("preset-panel-labels");
        const QImage image = grab(name);
        for (int index = 0; index < 4; ++index) {
            const QImage label = image.copy(labelArea().translated(index * cell(), 0));
            // None of these presets is selected, which is why the expected label can use the
            // unselected tile picture.
            EXPECT_TRUE(Grabs::sameImage(label, expectedLabel(row.labels[size_t(index)]), name))
                << row.name << " " << index;
        }
    }
}

TEST_F(PresetDirectoryPictures, RecordingPreviewsTheEditorsKindsDimmed)
{
    ids[2] = filePreset(2, QString(), Preset::Kinds(Preset::Colour));
    panel->refresh();
    editor.setKinds(Preset::Kinds(Preset::Colour));
    post(StateMachine::startRecordPresetEvent);
    const int s = scale();
    // The centre of the leftmost slot, where colour is drawn: 28 + 5 across and 6 + 5 down, times
    // the scale.
    const QPoint colourSlot(28 * s + 5 * s, 11 * s);
    const QImage before = grab(QStringLiteral("preset-panel-recording-idle"));
    const QImage unselected = tileImage("tile_square_unselected");
    const QColor plain = unselected.pixelColor(colourSlot - QPoint(2 * s, 2 * s));
    // Empty number 1 shows nothing; stored number 2 shows its own kinds at full strength.
    const QColor full = before.pixelColor(QPoint(cell(), 0) + colourSlot);
    EXPECT_EQ(before.pixelColor(colourSlot), plain);
    EXPECT_NE(full, plain);
    // Hovering number 1 previews the editor's kinds, dimmed.
    sendMouse(panel, QEvent::MouseMove, centreOf(0, 5), Qt::NoButton, Qt::NoButton);
    // While recording, the hover id is the preset number, so the first tile gives 1 and not its
    // index 0.
    EXPECT_EQ(panel->hoverId(), 1);
    const QImage hovered = grab(QStringLiteral("preset-panel-recording-hover"));
    const QColor dimmed = hovered.pixelColor(colourSlot);
    EXPECT_NE(dimmed, plain);
    // Differing from both the bare tile and the full icon shows that the preview is drawn, and
    // drawn weaker.
    EXPECT_NE(dimmed, full);
    // Leaving clears the preview.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel, &leave);
    // The slot must be bare again, which also shows that hovering recorded nothing at number 1.
    EXPECT_EQ(grab(QStringLiteral("preset-panel-recording-left")).pixelColor(colourSlot), plain);
}

} // namespace preset_tiles_test

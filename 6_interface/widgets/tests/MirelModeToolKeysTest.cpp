/*
 * Drives the tool's keyboard and wheel handling with synthesised Qt events and compares the
 * resulting selection maps, held adjustments and nudges with expected values. Events go either to
 * the canvas viewport or to an unrelated widget, which shows both what the mode does with an input
 * and whether it lets the input travel on. Panels and their adjacency are set up first, then a
 * mode is entered, then keys are sent; a check can follow each key directly because delivery is
 * synchronous. The module cache, the archive, the installed hooks and the static actions are
 * shared beyond a single canvas, so tests that replace the hooks must put them back.
 */
#include "widgets/tests/MirelToolTesting.h"

#include "widgets/canvas/MirelToolHooks.h"
#include "widgets/editors/ThumbWheelWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using Map = FixtureToMirelMap;

// Counts the key presses and wheel turns that reach it.
struct KeyRecorder : QWidget
{
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;
    int wheels = 0;
    // The base handler is not called, since it would ignore the event and let the press move on to
    // a parent widget.
    void keyPressEvent(QKeyEvent *event) override { keys.push_back(event->key()); }
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};

// Counts a turn before passing it to the real thumb wheel, so the count proves arrival whatever
// the base class then does with the event.
struct CountingThumbWheel : ThumbWheelWidget
{
    int wheels = 0;
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        ThumbWheelWidget::wheelEvent(event);
    }
};

struct VideoHooks : MirelToolHooks
{
    // Not owned. It must be set before the first call, because the override dereferences it
    // unchecked, and the vector must outlive the installed hooks.
    std::vector<bool> *calls = nullptr;
    void setMirelVideoEnabled(bool on) override { calls->push_back(on); }
};

// Sends a press without a matching release and with empty text. sendEvent returns after the event
// has been handled, so the event can live on the stack and the caller can check the result at
// once. Event filters on the application see the key before the target does, so a press can be
// withheld from the widget it is addressed to.
void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeated = false)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeated);
    QApplication::sendEvent(to, &event);
}

// Two panels side by side in the whole-grid seam mode, joined at the shared edge.
struct SideBySide
{
    // Must stay the first member: left and right are initialised by calls on it, and members are
    // initialised in declaration order. The panels are 40 wide, so x = 100 and x = 140 make them
    // touch.
    MirelCanvas canvas;
    CanvasFixture *left = canvas.addPanel(0, QPointF(100, 100));
    CanvasFixture *right = canvas.addPanel(1, QPointF(140, 100));
    SideBySide(bool joined = true, int mode = 60)
    {
        // The join comes before the mode is entered, so the adjacency is already there when the
        // tool starts.
        if (joined)
            canvas.joinSideBySide(0, 1);
        canvas.enter(mode);
    }
    void key(int k) { sendKey(canvas.view->viewport(), k); }
    // Returns a reference to the tool's current selection. A test that compares before and after
    // must take a copy first.
    const Map &selection() { return canvas.tool().selectedSeamMap(); }
};

// The steps build on one another: each expected selection is the starting point of the next key
// press, so the table's order matters.
TEST(MirelKeys, ArrowsStepAcrossModuleAndFixtureEdges)
{
    SideBySide wall;
    // Cells are 20 wide and 30 tall. x = 18 lies in the left cell close to its right side, which
    // is the seam at column 1.
    wall.canvas.click(MirelCanvas::at(wall.left, 18, 15));
    ASSERT_EQ(wall.selection(), (Map{{0u, {verticalSeam(0, 1)}}}));
    struct Step
    {
        const char *name;
        int key;
        Map selection;
    };
    // Going right the selection runs from column 1 to column 2 of fixture 0, which is the same
    // line as column 0 of fixture 1, so both are selected. The next step lands on column 1 of
    // fixture 1 and not on its column 0, because that seam was already part of the pair.
    const std::vector<Step> steps = {
        {"onto the shared edge, with its partner",
         Qt::Key_Right,
         {{0u, {verticalSeam(0, 2)}}, {1u, {verticalSeam(1, 0)}}}},
        {"across the edge into the next fixture", Qt::Key_Right, {{1u, {verticalSeam(1, 1)}}}},
        {"onto the far edge, no neighbour beyond", Qt::Key_Right, {{1u, {verticalSeam(1, 2)}}}},
        {"off the wall: nothing moves", Qt::Key_Right, {{1u, {verticalSeam(1, 2)}}}},
        {"back", Qt::Key_Left, {{1u, {verticalSeam(1, 1)}}}},
        {"down off the only row: nothing moves", Qt::Key_Down, {{1u, {verticalSeam(1, 1)}}}},
    };
    for (const Step &step : steps) {
        wall.key(step.key);
        EXPECT_EQ(wall.selection(), step.selection) << step.name;
    }

    // Horizontal seams step by rows.
    wall.canvas.click(MirelCanvas::at(wall.left, 10, 29));
    // y = 29 is one unit above the bottom of the 30-unit cell, hence row 1. One Up reaches row 0,
    // and the second finds no row above and keeps the selection.
    ASSERT_EQ(wall.selection(), (Map{{0u, {horizontalSeam(0, 0, 1)}}}));
    wall.key(Qt::Key_Up);
    EXPECT_EQ(wall.selection(), (Map{{0u, {horizontalSeam(0, 0, 0)}}}));
    wall.key(Qt::Key_Up);
    EXPECT_EQ(wall.selection(), (Map{{0u, {horizontalSeam(0, 0, 0)}}})) << "top edge";
}

// No adjacency is set here, neither a join nor an explicit empty one. Even the step from column 1
// to column 2 inside the same fixture is then refused.
TEST(MirelKeys, WithoutAdjacencyNothingMoves)
{
    MirelCanvas canvas;
    CanvasFixture *item = canvas.addPanel(0, QPointF(100, 100));
    canvas.enter(60);
    canvas.click(MirelCanvas::at(item, 18, 15));
    sendKey(canvas.view->viewport(), Qt::Key_Right);
    EXPECT_EQ(canvas.tool().selectedSeamMap(), (Map{{0u, {verticalSeam(0, 1)}}}));
}

// Calls the step functions directly instead of sending keys, so that the deltas and the refused
// cases can be seen one by one.
TEST(MirelKeys, StepRulesOfTheEdgeModes)
{
    SideBySide wall(true, 48);
    MirelModeTool &tool = wall.canvas.tool();
    // Column 0 plus the expected delta of 2 is column 2, the opposite edge of a panel two modules
    // wide. The panel has one row, so Up from row 1 needs a delta of just -1.
    const qint32 leftEdge = verticalSeam(0, 0);
    const qint32 bottom = horizontalSeam(0, 1, 1);
    // Outside the whole-grid modes a step jumps the whole fixture.
    EXPECT_EQ(tool.navigationStep(Qt::Key_Right, leftEdge, 0, true).columnDelta, 2);
    EXPECT_EQ(tool.navigationStep(Qt::Key_Up, bottom, 0, true).rowDelta, -1);
    EXPECT_EQ(tool.navigationStep(Qt::Key_Up, bottom, 0, true).direction, MirelModeTool::Up);
    EXPECT_TRUE(tool.seamStepAllowed(leftEdge, 0));
    EXPECT_FALSE(tool.seamStepAllowed(verticalSeam(0, 1), 0)) << "inner seam";
    // The last such edge record decides; a neighbour's panel in the panel mode.
    EXPECT_EQ(tool.stepAcrossFixtureEdge(MirelModeTool::Right, 0, verticalSeam(0, 2), 2, 0, 1, 0),
              std::make_pair(1u, verticalSeam(1, 1)));
    // Fixture 0 has no neighbour on its left. The answer then is the fixture itself with item -1,
    // which callers must not take for an item id.
    EXPECT_EQ(tool.stepAcrossFixtureEdge(MirelModeTool::Left, 0, leftEdge, 0, 0, -1, 0), std::make_pair(0u, -1));
    // Mode 8 reverses both rules: a step covers a single column, and the outer edge seam is no
    // longer an allowed stop.
    tool.onMirelModeChange(8);
    EXPECT_EQ(tool.navigationStep(Qt::Key_Right, leftEdge, 0, true).columnDelta, 1);
    EXPECT_FALSE(tool.seamStepAllowed(leftEdge, 0));
    // With whole panels the row and column deltas have no say in the target: even 5 and 3 lead to
    // the neighbour's single panel item.
    tool.onMirelModeChange(2);
    EXPECT_EQ(tool.stepAcrossFixtureEdge(MirelModeTool::Right, 0, panelItem(0), 0, 0, 5, 3),
              std::make_pair(1u, panelItem(1)));
}

// Two selected seams count as one when they are partners on a shared edge. Counting map entries
// alone would give the wrong answer for them.
TEST(MirelKeys, SelectionIsMultipleUnlessOnePairOfPartners)
{
    SideBySide wall;
    MirelModeTool &tool = wall.canvas.tool();
    EXPECT_FALSE(tool.selectionIsMultiple());
    // x = 38 is in the right cell, 2 units from the shared edge at 40, so a single click selects
    // the seam on both sides.
    wall.canvas.click(MirelCanvas::at(wall.left, 38, 15));
    ASSERT_EQ(wall.selection(), (Map{{0u, {verticalSeam(0, 2)}}, {1u, {verticalSeam(1, 0)}}}));
    EXPECT_FALSE(tool.selectionIsMultiple()) << "partners";
    // Ctrl adds a bottom seam of the right panel to the partner pair. That makes three entries,
    // which no longer form one pair.
    wall.canvas.click(MirelCanvas::at(wall.right, 30, 29), Qt::ControlModifier);
    EXPECT_TRUE(tool.selectionIsMultiple());
    wall.canvas.click(MirelCanvas::at(wall.left, 18, 15));
    EXPECT_FALSE(tool.selectionIsMultiple()) << "one seam";
    // The backquote key with two seams that are not partners does nothing.
    wall.canvas.click(MirelCanvas::at(wall.right, 18, 15), Qt::ControlModifier);
    // A copy, as the selection itself may change with the key press below.
    const Map before = wall.selection();
    wall.key(Qt::Key_QuoteLeft);
    EXPECT_EQ(wall.selection(), before);
}

TEST(MirelKeys, SelectAllInOneGoAndDeselect)
{
    SideBySide wall;
    wall.key(Qt::Key_A);
    EXPECT_TRUE(wall.selection().empty()) << "A without Ctrl";
    // Compared as a difference, because setting up the canvas may already have committed items.
    const int commits = wall.canvas.itemCommits;
    sendKey(wall.canvas.view->viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(wall.canvas.itemCommits, commits + 1) << "every fixture in one transaction";
    // The cache must agree with the tool's own selection map; both are checked after the one
    // commit.
    EXPECT_TRUE(MirelModeCache::instance().seam(horizontalSeam(1, 1, 1)).selected);
    ASSERT_EQ(wall.selection().size(), 2u);
    // Two columns and one row give 3 vertical and 2 x 2 horizontal seams, 7 in all. The shared
    // edge counts once in each fixture.
    EXPECT_EQ(wall.selection().at(0).size(), 7u);
    EXPECT_EQ(wall.selection().at(1).size(), 7u);
    sendKey(wall.canvas.view->viewport(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(wall.selection().empty());

    // The same keys act on the item kind of the current mode, so the result now appears in the
    // module map.
    wall.canvas.tool().onMirelModeChange(1);
    sendKey(wall.canvas.view->viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(wall.canvas.tool().selectedModuleMap(),
              (Map{{0u, {moduleItem(0, 0), moduleItem(0, 1)}}, {1u, {moduleItem(1, 0), moduleItem(1, 1)}}}));
    wall.key(Qt::Key_Escape);
    EXPECT_TRUE(wall.canvas.tool().selectedModuleMap().empty());
}

// Panels of 12 x 6 modules: 162 seams each, more than one 64-bit word of marks. Select All reaches
// every seam of each fixture once (again when all are selected already), Deselect clears them all,
// and a written list in no order reaches exactly its seams.
TEST(MirelKeys, SelectAllOverSeamsOfManyWords)
{
    constexpr int Columns = 12;
    constexpr int Rows = 6;
    // 13 x 6 vertical plus 12 x 7 horizontal seams are 78 + 84 = 162. Their marks span three
    // 64-bit words: 0 to 63, 64 to 127 and 128 to 161.
    constexpr size_t Seams = (Columns + 1) * Rows + Columns * (Rows + 1);
    MirelCanvas canvas(Columns, Rows);
    canvas.addPanel(0, QPointF(100, 100));
    canvas.addPanel(1, QPointF(160, 100));
    canvas.noAdjacency();
    canvas.enter(60);
    MirelModeTool &tool = canvas.tool();
    // The seam numbers (0 to Seams - 1) of the fixture whose archived flag is set.
    const auto archivedSelected = [](quint32 fixture) {
        std::vector<qint32> numbers;
        // Ids of fixture n start at n x MaxSeams, so subtracting that offset gives a number that
        // can be compared across fixtures. The numbers keep the archive's order and are not sorted
        // here.
        for (const MirelSeam &seam : Archive::getObject(MIREL_ITEMS_ARRAY_ID, fixture).as<MirelItems>()->seams) {
            if (seam.selected)
                numbers.push_back(seam.id - qint32(fixture) * MirelItems::MaxSeams);
        }
        return numbers;
    };
    std::vector<qint32> every(Seams);
    std::iota(every.begin(), every.end(), 0);
    // Comparing the sorted list with 0 to 161 catches a missing seam as well as one listed twice,
    // which a check of the flags alone would not show.
    const auto expectEverySeamOnce = [&](const char *when) {
        for (const quint32 fixture : {0u, 1u}) {
            // Guards the at() call below. A failure here leaves just this lambda, and the test
            // goes on with the next key press.
            ASSERT_EQ(tool.selectedSeamMap().count(fixture), 1u) << when;
            std::vector<qint32> listed = tool.selectedSeamMap().at(fixture);
            for (qint32 &id : listed)
                id -= qint32(fixture) * MirelItems::MaxSeams;
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, every) << when << ", fixture " << fixture;
            EXPECT_EQ(archivedSelected(fixture), every) << when << ", fixture " << fixture;
        }
    };
    sendKey(canvas.view->viewport(), Qt::Key_A, Qt::ControlModifier);
    expectEverySeamOnce("from none");
    // With everything selected already, a second Select All must not append the seams to the list
    // again.
    sendKey(canvas.view->viewport(), Qt::Key_A, Qt::ControlModifier);
    expectEverySeamOnce("all selected already");
    sendKey(canvas.view->viewport(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(tool.selectedSeamMap().empty());
    EXPECT_TRUE(archivedSelected(0).empty());
    EXPECT_TRUE(archivedSelected(1).empty());

    // Chosen around the word boundaries: 63 and 64, 127 and 128, and the first and last seam, 0
    // and 161. The mixed order shows that the input need not be sorted.
    const std::vector<qint32> scattered = {161, 3, 100, 64, 63, 127, 128, 0};
    std::vector<qint32> ids;
    for (const qint32 number : scattered)
        ids.push_back(MirelItems::MaxSeams + number);
    tool.setItemsSelected({{1u, ids}}, true);
    // The archive is read in ascending seam order, so the expected list is sorted while the list
    // passed in stays scattered.
    std::vector<qint32> sorted = scattered;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(archivedSelected(1), sorted);
    EXPECT_TRUE(archivedSelected(0).empty());
    tool.setItemsSelected({{1u, ids}}, false);
    EXPECT_TRUE(archivedSelected(1).empty());
}

TEST(MirelKeys, TypedTextAndModalBoxesGetTheirKeys)
{
    SideBySide wall;
    wall.canvas.click(MirelCanvas::at(wall.left, 18, 15));
    const Map selected = wall.selection();
    // With an empty selection the later comparisons would hold even if Escape had deselected.
    ASSERT_FALSE(selected.empty());

    QWidget panel;
    auto *layout = new QHBoxLayout(&panel);
    auto *spin = new QSpinBox;
    auto *line = new QLineEdit;
    layout->addWidget(spin);
    layout->addWidget(line);
    panel.show();
    QApplication::setActiveWindow(&panel);
    // A widget gets the application's focus only in an active window, so the focus checks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    line->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), line);
    // The letters A and D and the space are all keys that the mode swallows elsewhere, so the
    // complete text shows that the line edit takes precedence.
    QTest::keyClicks(line, QStringLiteral("a d"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), QStringLiteral("a d"));
    EXPECT_EQ(wall.selection(), selected);

    spin->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), spin);
    // Selecting the content makes the typed digits replace the initial 0 instead of being added to
    // it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("42"));
    QTest::keyClick(spin, Qt::Key_Escape);
    EXPECT_EQ(spin->text(), QStringLiteral("42"));
    EXPECT_EQ(wall.selection(), selected);
    panel.hide();

    // Escape in a question box cancels it and leaves the selection alone.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Exit MIREL Mode"), QStringLiteral("Exit?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    // Set before show(), because changing the modality of a visible window has no effect until it
    // is shown again. show() does not block as exec() would, so the test can send the key itself.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QMessageBox::Cancel);
    EXPECT_EQ(wall.selection(), selected);

    // Without either, Escape deselects.
    wall.key(Qt::Key_Escape);
    EXPECT_TRUE(wall.selection().empty());
}

TEST(MirelKeys, RepeatsTabAndKeysThatPassOn)
{
    SideBySide wall;
    std::vector<bool> video;
    auto hooks = std::make_unique<VideoHooks>();
    // Has to happen before the hooks are moved into install(), after which this pointer is empty.
    hooks->calls = &video;
    // install() hands back the hooks that were active. They are kept here and reinstalled at the
    // end; the checks in between are EXPECTs, so a failure does not skip that step.
    std::unique_ptr<MirelToolHooks> previous = MirelToolHooks::install(std::move(hooks));
    KeyRecorder recorder;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeated;
        bool reaches;
    };
    // K stands for a key the mode has no use for: its first press passes on, its repeat does not.
    // Plain A and D are swallowed even though they select nothing. The repeated Tab comes before
    // the first real one, so the single recorded video call must stem from the latter.
    const std::vector<Case> cases = {
        {Qt::Key_K, Qt::NoModifier, false, true},     {Qt::Key_K, Qt::NoModifier, true, false},
        {Qt::Key_A, Qt::NoModifier, false, false},    {Qt::Key_D, Qt::NoModifier, false, false},
        {Qt::Key_Space, Qt::NoModifier, true, false}, {Qt::Key_Tab, Qt::NoModifier, true, false},
        {Qt::Key_Tab, Qt::NoModifier, false, false},
    };
    for (const Case &c : cases) {
        recorder.keys.clear();
        sendKey(&recorder, c.key, c.modifiers, c.repeated);
        EXPECT_EQ(!recorder.keys.empty(), c.reaches) << c.key << (c.repeated ? " repeated" : "");
    }
    // Only the first press of Tab shows the input video.
    EXPECT_EQ(video, std::vector<bool>({false}));
    MirelToolHooks::install(std::move(previous));
}

TEST(MirelKeys, WheelPassesOverThumbWheelsOnly)
{
    SideBySide wall;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *recorder = new KeyRecorder;
    // Both widgets come to belong to the window through its layout, so they are not deleted by
    // hand.
    auto *wheel = new CountingThumbWheel;
    recorder->setMinimumSize(80, 40);
    wheel->setMinimumSize(80, 40);
    layout->addWidget(recorder);
    layout->addWidget(wheel);
    // Away from the canvas view, so that the pointer finds these widgets.
    window.move(450, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto turn = [](QWidget *over) {
        const QPoint local(over->width() / 2, over->height() / 2);
        // The local and global positions name the same point, since the widget under the pointer
        // may be looked up from the global one. 120 is one notch of a common mouse wheel.
        QWheelEvent event(QPointF(local), QPointF(over->mapToGlobal(local)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    // If another window covered this spot, the lookup would find the wrong widget and the count
    // below would prove nothing.
    ASSERT_EQ(QApplication::widgetAt(wheel->mapToGlobal(QPoint(wheel->width() / 2, wheel->height() / 2))), wheel);
    turn(wheel);
    EXPECT_EQ(wheel->wheels, 1);
    turn(recorder);
    // The recorder would count and accept the turn itself, so zero means it was stopped on the
    // way.
    EXPECT_EQ(recorder->wheels, 0) << "consumed by the mode";
}

TEST(MirelKeys, SpaceCyclesColoursAndLettersHoldAdjustments)
{
    SideBySide wall(true, 1);
    MirelModeTool &tool = wall.canvas.tool();
    QWidget *to = wall.canvas.view->viewport();
    ASSERT_TRUE(MirelModeTool::moduleCorrectionAction);
    // 6 is the last colour index. The step forward wraps to 0, and the Ctrl step below wraps from
    // 0 back to 6.
    tool.setCurrentColour(6);
    sendKey(to, Qt::Key_Space);
    EXPECT_EQ(tool.currentColourIndex(), 0) << "yellow goes to white";
    sendKey(to, Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_EQ(tool.currentColourIndex(), 0) << "repeats are swallowed";
    sendKey(to, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(tool.currentColourIndex(), 6) << "Ctrl goes back from white to yellow";

    const auto setModuleCorrection = [](bool on) {
        // Blocks the action's toggled signal, so just the checked state changes and no connected
        // slot runs.
        const QSignalBlocker quiet(MirelModeTool::moduleCorrectionAction);
        MirelModeTool::moduleCorrectionAction->setChecked(on);
    };
    KeyRecorder recorder;
    setModuleCorrection(false);
    sendKey(&recorder, Qt::Key_Q);
    EXPECT_EQ(recorder.keys, std::vector<int>({Qt::Key_Q})) << "no adjustment: Q passes on";
    EXPECT_EQ(tool.heldAdjustments().count(true), 0);

    setModuleCorrection(true);
    tool.setCurrentColour(1);
    sendKey(to, Qt::Key_Q);
    EXPECT_TRUE(tool.heldAdjustments().testBit(0)) << "hue with a colour";
    // W with Shift clears the bit that Q set and sets its own, leaving a single held adjustment.
    sendKey(to, Qt::Key_W, Qt::ShiftModifier);
    EXPECT_FALSE(tool.heldAdjustments().testBit(0)) << "Shift replaces";
    EXPECT_TRUE(tool.heldAdjustments().testBit(1));
}

TEST(MirelKeys, CornerStepsAndTheirWayBack)
{
    SideBySide wall;
    wall.canvas.click(MirelCanvas::at(wall.left, 18, 15));
    // The vertical seam at column 1 ends at row 1, where the horizontal seam of column 1 begins.
    // That seam becomes the selection.
    wall.key(Qt::Key_QuoteLeft);
    EXPECT_EQ(wall.selection(), (Map{{0u, {horizontalSeam(0, 1, 1)}}})) << "down the seam onto its lower end";
    wall.key(Qt::Key_section);
    EXPECT_EQ(wall.selection(), (Map{{0u, {verticalSeam(0, 1)}}})) << "the recorded step back";
    // An arrow key forgets the way back: the next corner step starts afresh.
    wall.key(Qt::Key_QuoteLeft);
    // Moves from column 1 to column 0 along the bottom row. The corner step after it therefore
    // starts from the horizontal seam of column 0, whose start touches the vertical seam at column
    // 0.
    wall.key(Qt::Key_Left);
    EXPECT_EQ(wall.selection(), (Map{{0u, {horizontalSeam(0, 0, 1)}}}));
    wall.key(Qt::Key_QuoteLeft);
    EXPECT_EQ(wall.selection(), (Map{{0u, {verticalSeam(0, 0)}}})) << "a horizontal seam turns up at its start";
}

TEST(MirelKeys, LaterRecordOnAnEdgeDecides)
{
    MirelCanvas canvas;
    canvas.addPanel(0, QPointF(100, 100));
    canvas.addPanel(1, QPointF(140, 100));
    canvas.addPanel(2, QPointF(140, 160));
    // Both records of fixture 0 carry the same values, 8 and 4, and differ only in the neighbour.
    // Panel 1 is the one that touches panel 0, yet fixture 2 is expected: the records decide, not
    // the positions.
    canvas.setAdjacency({{0u, {{1u, 8, 4}, {2u, 8, 4}}}});
    canvas.enter(60);
    EXPECT_EQ(canvas.tool().stepAcrossFixtureEdge(MirelModeTool::Right, 0, verticalSeam(0, 2), 2, 0, 1, 0),
              std::make_pair(2u, verticalSeam(2, 1)));
}

TEST(MirelKeys, NudgesRepeatAndUpNudgesOnlyWhileATypeIsHeld)
{
    SideBySide wall(true, 1);
    MirelModeTool &tool = wall.canvas.tool();
    QWidget *to = wall.canvas.view->viewport();
    {
        const QSignalBlocker quiet(MirelModeTool::moduleCorrectionAction);
        MirelModeTool::moduleCorrectionAction->setChecked(true);
    }
    // Read from the action and not assumed, because the size of a nudge depends on it: 1 with fine
    // controls, otherwise 10.
    const bool fine = MirelModeTool::fineControlsAction->isChecked();
    const int step = fine ? 1 : 10;
    std::vector<int> nudges;
    QObject::connect(&tool, &MirelModeTool::nudgeThumbWheel,
                     [&](Zentavo::MirelAdjustmentType, int value) { nudges.push_back(value); });
    sendKey(to, Qt::Key_Up);
    EXPECT_TRUE(nudges.empty()) << "no type held: a selection move";
    tool.setCurrentColour(1);
    sendKey(to, Qt::Key_Q);
    ASSERT_TRUE(tool.heldAdjustments().testBit(0));
    // Unlike most repeats, these must get through, so that holding a key keeps nudging. Plus and
    // Up give +step, Minus and Down give -step, in the order sent.
    sendKey(to, Qt::Key_Plus, Qt::NoModifier, true);
    sendKey(to, Qt::Key_Minus, Qt::NoModifier, true);
    sendKey(to, Qt::Key_Up);
    sendKey(to, Qt::Key_Down, Qt::NoModifier, true);
    EXPECT_EQ(nudges, std::vector<int>({step, -step, step, -step}));
    // A wheel turn over the canvas nudges too and never reaches the view.
    nudges.clear();
    const QPoint centre(wall.canvas.view->viewport()->width() / 2, wall.canvas.view->viewport()->height() / 2);
    QWheelEvent turn(QPointF(centre), QPointF(to->mapToGlobal(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &turn);
    // Only the number of nudges is checked: one notch, one nudge.
    EXPECT_EQ(nudges.size(), 1u);
}

} // namespace

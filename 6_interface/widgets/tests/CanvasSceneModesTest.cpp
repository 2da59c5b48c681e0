/*
 * Drives a canvas scene through its modes and checks what they change: state, display mode, tip,
 * visible fixtures, item marks, wheel use and auto scroll. Some tests post state machine events
 * and so cover the work done on entering and leaving; others write the state or display mode
 * straight into the scene's private record to look at one rule alone. A mode may replace the
 * display mode while it lasts, and the record's temporaryDisplayMode flag tells whether leaving
 * has to bring the former one back.
 */
#include "widgets/tests/CanvasStatesTesting.h"

#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"
#include "widgets/canvas/MirelModeTool.h"

#include "appengine/state/StateMachine.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/PresetEditor.h"
#include "command_helpers/ProjectTemplates.h"
#include "zentavo_objects/FixtureTemplate.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

using SM = StateMachine;
using State = CanvasScenePrivate::State;

// The tip of Idle, expected again after leaving a mode. Adding from the network and the colour
// picker show the same text, so there the tip alone proves no change.
const QString idleTip = QStringLiteral("Ctrl+wheel to zoom, Space+drag to pan");

// Counts the background paintings, which every invalidation of the scene brings.
class CountingCanvasScene : public CanvasScene
{
public:
    using CanvasScene::CanvasScene;
    int backgrounds = 0;

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override
    {
        ++backgrounds;
        CanvasScene::drawBackground(painter, rect);
    }
};

// Records the wheel events an item receives.
struct WheelWatcher : QGraphicsRectItem
{
    // Covers (50, 50), where the wheel test turns, so the item is hit if the scene passes the
    // wheel on.
    WheelWatcher() : QGraphicsRectItem(0, 0, 100, 100) { }
    int wheels = 0;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};

// The shared project with fixture items put straight into the scene's table.
struct ModesProject : CanvasStatesProject<CountingCanvasScene>
{
    // An explicit rectangle keeps the scene's extent from growing with the items that are added
    // later.
    ModesProject() { scene->setSceneRect(0, 0, 400, 300); }
    // A fixture item of no template in the slot, in the scene.
    CanvasFixture *addFixture(quint32 fixtureId, int groupId = -1)
    {
        auto *item = new CanvasFixture;
        item->setGroup(groupId);
        scene->addItem(item);
        // Entered by hand, in place of adding a fixture to the project. The scene owns the item
        // since addItem, so the table holds a plain pointer.
        record().fixtureItems[fixtureId] = item;
        return item;
    }
};

} // namespace

// The events of a case are posted in order. The association is reached here by way of adding from
// the network, and the grid array stays in AddingOfflineFixtures, so only its tip tells it apart.
TEST(CanvasModes, EachModeShowsItsStateDisplayModeAndTip)
{
    struct Case
    {
        const char *name;
        std::vector<int> enter;
        State inMode;
        // Adding fixtures and editing topology switch to 0, Mirel to 6 and the picker to 7, while
        // recording a preset keeps the 4 set beforehand.
        int displayInMode;
        const char *tip;
        std::vector<int> leave;
    };
    const std::vector<Case> cases = {
        {"add from library",
         {SM::addOfflineFixturesEvent},
         State::AddingOfflineFixtures,
         0,
         "Click to add fixture, Shift+click to start new string, Click+drag to create array, Alt+wheel to rotate, "
         "Alt+Shift+wheel to fine rotate, Escape to finish",
         {SM::cancelTaskEvent}},
        {"add from network",
         {SM::addOnlineFixturesEvent},
         State::AddingOnlineFixtures,
         0,
         "Ctrl+wheel to zoom, Space+drag to pan",
         {SM::finishOnlineFixturesEvent}},
        {"associate",
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         State::AssociatingFixtures,
         0,
         "Click fixtures to associate, Shift+click fixtures to accept proposed topology, Alt+wheel to rotate, Enter "
         "to commit, Escape to discard",
         {SM::finishOnlineFixturesEvent}},
        {"grid array",
         {SM::addOfflineFixturesEvent, SM::startGridArrayEvent},
         State::AddingOfflineFixtures,
         0,
         "Enter to commit, Escape to discard",
         {SM::cancelTaskEvent}},
        {"edit topology",
         {SM::editTopologyEvent},
         State::EditingTopology,
         0,
         "Click and drag to create links, Double click or Shift+click to select a string, Delete to remove, Escape "
         "to finish",
         {SM::finishEditTopologyEvent}},
        {"Mirel mode",
         {SM::enterMirelModeEvent},
         State::MirelMode,
         6,
         "Move mouse cursor to select items. Hold Ctrl to select multiple items.",
         {SM::exitMirelModeEvent}},
        {"record preset",
         {SM::startRecordPresetEvent},
         State::RecordingPreset,
         4,
         "Click groups to edit group mask, Escape to cancel",
         {SM::finishRecordPresetEvent}},
        {"colour picker",
         {SM::startColourPickerEvent},
         State::PickingColour,
         7,
         "Ctrl+wheel to zoom, Space+drag to pan",
         {SM::finishColourPickerEvent}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModesProject project;
        CanvasScenePrivate &record = project.record();
        // 4 is none of the replacing modes 0, 6 and 7, so finding it again after leaving proves a
        // real return.
        record.setDisplayMode(4);
        project.post(c.enter);
        EXPECT_EQ(record.state, c.inMode);
        EXPECT_EQ(record.displayMode, c.displayInMode);
        EXPECT_EQ(project.view.lastTip(), QString::fromUtf8(c.tip));

        // A language change shows the same tip in the new language.
        CanvasUpperCaseTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Called by hand, so the test does not depend on Qt's language change event. The tip made
        // here stays in upper case after the translator is removed, until the next retranslate.
        project.scene->retranslate();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(project.view.lastTip(), QString::fromUtf8(c.tip).toUpper());
        project.scene->retranslate();
        EXPECT_EQ(project.view.lastTip(), QString::fromUtf8(c.tip));

        project.post(c.leave);
        EXPECT_EQ(record.state, State::Idle);
        EXPECT_EQ(record.displayMode, 4);
        EXPECT_FALSE(record.temporaryDisplayMode);
        EXPECT_EQ(project.view.lastTip(), idleTip);
    }
}

// A choice the user makes during a mode outlives it. For example, from 2 the network mode switches
// to 0 and the user picks 5: setDisplayMode returns the replaced 0 and clears the flag, so leaving
// keeps 5. Without that choice, leaving brings 2 back.
TEST(CanvasModes, TemporaryDisplayModesComeBackUnlessTheUserChose)
{
    struct Case
    {
        const char *name;
        int before;
        std::vector<int> enter;
        int during;
        // -1 stands for no choice, since 0 is a display mode itself.
        int chosenMeanwhile;
        std::vector<int> leave;
        int after;
    };
    // Display mode 1 is not replaced while adding from the network, so that case has nothing to
    // restore. The picker replaces even 0, which suits the adding modes.
    const std::vector<Case> cases = {
        {"network in Video Only", 2, {SM::addOnlineFixturesEvent}, 0, -1, {SM::finishOnlineFixturesEvent}, 2},
        {"network, Heat Map chosen", 2, {SM::addOnlineFixturesEvent}, 0, 5, {SM::finishOnlineFixturesEvent}, 5},
        {"network in Rear Edit stays", 1, {SM::addOnlineFixturesEvent}, 1, -1, {SM::finishOnlineFixturesEvent}, 1},
        {"Mirel from Video Only", 2, {SM::enterMirelModeEvent}, 6, -1, {SM::exitMirelModeEvent}, 2},
        {"Mirel, Edit chosen", 3, {SM::enterMirelModeEvent}, 6, 0, {SM::exitMirelModeEvent}, 0},
        {"picker from Edit", 0, {SM::startColourPickerEvent}, 7, -1, {SM::finishColourPickerEvent}, 0},
        {"picker, Video And Fixtures chosen", 5, {SM::startColourPickerEvent}, 7, 3, {SM::finishColourPickerEvent}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModesProject project;
        CanvasScenePrivate &record = project.record();
        EXPECT_EQ(project.scene->setDisplayMode(c.before), 0);
        project.post(c.enter);
        EXPECT_EQ(record.displayMode, c.during);
        if (c.chosenMeanwhile >= 0) {
            EXPECT_EQ(project.scene->setDisplayMode(c.chosenMeanwhile), c.during);
            EXPECT_FALSE(record.temporaryDisplayMode);
        }
        project.post(c.leave);
        EXPECT_EQ(record.displayMode, c.after);
        EXPECT_FALSE(record.temporaryDisplayMode);
    }
}

// The record holds the timer's id, or -1 while none runs. Display mode 5 starts it and leaving 5
// has to kill it, or other modes would keep repainting.
TEST(CanvasModes, HeatMapTimerRunsOnlyInHeatMap)
{
    ModesProject project;
    CanvasScenePrivate &record = project.record();
    // Backgrounds are painted only for a shown view; without one the counter would stay at 0.
    QGraphicsView view(project.scene.get());
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));

    EXPECT_EQ(record.heatMapTimer, -1);
    record.setDisplayMode(3);
    EXPECT_EQ(record.heatMapTimer, -1);
    record.setDisplayMode(5);
    const int timer = record.heatMapTimer;
    ASSERT_NE(timer, -1);
    // Choosing the heat map again keeps the one timer.
    record.setDisplayMode(5);
    EXPECT_EQ(record.heatMapTimer, timer);

    // Each tick draws the canvas again.
    QApplication::processEvents();
    const int drawn = project.scene->backgrounds;
    // Made by hand with the running timer's id, by which the scene knows its own tick, so the test
    // need not wait for the interval.
    QTimerEvent tick(timer);
    QCoreApplication::sendEvent(project.scene.get(), &tick);
    EXPECT_TRUE(QTest::qWaitFor([&] { return project.scene->backgrounds > drawn; }, 10000));

    record.setDisplayMode(0);
    EXPECT_EQ(record.heatMapTimer, -1);
    // A stale tick of the killed timer goes to the base class and repaints nothing.
    QApplication::processEvents();
    // Read after the change to 0 has been painted, or that repaint would be counted against the
    // stale tick.
    const int after = project.scene->backgrounds;
    QCoreApplication::sendEvent(project.scene.get(), &tick);
    QApplication::processEvents();
    EXPECT_EQ(project.scene->backgrounds, after);
}

// Class 0 is hidden only in mode 2 and class 2 in modes 2 and 6. Class 1 appears in 0 and 1 with
// rootNodesVisible set; in the other modes even the set flag does not show it. Select all is off
// in 2 and 6.
TEST(CanvasModes, DisplayModesShowFixturesByClassAndSwitchSelectAll)
{
    ModesProject project;
    CanvasScenePrivate &record = project.record();
    QAction selectAll;
    project.scene->setSelectAllAction(&selectAll);
    // One template of each class the library serves.
    std::map<FixTemplateKey, FixtureTemplate> templates;
    const FixTemplateKey keys[] = {FixTemplateKey(1, 1, 0x100), FixTemplateKey(2, 1, 0x100),
                                   FixTemplateKey(3, 1, 0x100)};
    for (int fixtureClass = 0; fixtureClass < 3; ++fixtureClass) {
        FixtureTemplate &entry = templates[keys[fixtureClass]];
        entry.key = keys[fixtureClass];
        entry.fixtureClass = FixtureClass(fixtureClass);
        entry.setDimensions(4, 4, 40, 40);
    }
    // The lookup is global and the lambda refers to the local map, so it is taken back at the end.
    // Entries of a std::map do not move, so the returned pointers stay valid.
    setLibraryTemplateLookup([&templates](const FixTemplateKey &key) {
        const auto found = templates.find(key);
        return found == templates.end() ? nullptr : &found->second;
    });
    std::vector<CanvasFixture *> items;
    for (quint32 fixtureClass = 0; fixtureClass < 3; ++fixtureClass) {
        items.push_back(project.addFixture(fixtureClass));
        // Comes after the lookup is installed, because the item takes its class from the template
        // found there; the assertion guards against a failed lookup.
        items.back()->setTemplate(keys[fixtureClass]);
        ASSERT_EQ(items.back()->fixtureClass(), int(fixtureClass));
    }
    struct Case
    {
        int mode;
        bool rootNodes;
        // Shown: fixtures, root nodes, sub-fixtures.
        std::array<bool, 3> shown;
        bool selectAllEnabled;
        bool rear;
    };
    const Case cases[] = {
        {1, true, {true, true, true}, true, true},    {2, true, {false, false, false}, false, false},
        {3, true, {true, false, true}, true, false},  {6, true, {true, false, false}, false, false},
        {7, true, {true, false, true}, true, false},  {5, true, {true, false, true}, true, false},
        {0, false, {true, false, true}, true, false}, {1, true, {true, true, true}, true, true},
        {4, true, {true, false, true}, true, false},  {0, true, {true, true, true}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // A plain field that updates nothing when written. setDisplayMode then works out the
        // visibility, so the order matters.
        record.rootNodesVisible = c.rootNodes;
        record.setDisplayMode(c.mode);
        for (size_t fixtureClass = 0; fixtureClass < 3; ++fixtureClass)
            EXPECT_EQ(items[fixtureClass]->isVisible(), c.shown[fixtureClass]) << "class " << fixtureClass;
        EXPECT_EQ(selectAll.isEnabled(), c.selectAllEnabled);
        EXPECT_EQ(record.rearView, c.rear);
        EXPECT_EQ(record.dragToolTip->corner(), c.rear ? 1 : 0);
        // The colour picker's frame takes the video look; Mirel's display none.
        EXPECT_EQ(bool(items[0]->state() & CanvasFixture::VideoLook), c.mode == 3 || c.mode == 4 || c.mode == 7);
    }
    // The action is a later local than the project and is destroyed first, so the scene has to let
    // go of it.
    project.scene->setSelectAllAction(nullptr);
    setLibraryTemplateLookup(nullptr);
}

// Outside placing the wheel reaches no item and stays unaccepted, so the view zooms.
TEST(CanvasModes, WheelWhilePlacingTurnsTheFixtureBeingPlaced)
{
    struct Case
    {
        State state;
        Qt::KeyboardModifiers modifiers;
        bool used;
    };
    const Case cases[] = {
        {State::AddingOfflineFixtures, Qt::AltModifier, true},
        {State::AssociatingFixtures, Qt::AltModifier, true},
        // The painter leaves a plain turn to the view's zoom.
        {State::AddingOfflineFixtures, Qt::NoModifier, false},
        {State::Idle, Qt::AltModifier, false},
        {State::AddingOnlineFixtures, Qt::AltModifier, false},
        {State::EditingTopology, Qt::AltModifier, false},
        {State::MirelMode, Qt::AltModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        ModesProject project;
        // The cast gives the null argument a type, so that the constructor taking a topology is
        // chosen.
        FixturePainter painter(nullptr, static_cast<FixtureTopology *>(nullptr));
        project.scene->setFixturePainter(&painter);
        auto *watcher = new WheelWatcher;
        project.scene->addItem(watcher);
        // Written directly, without events, so nothing is done on entering. The painter is set in
        // each case, and only state and modifiers decide.
        project.record().state = c.state;
        QGraphicsSceneWheelEvent wheel(QEvent::GraphicsSceneWheel);
        wheel.setScenePos(QPointF(50, 50));
        wheel.setDelta(120);
        wheel.setModifiers(c.modifiers);
        QCoreApplication::sendEvent(project.scene.get(), &wheel);
        EXPECT_EQ(wheel.isAccepted(), c.used);
        // A new painter has rotation 0, so another value means that the turn reached it.
        EXPECT_EQ(painter.rotation() != 0.0, c.used);
        EXPECT_EQ(watcher->wheels, 0);
        // The painter is destroyed before the project, so the scene must not keep its pointer.
        project.scene->setFixturePainter(nullptr);
    }
}

TEST(CanvasModes, AutoScrollByState)
{
    ModesProject project;
    CanvasScenePrivate &record = project.record();
    struct Case
    {
        State state;
        bool scrolls;
    };
    // States that drag something or stretch a rectangle scroll, since their target may lie outside
    // the view. A press that has not become a drag does not.
    const Case cases[] = {
        {State::Idle, false},
        {State::SelectingRect, true},
        {State::ZoomingRect, true},
        // No array is being drawn.
        {State::AddingOfflineFixtures, false},
        {State::AddingOnlineFixtures, false},
        {State::AssociatingFixtures, false},
        {State::MovingSelection, true},
        {State::CopyingSelection, true},
        {State::MovingGroupAnchor, true},
        {State::PressedWithoutDrag, false},
        {State::EditingTopology, true},
        {State::MirelMode, false},
        {State::RecordingPreset, true},
        {State::PickingColour, true},
        {State::EditingActiveArea, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        record.state = c.state;
        EXPECT_EQ(project.scene->wantsAutoScroll(), c.scrolls);
    }

    // Dragging the rotation handle's anchor or the handle itself never scrolls.
    record.state = State::MovingSelection;
    // MovingSelection scrolls according to the table, so a false below can only come from the
    // tool.
    RotateTool &tool = record.rotateTool;
    tool.setVisible(true);
    tool.setAnchorPos(QPointF(100, 100));
    // The tool hears of the pointer before the press, as with a real mouse; the press then takes
    // hold of the anchor lying there.
    tool.mouseMove(QPointF(100, 100), Qt::NoModifier, 1);
    ASSERT_TRUE(tool.mousePress(QPointF(100, 100), Qt::LeftButton, Qt::NoModifier, 1));
    ASSERT_EQ(tool.state(), RotateTool::MovingAnchor);
    EXPECT_FALSE(project.scene->wantsAutoScroll());
    tool.mouseRelease(QPointF(100, 100), Qt::LeftButton, 1);
    const QPointF handle = tool.handlePosition(1);
    tool.mouseMove(handle, Qt::NoModifier, 1);
    ASSERT_TRUE(tool.mousePress(handle, Qt::LeftButton, Qt::NoModifier, 1));
    ASSERT_EQ(tool.state(), RotateTool::Rotating);
    EXPECT_FALSE(project.scene->wantsAutoScroll());
    tool.mouseRelease(handle, Qt::LeftButton, 1);
    // The state has not changed since the table's rule was met, so the tool blocks scrolling only
    // while it is being dragged.
    EXPECT_TRUE(project.scene->wantsAutoScroll());
}

TEST(CanvasModes, AssociationCandidatesAreUnfedFixturesOfTheExpectedType)
{
    ModesProject project;
    CanvasScenePrivate &record = project.record();
    // Without an association tool the expected type is all ones, the type of these items.
    CanvasFixture *unfed = project.addFixture(1);
    CanvasFixture *fed = project.addFixture(2);
    CanvasFixture *otherType = project.addFixture(3);
    otherType->setTemplate(FixTemplateKey(1, 2, 3));
    // The link runs from the data output of fixture 1 to fixture 2. So 2 is fed and drops out,
    // while 1 has only its output in use and remains a candidate.
    record.links.setLink(1, CanvasLink::DataOutput, 2, QPointF(0, 0), QPointF(10, 0), QPointF(0, 0), QPointF(10, 0));
    // Marked beforehand, so marking has to clear items that do not qualify and not just add marks
    // to the others.
    otherType->setState(CanvasFixture::AssociationCandidate);

    record.markAssociationCandidates(true);
    EXPECT_TRUE(unfed->state() & CanvasFixture::AssociationCandidate);
    EXPECT_FALSE(fed->state() & CanvasFixture::AssociationCandidate);
    EXPECT_FALSE(otherType->state() & CanvasFixture::AssociationCandidate);

    record.markAssociationCandidates(false);
    for (CanvasFixture *item : {unfed, fed, otherType})
        EXPECT_FALSE(item->state() & CanvasFixture::AssociationCandidate);

    // Entering the association mode marks, leaving clears.
    project.post({SM::addOnlineFixturesEvent, SM::associateStringEvent});
    EXPECT_TRUE(unfed->state() & CanvasFixture::AssociationCandidate);
    // This event ends the association directly, with no return to adding first, so the marks have
    // to go on this way out too.
    project.post({SM::finishOnlineFixturesEvent});
    EXPECT_FALSE(unfed->state() & CanvasFixture::AssociationCandidate);
}

TEST(CanvasModes, RecordingMarksAndTogglesTheGroupMask)
{
    ModesProject project;
    CanvasScenePrivate &record = project.record();
    PresetEditor editor;
    CanvasActiveArea area(&editor);
    project.scene->attachTools(nullptr, nullptr, nullptr, &area);
    // Recorded before the mode starts, so entering has to read a mask that already exists.
    editor.setGroupRecorded(7, true);
    CanvasFixture *inMask = project.addFixture(1, 7);
    CanvasFixture *otherGroup = project.addFixture(2, 8);
    CanvasFixture *ungrouped = project.addFixture(3);
    // Keeps only the two bits of recording, so that other state of an item cannot disturb the
    // comparisons.
    const auto bits = [](const CanvasFixture *item) {
        return item->state() & (CanvasFixture::RecordingPreset | CanvasFixture::GroupInPreset);
    };
    constexpr qint32 marked = CanvasFixture::RecordingPreset;
    constexpr qint32 both = CanvasFixture::RecordingPreset | CanvasFixture::GroupInPreset;

    project.post({SM::startRecordPresetEvent});
    EXPECT_EQ(bits(inMask), both);
    EXPECT_EQ(bits(otherGroup), marked);
    EXPECT_EQ(bits(ungrouped), marked);

    // A toggle changes the editor's set and the items together. 8 is not in {7} and is added; then
    // 7 is in {7, 8} and is removed. Items of other groups, or of none, keep their bits.
    record.togglePresetMaskGroup(8);
    EXPECT_EQ(editor.recordedGroups(), (std::set<unsigned>{7, 8}));
    EXPECT_EQ(bits(otherGroup), both);
    record.togglePresetMaskGroup(7);
    EXPECT_EQ(editor.recordedGroups(), (std::set<unsigned>{8}));
    EXPECT_EQ(bits(inMask), marked);
    EXPECT_EQ(bits(ungrouped), marked);

    // Leaving clears both bits, also on the item whose group was in the mask to the end.
    project.post({SM::finishRecordPresetEvent});
    for (const CanvasFixture *item : {inMask, otherGroup, ungrouped})
        EXPECT_EQ(bits(item), 0);
}

TEST(CanvasModes, MirelToolFollowsTheModeAndRemoteClients)
{
    ModesProject project;
    auto *tool = qobject_cast<MirelModeTool *>(project.scene->mirelModeTool());
    ASSERT_NE(tool, nullptr);
    QSignalSpy modes(tool, &MirelModeTool::emitMirelModeChange);
    project.scene->notifyMirelModeChange(2);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toInt(), 2);

    project.post({SM::enterMirelModeEvent});
    EXPECT_TRUE(tool->isActive());
    EXPECT_TRUE(tool->isFiltering());
    // A remote client connecting suspends the mode; its leaving ends the suspended mode.
    project.scene->onRemoteClientChanged(true);
    // Suspension is kept apart from plain inactivity, so the tool still knows that the remote
    // client was the cause.
    EXPECT_FALSE(tool->isActive());
    EXPECT_TRUE(tool->isSuspendedForRemote());
    EXPECT_FALSE(tool->isFiltering());
    // The client's leaving does not start the tool again; that takes a new entry into the mode.
    project.scene->onRemoteClientChanged(false);
    EXPECT_FALSE(tool->isActive());
    EXPECT_FALSE(tool->isFiltering());

    // The tool is already inactive and has to bear the exit event. Posting it makes the next enter
    // event a real entry.
    project.post({SM::exitMirelModeEvent});
    EXPECT_FALSE(tool->isActive());
    project.post({SM::enterMirelModeEvent});
    EXPECT_TRUE(tool->isFiltering());
    project.post({SM::exitMirelModeEvent});
    EXPECT_FALSE(tool->isActive());
    EXPECT_FALSE(tool->isFiltering());
}

/*
 * Drives a canvas scene through its interface modes and checks what each changes and puts back,
 * such as state, status tips, cursor and display mode. A StatesProject builds the scene's mode
 * states under its own state machine and attaches a view; events posted to that machine then
 * change the CanvasScenePrivate fields that the tests read. The rotate handle and active area
 * tests call the scene's functions directly instead. Idle, with a single status tip, is the
 * resting point.
 */
#include "widgets/tests/CanvasStatesTesting.h"

#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/CanvasToolTip.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/editing/UndoStack.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/PresetEditor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QAction>
#include <QState>
#include <QStatusTipEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using SM = StateMachine;
using State = CanvasScenePrivate::State;

using StatesProject = CanvasStatesProject<>;

} // namespace

TEST(CanvasStates, EachModeHangsAChildUnderItsMachineState)
{
    StatesProject project;
    // The map is keyed by the object name of the machine's state, and its value is the canvas's
    // own child of that state, so the child's parent must carry the key as its name.
    const auto &children = project.record().modeStates();
    for (const char *name : {"addOfflineFixtureState", "addOnlineFixtureState", "associateFixtureState",
                             "gridArrayState", "circleArrayState", "radialArrayState", "editTopologyState",
                             "mirelModeState", "recordPresetState", "colourPickerState"}) {
        SCOPED_TRACE(name);
        const auto found = children.find(QString::fromLatin1(name));
        ASSERT_NE(found, children.end());
        QState *child = found->second;
        ASSERT_NE(child->parentState(), nullptr);
        EXPECT_EQ(child->parentState()->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(child->childMode(), QState::ExclusiveStates);
        // children() would list outgoing transitions as well as nested states, because Qt parents
        // a transition to its source state; empty means a bare leaf.
        EXPECT_TRUE(child->children().isEmpty());
    }
}

TEST(CanvasStates, EnteringAndLeavingEveryModeRestoresTheCanvas)
{
    struct Case
    {
        const char *name;
        // Posted one by one, each processed before the next, so associating first enters the
        // network mode and then moves on from there.
        std::vector<int> enter;
        State inMode;
        // Total number of tips in the mode, not the number it adds: Idle already holds one, so 2
        // means one more than at rest.
        size_t tipsInMode;
        bool cursorInMode;
        // To be compared with the display mode 3 set before entering; recording a preset repeats 3
        // because it leaves the display alone.
        int displayInMode;
        // One event leaves even the modes reached in two steps: cancelTaskEvent ends the grid
        // array and the adding around it.
        std::vector<int> leave;
    };
    const std::vector<Case> cases = {
        {"add from library",
         {SM::addOfflineFixturesEvent},
         State::AddingOfflineFixtures,
         2,
         true,
         0,
         {SM::cancelTaskEvent}},
        {"add from network",
         {SM::addOnlineFixturesEvent},
         State::AddingOnlineFixtures,
         1,
         false,
         0,
         {SM::finishOnlineFixturesEvent}},
        {"associate",
         {SM::addOnlineFixturesEvent, SM::associateStringEvent},
         State::AssociatingFixtures,
         2,
         false,
         0,
         {SM::finishOnlineFixturesEvent}},
        {"grid array",
         {SM::addOfflineFixturesEvent, SM::startGridArrayEvent},
         State::AddingOfflineFixtures,
         3,
         true,
         0,
         {SM::cancelTaskEvent}},
        {"edit topology", {SM::editTopologyEvent}, State::EditingTopology, 2, false, 0, {SM::finishEditTopologyEvent}},
        {"seam adjustment", {SM::enterMirelModeEvent}, State::MirelMode, 2, false, 6, {SM::exitMirelModeEvent}},
        {"record preset",
         {SM::startRecordPresetEvent},
         State::RecordingPreset,
         2,
         false,
         3,
         {SM::finishRecordPresetEvent}},
        {"colour picker",
         {SM::startColourPickerEvent},
         State::PickingColour,
         1,
         false,
         7,
         {SM::finishColourPickerEvent}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StatesProject project;
        CanvasScenePrivate &record = project.record();
        // Video shown before: the placing modes switch to Edit and back.
        record.setDisplayMode(3);
        project.post(c.enter);
        EXPECT_EQ(record.state, c.inMode);
        EXPECT_EQ(record.statusTips.size(), c.tipsInMode);
        EXPECT_EQ(record.cursorSet, c.cursorInMode);
        EXPECT_EQ(record.displayMode, c.displayInMode);
        project.post(c.leave);
        EXPECT_EQ(record.state, State::Idle);
        EXPECT_EQ(record.statusTips.size(), 1u);
        EXPECT_FALSE(record.cursorSet);
        // Qt sets this attribute while a widget has a cursor of its own, so this checks the view
        // itself and not just the cursorSet flag.
        EXPECT_FALSE(project.view.testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(record.displayMode, 3);
        EXPECT_EQ(record.stateBeforePreset, State::Idle);
    }
}

TEST(CanvasStates, RecordingAPresetWhileAddingReturnsToAdding)
{
    StatesProject project;
    CanvasScenePrivate &record = project.record();
    project.post({SM::addOfflineFixturesEvent});
    ASSERT_EQ(record.state, State::AddingOfflineFixtures);
    // Recording interrupts the adding mode instead of ending it, so the earlier state is
    // remembered and its tip stays counted: 1 tip at Idle, 2 while adding, 3 while recording, then
    // 2 again.
    project.post({SM::startRecordPresetEvent});
    EXPECT_EQ(record.state, State::RecordingPreset);
    EXPECT_EQ(record.stateBeforePreset, State::AddingOfflineFixtures);
    EXPECT_EQ(record.statusTips.size(), 3u);
    project.post({SM::finishRecordPresetEvent});
    EXPECT_EQ(record.state, State::AddingOfflineFixtures);
    EXPECT_EQ(record.stateBeforePreset, State::Idle);
    EXPECT_EQ(record.statusTips.size(), 2u);
}

TEST(CanvasStates, SeamAdjustmentRestoresTopologyAsItWas)
{
    // Both starting values matter: with true alone, code that simply showed the topology on
    // leaving would pass.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        StatesProject project;
        CanvasScenePrivate &record = project.record();
        record.setTopologyVisible(shown);
        project.post({SM::enterMirelModeEvent});
        EXPECT_FALSE(record.topologyVisible);
        project.post({SM::exitMirelModeEvent});
        EXPECT_EQ(record.topologyVisible, shown);
    }
}

TEST(CanvasStates, DisplayModeChosenMeanwhileStays)
{
    StatesProject project;
    CanvasScenePrivate &record = project.record();
    record.setDisplayMode(2);
    project.post({SM::addOfflineFixturesEvent});
    EXPECT_EQ(record.displayMode, 0);
    // A display mode chosen during the placing mode wins over the remembered one: 2 becomes 0 on
    // entry, 1 is set here, and leaving keeps 1 instead of going back to 2.
    record.setDisplayMode(1);
    project.post({SM::cancelTaskEvent});
    EXPECT_EQ(record.displayMode, 1);
}

TEST(CanvasStates, LeavingIdleHidesTheRotateHandleExceptForPlainGestures)
{
    ActionManager *actions = ActionManager::instance();
    ASSERT_NE(actions, nullptr);
    QAction *rotate = actions->action(ActionManager::RotateSelection);
    ASSERT_NE(rotate, nullptr);
    // setChecked has no effect on an action that isn't checkable, so without this the rows could
    // not start from a checked handle.
    rotate->setCheckable(true);
    StatesProject project;
    CanvasScenePrivate &record = project.record();
    struct Case
    {
        State from;
        State to;
        // Whether the action must still be checked after the change. The last two rows start
        // outside Idle and keep it, although the same targets reached from Idle clear it.
        bool keeps;
    };
    const Case cases[] = {
        {State::Idle, State::SelectingRect, true},
        {State::Idle, State::ZoomingRect, true},
        {State::Idle, State::MovingSelection, true},
        {State::Idle, State::CopyingSelection, false},
        {State::Idle, State::MovingGroupAnchor, false},
        {State::Idle, State::PressedWithoutDrag, false},
        {State::Idle, State::EditingActiveArea, false},
        {State::Idle, State::EditingTopology, false},
        {State::Idle, State::RecordingPreset, false},
        {State::MovingSelection, State::CopyingSelection, true},
        {State::AddingOfflineFixtures, State::RecordingPreset, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " to " + std::to_string(int(c.to)));
        // Written straight to the field, so that setting up the row runs none of setState's own
        // work.
        record.state = c.from;
        record.stateBeforePreset = State::Idle;
        rotate->setChecked(true);
        record.setState(c.to);
        EXPECT_EQ(rotate->isChecked(), c.keeps);
    }
    ActionManager::destroyInstance();
}

TEST(CanvasStates, ActiveAreaEditKeepsTheRatioAsTheLockSays)
{
    using Lock = AspectRatioLock;
    struct Case
    {
        const char *name;
        Lock lock;
        int handle;
        bool ctrl;
        Lock lockWhileEditing;
        // The row names explain the handle numbers: 1 is the top edge, 2 the left edge, 3 the move
        // handle, 6 the bottom-left corner and 9 the top-right. A fixed ratio turns an edge into a
        // corner, as width and height must then change together.
        int editedHandle;
        bool tip;
        // 160 / 100 = 1.6 from the rectangle set below, unless a fixed lock such as 16:9 supplies
        // its own ratio.
        double ratio;
    };
    const std::vector<Case> cases = {
        {"free corner keeps the ratio", Lock::Free, 12, false, Lock::KeepReference, 12, true, 16.0 / 10.0},
        {"Ctrl keeps a corner free", Lock::Free, 9, true, Lock::Free, 9, true, 16.0 / 10.0},
        {"free edge", Lock::Free, 1, false, Lock::Free, 1, false, 16.0 / 10.0},
        {"the user's kept ratio", Lock::KeepReference, 6, false, Lock::KeepReference, 6, true, 16.0 / 10.0},
        {"16:9 top edge edits the top-right corner", Lock::SixteenByNine, 1, false, Lock::SixteenByNine, 9, false,
         16.0 / 9.0},
        {"4:3 left edge edits the bottom-left corner", Lock::FourByThree, 2, false, Lock::FourByThree, 6, false,
         4.0 / 3.0},
        {"move handle", Lock::Free, 3, false, Lock::Free, 3, false, 16.0 / 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StatesProject project;
        PresetEditor editor;
        editor.setAspectRatioLock(c.lock);
        CanvasActiveArea area(&editor);
        area.setActiveRects(QRectF(10, 20, 160, 100), QRect(10, 20, 160, 100));
        project.scene->attachTools(nullptr, nullptr, nullptr, &area);
        CanvasScenePrivate &record = project.record();
        record.activeAreaHandle = c.handle;
        record.startActiveAreaEdit(c.ctrl);
        EXPECT_EQ(record.state, State::EditingActiveArea);
        // The editor's lock can change for the length of the edit: a free corner turns Free into
        // KeepReference, and ending the edit must put Free back.
        EXPECT_EQ(editor.aspectRatioLock(), c.lockWhileEditing);
        EXPECT_EQ(record.activeAreaHandle, c.editedHandle);
        EXPECT_DOUBLE_EQ(record.aspectRatio, c.ratio);
        EXPECT_EQ(record.statusTips.size(), c.tip ? 2u : 1u);
        EXPECT_TRUE(record.dragToolTip->isVisible());
        EXPECT_EQ(record.dragToolTip->text(), QStringLiteral("10px, 20px"));
        EXPECT_EQ(record.sizeToolTip->text(), QStringLiteral("160px x 100px"));
        // The size tip sits at the bottom-right corner: 10 + 160 = 170 and 20 + 100 = 120.
        EXPECT_EQ(record.sizeToolTip->pos(), QPointF(170, 120));
        if (c.handle == 3) {
            EXPECT_EQ(project.view.cursor().shape(), Qt::ClosedHandCursor);
        }
        record.endActiveAreaEdit();
        EXPECT_EQ(record.state, State::Idle);
        EXPECT_EQ(editor.aspectRatioLock(), c.lock);
        EXPECT_EQ(record.statusTips.size(), 1u);
        EXPECT_FALSE(record.dragToolTip->isVisible());
        EXPECT_FALSE(record.sizeToolTip->isVisible());
        if (c.handle == 3) {
            EXPECT_EQ(project.view.cursor().shape(), Qt::OpenHandCursor);
        }
    }
}

/*
 * Drives the preset tool's actions and the video eyedropper together with a real preset editor and
 * state machine. Actions and events are queued in the machine, so a test processes pending events
 * before it looks at the resulting state. Control runs both ways: an action changes the editor,
 * and a change in the editor updates which actions are checked or visible. For the eyedropper, the
 * test plays the engine: it completes the snapshot request in the archive and passes the change on
 * by hand. The actions are reached through static functions, without going through the tool or
 * dropper object.
 */
#include "appengine/editing/UndoStack.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/PresetEditor.h"
#include "appengine/tools/PresetTool.h"
#include "appengine/tools/VideoFrameEyeDropper.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectChangeSignal.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace preset_tools_test {

using namespace command_test;

// Builds a platform from bare bit masks, so a test can switch one feature or low latency
// restriction on without depending on a real model.
std::shared_ptr<OrlenPlatformDefinition> definition(quint64 features, quint64 lowLatencyRestrictions = 0)
{
    auto made = std::make_shared<OrlenPlatformDefinition>();
    made->features = features;
    made->lowLatencyRestrictions = lowLatencyRestrictions;
    return made;
}

// The editor, a running state machine, the tool and the dropper over the small project with a
// video snapshot state and video properties.
class PresetToolsTest : public ::testing::Test
{
protected:
    PresetToolsTest()
    {
        // Stored under its well-known id, so that videoSnapshotStateRef finds it.
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
        // Lets the machine settle in its starting states before a test posts anything.
        machine.processPendingEvents();
        // Maps the scene area from (100, 50) to (300, 150) onto the full 1920 x 1080 frame. The
        // picks below are computed from these numbers.
        activeArea.setActiveRects(QRectF(100, 50, 200, 100), QRect(0, 0, 1920, 1080));
    }
    ~PresetToolsTest() override { NotificationController::clearAll(); }

    void post(int type)
    {
        // Posting only queues the event; the states change when the queue is processed.
        machine.post(type);
        machine.processPendingEvents();
    }
    // Asks the state machine and not the dropper, so the tests can compare the two.
    bool picking() const { return machine.configuration().contains(machine.colourPickerState()); }
    const VideoSnapshotState &snapshot() const
    {
        // The static pointer keeps the object alive behind the returned reference. The next call
        // replaces it, so a reference must not be kept across calls.
        static Archive::ConstObjectPtr held;
        held = Archive::getObject(videoSnapshotStateRef);
        return *held.as<VideoSnapshotState>();
    }
    // The engine answers the request with the image.
    void deliver(const QImage &image)
    {
        // The state is read before and after the edit because the change signal carries both
        // versions.
        const Archive::ConstObjectPtr before = Archive::getObject(videoSnapshotStateRef);
        commitEdit([&] {
            const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
            edited.as<VideoSnapshotState>()->complete(image, VideoSnapshotState::JpegFormat);
        });
        const Archive::ConstObjectPtr after = Archive::getObject(videoSnapshotStateRef);
        // The dropper is called directly here, with the new object ahead of the old one.
        dropper.onVideoSnapshotChanged(Archive::ObjectChangeSignal(Archive::currentDatabaseId(), MISC_STATE_ARRAY_ID,
                                                                   videoSnapshotStateRef.objectId, after, before));
    }

    // Later members hold pointers to earlier ones, so this order matters for both construction and
    // destruction.
    SmallProject project;
    CommandHarness harness;
    UndoStack undoStack{12u};
    PanelTopology topology;
    StateMachine machine{&undoStack, &topology};
    PresetEditor editor;
    PresetTool tool{&editor, &machine};
    CanvasActiveArea activeArea{&editor};
    VideoFrameEyeDropper dropper{&machine, &editor, &activeArea};
};

TEST_F(PresetToolsTest, MaskTogglesFollowAndSetTheKinds)
{
    tool.setPlatformDefinition(definition(PresetEditor::SpectrelFeature));
    // 23 is 16 + 4 + 2 + 1. The steps below show 2 as the position bit and 16 as the Spectrel bit.
    editor.setKinds(PresetEditor::Kinds(23));
    post(StateMachine::startRecordPresetEvent);
    EXPECT_TRUE(editor.isRecording());
    EXPECT_TRUE(PresetTool::positionMaskAction()->isVisible());
    EXPECT_TRUE(PresetTool::spectrelMaskAction()->isVisible());
    EXPECT_TRUE(NotificationController::contains(PresetEditor::notificationId()));

    PresetTool::positionMaskAction()->trigger();
    // Clearing the position bit gives 23 - 2 = 21, and the notification goes away; setting it
    // again restores both.
    EXPECT_EQ(int(editor.kinds()), 21);
    EXPECT_FALSE(NotificationController::contains(PresetEditor::notificationId()));
    PresetTool::positionMaskAction()->trigger();
    EXPECT_EQ(int(editor.kinds()), 23);
    EXPECT_TRUE(NotificationController::contains(PresetEditor::notificationId()));

    post(StateMachine::enterSpectrelModeEvent);
    // Spectrel mode narrows the kinds to bit 16 alone, and the checked state of the actions
    // follows. Leaving the mode must bring back the earlier 23.
    EXPECT_EQ(int(editor.kinds()), 16);
    EXPECT_TRUE(PresetTool::spectrelMaskAction()->isChecked());
    EXPECT_FALSE(PresetTool::colourMaskAction()->isChecked());
    EXPECT_FALSE(PresetTool::positionMaskAction()->isChecked());
    post(StateMachine::exitSpectrelModeEvent);
    EXPECT_EQ(int(editor.kinds()), 23);
    EXPECT_TRUE(PresetTool::colourMaskAction()->isChecked());

    post(StateMachine::finishRecordPresetEvent);
    EXPECT_FALSE(editor.isRecording());
    EXPECT_FALSE(PresetTool::positionMaskAction()->isVisible());
    EXPECT_FALSE(NotificationController::contains(PresetEditor::notificationId()));
}

TEST_F(PresetToolsTest, WithoutSpectrelTheMaskStaysHidden)
{
    tool.setPlatformDefinition(definition(0));
    // The tool and the editor each take their own definition, so both must be told that the
    // feature is missing. The kinds are then 7, which is 4 + 2 + 1 without bit 16.
    editor.setPlatformDefinition(definition(0));
    EXPECT_EQ(int(editor.kinds()), 7);
    post(StateMachine::startRecordPresetEvent);
    EXPECT_TRUE(PresetTool::videoMaskAction()->isVisible());
    EXPECT_FALSE(PresetTool::spectrelMaskAction()->isVisible());
}

TEST_F(PresetToolsTest, AspectChoiceAndItsSynchronisation)
{
    PresetTool::fourByThreeAction()->trigger();
    EXPECT_EQ(editor.aspectRatioLock(), AspectRatioLock::FourByThree);
    PresetTool::sixteenByNineAction()->trigger();
    EXPECT_EQ(editor.aspectRatioLock(), AspectRatioLock::SixteenByNine);

    // KeepReference belongs to none of the three actions, so all of them must end up unchecked.
    editor.setActiveAreaAndLock(AspectRatioLock::KeepReference, QRect(0, 0, 100, 100), 6);
    EXPECT_FALSE(PresetTool::freeAspectAction()->isChecked());
    EXPECT_FALSE(PresetTool::fourByThreeAction()->isChecked());
    EXPECT_FALSE(PresetTool::sixteenByNineAction()->isChecked());
    // Set in the editor and not through the action, which shows that the check mark follows the
    // editor.
    editor.setAspectRatioLock(AspectRatioLock::Free);
    EXPECT_TRUE(PresetTool::freeAspectAction()->isChecked());
}

TEST_F(PresetToolsTest, SelectionGoesToTheEditorFixturesFirst)
{
    ZentavoSelectionManager *selection = ZentavoSelectionManager::createInstance(nullptr, &topology);
    selection->select(ZentavoSelectionManager::Groups, idSet({project.groupA}), SelectionManager::Select);
    // Called by hand, as the test passes on the selection change itself.
    tool.handleSelectionChange();
    EXPECT_EQ(editor.selectionType(), 3);
    // The test does not clear the group first. The editor must move from type 3, groups, to type
    // 2, fixtures.
    selection->select(ZentavoSelectionManager::Fixtures, idSet({project.fixtures[0]}), SelectionManager::Select);
    tool.handleSelectionChange();
    EXPECT_EQ(editor.selectionType(), 2);
    selection->clear(SelectionManager::AllTypes);
    tool.handleSelectionChange();
    EXPECT_EQ(editor.selectionType(), -1);
    // The manager is a global instance and has to go before the next test. The checks above do not
    // stop the test on failure, so this line is still reached.
    ZentavoSelectionManager::destroyInstance();
}

TEST_F(PresetToolsTest, DropperActionsFollowLockAndLowLatency)
{
    QAction *source = VideoFrameEyeDropper::sourceAction();
    // Without a locked input there is no picture to pick from, so the action starts disabled.
    EXPECT_FALSE(source->isEnabled());
    dropper.setInputLocked(true);
    EXPECT_TRUE(source->isEnabled());
    EXPECT_EQ(source->toolTip(), "Pick source colour from video");

    // Low latency takes frame capture away on this model.
    dropper.setPlatform(definition(0, 0x4000), false);
    // Restriction and low latency together disable the actions; neither is enough alone. Below, a
    // definition without the restriction enables them again while low latency stays on.
    dropper.setLowLatency(true);
    EXPECT_FALSE(source->isEnabled());
    EXPECT_FALSE(VideoFrameEyeDropper::targetAction()->isEnabled());
    EXPECT_EQ(source->toolTip(), "The eyedropper is unavailable in Low Latency mode");
    EXPECT_EQ(VideoFrameEyeDropper::targetAction()->statusTip(), "The eyedropper is unavailable in Low Latency mode");
    dropper.setPlatform(definition(0, 0), false);
    EXPECT_TRUE(source->isEnabled());
    EXPECT_EQ(VideoFrameEyeDropper::targetAction()->toolTip(), "Pick target colour from video");
}

TEST_F(PresetToolsTest, PickingASourceColourFromTheFrame)
{
    dropper.setInputLocked(true);
    // Checking the action only asks for picking; the state is entered when the machine processes
    // its events.
    VideoFrameEyeDropper::sourceAction()->setChecked(true);
    machine.processPendingEvents();
    ASSERT_TRUE(picking());
    EXPECT_EQ(snapshot().request, VideoSnapshotState::TwoAreas);
    EXPECT_EQ(snapshot().firstArea, QRect(0, 0, 1920, 1080));
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);

    // Left half red, right half blue; 1920 x 1080 over the 200 x 100 scene area at (100, 50).
    QImage frame(1920, 1080, QImage::Format_RGB32);
    // The whole frame is blue first, then columns 0 to 959 are overwritten with red.
    frame.fill(Qt::blue);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 960; ++x)
            frame.setPixel(x, y, qRgb(255, 0, 0));
    // The frame has to arrive before a pick, as the colour is read from it.
    deliver(frame);
    ASSERT_FALSE(dropper.frame().isNull());

    dropper.pick(QPointF(300, 80)); // u = 1: on the right edge, nothing
    EXPECT_TRUE(picking());
    EXPECT_EQ(editor.target(), 0u);
    // u = (150 - 100) / 200 = 0.25 and v = (60 - 50) / 100 = 0.1, which is about column 480 and
    // row 108, well inside the red half.
    dropper.pick(QPointF(150, 60));
    machine.processPendingEvents();
    EXPECT_EQ(editor.colourReplace().source, QColor(255, 0, 0));
    EXPECT_FALSE(picking());
    // A successful pick undoes everything picking set up: mode, frame, request, cursor and the
    // checked action.
    EXPECT_EQ(dropper.mode(), VideoFrameEyeDropper::NotPicking);
    EXPECT_TRUE(dropper.frame().isNull());
    EXPECT_EQ(snapshot().request, VideoSnapshotState::NoRequest);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(VideoFrameEyeDropper::sourceAction()->isChecked());
}

TEST_F(PresetToolsTest, TargetSwitchKeysAndClicksOutside)
{
    dropper.setInputLocked(true);
    VideoFrameEyeDropper::sourceAction()->setChecked(true);
    machine.processPendingEvents();
    // Switching from source to target stays in the picking state and changes only the mode, and
    // the source action is unchecked.
    VideoFrameEyeDropper::targetAction()->setChecked(true);
    machine.processPendingEvents();
    EXPECT_TRUE(picking());
    EXPECT_EQ(dropper.mode(), VideoFrameEyeDropper::PickingTarget);
    EXPECT_FALSE(VideoFrameEyeDropper::sourceAction()->isChecked());

    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    // Shift is passed on and does not end picking, unlike the A key below, which is consumed and
    // ends it.
    EXPECT_FALSE(dropper.filterEvent(nullptr, &shift));
    machine.processPendingEvents();
    EXPECT_TRUE(picking());

    QImage frame(4, 4, QImage::Format_RGB32);
    frame.fill(qRgb(10, 20, 30));
    deliver(frame);
    dropper.pick(QPointF(99.4, 60)); // rounds to 99: outside, picking ends without a colour
    machine.processPendingEvents();
    EXPECT_FALSE(picking());
    // The frame is one colour throughout, so any pick inside the area would have changed the
    // target from its default.
    EXPECT_EQ(editor.colourReplace().target, ColourReplace().target);

    VideoFrameEyeDropper::targetAction()->setChecked(true);
    machine.processPendingEvents();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(dropper.filterEvent(nullptr, &key));
    machine.processPendingEvents();
    EXPECT_FALSE(picking());

    // Low latency switched on while picking ends it on a model that cannot capture in it.
    dropper.setPlatform(definition(0, 0x4000), false);
    // Low latency is still off, so picking can start despite the restriction.
    VideoFrameEyeDropper::targetAction()->setChecked(true);
    machine.processPendingEvents();
    ASSERT_TRUE(picking());
    dropper.setLowLatency(true);
    machine.processPendingEvents();
    EXPECT_FALSE(picking());
}

TEST_F(PresetToolsTest, APendingRequestOfAnotherStaysAsItIs)
{
    // Places another user's request for one area in the archive before the dropper starts.
    commitEdit([] {
        const Archive::ObjectPtr edited = Archive::editObject(videoSnapshotStateRef);
        edited.as<VideoSnapshotState>()->requestArea(QRect(1, 2, 3, 4));
    });
    dropper.setInputLocked(true);
    VideoFrameEyeDropper::sourceAction()->setChecked(true);
    machine.processPendingEvents();
    EXPECT_TRUE(picking());
    // Picking begins, but the dropper does not replace the waiting request with its own for two
    // areas.
    EXPECT_EQ(snapshot().request, VideoSnapshotState::OneArea);
    EXPECT_EQ(snapshot().firstArea, QRect(1, 2, 3, 4));
    // A snapshot while not picking is ignored.
    VideoFrameEyeDropper::sourceAction()->setChecked(false);
    machine.processPendingEvents();
    EXPECT_FALSE(picking());
    // The image itself is not null, so an empty dropper frame shows that the delivery was ignored.
    deliver(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_TRUE(dropper.frame().isNull());
}

} // namespace preset_tools_test

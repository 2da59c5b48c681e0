// The blackout, freeze and fallback-frame models: live switches written straight into
// VideoModeState, the undoable fade time and fallback edits, and stacking.
#include "property_models/BlackoutPropertyModel.h"
#include "property_models/FallbackFramePropertyModel.h"
#include "property_models/FreezePropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "commands/StillImageCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace property_model_test {
namespace {

using command_test::commitEdit;

const VideoModeState &videoMode()
{
    static Archive::ConstObjectPtr holder;
    holder = Archive::getObject(videoModeStateRef);
    return *holder.as<VideoModeState>();
}

class OutputSwitchTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = std::make_unique<command_test::FrameStoreProject>();
        project->add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
        return project;
    }

    static void setVideoMode(bool blackout, bool freeze, bool fallback = false)
    {
        commitEdit([&] {
            auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
            state->blackout = blackout;
            state->freeze = freeze;
            state->fallbackFlag = fallback;
        });
    }

    static void setStacking(StackingMode mode, StackGroup group, bool active)
    {
        commitEdit([&] {
            Archive::editObject(stackingPropertiesRef).as<StackingProperties>()->mode = mode;
            Archive::editObject(stackingMemberStateRef)
                .as<StackingMemberState>()
                ->setStackGroupActive(int(group), active);
        });
    }

    VarroPlatformDefinition varro;
    CaskoPlatformDefinition casko;
};

// Both switches: the toggle writes its flag in one transaction of its own, adds no undo step,
// and follows the project without writing back.
TEST_F(OutputSwitchTest, TogglesWriteVideoModeStateDirectly)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    FreezePropertyModel freeze(nullptr);
    ObjectFollower follower(videoModeStateRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.videoModeStateChanged(change);
        freeze.videoModeStateChanged(change);
    });
    blackout.refresh();
    freeze.refresh();
    QAction *blackoutToggle = blackout.action(0);
    QAction *freezeToggle = freeze.action(0);
    ASSERT_TRUE(blackoutToggle && freezeToggle);
    EXPECT_EQ(blackoutToggle->objectName(), "blackoutToggle");
    EXPECT_EQ(freezeToggle->objectName(), "freezeToggle");
    EXPECT_TRUE(blackoutToggle->isCheckable());
    EXPECT_EQ(blackout.action(1), nullptr);
    EXPECT_EQ(freeze.action(1), nullptr);
    EXPECT_EQ(blackoutToggle->text(), "Blackout");
    EXPECT_EQ(blackoutToggle->toolTip(), "Enable Blackout");
    EXPECT_EQ(freezeToggle->toolTip(), "Enable Freeze");
    EXPECT_EQ(blackout.title(), "Blackout");
    EXPECT_EQ(freeze.title(), "Freeze");

    Archive::ArrayTransponder misc(MISC_STATE_ARRAY_ID);
    int commits = 0;
    QObject::connect(&misc, &Archive::ArrayTransponder::arrayChanged, [&] { ++commits; });

    blackoutToggle->trigger();
    EXPECT_TRUE(videoMode().blackout);
    EXPECT_FALSE(videoMode().freeze);
    EXPECT_EQ(commits, 1);
    freezeToggle->trigger();
    EXPECT_TRUE(videoMode().freeze);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(harness.stack().count(), 0);

    // Setting the current flag writes nothing.
    blackout.setBlackoutEnabled(true);
    freeze.setFreezeEnabled(true);
    EXPECT_EQ(commits, 2);

    // The project switches both off: the toggles follow, and their toggled signals write nothing.
    setVideoMode(false, false);
    EXPECT_EQ(commits, 3);
    EXPECT_FALSE(blackoutToggle->isChecked());
    EXPECT_FALSE(freezeToggle->isChecked());
    setVideoMode(true, false);
    EXPECT_TRUE(blackoutToggle->isChecked());
    EXPECT_EQ(commits, 4);
    EXPECT_TRUE(videoMode().blackout);
    EXPECT_EQ(harness.stack().count(), 0);
}

// A write that the database refuses leaves the toggle showing what the output shows, with one log
// line and no second write.
TEST_F(OutputSwitchTest, AFailedWriteShowsTheStoredFlagAgain)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    FreezePropertyModel freeze(nullptr);
    blackout.refresh();
    freeze.refresh();
    for (QAction *toggle : {blackout.action(0), freeze.action(0)}) {
        SCOPED_TRACE(toggle->objectName().toStdString());
        testing_support::LogCapture log;
        {
            // The thread's open transaction makes the switch's own transaction fail.
            Archive::EditTransaction blocking;
            toggle->trigger();
        }
        EXPECT_FALSE(toggle->isChecked());
        EXPECT_FALSE(videoMode().blackout);
        EXPECT_FALSE(videoMode().freeze);
        int failures = 0;
        for (const std::string &line : log.lines())
            failures += line.find("could not be switched on") != std::string::npos;
        EXPECT_EQ(failures, 1) << log.text();
    }
}

TEST_F(OutputSwitchTest, FadeTimeIsOneUndoStep)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    SignalRecord record(blackout);
    ObjectFollower follower(projectPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.projectPropertiesChanged(change);
    });
    blackout.refresh();
    // A new project's 2 tenths.
    EXPECT_EQ(record.take(), "v4=0.2");
    EXPECT_EQ(blackout.value(4).userType(), int(QMetaType::Float));

    EXPECT_TRUE(blackout.setValue(4, 2.5));
    EXPECT_EQ(record.take(), "v4=2.5");
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().undoText(), "Set Blackout Fade Time");
    harness.stack().undo();
    EXPECT_EQ(record.take(), "v4=0.2");
    harness.stack().redo();
    EXPECT_EQ(record.take(), "v4=2.5");

    // Not numbers, times the stored tenths cannot hold, and the stored time are refused.
    for (const QVariant &value :
         {QVariant(), QVariant(QStringLiteral("soon")), QVariant(-0.1), QVariant(25.6), QVariant(2.5)})
        EXPECT_FALSE(blackout.setValue(4, value)) << value.toString().toStdString();
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(record.take(), "");

    // The switch is not undone with it.
    blackout.action(0)->trigger();
    harness.stack().undo();
    EXPECT_TRUE(videoMode().blackout);
}

TEST_F(OutputSwitchTest, PropertiesAndFlags)
{
    BlackoutPropertyModel varroBlackout(varro, nullptr);
    BlackoutPropertyModel caskoBlackout(casko, nullptr);
    FreezePropertyModel freeze(nullptr);
    EXPECT_EQ(varroBlackout.flags(4), AbstractPropertyModel::Flags(3));
    // Without the fade the property is hidden but still answers.
    EXPECT_EQ(caskoBlackout.flags(4), AbstractPropertyModel::Flags(1));
    caskoBlackout.refresh();
    EXPECT_EQ(text(caskoBlackout.value(4)), "0.2");
    EXPECT_EQ(text(freeze.value(4)), "-");
    EXPECT_FALSE(freeze.setValue(4, 1.0));
    EXPECT_EQ(text(varroBlackout.value(0)), "0");
    EXPECT_EQ(text(freeze.value(0)), "1");
    for (int id : {0, 1, 3, 5, 99}) {
        EXPECT_FALSE(varroBlackout.setValue(id, true)) << id;
        EXPECT_FALSE(freeze.setValue(id, true)) << id;
    }
}

// A follower (mode member, its group active) keeps the flags, and its switches are disabled
// while the leader drives them.
TEST_F(OutputSwitchTest, FollowersCannotSwitch)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    FreezePropertyModel freeze(nullptr);
    ObjectFollower properties(stackingPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.stackingPropertiesChanged(change);
        freeze.stackingPropertiesChanged(change);
    });
    ObjectFollower member(stackingMemberStateRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.stackingMemberStateChanged(change);
        freeze.stackingMemberStateChanged(change);
    });
    blackout.refresh();
    freeze.refresh();
    EXPECT_TRUE(blackout.action(0)->isEnabled());

    setStacking(StackingMode::Member, StackGroup::Blackout, true);
    EXPECT_TRUE(blackout.isStackFollower());
    EXPECT_FALSE(blackout.action(0)->isEnabled());
    EXPECT_TRUE(freeze.action(0)->isEnabled());
    for (int id : {0, 4})
        EXPECT_EQ(blackout.flags(id), AbstractPropertyModel::Flags(3)) << id;
    blackout.action(0)->trigger();
    EXPECT_FALSE(videoMode().blackout);

    // The leader's writes still reach the switch.
    setVideoMode(true, false);
    blackout.refresh();
    EXPECT_TRUE(blackout.action(0)->isChecked());

    setStacking(StackingMode::Leader, StackGroup::Blackout, true);
    EXPECT_TRUE(blackout.action(0)->isEnabled());
}

TEST_F(OutputSwitchTest, RefreshReadsANewProject)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    FreezePropertyModel freeze(nullptr);
    setVideoMode(true, true);
    commitEdit([] { Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->blackoutFadeTime = 25; });
    setStacking(StackingMode::Leader, StackGroup::Freeze, false);
    SignalRecord record(blackout);
    blackout.refresh();
    freeze.refresh();
    EXPECT_TRUE(blackout.action(0)->isChecked());
    EXPECT_TRUE(freeze.action(0)->isChecked());
    EXPECT_EQ(record.take(), "v1=2 v4=2.5");
    EXPECT_EQ(text(freeze.value(1)), "2");
    EXPECT_TRUE(videoMode().blackout);
}

// The switch as the tile and panel show it: a tool bar button that carries the action's name,
// follows the project and, for a follower, takes no clicks.
TEST_F(OutputSwitchTest, ToggleWidgetInAToolBar)
{
    BlackoutPropertyModel model(varro, nullptr);
    ObjectFollower mode(videoModeStateRef,
                        [&](const Archive::ObjectChangeSignal &change) { model.videoModeStateChanged(change); });
    ObjectFollower member(stackingMemberStateRef,
                          [&](const Archive::ObjectChangeSignal &change) { model.stackingMemberStateChanged(change); });
    ObjectFollower properties(stackingPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        model.stackingPropertiesChanged(change);
    });
    model.refresh();
    QToolBar bar;
    bar.addAction(model.action(0));
    bar.resize(200, 60);
    bar.show();
    auto *button = bar.findChild<QToolButton *>(QStringLiteral("blackoutToggle"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    const QImage before = Grabs::image(bar.grab());

    setVideoMode(true, false);
    EXPECT_TRUE(button->isChecked());
    const QImage after = Grabs::image(bar.grab());
    if (after == before)
        ADD_FAILURE() << "the switched-on button looks the same: "
                      << Grabs::keep(after, "blackoutToggleOn").toStdString();

    // A click switches the output.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(videoMode().blackout);
    EXPECT_FALSE(button->isChecked());

    // A follower's button is disabled and ignores the click.
    setStacking(StackingMode::Member, StackGroup::Blackout, true);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(videoMode().blackout);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(harness.stack().count(), 0);
}

class FallbackFrameTest : public OutputSwitchTest
{
protected:
    static void setFallback(bool enabled, quint32 frame)
    {
        commitEdit([&] {
            auto *fallback = Archive::editObject(fallbackFrameRef).as<FallbackFrame>();
            fallback->enabled = enabled;
            fallback->frame = frame;
        });
    }
};

TEST_F(FallbackFrameTest, FollowsTheProjectInChangeOrder)
{
    FallbackFramePropertyModel model(nullptr);
    ObjectFollower fallback(fallbackFrameRef,
                            [&](const Archive::ObjectChangeSignal &change) { model.fallbackFrameChanged(change); });
    ObjectFollower mode(videoModeStateRef,
                        [&](const Archive::ObjectChangeSignal &change) { model.videoModeStateChanged(change); });
    SignalRecord record(model);
    model.refresh();
    EXPECT_EQ(text(model.value(4)) + " " + text(model.value(5)) + " " + text(model.value(6)), "false 4294967295 false");
    EXPECT_EQ(record.take(), "");
    EXPECT_EQ(model.title(), "Fallback Frame");
    EXPECT_EQ(model.action(0)->text(), "Enable Fallback Frame");
    EXPECT_EQ(model.action(0)->toolTip(), "Enable the fallback frame");
    EXPECT_EQ(model.action(1), nullptr);
    EXPECT_EQ(text(model.value(0)), "3");

    // The frame only: id 5 alone, the toggle untouched.
    setFallback(false, 4);
    EXPECT_EQ(record.take(), "v5=4");
    EXPECT_FALSE(model.action(0)->isChecked());
    // Enabling only: id 4 alone, the toggle set without a command.
    setFallback(true, 4);
    EXPECT_EQ(record.take(), "v4=true");
    EXPECT_TRUE(model.action(0)->isChecked());
    EXPECT_EQ(harness.stack().count(), 0);
    // The active state follows VideoModeState only.
    setVideoMode(false, false, true);
    EXPECT_EQ(record.take(), "v6=true");
    EXPECT_FALSE(model.setValue(6, false));
    setVideoMode(false, false, true);
    EXPECT_EQ(record.take(), "");
}

TEST_F(FallbackFrameTest, EditsAreUndoable)
{
    const Archive::ObjectId frame = command_test::storeCommittedFrame(1);
    FallbackFramePropertyModel model(nullptr);
    ObjectFollower fallback(fallbackFrameRef,
                            [&](const Archive::ObjectChangeSignal &change) { model.fallbackFrameChanged(change); });
    model.refresh();

    // A number as text requests that frame; choosing it also enables the fallback.
    EXPECT_TRUE(model.setValue(5, QString::number(frame)));
    EXPECT_EQ(harness.stack().undoText(), "Set Fallback Frame");
    EXPECT_EQ(text(model.value(5)), std::to_string(frame));
    EXPECT_EQ(text(model.value(4)), "true");
    harness.stack().undo();
    EXPECT_EQ(text(model.value(5)), "4294967295");
    EXPECT_EQ(text(model.value(4)), "false");

    // A value that does not convert requests frame 0: here the stored frame itself.
    ASSERT_EQ(frame, 0u);
    EXPECT_TRUE(model.setValue(5, QStringLiteral("none")));
    EXPECT_EQ(text(model.value(5)), "0");

    EXPECT_TRUE(model.setValue(4, false));
    EXPECT_EQ(harness.stack().undoText(), "Set fallback frame enabled");
    EXPECT_FALSE(model.action(0)->isChecked());
    // The toggle builds the same command.
    model.action(0)->trigger();
    EXPECT_EQ(text(model.value(4)), "true");
    EXPECT_EQ(harness.stack().count(), 3);
    EXPECT_FALSE(model.setValue(4, QVariant()));
    EXPECT_FALSE(model.setValue(7, true));

    // A model that has not heard of the last change: its refused switch shows its state again.
    FallbackFramePropertyModel stale(nullptr);
    stale.action(0)->trigger();
    EXPECT_FALSE(stale.action(0)->isChecked());
    EXPECT_EQ(harness.stack().count(), 3);
}

} // namespace
} // namespace property_model_test

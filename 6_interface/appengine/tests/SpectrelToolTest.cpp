#include "EngineTesting.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/SpectrelTool.h"

#include "topology/PanelTopology.h"

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ObjectChangeSignal.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace engine_testing;
using command_test::commitEdit;

// The tool on the small project with both run-time objects and the video input of the edit
// preset in slot 3 of the usage tracker. Object changes are handed to the tool as the
// application object would, from the committed objects before and after.
class SpectrelToolTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        project().add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
        project().add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        tracker->addInput(3, inputKey());
        project().add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        commitEdit([this] { Archive::editObject(editPresetRef).as<Preset>()->videoInput = inputKey(); });
        machine = std::make_unique<StateMachine>(&undoStack, &panels);
        tool = std::make_unique<SpectrelTool>(machine.get());
        machine->processPendingEvents();
        tool->projectLoaded();
    }
    void TearDown() override
    {
        tool.reset();
        machine.reset();
        EngineTest::TearDown();
    }

    static VideoInputKey inputKey()
    {
        VideoInputKey key;
        key.kind = VideoInputKey::Hdmi;
        key.index = 1;
        return key;
    }

    // Runs the action (or anything) and delivers the SpectrelState and VideoModeState changes it
    // committed, then lets the machine take its events.
    void deliver(const std::function<void()> &step)
    {
        const auto spectrelBefore = Archive::getObject(spectrelStateRef);
        const auto videoBefore = Archive::getObject(videoModeStateRef);
        step();
        const auto spectrelAfter = Archive::getObject(spectrelStateRef);
        const auto videoAfter = Archive::getObject(videoModeStateRef);
        if (spectrelAfter.get() != spectrelBefore.get())
            tool->spectrelStateChanged(Archive::ObjectChangeSignal(
                project().id(), MISC_STATE_ARRAY_ID, spectrelStateRef.objectId, spectrelAfter, spectrelBefore));
        if (videoAfter.get() != videoBefore.get())
            tool->videoModeStateChanged(Archive::ObjectChangeSignal(
                project().id(), MISC_STATE_ARRAY_ID, videoModeStateRef.objectId, videoAfter, videoBefore));
        machine->processPendingEvents();
    }

    const SpectrelState &spectrel() const { return *Archive::getObject(spectrelStateRef).as<SpectrelState>(); }
    const VideoModeState &videoMode() const { return *Archive::getObject(videoModeStateRef).as<VideoModeState>(); }
    bool inSpectrelMode() const { return machine->configuration().contains(machine->spectrelModeState()); }

    // The checked output actions by text, and the checked show-target action.
    static std::string checkedOutputs()
    {
        std::string text;
        for (QAction *action : SpectrelTool::outputActions())
            if (action->isChecked())
                text += (text.empty() ? "" : ", ") + action->text().toStdString();
        return text;
    }
    static std::string checkedTarget()
    {
        std::string text;
        for (QAction *action : {SpectrelTool::targetPatternOffAction(), SpectrelTool::targetPatternMomentaryAction(),
                                SpectrelTool::targetPatternStickyAction()})
            if (action->isChecked())
                text += (text.empty() ? "" : ", ") + action->text().toStdString();
        return text;
    }

    UndoStack undoStack{12u};
    PanelTopology panels;
    std::unique_ptr<StateMachine> machine;
    std::unique_ptr<SpectrelTool> tool;
};

TEST_F(SpectrelToolTest, ActionsTextsAndPlatform)
{
    QAction *spectrel = SpectrelTool::spectrelAction();
    ASSERT_NE(spectrel, nullptr);
    EXPECT_EQ(spectrel->text().toStdString(), "Spectrel");
    EXPECT_EQ(spectrel->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_FALSE(spectrel->isVisible());
    EXPECT_EQ(SpectrelTool::exitAction()->statusTip().toStdString(), "Exit Spectrel");
    EXPECT_EQ(SpectrelTool::outOfGamutAction()->toolTip().toStdString(), "Highlight out-of-gamut pixels");
    EXPECT_EQ(SpectrelTool::targetPatternStickyAction()->text().toStdString(), "Sticky");
    const std::vector<std::pair<std::string, int>> outputs = {{"Set Output To White", 8},  {"Set Output To Red", 2},
                                                              {"Set Output To Green", 3},  {"Set Output To Blue", 4},
                                                              {"Set Output To Cyan", 5},   {"Set Output To Magenta", 6},
                                                              {"Set Output To Yellow", 7}, {"Show Video", 0}};
    for (size_t index = 0; index < outputs.size(); ++index) {
        QAction *action = SpectrelTool::outputActions()[index];
        EXPECT_EQ(action->text().toStdString(), outputs[index].first);
        EXPECT_EQ(action->statusTip().toStdString(), outputs[index].first);
        EXPECT_EQ(action->data().toInt(), outputs[index].second);
        EXPECT_TRUE(action->isCheckable());
    }

    struct Row
    {
        bool supported;
        bool variant;
        bool spectrelVisible;
        bool highlightsVisible;
    };
    for (const Row &row :
         {Row{false, false, false, true}, Row{true, false, true, true}, Row{true, true, true, false}}) {
        tool->setPlatform(row.supported, row.variant);
        tool->refreshFromProject();
        EXPECT_EQ(spectrel->isVisible(), row.spectrelVisible);
        EXPECT_EQ(SpectrelTool::outOfGamutAction()->isVisible(), row.highlightsVisible);
        EXPECT_EQ(SpectrelTool::overbrightAction()->isVisible(), row.highlightsVisible);
        tool->hideSpectrelAction();
        EXPECT_FALSE(spectrel->isVisible());
    }
}

TEST_F(SpectrelToolTest, TheModeBothWays)
{
    commitEdit([] {
        Archive::editObject(spectrelStateRef).as<SpectrelState>()->showTargetOnDrag =
            SpectrelState::ShowTargetOnDrag::Sticky;
    });
    tool->refreshFromProject();
    EXPECT_EQ(checkedTarget(), "Sticky");

    // On: the edit preset's input becomes the only selected input and the machine enters the mode.
    ZentavoSelectionManager::instance()->selectVideoInput(7, SelectionManager::Select);
    deliver([] { SpectrelTool::spectrelAction()->trigger(); });
    EXPECT_TRUE(spectrel().modeEnabled);
    EXPECT_TRUE(inSpectrelMode());
    EXPECT_EQ(std::vector<quint32>(
                  ZentavoSelectionManager::instance()->selection(ZentavoSelectionManager::VideoInputs).begin(),
                  ZentavoSelectionManager::instance()->selection(ZentavoSelectionManager::VideoInputs).end()),
              std::vector<quint32>{3});

    // Again: nothing committed, no event.
    deliver([] { SpectrelTool::spectrelAction()->trigger(); });
    EXPECT_TRUE(inSpectrelMode());

    // Exit: off, and the show-target mode back to Off in the same transaction.
    deliver([] { SpectrelTool::exitAction()->trigger(); });
    EXPECT_FALSE(spectrel().modeEnabled);
    EXPECT_EQ(spectrel().showTargetOnDrag, SpectrelState::ShowTargetOnDrag::Off);
    EXPECT_FALSE(inSpectrelMode());
    EXPECT_EQ(checkedTarget(), "Off");

    // The task cancel event leaves the mode state, which writes the mode back to off.
    deliver([] { SpectrelTool::spectrelAction()->trigger(); });
    ASSERT_TRUE(inSpectrelMode());
    deliver([this] {
        machine->post(StateMachine::cancelTaskEvent);
        machine->processPendingEvents();
    });
    EXPECT_FALSE(inSpectrelMode());
    EXPECT_FALSE(spectrel().modeEnabled);

    // A project opened with the mode stored on enters it.
    commitEdit([] { Archive::editObject(spectrelStateRef).as<SpectrelState>()->modeEnabled = true; });
    tool->refreshFromProject();
    machine->processPendingEvents();
    EXPECT_TRUE(inSpectrelMode());
}

TEST_F(SpectrelToolTest, WithoutTheTrackerTheModeIsNotEntered)
{
    tool->releaseProject();
    commitEdit([] { Archive::editObject(spectrelStateRef).as<SpectrelState>()->modeEnabled = true; });
    tool->refreshFromProject();
    machine->processPendingEvents();
    EXPECT_FALSE(inSpectrelMode());
}

TEST_F(SpectrelToolTest, HighlightsAndShowTargetFollowTheObject)
{
    deliver([] { SpectrelTool::outOfGamutAction()->trigger(); });
    EXPECT_TRUE(spectrel().highlightOutOfGamut);
    EXPECT_TRUE(SpectrelTool::outOfGamutAction()->isChecked());
    deliver([] { SpectrelTool::overbrightAction()->trigger(); });
    EXPECT_TRUE(spectrel().highlightOverbright);

    deliver([] { SpectrelTool::targetPatternMomentaryAction()->trigger(); });
    EXPECT_EQ(spectrel().showTargetOnDrag, SpectrelState::ShowTargetOnDrag::Momentary);
    EXPECT_EQ(checkedTarget(), "Momentary");
    // Clicking the checked one keeps it checked.
    deliver([] { SpectrelTool::targetPatternMomentaryAction()->trigger(); });
    EXPECT_EQ(checkedTarget(), "Momentary");

    // An object change from elsewhere resynchronises the actions.
    deliver([] {
        commitEdit([] {
            auto *state = Archive::editObject(spectrelStateRef).as<SpectrelState>();
            state->highlightOutOfGamut = false;
            state->showTargetOnDrag = SpectrelState::ShowTargetOnDrag::Sticky;
        });
    });
    EXPECT_FALSE(SpectrelTool::outOfGamutAction()->isChecked());
    EXPECT_EQ(checkedTarget(), "Sticky");

    // A failed edit (no object) sets the clicked action back at once.
    commitEdit([] { Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(spectrelStateRef)); });
    SpectrelTool::outOfGamutAction()->trigger();
    EXPECT_FALSE(SpectrelTool::outOfGamutAction()->isChecked()) << "no object: nothing is highlighted";
    EXPECT_EQ(checkedTarget(), "Off");
}

TEST_F(SpectrelToolTest, OutputActionsSwitchTheTestPattern)
{
    QAction *red = SpectrelTool::outputActions()[1];
    QAction *live = SpectrelTool::outputActions()[7];
    EXPECT_EQ(checkedOutputs(), "Show Video");
    // "Show Video" while video shows commits nothing, and the click's uncheck is taken back.
    const auto before = Archive::getObject(videoModeStateRef);
    deliver([live] { live->trigger(); });
    EXPECT_EQ(Archive::getObject(videoModeStateRef).get(), before.get());
    EXPECT_EQ(checkedOutputs(), "Show Video");

    deliver([red] { red->trigger(); });
    EXPECT_TRUE(videoMode().testPatternEnabled);
    EXPECT_EQ(std::get<TestPatternType>(videoMode().stillImage), TestPatternType::Red);
    EXPECT_EQ(checkedOutputs(), "Set Output To Red");

    // Off again: video, red stays selected.
    deliver([red] { red->trigger(); });
    EXPECT_FALSE(videoMode().testPatternEnabled);
    EXPECT_EQ(std::get<TestPatternType>(videoMode().stillImage), TestPatternType::Red);
    EXPECT_EQ(checkedOutputs(), "Show Video");

    // Unchanged selection and mode bring no refresh: the action is set back from the object.
    deliver([live] { live->trigger(); });
    EXPECT_EQ(checkedOutputs(), "Show Video");

    // A stored frame on the output: a colour always commits; while the frame shows none is checked.
    deliver([] {
        commitEdit([] {
            auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
            state->stillImage = quint32(4);
            state->setMode(true);
        });
    });
    EXPECT_EQ(checkedOutputs(), "");
    deliver([] { SpectrelTool::outputActions()[0]->trigger(); });
    EXPECT_EQ(std::get<TestPatternType>(videoMode().stillImage), TestPatternType::White);
    EXPECT_EQ(checkedOutputs(), "Set Output To White");

    // A change record without its old object follows the new one.
    tool->videoModeStateChanged(Archive::ObjectChangeSignal(
        project().id(), MISC_STATE_ARRAY_ID, videoModeStateRef.objectId, Archive::getObject(videoModeStateRef), {}));
    EXPECT_EQ(checkedOutputs(), "Set Output To White");
    tool->videoModeStateChanged(Archive::ObjectChangeSignal(
        project().id(), MISC_STATE_ARRAY_ID, videoModeStateRef.objectId, {}, Archive::getObject(videoModeStateRef)));
    EXPECT_EQ(checkedOutputs(), "Set Output To White");
}

} // namespace

// The frame remapping section and the network panel over the real output property model and
// command stack of a project: each edit is one undoable command, the committed value comes back
// into the panel (the remapping row's page follows the committed type), and an undo shows the old
// value again without another command.
#include "video_panels/FrameRemappingPropertiesWidget.h"
#include "video_panels/NetworkPropertiesWidget.h"
#include "video_panels/tests/OutputModelConfiguration.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"
#include "engine_record/ZentavoAppEngine.h"
#include "platform_configurations/tests/RecordingModelFactory.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace output_panels_real_model_test {

using property_model_test::ObjectFollower;

// Fixture joining a project with one OutputPropertyModel. The two followers hand change signals of
// the video and project properties to the model, so a committed edit or an undo gets back to a
// panel bound to it. Tests compare command counts on harness.stack() with a baseline taken once
// the panel is up.
class OutputPanelsOnRealModelTest : public command_test::CommandHarnessTest
{
protected:
    // Adds the network, camera and output state objects to the settings project under the ids of
    // their well-known refs, so that lookups through those refs find them.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = settings_test::makeSettingsProject();
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(4), panelNetworkStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<CameraState>(), cameraStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<PanelOutputState>(), panelOutputStateRef.objectId);
        return project;
    }
    // The base set-up runs first, then the model is built. The followers come after it because
    // their callbacks dereference the model, and reload() runs last, when project, model and
    // followers all exist.
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        model = std::make_unique<OutputPropertyModel>(false, varro, nullptr, nullptr, nullptr, nullptr);
        video = std::make_unique<ObjectFollower>(
            videoPropertiesRef, [this](const Archive::ObjectChangeSignal &c) { model->videoPropertiesChanged(c); });
        project = std::make_unique<ObjectFollower>(
            projectPropertiesRef, [this](const Archive::ObjectChangeSignal &c) { model->projectPropertiesChanged(c); });
        model->reload();
    }
    // Takes things down in reverse: the followers go before the model their callbacks point into,
    // and the base harness goes last.
    void TearDown() override
    {
        project.reset();
        video.reset();
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // One definition shared by the model, the remapping panel and the network configuration.
    std::shared_ptr<const PlatformDefinition> varro = std::make_shared<VarroPlatformDefinition>();
    std::unique_ptr<OutputPropertyModel> model;
    std::unique_ptr<ObjectFollower> video;
    std::unique_ptr<ObjectFollower> project;
};

TEST_F(OutputPanelsOnRealModelTest, RemappingEditsAreUndoSteps)
{
    // A factor of 2 gives the list its two rows. It is committed before the baseline count is
    // read, so it does not count as one of the panel's commands.
    command_test::commitEdit(
        [] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->frameRateMultiplicationFactor = 2; });
    FrameRemappingPropertiesWidget panel;
    panel.setPlatformDefinition(varro);
    panel.setModel(model.get());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.frameList()->count(), 2u);
    const int before = harness.stack().count();

    const bool wasEnabled = panel.enableCheckBox()->isChecked();
    EXPECT_EQ(wasEnabled, model->value(OutputPropertyModel::FrameRemappingEnabled).toBool());
    // click() toggles the box as a user would, which is expected to push exactly one command. The
    // new state is then checked both in the box and in the stored video properties.
    panel.enableCheckBox()->click();
    ASSERT_EQ(harness.stack().count(), before + 1);
    EXPECT_EQ(panel.enableCheckBox()->isChecked(), !wasEnabled);
    EXPECT_EQ(Archive::getObject(videoPropertiesRef).as<VideoProperties>()->frameRemappingEnabled, !wasEnabled);

    // Rows count from 0, so widget(1) is the second frame. The same index is or-ed into the family
    // ids below to address that frame's type and offset in the model.
    FrameRemappingWidget *second = panel.frameList()->widget(1);
    second->typeControl()->setCurrentIndex(1);
    ASSERT_EQ(harness.stack().count(), before + 2) << "the type is one command";
    EXPECT_EQ(second->pages()->currentIndex(), 1) << "the committed type turns the page";

    second->ySpinBox()->setFocus();
    // One key press steps y from 0 to 1, giving the offset (0, 1). The same command also sets the
    // type back to 0, so the count rises by one and not by two.
    QTest::keyClick(second->ySpinBox(), Qt::Key_Up);
    ASSERT_EQ(harness.stack().count(), before + 3);
    EXPECT_EQ(model->value(OutputPropertyModel::FrameRemappingOffsetFamily | 1).toPoint(), QPoint(0, 1));
    EXPECT_EQ(model->value(OutputPropertyModel::FrameRemappingTypeFamily | 1).toInt(), 0)
        << "an offset makes the frame a video frame";
    EXPECT_EQ(second->pages()->currentIndex(), 0);

    // The undos run backwards through offset, type and enable box. The first one restores type 1
    // along with the offset, which shows that both changes sit in one command.
    harness.stack().undo();
    EXPECT_EQ(second->pages()->currentIndex(), 1) << "the undo makes it a colour frame again";
    harness.stack().undo();
    EXPECT_EQ(second->pages()->currentIndex(), 0);
    harness.stack().undo();
    EXPECT_EQ(panel.enableCheckBox()->isChecked(), wasEnabled);
    // An undo moves the stack's index but keeps the undone commands in count(). Had a refreshed
    // widget pushed a command of its own, the undone ones above it would have been dropped and the
    // count would differ from before + 3.
    EXPECT_EQ(harness.stack().count(), before + 3) << "undone values came back without a command";

    // A new factor from the project resizes the list.
    command_test::commitEdit(
        [] { Archive::editObject(videoPropertiesRef).as<VideoProperties>()->frameRateMultiplicationFactor = 4; });
    // The panel is not touched here: the change signal alone takes the list from 2 rows to 4.
    EXPECT_EQ(panel.frameList()->count(), 4u);
}

TEST_F(OutputPanelsOnRealModelTest, NetworkBitDepthAndDelayAreUndoSteps)
{
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    // The configuration gets a raw pointer to the fixture's model. The panel and configuration are
    // locals of the test body, so they are gone before TearDown resets the model.
    auto configuration =
        std::make_shared<panel_testing::OutputModelConfiguration>(engine, factory, varro, model.get(), true);
    NetworkPropertiesWidget panel(configuration);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QComboBox *depth = panel.form().bitDepthEdit;
    QSpinBox *delay = panel.form().frameDelayEdit;
    const QString oldDepth = depth->currentText();
    const int oldDelay = delay->value();
    // The delay needs room for one step up; at its maximum the key press below would change
    // nothing and push no command.
    ASSERT_LT(oldDelay, delay->maximum());
    const int before = harness.stack().count();

    // Picks a depth other than the shown one: 8 if it shows 12, otherwise 12. Selecting the
    // current index again would emit no change, and so no command.
    depth->setCurrentIndex(depth->findData(oldDepth == QStringLiteral("12") ? 8 : 12));
    ASSERT_EQ(harness.stack().count(), before + 1);
    const QString newDepth = depth->currentText();
    EXPECT_EQ(model->value(OutputPropertyModel::OutputBitDepth).toString(), newDepth);

    delay->setFocus();
    // Stepping with the key goes through the spin box's own editing path, so the delay becomes
    // oldDelay + 1 by one command.
    QTest::keyClick(delay, Qt::Key_Up);
    ASSERT_EQ(harness.stack().count(), before + 2);
    EXPECT_EQ(model->value(OutputPropertyModel::FrameDelay).toInt(), oldDelay + 1);

    harness.stack().undo();
    EXPECT_EQ(delay->value(), oldDelay);
    harness.stack().undo();
    EXPECT_EQ(depth->currentText(), oldDepth);
    EXPECT_EQ(harness.stack().count(), before + 2) << "undone values came back without a command";
}

} // namespace output_panels_real_model_test

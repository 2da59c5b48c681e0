// The test pattern editor over the real pattern model and catalogue, and the frame store over the
// real frame property model and frame list of a project: each edit is one undoable command, an
// undo comes back into the editors without another, the buttons follow the frames added and
// removed (under QAbstractItemModelTester, with the panel attached).
#include "video_panels/FrameStoreWidget.h"
#include "video_panels/TestPatternWidget.h"

#include "widgets/presets/FrameStoreArrayWidget.h"

#include "commands/FrameStoreCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"
#include "models/FrameStoreModel.h"
#include "models/TestPatternModel.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/FramePropertyModel.h"
#include "property_models/TestPatternPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"
#include "vortan_widgets/SegmentedControl.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/TestPatternProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_pattern_panel_model_test {

using command_test::storeCommittedFrame;
using property_model_test::ArrayFollower;
using property_model_test::ObjectFollower;

// Checks two editing panels end to end: real property and item models are wired by hand to change
// signals of a project database, a widget is put over them, and simulated input is compared with
// what lands on the undo stack. An edit travels from widget to property model to command to
// project, and comes back through a follower into the models and then the widget. The fixture
// supplies the project objects, the followers and the platform definition; each test builds its
// own models and panel. Followers are attached before the models are loaded, and widgets are
// refreshed only after their models are set.
class TestPatternPanelOnModelTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        // The frame store project lacks nothing the frame test needs, while the pattern model also
        // reads these two singletons. They are stored under the object ids of their well-known
        // references, because the followers and the model look them up by those references.
        auto project = std::make_unique<command_test::FrameStoreProject>();
        project->add(MISC_ARRAY_ID, std::make_unique<TestPatternProperties>(), testPatternPropertiesRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<VideoPipelineState>(), videoPipelineStateRef.objectId);
        return project;
    }
    void TearDown() override
    {
        // Followers go before the base class tears down. Their callbacks hold references to models
        // local to a test body, which are already destroyed when TearDown runs, so no follower may
        // be left to receive a change made from here on.
        followers.clear();
        arrayFollowers.clear();
        CommandHarnessTest::TearDown();
    }

    // Routes changes of one object to one member function of the model. The lambda keeps the model
    // by reference and the handler by value, so the model must live for as long as changes can
    // still arrive.
    template<typename Model>
    void follow(Model &model, const Archive::ObjectRef &ref,
                void (Model::*handler)(const Archive::ObjectChangeSignal &))
    {
        followers.push_back(std::make_unique<ObjectFollower>(
            ref, [&model, handler](const Archive::ObjectChangeSignal &change) { (model.*handler)(change); }));
    }

    // A fixture member rather than a local, so it outlives the models in the test bodies that are
    // given its address or a reference to it.
    VarroPlatformDefinition varro;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
    std::vector<std::unique_ptr<ArrayFollower>> arrayFollowers;
};

TEST_F(TestPatternPanelOnModelTest, EditorOverTheRealPatternModel)
{
    using Model = TestPatternPropertyModel;
    Model model(false, &varro, nullptr);
    // The pattern model draws on four objects, and each has its own handler. Without these
    // connections a command would still change the project, but neither its result nor its undo
    // would reach the editor.
    follow(model, testPatternPropertiesRef, &Model::testPatternPropertiesChanged);
    follow(model, videoModeStateRef, &Model::videoModeStateChanged);
    follow(model, videoPipelineStateRef, &Model::videoPipelineStateChanged);
    follow(model, videoPropertiesRef, &Model::videoPropertiesChanged);
    model.reload();
    ItemModels::TestPatternModel patterns(varro);
    // Fatal mode aborts the run at the first breach of the item model rules, so a bad row signal
    // is caught where it is sent and not later as a wrong button.
    QAbstractItemModelTester tester(&patterns, QAbstractItemModelTester::FailureReportingMode::Fatal);

    TestPatternWidget editor(nullptr);
    editor.setModel(&model);
    editor.testPatternArrayWidget->setModel(&patterns);
    editor.refreshAllProperties();
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // One button for each catalogue row. The cast is there because count() is unsigned while
    // rowCount() is an int.
    ASSERT_EQ(editor.testPatternArrayWidget->count(), unsigned(patterns.rowCount()));
    EXPECT_EQ(harness.stack().count(), 0);

    TestPatternButton *red = editor.testPatternArrayWidget->buttonFor(TestPatternType::Red);
    ASSERT_NE(red, nullptr);
    QTest::mouseClick(red, Qt::LeftButton);
    EXPECT_EQ(harness.stack().count(), 0) << "selecting is the model's own";
    EXPECT_EQ(editor.testPatternArrayWidget->currentTestPattern(), TestPatternType::Red);

    // The slot is called directly, which leaves out the single clicks that a simulated double
    // click would bring with it.
    editor.onTestPatternActivated(TestPatternType::Red);
    EXPECT_EQ(harness.stack().count(), 1) << "a double click is one command";
    EXPECT_EQ(TestPatternWidget::patternTypeOf(model.value(Model::ActivePattern)), TestPatternType::Red);
    EXPECT_EQ(editor.testPatternArrayWidget->indicatedTestPattern(), TestPatternType::Red);

    editor.restrictColoursEdit->click();
    EXPECT_EQ(harness.stack().count(), 2);
    // The state after the click is kept instead of assuming a starting value, so the undo is
    // checked as a flip back whatever the project's default is.
    const bool restricted = editor.restrictColoursEdit->isChecked();
    harness.stack().undo();
    EXPECT_EQ(editor.restrictColoursEdit->isChecked(), !restricted) << "the undo comes back";
    EXPECT_EQ(harness.stack().count(), 2) << "and makes no command";
}

TEST_F(TestPatternPanelOnModelTest, FrameStoreOverTheRealFrameModels)
{
    FramePropertyModel frameModel(nullptr);
    ItemModels::FrameStoreModel frames(false);
    // One change of the metadata array has to reach both the property model, which feeds the
    // fields, and the frame list, which feeds the buttons. Leaving out either would let the two
    // halves of the panel disagree.
    arrayFollowers.push_back(
        std::make_unique<ArrayFollower>(FRAME_STORE_METADATA_ARRAY_ID, [&](const Archive::ArrayChangeSignal &change) {
            frameModel.framesChanged(change);
            frames.onFramesChanged(change);
        }));
    followers.push_back(
        std::make_unique<ObjectFollower>(frameStoreDirectoryRef, [&](const Archive::ObjectChangeSignal &change) {
            frameModel.frameImagesChanged(change);
            frames.onUserNumbersChanged(change);
        }));
    followers.push_back(
        std::make_unique<ObjectFollower>(videoModeStateRef, [&](const Archive::ObjectChangeSignal &change) {
            frameModel.videoModeStateChanged(change);
        }));
    // The frame is in the project before the models are opened and loaded below, so the panel
    // starts with one button. Its name is set to have a known text to edit and to undo to.
    const Archive::ObjectId first =
        storeCommittedFrame(1, QByteArray(64, 'x'), [](FrameImageMetadata &m) { m.name = QStringLiteral("Logo"); });
    frameModel.projectOpened(false, varro);
    frames.load(true);
    // Attached once the list is loaded, so what it watches is the insertion and the removal of
    // rows further down.
    QAbstractItemModelTester tester(&frames, QAbstractItemModelTester::FailureReportingMode::Fatal);

    FrameStoreWidget panel(nullptr);
    panel.frameArray()->setModel(&frames);
    panel.setFramePropertyModel(&frameModel);
    panel.refreshAllProperties();
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_EQ(panel.frameArray()->count(), 1u);

    // Selecting fills and enables the property area but leaves the undo stack empty, since the
    // selection is not an edit of the project.
    QTest::mouseClick(panel.frameArray()->widget(0), Qt::LeftButton);
    EXPECT_EQ(panel.frameArray()->selectedFrame(), std::optional<FrameId>(first));
    EXPECT_TRUE(panel.propertyArea()->isEnabled());
    EXPECT_EQ(panel.nameEdit()->text(), QStringLiteral("Logo"));
    EXPECT_EQ(harness.stack().count(), 0);

    QLineEdit *name = panel.nameEdit();
    name->setFocus();
    // With the old text selected, the first key replaces it, so the field ends as Slate and not as
    // a mix of both names.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Slate"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(harness.stack().count(), 1) << "one command per finished edit";
    EXPECT_EQ(panel.frameArray()->widget(0)->text(), QStringLiteral("Slate"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(harness.stack().count(), 1) << "finishing again without a change is no edit";
    harness.stack().undo();
    EXPECT_EQ(name->text(), QStringLiteral("Logo"));
    // Losing focus is another moment at which a line edit can report a finished edit, so the
    // restored text gets one more chance to be written by mistake.
    name->clearFocus();
    // The index is compared here because the count would not tell: a command pushed after an undo
    // replaces the undone one, leaving the count at 1 but moving the index from 0 to 1.
    EXPECT_EQ(harness.stack().index(), 0) << "the undone name came back without a new command";

    // A frame added after the selected one gets its button; removing the selected frame takes its
    // button and the mark, leaving none pointing at a removed row.
    const Archive::ObjectId second = storeCommittedFrame(2);
    ASSERT_EQ(panel.frameArray()->count(), 2u);
    EXPECT_EQ(panel.frameArray()->widget(1)->frameId(), FrameId(second));
    std::unique_ptr<ArchiveCommand> remove = std::make_unique<RemoveStoredFrameCommand>(
        first, [] { return true; }, [] { return true; });
    ASSERT_TRUE(executeCommand(remove));
    // Removing the first of two rows moves the second button from position 1 to position 0, so the
    // remaining button is identified by its frame id.
    ASSERT_EQ(panel.frameArray()->count(), 1u);
    EXPECT_EQ(panel.frameArray()->widget(0)->frameId(), FrameId(second));
    EXPECT_EQ(panel.frameArray()->selectedButton(), nullptr);
}

} // namespace test_pattern_panel_model_test

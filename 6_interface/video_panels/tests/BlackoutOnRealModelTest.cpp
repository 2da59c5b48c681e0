// The blackout panel over the real blackout model and command stack of a project: a finished fade
// time edit is one undoable command, an undo comes back into the spin box without another command,
// and following a stack leader disables the switch and the content.
#include "video_panels/BlackoutPropertiesWidget.h"

#include "commands/tests/CommandHarness.h"
#include "commands/tests/FrameStoreProject.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/BlackoutPropertyModel.h"
#include "property_models/tests/PropertyModelTesting.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace blackout_real_model_test {

using command_test::commitEdit;
using property_model_test::ObjectFollower;

class BlackoutOnRealModelTest : public command_test::CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        // The two stacking objects are stored under the object ids of their well-known references,
        // because the test follows and edits them through those same references.
        auto project = std::make_unique<command_test::FrameStoreProject>();
        project->add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
        return project;
    }

    // As a fixture member it outlives the model that the test body builds from it.
    VarroPlatformDefinition varro;
};

TEST_F(BlackoutOnRealModelTest, FadeTimeEditIsOneUndoStepAndUndoWritesNothing)
{
    BlackoutPropertyModel blackout(varro, nullptr);
    // The followers carry archive changes into the model. Their lambdas hold the model by
    // reference, so they are declared after it and destroyed before it.
    ObjectFollower properties(projectPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.projectPropertiesChanged(change);
    });
    ObjectFollower stacking(stackingPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.stackingPropertiesChanged(change);
    });
    ObjectFollower member(stackingMemberStateRef, [&](const Archive::ObjectChangeSignal &change) {
        blackout.stackingMemberStateChanged(change);
    });
    blackout.refresh();

    // Declared after the model it is bound to, so the panel goes first when the test ends.
    BlackoutPropertiesWidget panel(nullptr);
    panel.setModel(&blackout);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QDoubleSpinBox *box = panel.fadeTimeSpinBox();
    EXPECT_EQ(box->text(), QStringLiteral("0.2s"));
    EXPECT_EQ(panel.shownTitle(), QStringLiteral("Blackout"));

    box->setFocus();
    // Selecting everything makes the typed 2.5 replace the shown 0.2s instead of being inserted
    // into it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2.5"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().undoText(), QStringLiteral("Set Blackout Fade Time"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(harness.stack().count(), 1) << "finishing again without a change is no edit";

    harness.stack().undo();
    // The old value reaches the spin box from the archive through the follower and the model.
    EXPECT_EQ(box->text(), QStringLiteral("0.2s"));
    // Losing the focus ends editing once more, a further chance for the panel to write the undone
    // value back.
    box->clearFocus();
    EXPECT_EQ(harness.stack().count(), 1);
    // The count alone would not show a write: a push after the undo drops the undone command and
    // adds its own, leaving count 1 again but index 1. Index 0 proves that nothing was pushed.
    EXPECT_EQ(harness.stack().index(), 0) << "the undone value came back without a new command";

    // One committed edit makes the unit a stack member and marks the Blackout group active, the
    // state in which the panel has to be locked.
    commitEdit([] {
        Archive::editObject(stackingPropertiesRef).as<StackingProperties>()->mode = StackingMode::Member;
        Archive::editObject(stackingMemberStateRef)
            .as<StackingMemberState>()
            ->setStackGroupActive(int(StackGroup::Blackout), true);
    });
    blackout.refresh();
    EXPECT_FALSE(blackout.action(0)->isEnabled());
    EXPECT_FALSE(panel.contentWidget()->isEnabled());
}

} // namespace blackout_real_model_test

/*
 * Checks how the overrides model summarises and edits the overrides of the selected fixtures and
 * groups in a small project, using a real preset editor and selection manager. A selection change
 * goes first to the model and then, for fixtures or groups, to the editor, so that an edit made
 * through the model acts on the objects it has just summarised. Results are read back as text,
 * mostly through one line that joins values, visibility and the reset action. After an edit the
 * tests pass on the editor's change signal or the video properties themselves before they read the
 * model again.
 */
#include "property_models/OverridesPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using command_test::editColour;

class OverridesPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        model = std::make_unique<OverridesPropertyModel>(&editor, nullptr, &selection);
        // The model is the context object, so the connection ends when the model is destroyed.
        // Selections of other kinds, such as presets, reach the model but leave the editor's
        // selection as it was.
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                             // As the preset tool does, so that the editor's override edits reach the selection.
                             const int kind = selection.currentKind();
                             if (kind == FIXTURE_ARRAY_ID || kind == GROUP_ARRAY_ID)
                                 editor.setSelection(kind, selection.selection(ZentavoSelectionManager::TypeId(kind)));
                         });
        model->attach(varro);
    }
    void TearDown() override
    {
        // The model holds pointers to the editor and the selection, so it goes first, while both
        // of them and the harness still exist.
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    quint32 fixture(size_t index) const { return smallProject().fixtures.at(index); }
    void selectFixtures(std::initializer_list<size_t> indexes)
    {
        Bitvector ids(Group::FixtureBits);
        for (size_t index : indexes)
            ids.set(fixture(index));
        selection.selectFixtures(ids, SelectionManager::Clear | SelectionManager::Select);
    }
    void selectGroups(std::initializer_list<Archive::ObjectId> groups)
    {
        Bitvector ids(200);
        for (Archive::ObjectId group : groups)
            ids.set(group);
        selection.selectGroups(ids, SelectionManager::Clear | SelectionManager::Select);
    }
    // Properties 0 to 4 as text, then the visibility of 1 to 4 (v shown, h hidden) and the action.
    std::string state() const
    {
        // For group A alone this gives "0 true false true false vvvv reset": context 0, properties
        // 1 and 3 overridden, four visible properties and an enabled reset.
        std::string result = std::to_string(int(model->overrideContext()));
        for (int id = 1; id <= 4; ++id)
            result += " " + text(model->value(id));
        result += " ";
        for (int id = 1; id <= 4; ++id)
            result += (model->flags(id) & AbstractPropertyModel::Visible) ? "v" : "h";
        result += model->action(0)->isEnabled() ? " reset" : " -";
        return result;
    }

    const VarroPlatformDefinition varro;
    PresetEditor editor{nullptr, 1000};
    ZentavoSelectionManager selection{nullptr, nullptr};
    std::unique_ptr<OverridesPropertyModel> model;
};

// The edit preset overrides group A's colour and gains; fixtures 0 to 2 are in A, 3 and 4 in B, 5
// in no group.
TEST_F(OverridesPropertyModelTest, ContextAndSummariesOverTheSelection)
{
    EXPECT_EQ(state(), "2 - false - false vhvh -") << "nothing selected";
    struct Case
    {
        const char *name;
        std::function<void()> select;
        const char *state;
    };
    const Archive::ObjectId a = smallProject().groupA;
    const Archive::ObjectId b = smallProject().groupB;
    // A dash marks a property on which the selected objects differ. Groups A and B disagree on 1
    // and 3 but agree on 2 and 4, which gives "- false - false", and the reset is disabled
    // although A alone enables it. For fixtures, properties 1 and 2 are hidden.
    const Case cases[] = {
        // Fixtures never carry a colour override; their group's gains are not their own.
        {"grouped fixtures",
         [&] {
             selectFixtures({0, 3});
         },
         "1 false false false false hhvh -"},
        {"an ungrouped fixture", [&] { selectFixtures({5}); }, "0 false false false false hhvh -"},
        {"grouped and ungrouped fixtures",
         [&] {
             selectFixtures({0, 5});
         },
         "2 false false false false hhvh -"},
        {"the overridden group", [&] { selectGroups({a}); }, "0 true false true false vvvv reset"},
        {"groups that disagree",
         [&] {
             selectGroups({a, b});
         },
         "0 - false - false vvvv -"},
        {"the plain group", [&] { selectGroups({b}); }, "0 false false false false vvvv -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(OverridesPropertyModelTest, FixtureGainsOfItsOwnAndTheEditorsColourBit)
{
    selectFixtures({0});
    EXPECT_EQ(text(model->value(3)), "false");
    // The entry in fixtureGains is itself the override: default gains are enough to turn property
    // 3 to true. The edit goes past the model, which shows the new value once the editor reports a
    // colour change.
    editColour([&](ColourPreset &colour) { colour.fixtureGains[fixture(0)] = ColourGains(); });
    SignalRecord record(*model);
    // A change without the colour bit recomputes nothing.
    emit editor.changed(0x1);
    EXPECT_EQ(record.take(), "");
    emit editor.changed(PresetEditor::ColourChanged);
    EXPECT_EQ(record.take(), "v3=true");
    EXPECT_TRUE(model->action(0)->isEnabled());
}

TEST_F(OverridesPropertyModelTest, OtherSelectionsLeaveTheValuesAndNoHiddenMarkersWithoutTheCapability)
{
    selectGroups({smallProject().groupA});
    const std::string before = state();
    selection.selectPreset(smallProject().firstPreset, SelectionManager::Clear | SelectionManager::Select);
    EXPECT_EQ(state(), before);
    const CaskoPlatformDefinition casko;
    // Attaching again switches the platform under the same model. Property 4 then loses its
    // visibility and also refuses the edit.
    model->attach(casko);
    EXPECT_FALSE(model->flags(4) & AbstractPropertyModel::Visible);
    EXPECT_FALSE(model->setValue(4, true));
}

TEST_F(OverridesPropertyModelTest, EditsAndTheResetAsOneUndoStep)
{
    EXPECT_FALSE(model->setValue(1, true)) << "nothing selected";
    selectGroups({smallProject().groupB});
    EXPECT_FALSE(model->setValue(1, 1)) << "not a bool";
    EXPECT_FALSE(model->setValue(1, false)) << "already so";
    EXPECT_FALSE(model->setValue(0, 1));
    EXPECT_FALSE(model->setValue(7, true));
    // The refused calls above must not have added undo steps that the later counts would include,
    // so the count is taken here and compared by difference.
    const int before = harness.stack().count();
    EXPECT_TRUE(model->setValue(1, true));
    EXPECT_EQ(harness.stack().count(), before + 1);
    emit editor.changed(PresetEditor::ColourChanged);
    EXPECT_EQ(text(model->value(1)), "true");
    // The hidden-marker override of the group through its command.
    EXPECT_TRUE(model->setValue(4, true));
    EXPECT_EQ(harness.stack().count(), before + 2);
    const Archive::ConstObjectPtr video = Archive::getObject(videoPropertiesRef);
    // The signal is built by hand around the stored object, because the fixture connects nothing
    // that would report video property changes to the model.
    model->videoPropertiesChanged(Archive::ObjectChangeSignal(0, 0, 0, video, {}));
    EXPECT_EQ(text(model->value(4)), "true");

    // The reset puts the overridden values back to their defaults (the overrides stay) in one
    // undo step.
    const Archive::ObjectId a = smallProject().groupA;
    selectGroups({a});
    ASSERT_TRUE(model->action(0)->isEnabled());
    // A copy of the values before the reset; the comparisons below need it to prove that the reset
    // changed them and that a single undo brings them back.
    const ColourParameters overridden = command_test::committedColour().groupParameters.at(a);
    const int beforeReset = harness.stack().count();
    model->action(0)->trigger();
    EXPECT_EQ(harness.stack().count(), beforeReset + 1);
    EXPECT_FALSE(command_test::committedColour().groupParameters.at(a) == overridden);
    emit editor.changed(PresetEditor::ColourChanged);
    // The same line as before the reset: the group still has its overrides, now with default
    // values, so the action stays enabled.
    EXPECT_EQ(state(), "0 true false true false vvvv reset");
    harness.stack().undo();
    EXPECT_TRUE(command_test::committedColour().groupParameters.at(a) == overridden);
}

} // namespace
} // namespace property_model_test

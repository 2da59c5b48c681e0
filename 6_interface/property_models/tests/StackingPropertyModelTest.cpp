/*
 * Tests the shared stacking model through a subclass that adds no behaviour of its own, against
 * stacking properties and member state held in a test project. A test either commits a state and
 * calls reload(), or connects ObjectFollowers so that each commit reaches the model's handlers.
 * Writing goes the long way round: setValue() on property 2 pushes a command, the command commits,
 * and only the returning change or a reload() alters the value the model shows.
 */
#include "property_models/StackingPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;

// The least stacking model: the base's properties and handlers, nothing of its own.
class PlainStackingModel : public StackingPropertyModel
{
public:
    using StackingPropertyModel::StackingPropertyModel;

    void retranslate() override { }
    void refresh() override { reload(); }
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        onStackingMemberStateChanged(change);
    }
};

class StackingPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // store() edits both objects in place, so they have to exist before its first call.
        project().add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project().add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
    }

    // Changes both objects within one commitEdit(), so one call can give signals from either: mode
    // and enabled come from the properties, active from the member state. Only the given group's
    // bits are touched; the mode applies to all groups.
    static void store(StackingMode mode, bool enabled, bool active, StackGroup group = StackGroup::TestPattern)
    {
        commitEdit([&] {
            auto *properties = Archive::editObject(stackingPropertiesRef).as<StackingProperties>();
            properties->mode = mode;
            properties->setStackGroupEnabled(int(group), enabled);
            auto *state = Archive::editObject(stackingMemberStateRef).as<StackingMemberState>();
            state->setStackGroupActive(int(group), active);
        });
    }

    // Id 4 lies past the last property and is read on purpose: it must give an invalid value,
    // shown as "-".
    static std::string properties(const AbstractPropertyModel &model)
    {
        std::string result;
        for (int id = 0; id < 5; ++id)
            result += (id ? " " : "") + text(model.value(id));
        return result;
    }
};

TEST_F(StackingPropertyModelTest, PropertiesFollowModeGroupAndMemberState)
{
    struct Case
    {
        StackingMode mode;
        bool enabled;
        bool active;
        const char *properties;
        // True only for mode Member with the group active; whether the group is enabled makes no
        // difference.
        bool follower;
    };
    // Property 0 is the group (3, test pattern), 1 the mode, 2 enabled, 3 active, 4 none.
    const Case cases[] = {
        {StackingMode::Disabled, false, false, "3 0 false false -", false},
        {StackingMode::Disabled, true, true, "3 0 true true -", false},
        {StackingMode::Member, false, false, "3 1 false false -", false},
        {StackingMode::Member, true, false, "3 1 true false -", false},
        {StackingMode::Member, false, true, "3 1 false true -", true},
        {StackingMode::Member, true, true, "3 1 true true -", true},
        {StackingMode::Leader, false, false, "3 2 false false -", false},
        {StackingMode::Leader, true, true, "3 2 true true -", false},
        {StackingMode::Leader, false, true, "3 2 false true -", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(int(c.mode)) + (c.enabled ? " enabled" : "") +
                     (c.active ? " active" : ""));
        store(c.mode, c.enabled, c.active);
        // A new model for each case, so nothing cached from the case before can hide a value that
        // reload() fails to read.
        PlainStackingModel model(StackGroup::TestPattern, nullptr);
        model.reload();
        EXPECT_EQ(properties(model), c.properties);
        EXPECT_EQ(model.isStackFollower(), c.follower);
        EXPECT_EQ(model.flags(2), AbstractPropertyModel::Flags(3));

        // Setting the current state is refused everywhere; the other state only on the leader,
        // and the cache changes only when the committed change comes back.
        const int before = harness.stack().count();
        EXPECT_FALSE(model.setValue(2, c.enabled));
        const bool leader = c.mode == StackingMode::Leader;
        EXPECT_EQ(model.setValue(2, !c.enabled), leader);
        EXPECT_EQ(harness.stack().count(), before + (leader ? 1 : 0));
        // No follower is connected in this test, so even an accepted write leaves the old value
        // here. On the leader with enabled false, setValue(2, true) returns true, the value still
        // reads "false", and it becomes "true" after the reload below.
        EXPECT_EQ(text(model.value(2)), c.enabled ? "true" : "false");
        model.reload();
        EXPECT_EQ(text(model.value(2)), (leader ? !c.enabled : c.enabled) ? "true" : "false");
        if (leader) {
            EXPECT_EQ(harness.stack().undoText().toStdString(), "Set Stack Group Enabled");
        }
        // The next store() commits without the stack, so a command kept from this case would no
        // longer match the stored state.
        harness.stack().clear();
    }
}

TEST_F(StackingPropertyModelTest, ReadOnlyIdsAndWrongTypesAreRefused)
{
    // The leader is the one mode that accepts writes, so each refusal below is due to the id or
    // the type.
    store(StackingMode::Leader, false, false);
    PlainStackingModel model(StackGroup::TestPattern, nullptr);
    model.reload();
    for (int id : {0, 1, 3, 4, -1})
        EXPECT_FALSE(model.setValue(id, true)) << id;
    // QVariant would convert this string to true, so the refusal shows that the type itself is
    // checked.
    EXPECT_FALSE(model.setValue(2, QStringLiteral("yes")));
    EXPECT_FALSE(model.setValue(2, QVariant()));
    EXPECT_EQ(harness.stack().count(), 0);
    // Flags are 3 even for an id the model does not have.
    EXPECT_EQ(model.flags(99), AbstractPropertyModel::Flags(3));
}

TEST_F(StackingPropertyModelTest, HandlersAnnounceOnlyWhatChanged)
{
    // Not reloaded, so the model starts at mode 0 with both flags false, and the first signals are
    // measured against that.
    PlainStackingModel model(StackGroup::TestPattern, nullptr);
    ObjectFollower properties(stackingPropertiesRef, [&](const Archive::ObjectChangeSignal &change) {
        model.stackingPropertiesChanged(change);
    });
    ObjectFollower state(stackingMemberStateRef,
                         [&](const Archive::ObjectChangeSignal &change) { model.stackingMemberStateChanged(change); });
    SignalRecord record(model);

    store(StackingMode::Leader, true, false);
    // Active stays false and is therefore left out.
    EXPECT_EQ(record.take(), "v1=2 v2=true");
    commitEdit([] {
        auto *stored = Archive::editObject(stackingPropertiesRef).as<StackingProperties>();
        stored->stackingName = QStringLiteral("Stage left");
    });
    // The name is stored in the same object, so the handler does run, but none of the model's
    // properties depend on it.
    EXPECT_EQ(record.take(), "");
    store(StackingMode::Member, true, true);
    // The mode goes from 2 to 1 and active turns true; enabled was true already.
    EXPECT_EQ(record.take(), "v1=1 v3=true");
    // Another group's membership is not this model's.
    store(StackingMode::Member, true, true, StackGroup::Blackout);
    EXPECT_EQ(record.take(), "");

    // On the leader the switch runs its command, and property 2 follows the commit.
    store(StackingMode::Leader, true, true);
    // Discards the "v1=2" from the return to leader, so the next check sees only the effect of
    // setValue().
    record.take();
    EXPECT_TRUE(model.setValue(2, false));
    // The commit comes back through the follower during setValue(), so the signal is recorded by
    // the time it returns.
    EXPECT_EQ(record.take(), "v2=false");
    harness.stack().undo();
    EXPECT_EQ(record.take(), "v2=true");

    // A removed object counts as the defaults.
    commitEdit([] { Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(stackingPropertiesRef)); });
    // Mode and enabled fall back to 0 and false. Active is kept in the member state, which still
    // exists, so it is not announced.
    EXPECT_EQ(record.take(), "v1=0 v2=false");
    // The undone command is still on the stack, but the object it edits is gone.
    harness.stack().clear();
}

TEST_F(StackingPropertyModelTest, ModelsOfOneGroupAgreeAndForeignGroupsHaveNoName)
{
    store(StackingMode::Member, true, true);
    PlainStackingModel testPattern(StackGroup::TestPattern, nullptr);
    PlainStackingModel fallbackFrame(StackGroup::TestPattern, nullptr);
    // A number without a name in stackGroupName(); the model has to carry it unchanged.
    PlainStackingModel colourOverride(StackGroup(10), nullptr);
    for (PlainStackingModel *model : {&testPattern, &fallbackFrame, &colourOverride})
        model->reload();
    EXPECT_EQ(properties(testPattern), properties(fallbackFrame));
    EXPECT_EQ(colourOverride.value(0).value<StackGroup>(), StackGroup(10));
    // The values keep their enumeration types instead of turning into plain ints, and these are
    // the registered names.
    EXPECT_EQ(QMetaType::typeName(colourOverride.value(0).userType()), std::string("StackGroup"));
    EXPECT_EQ(QMetaType::typeName(colourOverride.value(1).userType()), std::string("StackingMode"));
    EXPECT_TRUE(stackGroupName(10).isEmpty());
    // Only the test pattern group was enabled, so the flag is read for the model's own group.
    EXPECT_EQ(text(colourOverride.value(2)), "false");
    // Before the first reload: mode 0, both flags false.
    PlainStackingModel fresh(StackGroup::Input, nullptr);
    // The stored mode is 1 at this point, so the 0 shows that construction alone does not read the
    // project.
    EXPECT_EQ(properties(fresh), "7 0 false false -");
}

} // namespace
} // namespace property_model_test

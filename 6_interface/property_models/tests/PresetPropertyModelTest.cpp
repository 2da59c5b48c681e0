/*
 * Checks how a property model sums up the selected presets, writes edits back to their records and
 * adapts to what the platform supports. The fixture passes the model its input by hand: selection
 * changes arrive through a Qt connection and changes of the preset array through a follower, both
 * set up before the platform is attached. Tests select or edit presets, read values and flags from
 * the model, and look at the stored record and the command stack to see what a write did.
 */
#include "property_models/PresetPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using PresetModel = PresetPropertyModel;

// A platform with or without preset fades and a choice of transition.
class FadePlatform : public OrlenPlatformDefinition
{
public:
    FadePlatform(bool fade, bool transition)
    {
        // Both bits are cleared first, so the outcome depends on the two arguments alone and not
        // on what the base platform turned on.
        features &= ~(PlatformFeature::PresetFadeTime | PlatformFeature::CrossFade);
        if (fade)
            features |= PlatformFeature::PresetFadeTime;
        if (transition)
            features |= PlatformFeature::CrossFade;
    }
};

class PresetPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        model = std::make_unique<PresetModel>(nullptr, &selection);
        // The model is the context object, so Qt drops this connection when the model is destroyed
        // and the lambda can't reach a dead one.
        QObject::connect(&selection, &SelectionManager::selectionChanged, model.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model->selectionChanged(deselected, selected);
                         });
        presets = std::make_unique<ArrayFollower>(
            PRESET_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) { model->presetsChanged(change); });
        model->attach(FadePlatform(true, true));
    }
    void TearDown() override
    {
        // The follower's callback dereferences model, so it has to go before the model does.
        presets.reset();
        model.reset();
        CommandHarnessTest::TearDown();
    }

    quint32 first() const { return smallProject().firstPreset; }
    quint32 second() const { return smallProject().secondPreset; }
    void select(std::initializer_list<quint32> ids)
    {
        Bitvector bits(64);
        for (quint32 id : ids)
            bits.set(id);
        selection.selectPresets(bits, SelectionManager::Clear | SelectionManager::Select);
    }
    static void editPreset(quint32 id, const std::function<void(Preset &)> &edit)
    {
        commitEdit([&] { edit(*Archive::editObject(PRESET_ARRAY_ID, id).as<Preset>()); });
    }
    static const Preset &stored(quint32 id)
    {
        // Static, so the returned reference outlives the call. The next call replaces the held
        // object, so read the result before asking for another preset.
        static Archive::ConstObjectPtr holder;
        holder = Archive::getObject(PRESET_ARRAY_ID, id);
        return *holder.as<Preset>();
    }
    // The ids 0, 1 and 2 are name, fade time and transition, in that order; an invalid value
    // prints as "-".
    std::string properties() const
    {
        return text(model->value(0)) + " " + text(model->value(1)) + " " + text(model->value(2));
    }

    ZentavoSelectionManager selection{nullptr, nullptr};
    std::unique_ptr<PresetModel> model;
    std::unique_ptr<ArrayFollower> presets;
};

TEST_F(PresetPropertyModelTest, SummarisesTheSelectedPresets)
{
    editPreset(first(), [](Preset &preset) {
        preset.fadeTimeMs = 2000;
        preset.transition = Preset::Transition::FadeThroughBlack;
    });
    select({first()});
    EXPECT_EQ(properties(), "first 2000 1");
    EXPECT_EQ(model->flags(PresetModel::PresetName), 3);

    // Mixed selections read invalid.
    select({first(), second()});
    EXPECT_EQ(properties(), "- - -");

    // One unnamed preset shows its directory name as a placeholder; two unnamed ones show "".
    editPreset(first(), [](Preset &preset) { preset.name.clear(); });
    editPreset(second(), [](Preset &preset) { preset.name.clear(); });
    EXPECT_EQ(text(model->value(PresetModel::PresetName)), "<QString>");
    EXPECT_EQ(model->flags(PresetModel::PresetName), 3);
    select({first()});
    EXPECT_EQ(text(model->value(PresetModel::PresetName)), "Preset 1");
    // The generated name adds 0x100 to the usual 3. With two unnamed presets, where no single
    // directory name fits, that bit stays off.
    EXPECT_EQ(model->flags(PresetModel::PresetName), 0x103);
    // The generated name counts as the current one.
    EXPECT_FALSE(model->setValue(PresetModel::PresetName, QStringLiteral("Preset 1")));

    // Selecting other kinds keeps the values.
    Bitvector fixtures(Group::FixtureBits);
    fixtures.set(smallProject().fixtures.at(0));
    selection.selectFixtures(fixtures, SelectionManager::Clear | SelectionManager::Select);
    EXPECT_EQ(text(model->value(PresetModel::PresetName)), "Preset 1");
}

TEST_F(PresetPropertyModelTest, FadeTimesAreCappedAtFiveMinutes)
{
    select({first(), second()});
    ASSERT_TRUE(model->setValue(PresetModel::PresetFadeTime, 400000u));
    EXPECT_EQ(stored(first()).fadeTimeMs, 300000u);
    EXPECT_EQ(stored(second()).fadeTimeMs, 300000u);
    EXPECT_EQ(text(model->value(PresetModel::PresetFadeTime)), "300000");
    // Unchanged: no command.
    const int before = harness.stack().count();
    // The cap comes before the comparison: 500000 becomes 300000, equals what both presets hold,
    // and so pushes nothing.
    EXPECT_FALSE(model->setValue(PresetModel::PresetFadeTime, 500000u));
    EXPECT_EQ(harness.stack().count(), before);
    EXPECT_EQ(harness.stack().text(before - 1).toStdString(), "Set Preset Fade Time");
    // Input that gives no unsigned 32-bit number is refused, not capped: 5e12 is above 4294967295,
    // while the 400000 above was merely cut down.
    for (const QVariant &bad : {QVariant(-1), QVariant("soon"), QVariant(), QVariant(5e12)})
        EXPECT_FALSE(model->setValue(PresetModel::PresetFadeTime, bad));
}

TEST_F(PresetPropertyModelTest, SetsTheTransition)
{
    select({first()});
    ASSERT_EQ(text(model->value(PresetModel::PresetTransition)), "0");
    ASSERT_TRUE(model->setValue(PresetModel::PresetTransition, 1u));
    EXPECT_EQ(stored(first()).transition, Preset::Transition::FadeThroughBlack);
    EXPECT_EQ(text(model->value(PresetModel::PresetTransition)), "1");
    EXPECT_FALSE(model->setValue(PresetModel::PresetTransition, 2u));
    EXPECT_FALSE(model->setValue(3, 1u));
}

TEST_F(PresetPropertyModelTest, HardwareWithoutFadesHidesThem)
{
    struct Row
    {
        bool fade;
        bool transition;
        std::string values;
        uint fadeFlags;
        uint transitionFlags;
    };
    editPreset(first(), [](Preset &preset) { preset.fadeTimeMs = 2000; });
    // The record keeps 2000 throughout, but without fades the model reads 0 for it. With fades and
    // no cross fade the transition reads 1, though the last row shows 0 for the same record.
    for (const Row &row : {Row{false, false, "first 0 0", 0, 0}, Row{true, false, "first 2000 1", 3, 0},
                           Row{true, true, "first 2000 0", 3, 3}}) {
        SCOPED_TRACE(row.values);
        model->attach(FadePlatform(row.fade, row.transition));
        // The preset is still selected from the row before, so the selection is emptied to make
        // the next select a real change.
        selection.clearSelection(ZentavoSelectionManager::NoKind);
        select({first()});
        EXPECT_EQ(properties(), row.values);
        EXPECT_EQ(uint(model->flags(PresetModel::PresetFadeTime)), row.fadeFlags);
        EXPECT_EQ(uint(model->flags(PresetModel::PresetTransition)), row.transitionFlags);
    }
}

} // namespace
} // namespace property_model_test

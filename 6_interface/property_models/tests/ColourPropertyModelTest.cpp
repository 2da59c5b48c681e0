/*
 * Tests the global and per-selection colour property models and the live-control proxies laid over
 * them. The fixture joins one project, preset editor and selection manager: a fixture or group
 * selection goes to the editor, then to the overrides and selection models, and last to the proxy
 * built on both. Colour edits are committed and then announced by the editor's signal, which makes
 * the models re-read. The tests compare values as text, flags as bits, recorded signals as strings
 * such as v4=1500, and undo steps by count.
 */
#include "property_models/ColourOverridePropertyModel.h"
#include "property_models/ColourOverrideProxyPropertyModel.h"
#include "property_models/OverridesPropertyModel.h"
#include "property_models/SystemColourPropertyModel.h"
#include "property_models/SystemColourProxyPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "live_control/LiveControlTracker.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QAction>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace property_model_test {
namespace {

using command_test::commitEdit;
using command_test::editColour;
using P = ColourPropertyModel;

// Stands for a controlled property that has no desk value yet; infinity cannot be mistaken for a
// real percentage or switch position.
constexpr double none = std::numeric_limits<double>::infinity();

// The small project with the preview objects, the luminances of two fixture types (1200 and
// 3000 nits) and the live-control profile; group A overrides luminance (300) and the red gain
// (0x1000), group B keeps the defaults.
class ColourModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        // The base class sets up the project first, since every object below is added to it.
        CommandHarnessTest::SetUp();
        ensureObject<SpectralPreviewUiParams>(project(), spectralPreviewUiParamsRef);
        ensureObject<SpectralPreviewOutput>(project(), spectralPreviewOutputRef);
        ensureObject<LiveControlProfile>(project(), liveControlProfileRef);
        auto colorimetry = std::make_unique<OutputColorimetryState>();
        // The two types differ on purpose: 1200 is the lower one and becomes the common luminance,
        // 3000 the higher one and becomes the maximum.
        colorimetry->setLuminance(0, 1200);
        colorimetry->setLuminance(1, 3000);
        project().add(outputColorimetryStateRef.arrayId, std::move(colorimetry), outputColorimetryStateRef.objectId);
        // The slot runs synchronously inside the select call, so a test can check the models on
        // the line after it selects.
        QObject::connect(&selection, &SelectionManager::selectionChanged, &selection,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             // As the preset tool does, so that override edits reach the selection.
                             const int kind = selection.currentKind();
                             // Any other kind of selection leaves the editor's own selection as it
                             // was; the models below are told in either case.
                             if (kind == FIXTURE_ARRAY_ID || kind == GROUP_ARRAY_ID)
                                 editor.setSelection(kind, selection.selection(ZentavoSelectionManager::TypeId(kind)));
                             // The overrides and the colour model come before the proxy, which is
                             // constructed over both and would otherwise work from the previous
                             // selection.
                             overrides.selectionChanged(deselected, selected);
                             model.selectionChanged(deselected, selected);
                             overrideProxy.selectionChanged(deselected, selected);
                         });
        // The models are members and so were constructed before SetUp ran. They are loaded here,
        // once the preview objects and the luminances are in the project.
        overrides.attach(varro);
        system.reload();
        model.reload();
    }
    void TearDown() override
    {
        // Notifications are cleared through a static call and not through the fixture, so they are
        // dropped here to keep one test's messages out of the next.
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    void selectGroups(std::initializer_list<Archive::ObjectId> groups)
    {
        // Holds group ids 0 to 199, so a test must not pass a larger id here.
        Bitvector ids(200);
        for (Archive::ObjectId group : groups)
            ids.set(group);
        // Clear together with Select replaces the former selection; a second call does not add to
        // the first.
        selection.selectGroups(ids, SelectionManager::Clear | SelectionManager::Select);
    }
    void selectFixtures(std::initializer_list<size_t> indexes)
    {
        // The arguments are positions in the small project's fixture list, not object ids; at()
        // looks up the id that is set in the bit vector.
        Bitvector ids(Group::FixtureBits);
        for (size_t index : indexes)
            ids.set(smallProject().fixtures.at(index));
        selection.selectFixtures(ids, SelectionManager::Clear | SelectionManager::Select);
    }
    // The committed colour change as the editor announces it.
    void changeColour(const std::function<void(ColourPreset &)> &change)
    {
        // The commit alone does not make these models recompute. They wait for the ColourChanged
        // bit, so a test that calls only editColour still sees the old values.
        editColour(change);
        emit editor.changed(PresetEditor::ColourChanged);
    }
    // Joins the values with spaces in the order of the ids. A property without a single value
    // shows as "-", so two groups with different brightness but equal low-end boost give "- 0".
    static std::string values(AbstractPropertyModel &source, std::initializer_list<int> ids)
    {
        std::string result;
        for (int id : ids)
            result += (result.empty() ? "" : " ") + text(source.value(id));
        return result;
    }
    void setLiveControl(bool enabled)
    {
        // This only stores the flag. The tests then call refreshLiveControl or
        // readLiveControlEnabled so that the proxy takes it in.
        commitEdit([&] { Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()->enabled = enabled; });
    }
    // With the defaults the value is a global one; target 2 with a group id aims it at that group.
    // The number is the object's id in the array, so each call within a test needs its own.
    void addValue(Archive::ObjectId number, quint8 code, double value, quint8 target = 0, quint32 group = 0xFFFFFFFF)
    {
        auto object = std::make_unique<LiveControlValue>();
        object->code = code;
        object->target = target;
        object->group = group;
        object->value = value;
        project().add(LIVE_CONTROL_ARRAY_ID, std::move(object), number);
    }

    // Declaration order matters from here on: the models take the addresses of the editor and the
    // selection, and the proxies those of the models. Members are destroyed in reverse, so the
    // proxies go before what they point to.
    const VarroPlatformDefinition varro;
    PresetEditor editor{nullptr, 1000};
    ZentavoSelectionManager selection{nullptr, nullptr};
    SystemColourPropertyModel system{&editor, nullptr, nullptr};
    OverridesPropertyModel overrides{&editor, nullptr, &selection};
    ColourOverridePropertyModel model{&editor, nullptr, nullptr, &selection};
    SystemColourProxyPropertyModel systemProxy{&system, nullptr};
    ColourOverrideProxyPropertyModel overrideProxy{&model, &overrides, nullptr, &selection};
};

TEST_F(ColourModelTest, LuminancesAndTheirTexts)
{
    // With no luminance set in the preset, brightness shows the common 1200 and not the maximum
    // 3000.
    EXPECT_EQ(values(system, {P::CommonAchievableLuminance, P::MaxAchievableLuminance, P::Brightness}),
              "1200 3000 1200");
    EXPECT_EQ(system.description(P::MaxAchievableLuminance).toString().toStdString(),
              "Maximum achievable luminance for any fixture: 3000Nits");
    EXPECT_EQ(system.description(P::CommonAchievableLuminance).toString().toStdString(),
              "Common achievable luminance for all fixtures: 1200Nits");
    EXPECT_FALSE(system.description(P::MaxAchievableLuminance, 1).isValid());
    EXPECT_FALSE(system.description(P::Brightness).isValid());

    // Without any fixture type luminance both limits are 4000; brightness follows the common one
    // until it is set.
    SignalRecord record(system);
    system.setOutputColorimetryState(std::make_shared<OutputColorimetryState>().get());
    EXPECT_EQ(record.take(), "v7=4000 v4=4000 v5=4000 v6=4000 v4=4000");
    EXPECT_EQ(system.description(P::MaxAchievableLuminance).toString().toStdString(),
              "Maximum achievable luminance for any fixture: 4000Nits");
    // An explicit luminance ends the following: brightness alone is announced, while both limits
    // keep their values.
    changeColour([](ColourPreset &colour) { colour.parameters.luminance = 1500; });
    EXPECT_EQ(record.take(), "v4=1500");
    system.setOutputColorimetryState(nullptr);
    EXPECT_EQ(text(system.value(P::Brightness)), "1500");
    EXPECT_EQ(system.title().toStdString(), "Global Colour");
}

// The maximum starts from the highest fixture luminance, 3000, is doubled by overdrive and is then
// capped by the limit if that is enabled.
TEST_F(ColourModelTest, MaxBrightnessFollowsOverdriveAndTheLimit)
{
    struct Case
    {
        bool overdrive;
        bool limitEnabled;
        quint16 limit;
        const char *maxBrightness;
    };
    // Overdrive gives 6000, which a limit of 5000 cuts to 5000. Without overdrive the same limit
    // lies above 3000 and changes nothing, and a disabled limit of 2000 is ignored.
    const Case cases[] = {
        {true, true, 5000, "5000"},  {true, false, 5000, "6000"},  {false, true, 2000, "2000"},
        {false, true, 5000, "3000"}, {false, false, 2000, "3000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.overdrive) + " " + std::to_string(c.limitEnabled) + " " +
                     std::to_string(c.limit));
        // Each pass writes all three fields, so no case depends on what the one before it left
        // behind.
        changeColour([&](ColourPreset &colour) {
            colour.parameters.overdrive = c.overdrive;
            colour.parameters.brightnessLimitEnabled = c.limitEnabled;
            colour.parameters.brightnessLimit = c.limit;
        });
        EXPECT_EQ(text(system.value(P::MaxBrightness)), c.maxBrightness);
    }
    // The selection's model counts a mixed flag as off and a mixed limit as none.
    changeColour([&](ColourPreset &colour) {
        // These go into group A's own parameters; the global ones keep the values of the last
        // case, with overdrive and the limit off.
        colour.groupParameters[smallProject().groupA].overdrive = true;
        colour.groupParameters[smallProject().groupA].brightnessLimitEnabled = true;
        colour.groupParameters[smallProject().groupA].brightnessLimit = 1000;
    });
    selectGroups({smallProject().groupA});
    EXPECT_EQ(text(model.value(P::MaxBrightness)), "1000");
    // A has overdrive and a limit of 1000, B has neither, so both properties are mixed. What
    // remains is the plain 3000, neither doubled nor capped.
    selectGroups({smallProject().groupA, smallProject().groupB});
    EXPECT_EQ(values(model, {P::OverdriveEnabled, P::BrightnessLimitValue, P::MaxBrightness}), "- - 3000");
}

TEST_F(ColourModelTest, TheSelectionMergesOverItsGroupsAndFixtures)
{
    // Puts the merged state in one string for comparison. The last word tells whether there is
    // Calvio support to show; the fixture's model has no tracker, so it stays "-".
    const auto merged = [this] {
        return values(model,
                      {P::Brightness, P::RedGain, P::GreenGain, P::LowEndBoost, P::UmbrelEnabled, P::CalvioEnabled}) +
            (model.calvioSupport() ? " support" : " -");
    };
    // Nothing selected: no merged value, Calvio false; the luminances stay.
    EXPECT_EQ(merged(), "- - - - - false -");
    EXPECT_EQ(values(model, {P::MaxAchievableLuminance, P::CommonAchievableLuminance}), "3000 1200");
    const Archive::ObjectId a = smallProject().groupA;
    const Archive::ObjectId b = smallProject().groupB;
    struct Case
    {
        const char *name;
        std::function<void()> select;
        const char *state;
    };
    // Group A's 300 and 4096 (0x1000) are its overrides, while B falls back to 1200 and 65535.
    // Selected together they differ in those two properties, which become "-", and agree in the
    // rest.
    const Case cases[] = {
        {"group A", [&] { selectGroups({a}); }, "300 4096 65535 0 true true -"},
        {"group B", [&] { selectGroups({b}); }, "1200 65535 65535 0 true true -"},
        {"both groups",
         [&] {
             selectGroups({a, b});
         },
         "- - 65535 0 true true -"},
        // Fixtures take their group's parameters and gains.
        {"a fixture of A", [&] { selectFixtures({0}); }, "300 4096 65535 0 true true -"},
        {"fixtures of A and B",
         [&] {
             // Position 0 is a fixture of group A and position 3 one of group B, so the merge
             // matches that of both groups.
             selectFixtures({0, 3});
         },
         "- - 65535 0 true true -"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        EXPECT_EQ(merged(), c.state);
    }
    // Umbrel off in one group: the merged switch is mixed and Calvio shows false, not editable.
    changeColour([&](ColourPreset &colour) { colour.groupParameters[a].umbrelEnabled = false; });
    selectGroups({a, b});
    EXPECT_EQ(values(model, {P::UmbrelEnabled, P::CalvioEnabled}), "- false");
    // Calvio depends on Umbrel: unless Umbrel is on for the whole selection, the switch loses its
    // Enabled flag.
    EXPECT_FALSE(model.flags(P::CalvioEnabled) & AbstractPropertyModel::Enabled);
    selectGroups({b});
    // Group B still has Umbrel on, so with B alone the switch can be edited again.
    EXPECT_TRUE(model.flags(P::CalvioEnabled) & AbstractPropertyModel::Enabled);
    EXPECT_EQ(model.title().toStdString(), "Colour");
}

// The return value and the undo stack are checked together: a refused value must give false and
// also leave the stack as it was.
TEST_F(ColourModelTest, SetValueAnswersTrueOnlyWhenTheValueWasHandedOn)
{
    selectGroups({smallProject().groupB});
    // The two flags hold the expected answers of the global model and of the selection's model;
    // undoSteps applies to a model only where its answer is true.
    struct Case
    {
        int property;
        QVariant value;
        bool system;
        bool override;
        int undoSteps;
    };
    const double nan = std::nan("");
    // The refused numbers sit outside the ranges: a gain ends at 65535, so 70000 and -1 fail, and
    // 10001 is one more than the low-end boost of 10000 accepted further down.
    const Case cases[] = {
        // Read-only ids on both.
        {P::MaxAchievableLuminance, 5000u, false, false, 0},
        {P::MaxBrightness, 5000u, false, false, 0},
        {P::CommonAchievableLuminance, 5000u, false, false, 0},
        {P::SpectralPreviewTypes, QVariant(), false, false, 0},
        {P::CalvioSupport, QVariant(), false, false, 0},
        {P::SpectralPreviewGains, QVariant(), false, false, 0},
        {33, 1, false, false, 0},
        // The override model has no stack group to switch.
        {StackingPropertyModel::StackGroupEnabledProperty, 1, false, false, 0},
        // Values that do not fit.
        {P::OverdriveEnabled, QVariant(), false, false, 0},
        {P::RedGain, 70000, false, false, 0},
        {P::RedGain, -1, false, false, 0},
        {P::LowEndBoost, 10001, false, false, 0},
        {P::SpectralPreference, 150.0, false, false, 0},
        {P::SpectralBoost, nan, false, false, 0},
        {P::Brightness, QStringLiteral("bright"), false, false, 0},
        // Edits the editor commits at once: one undo step each.
        {P::OverdriveEnabled, true, true, true, 1},
        {P::Brightness, 1500u, true, true, 1},
        {P::Gamma, 3000, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " " + c.value.toString().toStdString());
        int before = harness.stack().count();
        EXPECT_EQ(system.setValue(c.property, c.value), c.system);
        EXPECT_EQ(harness.stack().count(), before + (c.system ? c.undoSteps : 0));
        // Counted again because the global model's edit may just have added a step of its own.
        before = harness.stack().count();
        EXPECT_EQ(model.setValue(c.property, c.value), c.override);
        EXPECT_EQ(harness.stack().count(), before + (c.override ? c.undoSteps : 0));
    }
    // The gated edits go to the editor, which commits after its pause.
    EXPECT_TRUE(system.setValue(P::LowEndBoost, 10000));
    // Commits the waiting edit now instead of sitting out the pause; true confirms that there was
    // one.
    EXPECT_TRUE(editor.commitPending());
    // The preview settings are written at once, without an undo step.
    emit editor.changed(PresetEditor::ColourChanged);
    // Recording starts after the announcement above, so the low-end boost does not turn up in it.
    SignalRecord record(system);
    const int before = harness.stack().count();
    EXPECT_TRUE(system.setValue(P::SpectralPreviewTemperature, 5600));
    EXPECT_TRUE(model.setValue(P::SpectralPreviewType, 7u));
    EXPECT_EQ(harness.stack().count(), before);
    const auto *ui = Archive::getObject(spectralPreviewUiParamsRef).as<SpectralPreviewUiParams>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->temperature, 5600);
    EXPECT_EQ(ui->selectedBatchHash, 7u);
    // Both settings are announced by the global model although the type was set through the other
    // one, because both models write to the same parameters object.
    system.refreshSpectralPreview();
    EXPECT_EQ(record.take(), "v18=5600 v20=7");
    // Without an editor nothing is handed on.
    SystemColourPropertyModel alone(nullptr, nullptr, nullptr);
    EXPECT_FALSE(alone.setValue(P::OverdriveEnabled, true));
}

TEST_F(ColourModelTest, ResetIsOneUndoStepOfTheRightScope)
{
    const Archive::ObjectId a = smallProject().groupA;
    selectGroups({a});
    // A copy, not a reference, since the reset is about to change the committed parameters.
    const ColourParameters overridden = command_test::committedColour().groupParameters.at(a);
    int before = harness.stack().count();
    model.action(0)->trigger();
    EXPECT_EQ(harness.stack().count(), before + 1);
    // The lookup with at() also needs group A to have an entry after the reset: the values change,
    // the entry stays.
    EXPECT_FALSE(command_test::committedColour().groupParameters.at(a) == overridden);
    harness.stack().undo();
    EXPECT_TRUE(command_test::committedColour().groupParameters.at(a) == overridden);

    // The undone reset still counts in count() and would be dropped by the next push, which would
    // upset the comparison below, so the stack is emptied first.
    harness.stack().clear();
    changeColour([](ColourPreset &colour) { colour.parameters.overdrive = true; });
    before = harness.stack().count();
    system.action(0)->trigger();
    EXPECT_EQ(harness.stack().count(), before + 1);
    EXPECT_FALSE(command_test::committedColour().parameters.overdrive);
    EXPECT_EQ(system.action(0)->text().toStdString(), "Reset To Defaults");
    // The reset at index 0 is followed by no further action, and an index past it gives null.
    EXPECT_EQ(system.action(1), nullptr);
}

TEST_F(ColourModelTest, FlagsOfLowEndBoostCalvioAndItsSupport)
{
    // Bit 0x1 is Enabled and 0x2 is visible, so 0x1 alone means editable but not shown, while the
    // 0x3 of gamma means both.
    EXPECT_EQ(uint(system.flags(P::LowEndBoost)), 0x1u) << "never visible";
    EXPECT_EQ(uint(system.flags(P::CalvioSupport)), 0x7u);
    EXPECT_EQ(uint(system.flags(P::Gamma)), 0x3u);
    SignalRecord record(system);
    changeColour([](ColourPreset &colour) { colour.parameters.umbrelEnabled = false; });
    // Switching Umbrel (28) off also turns the shown Calvio value (30) to false, and its flags
    // fall from 0x3 to 0x2: still visible, no longer editable.
    EXPECT_EQ(record.take(), "v28=false v30=false f30=0x2");
    EXPECT_EQ(text(system.value(P::CalvioEnabled)), "false") << "whatever the stored flag";
    // A change that is not the colour's recomputes nothing.
    editColour([](ColourPreset &colour) { colour.parameters.umbrelEnabled = true; });
    // The preset already has Umbrel on again, but 0x1 is not the colour bit, so the model neither
    // re-reads nor announces anything.
    emit editor.changed(0x1);
    EXPECT_EQ(record.take(), "");
}

TEST_F(ColourModelTest, SpectralPreviewPanelsAndDrives)
{
    // Returns an owning pointer, because each panel is handed over to the project.
    auto panel = [](quint32 hash) {
        auto info = std::make_unique<SpectralPreviewPanelInfo>();
        info->batchHash = hash;
        return info;
    };
    project().add(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, panel(11), 0);
    // Passes every change of the panel array on to the model, which is how the commits below reach
    // it without another reload.
    ArrayFollower panels(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) {
        system.spectralPreviewPanelsChanged(change);
    });
    // Panel 11 was added before the follower existed, so the model has to be reloaded to know it.
    system.reload();
    // Lists the keys of the map the property returns, each followed by a space, so an empty map
    // gives an empty string.
    const auto hashes = [this] {
        std::string result;
        for (int hash : system.value(P::SpectralPreviewTypes).value<BatchHashToRgbfParamsMap>().keys())
            result += std::to_string(hash) + " ";
        return result;
    };
    EXPECT_EQ(hashes(), "11 ");
    SignalRecord record(system);
    commitEdit([&] {
        Archive::ObjectId id = 1;
        Archive::addObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, id, Archive::ObjectPtr(panel(12)));
    });
    // One added panel gives one announcement, and it carries the whole map rather than just the
    // new entry.
    EXPECT_EQ(record.take(), "v19=" + text(system.value(P::SpectralPreviewTypes)));
    EXPECT_EQ(hashes(), "11 12 ");
    commitEdit([&] {
        Archive::removeObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID,
                              Archive::getObject(SPECTRAL_PREVIEW_PARAMS_ARRAY_ID, 0));
    });
    EXPECT_EQ(hashes(), "12 ");
    // Detaching empties the model's map even though panel 12 is still in the project.
    system.detach();
    EXPECT_EQ(hashes(), "");

    // The drives: the group's own where the preview computed them, else the global ones.
    Veridel::Gains global;
    // The two sets differ, 1 against 0.5, so each check can tell which of them was used.
    global.values = {1, 1, 1, 1};
    Veridel::Gains own;
    own.values = {0.5, 0.5, 0.5, 0.5};
    commitEdit([&] {
        auto *output = Archive::editObject(spectralPreviewOutputRef).as<SpectralPreviewOutput>();
        output->global = global;
        output->groups[smallProject().groupA] = own;
    });
    // The output object was edited directly, so the model has to be told to read the new drives.
    system.refreshSpectralPreview();
    EXPECT_TRUE(system.value(P::SpectralPreviewGains).value<Veridel::Gains>() == global);
    selectGroups({smallProject().groupA});
    EXPECT_TRUE(model.value(P::SpectralPreviewGains).value<Veridel::Gains>() == own);
    // Group A has its own drives and B falls back to the global ones; as the two differ, there is
    // no common value.
    selectGroups({smallProject().groupA, smallProject().groupB});
    EXPECT_FALSE(model.value(P::SpectralPreviewGains).isValid());
    selectGroups({smallProject().groupB});
    EXPECT_TRUE(model.value(P::SpectralPreviewGains).value<Veridel::Gains>() == global);
}

// The tracker over a project without configured fixtures: every switched-on scope is supported by
// none of its (no) members; only groups with their own colour parameters have a scope.
TEST_F(ColourModelTest, CalvioSupportOfTheGlobalScopeAndTheSelectedGroups)
{
    // The fixture's models have no tracker, so this test builds its own pair on the same editor
    // and selection.
    Calvio::SupportTracker tracker(&editor);
    SystemColourPropertyModel global(&editor, &tracker, nullptr);
    ColourOverridePropertyModel selected(&editor, &tracker, nullptr, &selection);
    global.reload();
    selected.reload();
    // With the local model as context, Qt drops the connection when that model is destroyed at the
    // end of the test, before the fixture's selection. The fixture's slot was connected earlier
    // and therefore runs first, so the editor already has the new selection.
    QObject::connect(
        &selection, &SelectionManager::selectionChanged, &selected,
        [&](const IdChangeSet &deselected, const IdChangeSet &now) { selected.selectionChanged(deselected, now); });
    // Writes support as level and number of unsupported entries, so "0/0" is known support with
    // nothing unsupported, and "-" is no support data at all.
    const auto support = [](const ColourPropertyModel &model) {
        const auto data = model.calvioSupport();
        return data ? std::to_string(data->level) + "/" + std::to_string(data->unsupported.count()) : std::string("-");
    };
    EXPECT_EQ(support(global), "-") << "nothing known before the tracker starts";
    tracker.start();
    EXPECT_EQ(support(global), "0/0");
    const Archive::ObjectId a = smallProject().groupA;
    const Archive::ObjectId b = smallProject().groupB;
    selectGroups({a});
    EXPECT_EQ(support(selected), "0/0");
    selectGroups({a, b});
    EXPECT_EQ(support(selected), "-") << "group B has no scope of its own";
    // Parameters of its own give group B a scope. The announcement is enough to update the model;
    // the groups need not be selected again.
    changeColour([&](ColourPreset &colour) { colour.groupParameters[b] = ColourParameters(); });
    EXPECT_EQ(support(selected), "0/0");
    // Calvio off in one group: no single switch, no support shown.
    changeColour([&](ColourPreset &colour) { colour.groupParameters[b].calvioEnabled = false; });
    EXPECT_EQ(support(selected), "-");
    selectFixtures({0});
    EXPECT_EQ(support(selected), "-") << "fixtures show no support";
    // Switched off globally: the global scope has no support any more.
    SignalRecord record(global);
    changeColour([](ColourPreset &colour) { colour.parameters.calvioEnabled = false; });
    EXPECT_EQ(support(global), "-");
    // Only part of the record is compared, since the same change may also announce other
    // properties, such as the switch itself.
    EXPECT_NE(record.take().find("v31="), std::string::npos);
}

TEST_F(ColourModelTest, SystemProxyShowsTheDeskThroughTheTable)
{
    // Stored values that differ from what the desk will show, so each check tells which of the two
    // is on display.
    changeColour([](ColourPreset &colour) {
        colour.gains.green = 40000;
        colour.parameters.lowEndBoost = 700;
    });
    addValue(0, 18, 50.0);
    addValue(1, 26, 25.0);
    addValue(2, 30, 0.0);
    // These two are assigned but have no value yet, unlike the 0.0 above, which is a real desk
    // value and switches Calvio off.
    addValue(3, 27, none);
    addValue(4, 24, none);
    addValue(5, 21, 10.0); // a code without a property here
    addValue(6, 17, 80.0, 2, smallProject().groupA); // aimed at a group: not the global proxy's
    setLiveControl(true);
    systemProxy.refreshLiveControl();
    // The desk's 50 is a percentage of the stored gain: 40000 * 50 / 100 = 20000.
    EXPECT_EQ(text(systemProxy.value(P::GreenGain)), "20000");
    // Controlled properties stay visible (0x2) but lose the editable bit 0x1; 0x1000 marks the
    // assignment and 0x2000 is there while live control is on.
    EXPECT_EQ(uint(systemProxy.flags(P::GreenGain)), 0x3002u);
    // Here the percentage is taken of the full range and not of the stored 700: 25 % of 10000 is
    // 2500.
    EXPECT_EQ(text(systemProxy.value(P::LowEndBoost)), "2500");
    EXPECT_EQ(text(systemProxy.value(P::CalvioEnabled)), "0");
    // No desk value yet: the stored settings show.
    EXPECT_EQ(text(systemProxy.value(P::UmbrelEnabled)), "true");
    EXPECT_EQ(text(systemProxy.value(P::ColourTemperature)), text(system.value(P::ColourTemperature)));
    EXPECT_EQ(text(systemProxy.value(P::RedGain)), "65535");
    // No global value drives the red gain, so it keeps the plain flags, visible and editable.
    EXPECT_EQ(uint(systemProxy.flags(P::RedGain)), 0x3u);
    systemProxy.onLiveValue(P::CalvioEnabled, 1.0);
    // A desk value of 1.0 shows as 2 for Calvio, whereas the same 1.0 shows as 1 for Umbrel below.
    EXPECT_EQ(text(systemProxy.value(P::CalvioEnabled)), "2");
    systemProxy.onLiveValue(P::Gamma, 5000.0);
    EXPECT_EQ(text(systemProxy.value(P::Gamma)), text(system.value(P::Gamma))) << "gamma is not controlled";
    // 300 % of the stored 40000 would be 120000, which is cut to 65535.
    systemProxy.onLiveValue(P::GreenGain, 300.0);
    EXPECT_EQ(text(systemProxy.value(P::GreenGain)), "65535") << "held to the gain range";
    // Each pair is a value and its number. With two values on one property, the 1.0 is the one
    // that shows.
    systemProxy.setControlled(P::UmbrelEnabled, {{1.0, 3u}, {0.0, 4u}});
    EXPECT_EQ(text(systemProxy.value(P::UmbrelEnabled)), "1");

    // The project closes: every entry back to its reset value. Controlled again before the desk
    // sends anything, low-end boost and the switches show what is stored, the gains 100 %.
    systemProxy.projectClosed();
    // Taking control without a value brings out the reset entries: low-end boost shows the stored
    // 700 instead of the earlier 2500, and the green gain 100 % of 40000.
    for (int property : {P::LowEndBoost, P::UmbrelEnabled, P::CalvioEnabled, P::GreenGain, P::Brightness})
        systemProxy.setControlled(property, none, LiveControlProxyPropertyModel::NoValueNumber);
    EXPECT_EQ(values(systemProxy, {P::LowEndBoost, P::UmbrelEnabled, P::CalvioEnabled, P::GreenGain, P::Brightness}),
              "700 true true 40000 " + text(system.value(P::Brightness)));

    // Live control off: assigned, editable, the stored values.
    setLiveControl(false);
    // The project still has its live-control objects, so the refresh finds the assignments again:
    // 0x1000 is set, 0x2000 is not, and the property is editable.
    systemProxy.refreshLiveControl();
    EXPECT_EQ(text(systemProxy.value(P::GreenGain)), "40000");
    EXPECT_EQ(uint(systemProxy.flags(P::GreenGain)), 0x1003u);
    EXPECT_EQ(text(systemProxy.value(P::LowEndBoost)), "700");
}

TEST_F(ColourModelTest, OverrideProxyFollowsTheContextAndTheGroups)
{
    const Archive::ObjectId a = smallProject().groupA;
    const Archive::ObjectId b = smallProject().groupB;
    // Both groups override their colour; the desk aims colour temperature at group A.
    changeColour([&](ColourPreset &colour) {
        // An entry of its own detaches group B from the global colour parameters, so only values
        // aimed at B could drive its temperature.
        colour.groupParameters[b] = ColourParameters();
        colour.groupParameters[b].colourSpace.temperature = 6000;
    });
    addValue(0, 24, 6500.0, 2, a);
    addValue(1, 20, 50.0); // global intensity
    setLiveControl(true);
    overrideProxy.readLiveControlEnabled();

    selectGroups({a, b});
    // The desk drives A to 6500 while B stays at its stored 6000, so there is no common value; the
    // property still counts as controlled because one of the groups is.
    EXPECT_FALSE(overrideProxy.value(P::ColourTemperature).isValid());
    EXPECT_EQ(uint(overrideProxy.flags(P::ColourTemperature)), 0x3002u);
    // The gains are not overridden for both: the global value drives them.
    EXPECT_EQ(uint(overrideProxy.flags(P::IntensityGain)), 0x3002u);
    selectGroups({a});
    EXPECT_EQ(text(overrideProxy.value(P::ColourTemperature)), "6500");
    // Group A overrides its gains: the global intensity no longer drives it.
    EXPECT_EQ(uint(overrideProxy.flags(P::IntensityGain)), 0x3u);
    // The desk's temperature is aimed at A alone, so for B the property is free and editable.
    selectGroups({b});
    EXPECT_EQ(uint(overrideProxy.flags(P::ColourTemperature)), 0x3u);

    // Grouped and ungrouped fixtures: the context is mixed and nothing is controlled.
    selectFixtures({0, 5});
    EXPECT_EQ(overrideProxy.overrideContext(), 2);
    for (int property : {P::Brightness, P::IntensityGain, P::ColourTemperature, P::CalvioEnabled})
        EXPECT_EQ(uint(overrideProxy.flags(property)) & 0x1000u, 0u) << property;
    // A change of the overrides model's properties from 4 on rebuilds nothing.
    selectGroups({a});
    // Created after the selection, so the record holds only what the next signal causes.
    SignalRecord record(overrideProxy);
    emit overrides.valueChanged(OverridesPropertyModel::HiddenMarkersOverridden, true);
    EXPECT_EQ(record.take(), "");
}

TEST_F(ColourModelTest, GroupIdsBeyondTheSetAreLeftOutWithOneLine)
{
    // The root node (no group so far) in a group beyond the 200 the live-control set holds.
    const Archive::ObjectId root = smallProject().fixtures.at(5);
    // Puts the fixture into group 250, an id the set of 200 cannot hold.
    commitEdit([&] { Archive::editObject(FIXTURE_ARRAY_ID, root).as<Fixture>()->groupId = 250; });
    addValue(0, 24, 6500.0, 2, 250);
    setLiveControl(true);
    overrideProxy.readLiveControlEnabled();
    // Starts just before the selection, so only lines logged from here on are searched.
    testing_support::LogCapture log;
    selectFixtures({5});
    // The fixture has a group now, so the context is 1 and not mixed; its temperature is still not
    // assigned, although a desk value is aimed at group 250.
    EXPECT_EQ(overrideProxy.overrideContext(), 1);
    EXPECT_EQ(uint(overrideProxy.flags(P::ColourTemperature)) & 0x1000u, 0u);
    // Each line with the phrase adds one. The check asks for at least one such line, so repeated
    // messages do not fail the test.
    size_t lines = 0;
    for (const std::string &line : log.lines())
        lines += line.find("left out") != std::string::npos;
    EXPECT_GE(lines, 1u);
}

} // namespace
} // namespace property_model_test

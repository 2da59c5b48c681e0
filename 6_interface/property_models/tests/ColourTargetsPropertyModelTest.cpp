#include "property_models/InputColourSpacePropertyModel.h"
#include "property_models/OutputColourSpacePropertyModel.h"

#include "property_models/tests/ColourSpaceTesting.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>

#include <gtest/gtest.h>

#include <limits>

namespace property_model_test {
namespace {

using Model = ColourTargetsPropertyModel;
using Spectrel::RgbTargets;
using Spectrel::WhiteTargets;

constexpr AbstractPropertyModel::Flags Shown = AbstractPropertyModel::Visible;
constexpr AbstractPropertyModel::Flags Editable = AbstractPropertyModel::Visible | AbstractPropertyModel::Enabled;

// A platform with or without the HDR InfoFrame reading.
class InfoFramePlatform : public OrlenPlatformDefinition
{
public:
    explicit InfoFramePlatform(bool hdr)
    {
        features &= ~PlatformFeature::Hdr;
        if (hdr)
            features |= PlatformFeature::Hdr;
    }
};

// The values of ids from first to last, as text.
std::string values(const AbstractPropertyModel &model, int first, int last)
{
    std::string joined;
    for (int id = first; id <= last; ++id)
        joined += (id == first ? "" : " ") + text(model.value(id));
    return joined;
}

// The flags of ids from first to last, in hex.
std::string flagsOf(const AbstractPropertyModel &model, int first, int last)
{
    std::string joined;
    for (int id = first; id <= last; ++id)
        joined += (id == first ? "" : " ") + QString::number(uint(model.flags(id)), 16).toStdString();
    return joined;
}

class ColourTargetsPropertyModelTest : public ColourSpaceTest
{
protected:
    void SetUp() override
    {
        ColourSpaceTest::SetUp();
        makeInputModel(true);
        output = std::make_unique<OutputColourSpacePropertyModel>(nullptr, &selection);
        QObject::connect(&selection, &SelectionManager::selectionChanged, output.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             output->selectionChanged(deselected, selected);
                         });
        output->refresh();
        preset = std::make_unique<ObjectFollower>(editPresetRef, [this](const Archive::ObjectChangeSignal &change) {
            input->activePresetChanged(change);
            output->activePresetChanged(change);
        });
        inputs =
            std::make_unique<ArrayFollower>(VIDEO_INPUT_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) {
                input->videoInputsChanged(change);
            });
    }
    void TearDown() override
    {
        inputs.reset();
        preset.reset();
        output.reset();
        input.reset();
        ColourSpaceTest::TearDown();
    }

    void makeInputModel(bool hdr)
    {
        platform = std::make_unique<InfoFramePlatform>(hdr);
        input = std::make_unique<InputColourSpacePropertyModel>(platform.get(), nullptr, &selection);
        QObject::connect(&selection, &SelectionManager::selectionChanged, input.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             input->selectionChanged(deselected, selected);
                         });
        input->refresh();
    }
    int undoCount() { return harness.stack().count(); }
    std::string lastUndoText() { return harness.stack().text(harness.stack().count() - 1).toStdString(); }

    std::unique_ptr<InfoFramePlatform> platform;
    std::unique_ptr<InputColourSpacePropertyModel> input;
    std::unique_ptr<OutputColourSpacePropertyModel> output;
    std::unique_ptr<ObjectFollower> preset;
    std::unique_ptr<ArrayFollower> inputs;
};

TEST_F(ColourTargetsPropertyModelTest, NothingSelectedShowsNothingAndDisablesEverything)
{
    EXPECT_EQ(input->title().toStdString(), "Video Input Colour Space");
    EXPECT_EQ(output->title().toStdString(), "Panel Output Colour Space");
    EXPECT_EQ(values(*input, 4, 18), "- - - - - - - - - - - - - - -");
    // Ids 0 to 16 shown, 17 hidden; the override is shown on a platform that reads InfoFrames.
    EXPECT_EQ(flagsOf(*input, 0, 18), "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 0 2");
    EXPECT_EQ(flagsOf(*output, 14, 17), "0 0 0 0");
    EXPECT_FALSE(input->action(0)->isEnabled());
    EXPECT_FALSE(output->action(0)->isEnabled());
    EXPECT_EQ(input->action(0)->text().toStdString(), "Reset To Defaults");
    EXPECT_EQ(input->action(1), nullptr);
}

// The flags of the target properties over the gamut kind (Match Input or another) and the white
// mode (colour temperature or another), for one selected input with its override off.
struct FlagsCase
{
    RgbTargets gamut;
    WhiteTargets white;
    std::string flags4To18;
};

TEST_F(ColourTargetsPropertyModelTest, FlagsFollowTheGamutKindAndTheWhiteMode)
{
    const FlagsCase cases[] = {
        // Ids 5 to 17 are disabled while the gamut follows the input.
        {RgbTargets::MatchInput, WhiteTargets::MatchInput, "3 2 2 2 2 2 2 2 2 2 2 2 2 0 3"},
        {RgbTargets::MatchInput, WhiteTargets::ColourTemperature, "3 2 2 2 2 2 2 2 2 2 2 0 0 2 3"},
        // A hidden property keeps its enabled state.
        {RgbTargets::Rec709, WhiteTargets::D65, "3 3 3 3 3 3 3 3 3 3 3 3 3 1 3"},
        // A colour temperature hides the white x and y and shows the temperature.
        {RgbTargets::Custom, WhiteTargets::ColourTemperature, "3 3 3 3 3 3 3 3 3 3 3 1 1 3 3"},
    };
    selectInputs({firstHdmiSlot});
    for (const FlagsCase &c : cases) {
        Spectrel::InputTargets targets = inputTargets(RgbTargets::Rec709);
        targets.gamut = c.gamut;
        targets.whiteMode = c.white;
        setInput(firstHdmi, targets);
        EXPECT_EQ(flagsOf(*input, 4, 18), c.flags4To18) << int(c.gamut) << " " << int(c.white);
        // The output model has no white point; its fraction is disabled while it follows the input.
        Spectrel::OutputTargets outputTarget = outputTargets(RgbTargets::Rec709);
        outputTarget.gamut = c.gamut;
        setOutput(firstPanel, outputTarget);
        selectTemplates({0});
        const bool follows = c.gamut == RgbTargets::MatchInput;
        EXPECT_EQ(output->flags(Model::RedTargetX), follows ? Shown : Editable);
        EXPECT_EQ(output->flags(Model::WhiteTargetX), AbstractPropertyModel::Flags());
        EXPECT_EQ(output->flags(Model::ExtraProperty), follows ? Shown : Editable);
    }
}

TEST_F(ColourTargetsPropertyModelTest, TwoInputsShowWhatTheyShareAndAnEditSetsBoth)
{
    Spectrel::InputTargets first = inputTargets(RgbTargets::Rec2020);
    Spectrel::InputTargets second = first;
    second.red.setX(0.7);
    second.gamut = second.redMode = RgbTargets::Custom;
    setInput(firstHdmi, first);
    setInput(firstSdi, second);
    SignalRecord record(*input);
    selectInputs({firstHdmiSlot, firstSdiSlot});
    // Gamut and red mode differ; red x differs; red y is common.
    EXPECT_EQ(values(*input, 4, 7), "- - - 0.292");
    EXPECT_EQ(values(*input, 8, 17), "3 0.17 0.797 3 0.131 0.046 1 0.3127 0.329 6500");
    // Every field is announced once, each value before its flags, read in the new state; then the
    // override's flags and those that follow the selection.
    EXPECT_EQ(record.take(),
              "v4=- f4=0x3 v5=- f5=0x2 v6=- f6=0x2 v7=0.292 f7=0x2 v8=3 f8=0x2 v9=0.17 f9=0x2 v10=0.797 "
              "f10=0x2 v11=3 f11=0x2 v12=0.131 f12=0x2 v13=0.046 f13=0x2 v14=1 f14=0x2 v15=0.3127 "
              "f15=0x2 v16=0.329 f16=0x2 v17=6500 f17=0x0 v18=false f4=0x3 f5=0x2 f6=0x2 f7=0x2 f8=0x2 "
              "f9=0x2 f10=0x2 f11=0x2 f12=0x2 f13=0x2 f14=0x2 f15=0x2 f16=0x2 f17=0x0 f0=0x3 f1=0x3 "
              "f2=0x3 f3=0x3 f4=0x3 f18=0x2");

    ASSERT_TRUE(input->setValue(Model::RedTargetX, 0.69));
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(lastUndoText(), "Set Input Colour Space Red Target X");
    EXPECT_DOUBLE_EQ(committedSpectrel().findInput(firstHdmi)->red.x(), 0.69);
    EXPECT_DOUBLE_EQ(committedSpectrel().findInput(firstSdi)->red.x(), 0.69);
    EXPECT_EQ(text(input->value(Model::RedTargetX)), "0.69");
    // Undo gives both inputs their own red x back.
    harness.stack().undo();
    EXPECT_EQ(text(input->value(Model::RedTargetX)), "-");

    // Selecting the same inputs again is silent.
    record.take();
    selectInputs({firstHdmiSlot, firstSdiSlot});
    EXPECT_EQ(record.take(), "");
}

TEST_F(ColourTargetsPropertyModelTest, BadValuesAreRefusedWithoutACommand)
{
    selectInputs({firstHdmiSlot});
    selectTemplates({0});
    const std::pair<int, QVariant> refused[] = {
        {Model::TargetsType, QVariant(8)},
        {Model::TargetsType, QVariant("Rec. 709")},
        {Model::WhiteTargetType, QVariant(5)},
        {Model::RedTargetX, QVariant(std::numeric_limits<double>::quiet_NaN())},
        {Model::RedTargetX, QVariant(std::numeric_limits<double>::infinity())},
        {Model::BlueTargetY, QVariant("left")},
        {Model::WhiteTemperature, QVariant(70000)},
        {Model::WhiteTemperature, QVariant(-1)},
        {Model::ExtraProperty, QVariant()},
        {19, QVariant(1)},
    };
    for (const auto &[property, value] : refused)
        EXPECT_FALSE(input->setValue(property, value)) << property << " " << value.toString().toStdString();
    for (const QVariant &fraction : {QVariant(256), QVariant(-1), QVariant("half"), QVariant()})
        EXPECT_FALSE(output->setValue(Model::ExtraProperty, fraction));
    // The output model has no white point to edit.
    for (int property = Model::WhiteTargetType; property <= Model::WhiteTemperature; ++property)
        EXPECT_FALSE(output->setValue(property, property == Model::WhiteTemperature ? QVariant(6500) : QVariant(0.3)));
    EXPECT_EQ(undoCount(), 0);

    // The enumerations come as their type or as a number.
    EXPECT_TRUE(input->setValue(Model::TargetsType, QVariant::fromValue(RgbTargets::DciP3)));
    EXPECT_TRUE(input->setValue(Model::WhiteTargetType, 2));
    EXPECT_TRUE(input->setValue(Model::WhiteTemperature, 5600));
    EXPECT_EQ(committedSpectrel().findInput(firstHdmi)->temperature, 5600);
    EXPECT_EQ(text(input->value(Model::WhiteTemperature)), "5600");
    EXPECT_EQ(input->value(Model::WhiteTemperature).userType(), int(QMetaType::UShort));
}

TEST_F(ColourTargetsPropertyModelTest, AnHdmiOverrideShowsTheAnnouncedColourSpace)
{
    setInput(firstHdmi, inputTargets(RgbTargets::Rec709, true));
    setInput(firstSdi, inputTargets(RgbTargets::Rec709, true));
    selectInputs({firstHdmiSlot});
    // Until a state has been read, the announced space is Rec. 2020 with D65.
    EXPECT_EQ(values(*input, 4, 7), "3 3 0.708 0.292");
    EXPECT_EQ(text(input->value(Model::ExtraProperty)), "true");
    EXPECT_EQ(flagsOf(*input, 4, 6), "2 2 2");
    EXPECT_EQ(input->flags(Model::ExtraProperty), Editable);

    // The HDMI input announces DCI-P3 primaries with D65: the target follows.
    editObject<VideoInputState>(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, firstHdmiSlot),
                                [](VideoInputState &state) {
                                    Chromaticities announced;
                                    announced.setRed(QPointF(0.68, 0.32));
                                    announced.setGreen(QPointF(0.265, 0.69));
                                    announced.setBlue(QPointF(0.15, 0.06));
                                    state.inputChromaticities = announced;
                                });
    EXPECT_EQ(values(*input, 4, 7), "4 4 0.68 0.32");
    EXPECT_EQ(text(input->value(Model::WhiteTargetType)), "1");

    // An SDI input does not take the announced space, and makes the override not editable.
    selectInputs({firstHdmiSlot, firstSdiSlot});
    EXPECT_EQ(text(input->value(Model::TargetsType)), "-");
    EXPECT_EQ(input->flags(Model::ExtraProperty), Shown);

    // Switching the override off for the HDMI input: one command, the stored target shows.
    selectInputs({firstHdmiSlot});
    ASSERT_TRUE(input->setValue(Model::ExtraProperty, false));
    EXPECT_EQ(lastUndoText(), "Set HDMI InfoFrames Override Colour Space");
    EXPECT_EQ(values(*input, 4, 6), "2 2 0.64");
    EXPECT_EQ(flagsOf(*input, 4, 6), "3 3 3");

    // Without InfoFrame reading the override is hidden.
    makeInputModel(false);
    EXPECT_EQ(input->flags(Model::ExtraProperty), AbstractPropertyModel::Flags());
}

TEST_F(ColourTargetsPropertyModelTest, ResetIsOneUndoStepAndNoneWhenNothingChanges)
{
    setInput(firstHdmi, inputTargets(RgbTargets::Rec709));
    selectInputs({firstHdmiSlot, firstSdiSlot});
    ASSERT_TRUE(input->action(0)->isEnabled());
    input->action(0)->trigger();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(lastUndoText(), "Reset Input Colour Space To Defaults");
    // Both inputs now hold the default, so the summary shows it.
    EXPECT_EQ(values(*input, 4, 5), "3 3");
    EXPECT_EQ(*committedSpectrel().findInput(firstSdi), Spectrel::defaultInputTargets());
    input->action(0)->trigger();
    EXPECT_EQ(undoCount(), 1);

    setOutput(firstPanel, outputTargets(RgbTargets::Rec709, 20));
    selectTemplates({0, 1});
    output->action(0)->trigger();
    EXPECT_EQ(lastUndoText(), "Reset Output Colour Space To Defaults");
    EXPECT_EQ(committedSpectrel().findOutput(firstPanel), nullptr);
    EXPECT_EQ(text(output->value(Model::TargetsType)), "5");
}

TEST_F(ColourTargetsPropertyModelTest, TheStackLeaderDisablesTheReset)
{
    ObjectFollower properties(stackingPropertiesRef, [this](const Archive::ObjectChangeSignal &change) {
        input->stackingPropertiesChanged(change);
        output->stackingPropertiesChanged(change);
    });
    ObjectFollower member(stackingMemberStateRef, [this](const Archive::ObjectChangeSignal &change) {
        input->stackingMemberStateChanged(change);
        output->stackingMemberStateChanged(change);
    });
    selectInputs({firstSdiSlot});
    ASSERT_TRUE(input->action(0)->isEnabled());
    editObject<StackingProperties>(stackingPropertiesRef,
                                   [](StackingProperties &properties) { properties.mode = StackingMode::Member; });
    editObject<StackingMemberState>(stackingMemberStateRef, [](StackingMemberState &state) {
        setStackGroup(state.activeGroups, int(StackGroup::Input), true);
    });
    EXPECT_FALSE(input->action(0)->isEnabled());
    // The output model's group is not driven.
    selectTemplates({0});
    EXPECT_TRUE(output->action(0)->isEnabled());
}

TEST_F(ColourTargetsPropertyModelTest, OutputPrimariesFollowTheirModes)
{
    Spectrel::OutputTargets achievable = outputTargets(RgbTargets::Rec709, 40);
    achievable.setPrimaryMode(Spectrel::TargetColour::Red, RgbTargets::Achievable);
    setOutput(firstPanel, achievable);
    selectTemplates({0});
    // Without a reachable gamut the achievable red is the Rec. 2020 red.
    EXPECT_EQ(values(*output, 4, 7), "0 1 0.708 0.292");
    EXPECT_EQ(text(output->value(Model::ExtraProperty)), "40");
    editObject<SpectrelState>(spectrelStateRef, [](SpectrelState &state) {
        Chromaticities gamut;
        gamut.setRed(QPointF(0.69, 0.3));
        state.achievableGamut = gamut;
    });
    output->onFixtureTemplateStatesChanged();
    EXPECT_EQ(values(*output, 6, 7), "0.69 0.3");

    // A panel type without a target follows the input: its primaries are unknown and the
    // fraction reads 0; with the first one the gamut is mixed.
    selectTemplates({0, 1});
    EXPECT_EQ(values(*output, 4, 7), "- - - -");
    EXPECT_EQ(text(output->value(Model::ExtraProperty)), "-");
    selectTemplates({1});
    EXPECT_EQ(values(*output, 4, 7), "5 5 - -");
    EXPECT_EQ(text(output->value(Model::ExtraProperty)), "0");
    EXPECT_EQ(flagsOf(*output, 5, 13), "2 2 2 2 2 2 2 2 2");

    ASSERT_TRUE(output->setValue(Model::ExtraProperty, 12));
    EXPECT_EQ(lastUndoText(), "Set Spectrel Luma Only Fraction");
    EXPECT_EQ(committedSpectrel().findOutput(secondPanel)->lumaOnlyFraction, 12);
    // Still Match Input: the fraction reads 0.
    EXPECT_EQ(text(output->value(Model::ExtraProperty)), "0");
}

} // namespace
} // namespace property_model_test

/*
 * Tests how the input target layer, the output target layer and the gamut triangle layer follow a
 * project. The fixture builds the three layers over one selection manager and hands selection and
 * archive changes on to them, so a test commits an edit or changes the selection and then reads
 * back counts, positions and signals. Drags and presses go the other way and end in commands on
 * the stack, reported clicks or a changed video mode. The followers must be in place before an
 * edit, or the layers would not hear of it.
 */
#include "property_models/InputColourSpaceTargetsLayerModel.h"
#include "property_models/OutputColourSpaceTargetsLayerModel.h"
#include "property_models/SpectrelGamutTrianglesLayerModel.h"

#include "property_models/tests/ColourSpaceTesting.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "testing/LogCapture.h"
#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/OutputColorimetry.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <gtest/gtest.h>

#include <sstream>

namespace property_model_test {
namespace {

using Spectrel::RgbTargets;
using ShowMode = SpectrelState::ShowTargetOnDrag;

// Stream output keeps six significant digits, so rounding noise in the last bits of a double does
// not fail a comparison; QPointF(0.68, 0.32) gives "(0.68,0.32)".
std::string point(const QPointF &p)
{
    std::ostringstream out;
    out << "(" << p.x() << "," << p.y() << ")";
    return out.str();
}

// The points run on without a separator, and an empty polygon gives an empty string, which is how
// a test sees an index past the last triangle.
std::string polygon(const QPolygonF &triangle)
{
    std::string joined;
    for (const QPointF &p : triangle)
        joined += point(p);
    return joined;
}

// Counts the signals of a layer model.
struct LayerSignals
{
    // The lambdas capture this and have no context object, so the connections last as long as the
    // model: a counter must not be copied or moved, and the model must not emit after the counter
    // has gone.
    explicit LayerSignals(ColourSpaceTargetsLayerModel &model)
    {
        QObject::connect(&model, &ColourTargetsLayerModel::targetCountChanged, [this] { ++count; });
        QObject::connect(&model, &ColourTargetsLayerModel::targetDataChanged, [this] { ++data; });
        QObject::connect(&model, &ColourSpaceTargetsLayerModel::errorBarsChanged, [this] { ++bars; });
        QObject::connect(&model, &ColourSpaceTargetsLayerModel::disabledTargetClicked,
                         [this](size_t index) { clicked.push_back(index); });
    }
    // Hands out the counts and zeroes them, so that a check covers just the signals since the
    // previous take; clicked is left alone and keeps growing.
    std::string take()
    {
        std::string text =
            "count " + std::to_string(count) + " data " + std::to_string(data) + " bars " + std::to_string(bars);
        count = data = bars = 0;
        return text;
    }
    int count = 0;
    int data = 0;
    int bars = 0;
    std::vector<size_t> clicked;
};

class ColourSpaceLayerModelsTest : public ColourSpaceTest
{
protected:
    void SetUp() override
    {
        ColourSpaceTest::SetUp();
        input = std::make_unique<InputColourSpaceTargetsLayerModel>(nullptr, &selection);
        output = std::make_unique<OutputColourSpaceTargetsLayerModel>(nullptr, &selection);
        triangles = std::make_unique<SpectrelGamutTrianglesLayerModel>(nullptr, &selection);
        // One connection serves the three layers. Its context object is input, so it ends when
        // input is destroyed, and the selection must not change while TearDown is taking the
        // layers down.
        QObject::connect(&selection, &SelectionManager::selectionChanged, input.get(),
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             input->selectionChanged(deselected, selected);
                             output->selectionChanged(deselected, selected);
                             triangles->selectionChanged(deselected, selected);
                         });
        followers.push_back(
            std::make_unique<ObjectFollower>(editPresetRef, [this](const Archive::ObjectChangeSignal &change) {
                input->activePresetChanged(change);
                output->activePresetChanged(change);
            }));
        followers.push_back(
            std::make_unique<ObjectFollower>(spectrelStateRef, [this](const Archive::ObjectChangeSignal &change) {
                input->spectrelStateChanged(change);
                output->spectrelStateChanged(change);
            }));
        // The lock hangs on two objects, the stacking mode here and the group flags in the member
        // state below, so both need a follower.
        followers.push_back(
            std::make_unique<ObjectFollower>(stackingPropertiesRef, [this](const Archive::ObjectChangeSignal &change) {
                input->stackingPropertiesChanged(change);
                output->stackingPropertiesChanged(change);
            }));
        followers.push_back(
            std::make_unique<ObjectFollower>(stackingMemberStateRef, [this](const Archive::ObjectChangeSignal &change) {
                input->stackingMemberStateChanged(change);
                output->stackingMemberStateChanged(change);
            }));
        arrays.push_back(
            std::make_unique<ArrayFollower>(VIDEO_INPUT_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) {
                input->videoInputsChanged(change);
            }));
        arrays.push_back(std::make_unique<ArrayFollower>(FIXTURE_TEMPLATE_STATE_ARRAY_ID,
                                                         [this](const Archive::ArrayChangeSignal &change) {
                                                             output->fixtureTemplateStatesChanged(change);
                                                             triangles->fixtureTemplateStatesChanged(change);
                                                         }));
        arrays.push_back(std::make_unique<ArrayFollower>(
            OUTPUT_COLORIMETRY_ARRAY_ID,
            [this](const Archive::ArrayChangeSignal &change) { output->outputColorimetriesChanged(change); }));
        input->projectOpened();
        output->projectOpened();
        triangles->projectOpened();
    }
    void TearDown() override
    {
        // The followers call into the layers through this, so they go before the layers, and the
        // layers go before the base class takes down what they were built on.
        arrays.clear();
        followers.clear();
        triangles.reset();
        output.reset();
        input.reset();
        ColourSpaceTest::TearDown();
    }

    static void setShowMode(ShowMode mode)
    {
        editObject<SpectrelState>(spectrelStateRef, [mode](SpectrelState &state) { state.showTargetOnDrag = mode; });
    }
    // The static pointer keeps the object alive after the return. The next call replaces it, so a
    // reference from an earlier call must not be used after that.
    static const VideoModeState &videoMode()
    {
        static Archive::ConstObjectPtr held;
        held = Archive::getObject(videoModeStateRef);
        return *held.as<VideoModeState>();
    }
    // "frame 7 on", "pattern 2 on", ...
    static std::string shown()
    {
        const VideoModeState &mode = videoMode();
        // stillImage is a variant: alternative 0 holds a TestPatternType, the other a quint32
        // frame number. The kind goes into the text, so pattern 3 and frame 3 cannot be mixed up.
        std::string text = mode.stillImage.index() == 0
            ? "pattern " + std::to_string(int(std::get<TestPatternType>(mode.stillImage)))
            : "frame " + std::to_string(std::get<quint32>(mode.stillImage));
        return text + (mode.testPatternEnabled ? " on" : " off");
    }
    static void showFrame(quint32 frame, bool enabled)
    {
        editObject<VideoModeState>(videoModeStateRef, [&](VideoModeState &mode) {
            mode.stillImage = frame;
            mode.testPatternEnabled = enabled;
        });
    }
    static void followLeader(StackGroup group)
    {
        editObject<StackingProperties>(stackingPropertiesRef,
                                       [](StackingProperties &properties) { properties.mode = StackingMode::Member; });
        editObject<StackingMemberState>(stackingMemberStateRef, [group](StackingMemberState &state) {
            state.setStackGroupActive(int(group), true);
        });
    }
    // Clearing first makes the list replace the stored gamuts. The container keeps its own order,
    // so the order of the list does not matter to a test.
    static void setGamuts(Archive::ObjectId templateId, const std::vector<Chromaticities> &gamuts)
    {
        editObject<FixtureTemplateState>(
            Archive::ObjectRef(Archive::CURRENT_DATABASE, FIXTURE_TEMPLATE_STATE_ARRAY_ID, templateId),
            [&](FixtureTemplateState &state) {
                state.gamuts.clear();
                state.gamuts.insert(gamuts.begin(), gamuts.end());
            });
    }
    std::string triangleList() const
    {
        std::string joined;
        for (size_t i = 0; i < triangles->count(); ++i)
            joined += (i ? " " : "") + polygon(triangles->polygon(i));
        return joined;
    }

    std::unique_ptr<InputColourSpaceTargetsLayerModel> input;
    std::unique_ptr<OutputColourSpaceTargetsLayerModel> output;
    std::unique_ptr<SpectrelGamutTrianglesLayerModel> triangles;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
    std::vector<std::unique_ptr<ArrayFollower>> arrays;
};

// The white point defaults to D65, which lies inside the triangles of the usual gamuts, so a case
// that wants an error bar passes another white or unusual primaries.
Chromaticities gamutOf(QPointF red, QPointF green, QPointF blue, QPointF white = QPointF(0.3127, 0.329))
{
    Chromaticities gamut;
    gamut.setRed(red);
    gamut.setGreen(green);
    gamut.setBlue(blue);
    gamut.setWhitePoint(white);
    return gamut;
}

TEST_F(ColourSpaceLayerModelsTest, TwoInputsGiveEightTargetsInKeyOrder)
{
    setInput(firstHdmi, inputTargets(RgbTargets::Rec709));
    setInput(firstSdi, inputTargets(RgbTargets::DciP3));
    LayerSignals signal(*input);
    selectInputs({firstHdmiSlot, firstSdiSlot});
    EXPECT_EQ(signal.take(), "count 1 data 0 bars 0");
    // Each input gives four targets in the order red, green, blue, white, so index / 4 is the
    // input and index % 4 the colour: 5 is input 1, colour 1, and 7 is input 1, colour 3.
    ASSERT_EQ(input->count(), 8u);
    // SDI sorts before HDMI: target 5 is the green of HDMI 1.
    EXPECT_EQ(point(input->position(0)), "(0.68,0.32)");
    EXPECT_EQ(point(input->position(5)), "(0.3,0.6)");
    EXPECT_EQ(point(input->position(7)), "(0.3127,0.329)");
    EXPECT_EQ(point(input->position(8)), "(0,0)");
    EXPECT_EQ(input->brush(5).color(), QColor(128, 255, 128, 192));
    EXPECT_EQ(input->brush(7).color(), QColor(255, 255, 255, 192));
    EXPECT_EQ(input->pen(0).color(), QColor(Qt::white));
    // Selecting the same inputs again says nothing.
    selectInputs({firstHdmiSlot, firstSdiSlot});
    EXPECT_EQ(signal.take(), "count 0 data 0 bars 0");
    // An input without a target sits at (0, 0).
    selectInputs({secondHdmiSlot});
    EXPECT_EQ(point(input->position(1)), "(0,0)");
}

TEST_F(ColourSpaceLayerModelsTest, DraggingATargetSetsItForEveryShownInput)
{
    selectInputs({firstHdmiSlot, firstSdiSlot});
    // Target 2 is the blue of the first input shown, yet the new point is written for both inputs,
    // and by one command, so the drag leaves a single stack entry.
    ASSERT_TRUE(input->moveTarget(2, QPointF(0.14, 0.05)));
    ASSERT_EQ(harness.stack().count(), 1);
    EXPECT_EQ(harness.stack().text(0).toStdString(), "Set Input Colour Space Blue Target");
    EXPECT_EQ(point(committedSpectrel().findInput(firstHdmi)->blue), "(0.14,0.05)");
    EXPECT_EQ(point(committedSpectrel().findInput(firstSdi)->blue), "(0.14,0.05)");

    // The white point's command runs, but its item waits for the preset to come back.
    LayerSignals signal(*input);
    // The return value does not tell whether the command ran: it is false here, yet the stack
    // grows to 2.
    EXPECT_FALSE(input->moveTarget(3, QPointF(0.32, 0.34)));
    EXPECT_EQ(harness.stack().count(), 2);
    EXPECT_EQ(signal.take(), "count 0 data 1 bars 0");
    EXPECT_EQ(point(input->position(3)), "(0.32,0.34)");

    // The output layer sets the primary of every shown panel type.
    setOutput(firstPanel, outputTargets(RgbTargets::Rec709));
    setOutput(secondPanel, outputTargets(RgbTargets::DciP3));
    selectTemplates({0, 1});
    ASSERT_EQ(output->count(), 6u);
    // Output targets come in threes, without a white point: index 3 is 3 / 3 = type 1 and 3 % 3 =
    // 0, its red. The drag sets the red of type 0 too, so positions 0 and 3 end up equal.
    EXPECT_TRUE(output->moveTarget(3, QPointF(0.66, 0.31)));
    EXPECT_EQ(harness.stack().text(harness.stack().count() - 1).toStdString(), "Set Output Colour Space Red Target");
    EXPECT_EQ(point(output->position(0)), "(0.66,0.31)");
    EXPECT_EQ(point(output->position(3)), "(0.66,0.31)");
}

TEST_F(ColourSpaceLayerModelsTest, OutputTargetsSkipMatchInputAndFollowAchievable)
{
    setOutput(firstPanel, outputTargets(RgbTargets::MatchInput));
    LayerSignals signal(*output);
    selectTemplates({0, 1});
    // One Match Input target and one type without a target: nothing shown, nothing said.
    EXPECT_EQ(output->count(), 0u);
    EXPECT_EQ(signal.take(), "count 0 data 0 bars 0");

    Spectrel::OutputTargets achievable = outputTargets(RgbTargets::Rec709);
    // Green alone is taken from the achievable gamut; red and blue stay at Rec. 709, so the check
    // below looks at position 1 when that gamut changes.
    achievable.setPrimaryMode(Spectrel::TargetColour::Green, RgbTargets::Achievable);
    setOutput(secondPanel, achievable);
    EXPECT_EQ(signal.take(), "count 1 data 0 bars 0");
    ASSERT_EQ(output->count(), 3u);
    EXPECT_EQ(point(output->position(1)), "(0.17,0.797)");
    editObject<SpectrelState>(spectrelStateRef, [](SpectrelState &state) {
        state.achievableGamut = gamutOf({0.7, 0.3}, {0.2, 0.7}, {0.14, 0.05});
    });
    EXPECT_EQ(point(output->position(1)), "(0.2,0.7)");
    EXPECT_EQ(point(output->position(3)), "(0,0)");

    // Closing the project empties the layer and says so.
    output->projectClosed();
    EXPECT_EQ(output->count(), 0u);
    EXPECT_EQ(signal.take(), "count 1 data 0 bars 0");
}

TEST_F(ColourSpaceLayerModelsTest, TheStackLeaderLocksTheTargetsOfItsGroup)
{
    setOutput(firstPanel, outputTargets(RgbTargets::Rec709));
    selectInputs({firstSdiSlot});
    selectTemplates({0});
    LayerSignals signal(*input);
    followLeader(StackGroup::Input);
    EXPECT_TRUE(input->isLocked());
    EXPECT_EQ(signal.take(), "count 0 data 1 bars 0");
    EXPECT_FALSE(input->isMovable(0));
    EXPECT_EQ(input->pen(0).color(), QColor(Qt::darkGray));
    EXPECT_FALSE(input->moveTarget(0, QPointF(0.6, 0.3)));
    // Edits made through commitEdit leave no stack entry, so 0 shows that the refused move pushed
    // nothing.
    EXPECT_EQ(harness.stack().count(), 0);
    input->setTargetPressed(2, true);
    input->setTargetPressed(2, false);
    // A press on a locked target is reported as a click with its index; press and release together
    // give one report.
    EXPECT_EQ(signal.clicked, std::vector<size_t>{2});
    // The output layer's group is not driven.
    EXPECT_FALSE(output->isLocked());
    EXPECT_TRUE(output->isMovable(0));
    // A new project reads the lock again; closing unlocks.
    InputColourSpaceTargetsLayerModel fresh(nullptr, &selection);
    fresh.projectOpened();
    EXPECT_TRUE(fresh.isLocked());
    fresh.projectClosed();
    EXPECT_FALSE(fresh.isLocked());
}

TEST_F(ColourSpaceLayerModelsTest, APressPreviewsThePrimaryOnTheOutputs)
{
    selectInputs({firstSdiSlot});
    // Both the frame number and the off state have to survive the previews below, so the test
    // starts from a disabled test pattern, which a preview turns on.
    showFrame(7, false);
    // Off: nothing changes.
    input->setTargetPressed(0, true);
    input->setTargetPressed(0, false);
    EXPECT_EQ(shown(), "frame 7 off");

    // Momentary: the primary while held, then what was shown before.
    setShowMode(ShowMode::Momentary);
    input->setTargetPressed(0, true);
    // Targets 0, 1 and 2 show patterns 2, 3 and 4: the pattern number is the colour index plus 2.
    EXPECT_EQ(shown(), "pattern 2 on");
    input->setTargetPressed(0, false);
    EXPECT_EQ(shown(), "frame 7 off");
    // A second press before the release keeps the first saved mode.
    input->setTargetPressed(1, true);
    // The second press happens while pattern 3 is on the outputs. Were the mode saved again here,
    // the release would bring back pattern 3 instead of frame 7.
    input->setTargetPressed(2, true);
    EXPECT_EQ(shown(), "pattern 4 on");
    input->setTargetPressed(2, false);
    EXPECT_EQ(shown(), "frame 7 off");
    // A press on the white point shows nothing.
    input->setTargetPressed(3, true);
    EXPECT_EQ(shown(), "frame 7 off");
    input->setTargetPressed(3, false);
    EXPECT_EQ(harness.stack().count(), 0);

    // Sticky: the primary stays.
    setShowMode(ShowMode::Sticky);
    // No panel type is selected in this test, and the output layer still previews: index 1 gives
    // pattern 3. Sticky mode leaves it there after the release.
    output->setTargetPressed(1, true);
    output->setTargetPressed(1, false);
    EXPECT_EQ(shown(), "pattern 3 on");
}

TEST_F(ColourSpaceLayerModelsTest, TheReleaseRestoresAlsoAfterALockOrAClose)
{
    selectInputs({firstSdiSlot});
    setShowMode(ShowMode::Momentary);
    showFrame(3, true);
    input->setTargetPressed(1, true);
    EXPECT_EQ(shown(), "pattern 3 on");
    // The leader takes the group while the button is held: the release still puts the frame back.
    followLeader(StackGroup::Input);
    // The lock must not swallow this release, because the saved mode belongs to a press made
    // before the lock.
    input->setTargetPressed(1, false);
    EXPECT_EQ(shown(), "frame 3 on");
    // A press while locked shows nothing.
    input->setTargetPressed(1, true);
    EXPECT_EQ(shown(), "frame 3 on");
    input->setTargetPressed(1, false);

    // The project closing while the button is held puts the frame back too.
    output->setTargetPressed(0, true);
    EXPECT_EQ(shown(), "pattern 2 on");
    // No release follows, so closing has to restore the saved mode itself.
    output->projectClosed();
    EXPECT_EQ(shown(), "frame 3 on");
}

TEST_F(ColourSpaceLayerModelsTest, AFailedPreviewWriteIsLogged)
{
    selectInputs({firstSdiSlot});
    setShowMode(ShowMode::Sticky);
    // Without the video-mode object the preview has nothing to write to. The capture starts after
    // the removal, so the message must stem from the press.
    command_test::commitEdit([] { Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(videoModeStateRef)); });
    testing_support::LogCapture log;
    input->setTargetPressed(0, true);
    EXPECT_NE(log.text().find("The primary preview could not be written"), std::string::npos) << log.text();
}

TEST_F(ColourSpaceLayerModelsTest, AnHdmiOverrideDisablesTheInputTargets)
{
    setInput(firstHdmi, inputTargets(RgbTargets::Rec709, true));
    LayerSignals signal(*input);
    selectInputs({firstHdmiSlot, firstSdiSlot});
    // The count signal is for the eight new targets; the data signal comes on top because the
    // override disables them. The same selection without an override gives data 0.
    EXPECT_EQ(signal.take(), "count 1 data 1 bars 0");
    // Target 0 belongs to SDI 1, which overrides nothing: one overriding input disables the
    // targets of the whole layer.
    EXPECT_FALSE(input->isMovable(0));
    EXPECT_EQ(input->pen(5).color(), QColor(Qt::darkGray));
    // HDMI 1 is second in key order and shows the Rec. 2020 primaries until a state is read.
    EXPECT_EQ(point(input->position(4)), "(0.708,0.292)");
    input->setTargetPressed(0, true);
    EXPECT_EQ(signal.clicked, std::vector<size_t>{0});

    // The announced primaries come from the input's state.
    editObject<VideoInputState>(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, firstHdmiSlot),
                                [](VideoInputState &state) {
                                    state.inputChromaticities = gamutOf({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06});
                                });
    EXPECT_EQ(point(input->position(4)), "(0.64,0.33)");
    EXPECT_EQ(signal.take(), "count 0 data 1 bars 0");
}

TEST_F(ColourSpaceLayerModelsTest, ErrorBarsShowWhitePointsOutsideTheirGamut)
{
    LayerSignals signal(*input);
    selectInputs({firstSdiSlot});
    // Every white point inside its gamut: no bars, nothing said.
    EXPECT_EQ(signal.take(), "count 1 data 0 bars 0");
    EXPECT_TRUE(input->publishedErrorBars().empty());
    editObject<VideoInputState>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, firstSdiSlot), [](VideoInputState &state) {
            // The triangle's corners have an x + y of at most 0.97 (red, 0.64 + 0.33), while this
            // white has 1.2, so it must lie outside.
            state.inputChromaticities = gamutOf({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, QPointF(0.6, 0.6));
        });
    EXPECT_EQ(signal.take(), "count 0 data 0 bars 1");
    ASSERT_EQ(input->publishedErrorBars().size(), 1u);
    const QLineF bar = input->publishedErrorBars()[0];
    EXPECT_EQ(point(bar.p1()), "(0.6,0.6)");
    EXPECT_NE(point(bar.p2()), "(0.6,0.6)");
    // The same bar again is not announced.
    editObject<VideoInputState>(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, firstSdiSlot),
                                [](VideoInputState &state) { state.locked = true; });
    // The edit does reach the layer through the array follower, but the bars come out equal to the
    // published ones, so nothing is emitted.
    EXPECT_EQ(signal.take(), "count 0 data 0 bars 0");
    // Deselecting drops it.
    selectInputs({});
    EXPECT_EQ(signal.take(), "count 1 data 0 bars 1");

    // The output bars come from the panel type's colorimetry: its white (the input's) lies
    // outside these output primaries.
    setOutput(firstPanel, outputTargets(RgbTargets::Rec709));
    selectTemplates({0});
    LayerSignals outputSignal(*output);
    editObject<OutputColorimetry>(
        Archive::ObjectRef(Archive::CURRENT_DATABASE, OUTPUT_COLORIMETRY_ARRAY_ID, 0),
        [](OutputColorimetry &colorimetry) {
            // The smallest x of these primaries is 0.45 and the default white has x = 0.3127, so
            // the white lies to the left of the triangle.
            colorimetry.setOutputChromaticities(gamutOf({0.64, 0.33}, {0.5, 0.45}, {0.45, 0.3}));
        });
    EXPECT_EQ(outputSignal.take(), "count 0 data 0 bars 1");
    EXPECT_EQ(output->publishedErrorBars().size(), 1u);
}

// The order of the triangles of one panel type's three gamuts.
TEST_F(ColourSpaceLayerModelsTest, TrianglesAreSortedAndShownOnce)
{
    const Chromaticities rec709 = gamutOf({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06});
    const Chromaticities rec709OtherWhite = gamutOf({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, QPointF(0.32, 0.34));
    const Chromaticities sameRedX = gamutOf({0.64, 0.32}, {0.3, 0.6}, {0.15, 0.06});
    const Chromaticities sameRed = gamutOf({0.64, 0.33}, {0.29, 0.6}, {0.15, 0.06});
    const Chromaticities p3 = gamutOf({0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06});
    // The gamuts go in out of order. Sorted by red x, then red y, then green x, the triangles of
    // both types become sameRedX (red y 0.32), sameRed (green x 0.29), rec709 (green x 0.3) and p3
    // (red x 0.68).
    setGamuts(0, {p3, rec709, sameRedX});
    setGamuts(1, {rec709OtherWhite, sameRed});
    int told = 0;
    QObject::connect(triangles.get(), &GamutTrianglesLayerModel::triangleCountChanged, [&told] { ++told; });
    selectTemplates({0});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(triangleList(),
              "(0.64,0.32)(0.3,0.6)(0.15,0.06) (0.64,0.33)(0.3,0.6)(0.15,0.06) "
              "(0.68,0.32)(0.265,0.69)(0.15,0.06)");
    // The second type's first gamut differs only in its white: one triangle more, not two.
    selectTemplates({0, 1});
    EXPECT_EQ(triangles->count(), 4u);
    EXPECT_EQ(polygon(triangles->polygon(1)), "(0.64,0.33)(0.29,0.6)(0.15,0.06)");
    EXPECT_EQ(polygon(triangles->polygon(2)), "(0.64,0.33)(0.3,0.6)(0.15,0.06)");
    EXPECT_EQ(polygon(triangles->polygon(4)), "");
    // The white points, in type order and, within a type, in its gamuts' order.
    std::string whites;
    for (const QPointF &p : triangles->pointCloud(SpectrelGamutTrianglesLayerModel::White))
        whites += point(p);
    // The point clouds drop no duplicates: 3 + 2 gamuts give 5 points, although four triangles
    // remain. The other white comes last because the container puts sameRed ahead of it, whatever
    // the order in which they were inserted.
    EXPECT_EQ(whites, "(0.3127,0.329)(0.3127,0.329)(0.3127,0.329)(0.3127,0.329)(0.32,0.34)");
    EXPECT_TRUE(triangles->pointCloud(4).empty());
    EXPECT_EQ(triangles->pointCloud(SpectrelGamutTrianglesLayerModel::Red).size(), 5u);

    // A change that keeps every triangle is not told; one primary changed is, once.
    told = 0;
    // The state is cleared and filled again and the change reaches the layer, but the triangles
    // that result are the ones already shown.
    setGamuts(1, {rec709OtherWhite, sameRed});
    EXPECT_EQ(told, 0);
    // Green x goes from 0.29 to 0.28: the number of triangles stays 4, yet the count signal fires
    // because a corner moved.
    setGamuts(1, {rec709OtherWhite, gamutOf({0.64, 0.33}, {0.28, 0.6}, {0.15, 0.06})});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(triangles->count(), 4u);

    // Drawn unfilled with a white hairline.
    EXPECT_EQ(triangles->brush(0).style(), Qt::NoBrush);
    EXPECT_EQ(triangles->pen(0).color(), QColor(Qt::white));
    EXPECT_TRUE(triangles->pen(0).isCosmetic());

    // Deselecting, and closing the project, empty the layer; an empty one says nothing.
    told = 0;
    // Template id 2 is the unused panel type, which has no template state and so no gamuts.
    selectTemplates({2});
    EXPECT_EQ(triangles->count(), 0u);
    EXPECT_EQ(told, 1);
    triangles->projectClosed();
    EXPECT_EQ(told, 1);
    selectTemplates({1});
    triangles->projectClosed();
    // One signal for emptying by selection, one for selecting type 1 and one for closing make 3;
    // the first close found the layer empty and added none.
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(triangles->shownTemplates().empty());
}

TEST_F(ColourSpaceLayerModelsTest, SelectedIdsOfAnotherClassAreSkipped)
{
    // Objects of another class at selected ids of the template and video-input arrays.
    project().add(FIXTURE_TEMPLATE_ARRAY_ID, std::make_unique<SpectrelState>(), 5);
    // The ids exist and are selected, so a lookup finds an object; a layer has to check its class
    // before using it as a template or an input.
    project().add(VIDEO_INPUT_ARRAY_ID, std::make_unique<SpectrelState>(), 5);
    setGamuts(0, {gamutOf({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06})});
    setOutput(firstPanel, outputTargets(RgbTargets::Rec709));
    selectTemplates({0, 5});
    EXPECT_EQ(triangles->shownTemplates(), std::vector<FixTemplateKey>{firstPanel});
    EXPECT_EQ(triangles->count(), 1u);
    EXPECT_EQ(output->count(), 3u);
    selectInputs({firstSdiSlot, 5});
    // SDI 1 alone gives its four targets; had id 5 counted as an input, there would be eight.
    EXPECT_EQ(input->count(), 4u);
}

TEST(TriangleOrder, ComparesPointByPoint)
{
    struct Case
    {
        QPolygonF a;
        QPolygonF b;
        bool less;
    };
    // In turn: x decides first; y decides when x ties; equal polygons are not less, which a sort
    // needs from its order; a later point decides when the earlier ones are equal; and a polygon
    // that is the start of a longer one comes before it, but not the other way round.
    const Case cases[] = {
        {QPolygonF(QVector<QPointF>{{0.1, 0.5}}), QPolygonF(QVector<QPointF>{{0.2, 0.1}}), true},
        {QPolygonF(QVector<QPointF>{{0.2, 0.1}}), QPolygonF(QVector<QPointF>{{0.2, 0.2}}), true},
        {QPolygonF(QVector<QPointF>{{0.2, 0.2}}), QPolygonF(QVector<QPointF>{{0.2, 0.2}}), false},
        {QPolygonF(QVector<QPointF>{{0.2, 0.2}, {0.1, 0.1}}), QPolygonF(QVector<QPointF>{{0.2, 0.2}, {0.1, 0.2}}),
         true},
        {QPolygonF(QVector<QPointF>{{0.2, 0.2}}), QPolygonF(QVector<QPointF>{{0.2, 0.2}, {0.0, 0.0}}), true},
        {QPolygonF(QVector<QPointF>{{0.2, 0.2}, {0.0, 0.0}}), QPolygonF(QVector<QPointF>{{0.2, 0.2}}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SpectrelGamutTrianglesLayerModel::triangleLess(c.a, c.b), c.less)
            << polygon(c.a) << " < " << polygon(c.b);
}

} // namespace
} // namespace property_model_test

/*
 * Drives the video input panel against a recording model in two directions: values and flags
 * announced by the model must appear in the widgets, and edits made in the widgets must arrive as
 * recorded writes. InputRig ties the parts together by registering the model in a configuration,
 * choosing whether the platform has HDR, and capturing histogram subscriptions. Its makePanel
 * builds the panel and then clears the records, so a test counts only what happens afterwards. The
 * panel uses the rig's model and subscriber, so the rig has to be declared first and outlive it.
 */
#include "video_panels/VideoInputPropertiesWidget.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/VideoInputPropertyModel.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/StackingOverlayWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "testing/Grabs.h"
#include "video_panels/VideoPanelEditors.h"
#include "vortan_widgets/HistogramWidget.h"
#include "vortan_widgets/ProgressiveDisclosureButton.h"
#include "vortan_widgets/SegmentedControl.h"
#include "vortan_widgets/SliderSpinBoxHelper.h"
#include "vortan_widgets/VortanSlider.h"
#include "widgets/labels/ControlledPropertyLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using panel_testing::FakePropertyModel;
using Model = VideoInputPropertyModel;

namespace {

constexpr int inputEditorId = 8;

class InputConfiguration : public PlatformConfiguration
{
public:
    InputConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory,
                       std::shared_ptr<const PlatformDefinition> definition, AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, std::move(definition), nullptr)
    {
        // A null model is not registered at all, which gives a test a panel with nothing behind
        // its id.
        if (model)
            registerPropertyModel(inputEditorId, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

struct HistogramCall
{
    VideoInputKey key;
    bool on;
};

// A recording model of one input under id 8, a platform with or without HDR inputs, and a
// recording engine call for the histogram.
struct InputRig
{
    explicit InputRig(quint32 kind = VideoInputKey::Sdi, bool hdr = true, bool withModel = true)
    {
        // The key is set before any panel exists because the sections and HDR choices a panel
        // offers depend on the kind of input.
        model.values[Model::InputKey] = QVariant::fromValue(VideoInputKey{kind, 0});
        auto definition = std::make_shared<VarroPlatformDefinition>();
        // Both branches set the feature bit outright, so a test does not depend on what the
        // definition has by default.
        if (hdr)
            definition->features |= PlatformFeature::Hdr;
        else
            definition->features &= ~PlatformFeature::Hdr;
        configuration = std::make_shared<InputConfiguration>(engine, factory, definition, withModel ? &model : nullptr);
        // The callback captures this rig's address and is shared by all panels, so only one rig
        // can be listening at a time.
        VideoInputPropertiesWidget::setHistogramSubscriber([this](const VideoInputKey &key, bool on) {
            histogramCalls.push_back({key, on});
        });
    }
    // Removes the callback before histogramCalls is destroyed. A shown panel still reports when it
    // is deleted, so it must be gone by now if its last call is to be recorded.
    ~InputRig() { VideoInputPropertiesWidget::setHistogramSubscriber({}); }

    // Clearing comes after construction, so records made while the panel fills itself for the
    // first time do not count in the tests.
    std::unique_ptr<VideoInputPropertiesWidget> makePanel()
    {
        auto panel = std::make_unique<VideoInputPropertiesWidget>(inputEditorId, configuration);
        model.clearRecords();
        return panel;
    }

    // The order matters: the factory takes the log, and the configuration takes the engine, the
    // factory and the model's address. Being declared after them, the rig's hold on the
    // configuration is released first.
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    FakePropertyModel model;
    std::shared_ptr<PlatformConfiguration> configuration;
    std::vector<HistogramCall> histogramCalls;
};

QStringList segmentTexts(const SegmentedControl *control)
{
    QStringList texts;
    for (int i = 0; i < control->count(); ++i)
        texts << control->itemText(i);
    return texts;
}

} // namespace

// The rows run in order on one panel, so a later row also has to replace the text of an earlier
// one. The frame rate label goes from 50.00Hz to 59.94Hz and then to empty, which shows that a
// missing value wipes the old text.
TEST(VideoInputPanelTexts, StatusValuesShowAsTheirTexts)
{
    InputRig rig;
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    struct Case
    {
        int property;
        QVariant value;
        QLabel *display;
        QString expected;
    };
    // An invalid QVariant means the model has no value, and the text for that differs: frame rate
    // and SDI standard go blank, light level and white point read "Unspecified", and the HDR
    // status reads "No signal". A number without a name, such as SDI standard 3, reads "Unknown"
    // instead. Decimals are fixed per label, so 59.94005994 shows as 59.94 and a minimum luminance
    // of 0.005 as 0.0050.
    const std::vector<Case> cases = {
        {Model::InputFrameRate, 50.0, form.frameRateDisplay, "50.00Hz"},
        {Model::InputFrameRate, 59.94005994, form.frameRateDisplay, "59.94Hz"},
        {Model::InputFrameRate, QVariant(), form.frameRateDisplay, ""},
        {Model::SdiStandard, 0u, form.sdiStandardDisplay, "Unknown"},
        {Model::SdiStandard, 3u, form.sdiStandardDisplay, "Unknown"},
        {Model::SdiStandard, 64u, form.sdiStandardDisplay, "12G"},
        {Model::SdiStandard, 8u, form.sdiStandardDisplay, "3G Level B Dual Link"},
        {Model::SdiStandard, QVariant(), form.sdiStandardDisplay, ""},
        {Model::HdmiBitDepth, 255u, form.colourDepthDisplay, "Unknown"},
        {Model::HdmiBitDepth, 12u, form.colourDepthDisplay, "12 bits per channel"},
        {Model::MinMasteringLuminance, 0.005, form.hdrStatusMinMasteringLuminanceDisplay, "0.0050 Nits"},
        {Model::MaxMasteringLuminance, 1000, form.hdrStatusMaxMasteringLuminanceDisplay, "1000 Nits"},
        {Model::MaxContentLightLevel, QVariant(), form.hdrStatusMaxLevelDisplay, "Unspecified"},
        {Model::RedPrimary, QPointF(0.708, 0.292), form.hdrStatusRedTargetDisplay, "0.7080, 0.2920"},
        {Model::WhitePoint, QVariant(), form.hdrStatusWhiteTargetDisplay, "Unspecified"},
        {Model::MetadataTransfer, 3, form.hdrStatusFormatDisplay, "PQ"},
        {Model::MetadataColourSpace, 5, form.hdrStatusColourSpaceDisplay, "Rec. 2020"},
        {Model::HdrStatusText, QVariant(), form.hdrStatusDisplay, "No signal"},
        {Model::FrameRateOutOfRange, true, form.frameRateOutOfRangeLabel, "(Out of range)"},
    };
    for (const Case &entry : cases) {
        rig.model.announce(entry.property, entry.value);
        EXPECT_EQ(entry.display->text(), entry.expected)
            << entry.property << " " << entry.value.toString().toStdString();
    }
    // Showing a status must not come back to the model as an edit.
    EXPECT_TRUE(rig.model.sets.empty());
}

// The text is the sampling word, a space and the range word. If either value is missing the whole
// text is empty, but a range without a word leaves the space standing, as in "4:2:0 " for range 7.
// An unnamed sampling such as 9 still gets its range word.
TEST(VideoInputPanelTexts, SamplingJoinsTheSamplingAndRangeWords)
{
    struct Case
    {
        QVariant sampling;
        QVariant range;
        QString expected;
    };
    const std::vector<Case> cases = {
        {2u, 1u, "4:4:4 Full Range"}, {0u, 2u, "RGB Limited Range"}, {3u, 7u, "4:2:0 "},
        {2u, QVariant(), ""},         {QVariant(), 1u, ""},          {9u, 0x103u, "Unknown Full Range"},
    };
    InputRig rig(VideoInputKey::Hdmi);
    auto panel = rig.makePanel();
    for (const Case &entry : cases) {
        EXPECT_EQ(VideoInputPropertiesWidget::samplingText(entry.sampling, entry.range), entry.expected);
        // The range is stored without an announcement and only the sampling is announced, so the
        // label is right only if the panel fetches the current range from the model when the
        // sampling changes.
        rig.model.values[Model::HdmiRange] = entry.range;
        rig.model.announce(Model::HdmiSampling, entry.sampling);
        EXPECT_EQ(panel->form().samplingDisplay->text(), entry.expected);
    }
}

// Bit 0x1000 takes precedence: with both bits set the mark reads "(Out of range)", and 0x2000
// shows as "(Unstable)" only on its own. The last step starts from a filled mark, so it proves
// that the text is cleared when both bits go.
TEST(VideoInputPanelTexts, ResolutionFlagsMarkOutOfRangeBeforeUnstable)
{
    InputRig rig;
    auto panel = rig.makePanel();
    QLabel *mark = panel->form().resolutionOutOfRangeLabel;
    rig.model.announceFlags(Model::Resolution, AbstractPropertyModel::Flags(3 | 0x1000 | 0x2000));
    EXPECT_EQ(mark->text(), "(Out of range)");
    rig.model.announceFlags(Model::Resolution, AbstractPropertyModel::Flags(3 | 0x2000));
    EXPECT_EQ(mark->text(), "(Unstable)");
    rig.model.announceFlags(Model::Resolution, AbstractPropertyModel::Flags(3));
    EXPECT_EQ(mark->text(), "");
}

TEST(VideoInputPanelPqGain, SliderIsTruncatedLogarithmOfTheGain)
{
    struct Case
    {
        double gain;
        int position;
    };
    for (const Case &entry : std::vector<Case>{{0.1, -100}, {1.0, 0}, {10.0, 100}, {0.5, -30}, {3.0, 47}})
        EXPECT_EQ(VideoInputPropertiesWidget::pqGainSliderPosition(entry.gain), entry.position) << entry.gain;
}

// Slider and box show the same property, so moving one has to update the other without the
// follower sending a second write.
TEST(VideoInputPanelPqGain, OneEditWritesTheGainOnceAndMovesTheOtherEditor)
{
    InputRig rig;
    auto panel = rig.makePanel();
    const auto &form = panel->form();

    // Position 50 stands for 10 to the power 0.5, about 3.1623. The model gets the full value
    // while the box shows two decimals.
    form.hdrPqGainSlider->setValue(50);
    ASSERT_EQ(rig.model.sets.size(), 1u);
    EXPECT_EQ(rig.model.sets[0].property, Model::PqGain);
    EXPECT_NEAR(rig.model.sets[0].value.toDouble(), std::pow(10.0, 0.5), 1e-9);
    EXPECT_EQ(form.hdrPqGainSpinBox->text(), "3.16");

    rig.model.clearRecords();
    // The slider can only come close to this gain, since position -30 stands for about 0.501. The
    // model must therefore receive the typed 0.5 and not a value read back from the slider.
    form.hdrPqGainSpinBox->setValue(0.5);
    ASSERT_EQ(rig.model.sets.size(), 1u);
    EXPECT_EQ(rig.model.sets[0].value.toDouble(), 0.5);
    EXPECT_EQ(form.hdrPqGainSlider->value(), -30);

    rig.model.clearRecords();
    // A change that comes from the model moves both editors and causes no write from either.
    rig.model.announce(Model::PqGain, 1.0);
    EXPECT_EQ(form.hdrPqGainSlider->value(), 0);
    EXPECT_EQ(form.hdrPqGainSpinBox->text(), "1.00");
    EXPECT_TRUE(rig.model.sets.empty());
}

// The values are in the model before the panel is built, then arrive again by announcement and by
// refresh. Setting an editor from code can emit the same signals as a user's edit, so the panel
// has to tell the two apart or it would write its own display back.
TEST(VideoInputPanelValues, ShowingEveryModelValueWritesNothingBack)
{
    InputRig rig(VideoInputKey::Hdmi);
    // Relies on the enumerators from BlackLevel to BlueHighlight being consecutive. 150 lies
    // within the range of each row, so no editor has to clamp it.
    for (int property = Model::BlackLevel; property <= Model::BlueHighlight; ++property)
        rig.model.values[property] = 150;
    // Overrides the loop's 150 with a negative value, which only the hue row can hold.
    rig.model.values[Model::Hue] = -90;
    rig.model.values[Model::HdmiColourFormatSetting] = QVariant::fromValue(HdmiColourFormat::Rgb);
    rig.model.values[Model::HdmiRangeSetting] = QVariant::fromValue(HdmiQuantisationRange::Limited);
    rig.model.values[Model::DviColourSpace] = 2u;
    rig.model.values[Model::TargetsType] = QVariant::fromValue(Spectrel::RgbTargets(4));
    rig.model.values[Model::InfoFramesOverride] = true;
    rig.model.values[Model::HdrFormatSetting] = 3;
    rig.model.values[Model::MaxCllOverrideEnabled] = true;
    rig.model.values[Model::MaxCllOverride] = 4000;
    rig.model.values[Model::PqGain] = 2.0;
    rig.model.values[Model::PqAutoBrighten] = true;
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    // The two ways in are both exercised: the model announcing its values and the panel reading
    // them itself.
    rig.model.replayAll();
    panel->refreshProperties();

    EXPECT_TRUE(rig.model.sets.empty());
    EXPECT_EQ(form.procAmp[0].spinBox->value(), 150);
    EXPECT_EQ(form.procAmp[2].spinBox->value(), -90);
    EXPECT_EQ(form.hdmiColourFormatEdit->currentIndex(), 1);
    EXPECT_EQ(form.hdmiQuantisationRangeEdit->currentIndex(), 2);
    EXPECT_EQ(form.dviColourFormatEdit->currentText(), "YPbPr709");
    // A segment's index is not the value it stands for: RgbTargets(4) is the second segment, while
    // the fifth one writes RgbTargets(0).
    EXPECT_EQ(form.spectrelTargetsEdit->currentIndex(), 1);
    // Compared by the item's data because the position of a format depends on the input: HDMI has
    // "From Input" in front of the others.
    EXPECT_EQ(form.hdrFormatEdit->currentData().toInt(), 3);
    EXPECT_TRUE(form.inputOverridesTargetsEdit->isChecked());
    EXPECT_EQ(form.hdrPqMaxCllOverrideEdit->value(), 4000);
    // A gain of 2.0 gives 30.1, cut to 30.
    EXPECT_EQ(form.hdrPqGainSlider->value(), 30);

    // A value no segment has leaves none selected.
    rig.model.announce(Model::TargetsType, QVariant::fromValue(Spectrel::RgbTargets(5)));
    EXPECT_EQ(form.spectrelTargetsEdit->currentIndex(), -1);
    EXPECT_TRUE(rig.model.sets.empty());
}

// The edits pile up on one panel, and the records are cleared before each, so a write that an edit
// causes in some other property shows up as an extra record. Each edit must change what its editor
// shows, as Qt sends no change signal for a value already set.
TEST(VideoInputPanelEdits, EachEditorWritesItsPropertyOnce)
{
    InputRig rig(VideoInputKey::Hdmi);
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    struct Case
    {
        std::function<void()> edit;
        int property;
        QVariant value;
    };
    // The variant must hold the type the model expects as well as the number: enum values for the
    // HDMI settings, an unsigned number for the DVI colour space, and plain integers for the HDR
    // format and the picture rows.
    const std::vector<Case> cases = {
        {[&] { form.hdmiColourFormatEdit->setCurrentIndex(2); }, Model::HdmiColourFormatSetting,
         QVariant::fromValue(HdmiColourFormat::YCbCr)},
        {[&] { form.hdmiQuantisationRangeEdit->setCurrentIndex(1); }, Model::HdmiRangeSetting,
         QVariant::fromValue(HdmiQuantisationRange::Full)},
        {[&] { form.dviColourFormatEdit->setCurrentIndex(1); }, Model::DviColourSpace, 1u},
        {[&] { form.spectrelTargetsEdit->setCurrentIndex(4); }, Model::TargetsType,
         QVariant::fromValue(Spectrel::RgbTargets(0))},
        {[&] { form.inputOverridesTargetsEdit->setChecked(true); }, Model::InfoFramesOverride, true},
        {[&] { form.hdrFormatEdit->setCurrentIndex(0); }, Model::HdrFormatSetting, 1},
        {[&] { form.hdrPqMaxCllOverrideEnabledEdit->setChecked(true); }, Model::MaxCllOverrideEnabled, true},
        {[&] { form.hdrPqAutoBrightenEdit->setChecked(true); }, Model::PqAutoBrighten, true},
        {[&] { form.procAmp[2].slider->setValue(-45); }, Model::Hue, -45},
        {[&] { form.procAmp[9].spinBox->setValue(120); }, Model::BlueHighlight, 120},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        rig.model.clearRecords();
        cases[i].edit();
        // Asserted, not just expected, because the next lines read sets[0], which does not exist
        // when nothing was written.
        ASSERT_EQ(rig.model.sets.size(), 1u) << "case " << i;
        EXPECT_EQ(rig.model.sets[0].property, cases[i].property) << "case " << i;
        EXPECT_EQ(rig.model.sets[0].value, cases[i].value) << "case " << i;
    }
}

// Typing passes through values nobody meant, such as 1, 10 and 100 on the way to 1000. None of
// them may reach the model; the write comes when Return ends the edit.
TEST(VideoInputPanelEdits, TypedNumbersAreOneWritePerFinishedEdit)
{
    InputRig rig;
    auto panel = rig.makePanel();
    panel->resize(std::max(410, panel->minimumSizeHint().width()), 1282);
    // The box can take keyboard focus only once its window is shown.
    panel->show();
    QSpinBox *box = panel->form().hdrPqMaxCllOverrideEdit;
    box->setFocus();
    // Selects the number so that the typed digits replace it instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, "1000");
    EXPECT_TRUE(rig.model.sets.empty());
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(rig.model.sets.size(), 1u);
    EXPECT_EQ(rig.model.sets[0].property, Model::MaxCllOverride);
    EXPECT_EQ(rig.model.sets[0].value, QVariant(1000));

    // The fractional gain box: one write when typing ends, and the slider follows.
    rig.model.clearRecords();
    QDoubleSpinBox *gain = panel->form().hdrPqGainSpinBox;
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "0.5");
    EXPECT_TRUE(rig.model.sets.empty());
    QTest::keyClick(gain, Qt::Key_Return);
    ASSERT_EQ(rig.model.sets.size(), 1u);
    EXPECT_EQ(rig.model.sets[0].property, Model::PqGain);
    EXPECT_DOUBLE_EQ(rig.model.sets[0].value.toDouble(), 0.5);
    EXPECT_EQ(panel->form().hdrPqGainSlider->value(), -30);

    // A refused edit puts the model's value back into the box.
    rig.model.clearRecords();
    rig.model.refuse = true;
    // Changed without an announcement, so the box still shows 1000. Ending at 300, and not at 1000
    // or the typed 20, shows that a refused edit makes the panel read the model again.
    rig.model.values[Model::MaxCllOverride] = 300;
    box->selectAll();
    QTest::keyClicks(box, "20");
    QTest::keyClick(box, Qt::Key_Return);
    // The refused attempt is recorded too, and it must not be repeated when the box is put back.
    EXPECT_EQ(rig.model.sets.size(), 1u);
    EXPECT_EQ(box->value(), 300);
}

TEST(VideoInputPanelEditors, RowsHaveTheirRangesAndSnapValues)
{
    InputRig rig;
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    // Row 2 is the hue, an angle from -180 to 180 degrees; the other rows are percentages from 0
    // to 200. Other tests address rows by the same positions, such as 1 for contrast and 9 for the
    // blue highlight, so reordering them breaks those tests as well.
    for (size_t row = 0; row < form.procAmp.size(); ++row) {
        const bool hue = row == 2;
        EXPECT_EQ(form.procAmp[row].spinBox->minimum(), hue ? -180 : 0) << row;
        EXPECT_EQ(form.procAmp[row].spinBox->maximum(), hue ? 180 : 200) << row;
        EXPECT_EQ(form.procAmp[row].spinBox->suffix(), hue ? QString::fromUtf8("\u00b0") : QString("%")) << row;
    }
    EXPECT_EQ(form.hdrPqMaxCllOverrideEdit->minimum(), 1);
    EXPECT_EQ(form.hdrPqMaxCllOverrideEdit->maximum(), 10000);
    EXPECT_EQ(form.hdrPqMaxCllOverrideEdit->suffix(), "Nits");
    // The order is part of the check, since edits elsewhere in these tests pick a segment by its
    // index.
    EXPECT_EQ(segmentTexts(form.spectrelTargetsEdit),
              QStringList({"Rec. 2020", "DCI-P3", "Rec. 709", "ACEScg", "Custom"}));
}

// The two high bits mean something else here than on the resolution, where they choose a warning
// text: on a picture row they mark the label as controlled and active. Slider and box are both
// locked meanwhile, and plain flags give the row back.
TEST(VideoInputPanelEditors, LiveControlMarksTheLabelAndDisablesTheRow)
{
    InputRig rig;
    auto panel = rig.makePanel();
    const auto &row = panel->form().procAmp[1];
    rig.model.announceFlags(Model::Contrast,
                            AbstractPropertyModel::Flags(AbstractPropertyModel::Visible | 0x1000 | 0x2000));
    EXPECT_TRUE(row.label->isControlled());
    EXPECT_TRUE(row.label->isActive());
    EXPECT_FALSE(row.slider->isEnabled());
    EXPECT_FALSE(row.spinBox->isEnabled());
    rig.model.announceFlags(Model::Contrast, AbstractPropertyModel::Flags(3));
    EXPECT_FALSE(row.label->isControlled());
    EXPECT_TRUE(row.slider->isEnabled());
}

// Two independent choices meet here. The kind of input decides which connector section is shown
// and whether "From Input" is offered, which happens for HDMI only. The platform decides whether
// there are any HDR formats: without HDR the list is empty even for HDMI, while the HDMI section
// stays.
TEST(VideoInputPanelKinds, SectionsAndHdrChoicesFollowTheInputAndPlatform)
{
    struct Case
    {
        quint32 kind;
        bool hdr;
        bool hdmiShown;
        bool dviShown;
        QStringList formats;
    };
    const std::vector<Case> cases = {
        {VideoInputKey::Hdmi, true, true, false, {"From Input", "SDR", "PQ", "HLG"}},
        {VideoInputKey::Sdi, true, false, false, {"SDR", "PQ", "HLG"}},
        {VideoInputKey::Dvi, true, false, true, {"SDR", "PQ", "HLG"}},
        {VideoInputKey::Hdmi, false, true, false, {}},
    };
    for (const Case &entry : cases) {
        // Each case needs its own rig because kind and platform are fixed before the panel is
        // built. At the end of the round the panel goes first, then the rig with its subscriber.
        InputRig rig(entry.kind, entry.hdr);
        auto panel = rig.makePanel();
        const auto &form = panel->form();
        EXPECT_EQ(form.hdmiContainer->isVisibleTo(panel.get()), entry.hdmiShown) << entry.kind;
        EXPECT_EQ(form.dviContainer->isVisibleTo(panel.get()), entry.dviShown) << entry.kind;
        EXPECT_EQ(segmentTexts(form.hdrFormatEdit), entry.formats) << entry.kind;
    }
}

TEST(VideoInputPanelKinds, TheResetActionStandsInTheToolBar)
{
    InputRig rig;
    // Added before the panel is built, so this covers only actions that exist at construction.
    QAction *reset = rig.model.addAction(Model::ResetAction, QStringLiteral("Reset"));
    auto panel = rig.makePanel();
    EXPECT_TRUE(panel->actions().contains(reset));
}

// Without a model there is no input kind to choose by, so both connector sections stay visible and
// no HDR format is offered, although the platform has HDR.
TEST(VideoInputPanelKinds, WithoutAModelThePanelIsBuiltAndDropsEdits)
{
    InputRig rig(VideoInputKey::Sdi, true, false);
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    EXPECT_EQ(panel->model(), nullptr);
    EXPECT_TRUE(form.hdmiContainer->isVisibleTo(panel.get()));
    EXPECT_TRUE(form.dviContainer->isVisibleTo(panel.get()));
    EXPECT_EQ(form.hdrFormatEdit->count(), 0);
    // The rig's model exists but is not registered, so an empty record shows that the edit went
    // nowhere; the panel must also get through it with a null model.
    form.procAmp[0].slider->setValue(20);
    EXPECT_TRUE(rig.model.sets.empty());
}

// The flags set before construction test the initial state, and the announced ones test later
// changes. The section is visible from the start, but its details button waits for a flag of its
// own.
TEST(VideoInputPanelFlags, HdrRowsFollowTheirFlagsInOrder)
{
    InputRig rig;
    rig.model.flagValues[Model::HdrStatusSection] = AbstractPropertyModel::Flags(3);
    rig.model.flagValues[Model::HdrDetailsSection] = AbstractPropertyModel::Flags(1);
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    QWidget *top = panel.get();
    EXPECT_TRUE(form.hdrContainer->isVisibleTo(top));
    EXPECT_FALSE(form.hdrStatusButton->isVisibleTo(top));
    EXPECT_FALSE(form.hdrStatusDisplay->isVisibleTo(top));

    rig.model.announceFlags(Model::HdrDetailsSection, AbstractPropertyModel::Flags(3));
    EXPECT_TRUE(form.hdrStatusButton->isVisibleTo(top));
    // The flag reveals only the button. The details need the click as well and stay closed until
    // then.
    EXPECT_FALSE(form.hdrStatusContainer->isVisibleTo(top));
    form.hdrStatusButton->click();
    EXPECT_TRUE(form.hdrStatusContainer->isVisibleTo(top));

    // Label and value have to disappear together, or a caption would be left without its text.
    rig.model.announceFlags(Model::SdiStandard, AbstractPropertyModel::Flags(1));
    EXPECT_FALSE(form.sdiStandardLabel->isVisibleTo(top));
    EXPECT_FALSE(form.sdiStandardDisplay->isVisibleTo(top));
    // This one property removes both the status and the histogram section, whatever their own
    // rows' flags are.
    rig.model.announce(Model::VariantFlag, true);
    EXPECT_FALSE(form.statusContainer->isVisibleTo(top));
    EXPECT_FALSE(form.histogramContainer->isVisibleTo(top));
}

// Only the sections with settings are locked while the input follows a leader; status and
// histogram stay usable. The overlay has to cover just the locked stretch between them, and a
// click on it points the user to the stacking action.
TEST(VideoInputPanelStacking, FollowingALeaderDisablesTheSettingsOnly)
{
    InputRig rig;
    auto panel = rig.makePanel();
    panel->resize(std::max(410, panel->minimumSizeHint().width()), 1282);
    panel->show();
    // The positions compared below are meaningful only after the shown window has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const auto &form = panel->form();
    rig.model.announce(1, 1);
    rig.model.announce(2, true);
    rig.model.announce(3, true);
    EXPECT_FALSE(form.procAmpContainer->isEnabled());
    EXPECT_FALSE(form.hdrContainer->isEnabled());
    EXPECT_TRUE(form.statusContainer->isEnabled());
    EXPECT_TRUE(form.histogramContainer->isEnabled());
    const auto overlays = panel->overlays();
    ASSERT_EQ(overlays.size(), 1);
    // Brings the overlay's geometry up to date now, so the comparison does not depend on a pending
    // layout event.
    overlays.front()->relayout();
    // The overlay lies below the status section and above the histogram.
    StackingOverlayWidget *overlay = overlays.front();
    // The widgets may have different parents, so their heights are compared in the panel's
    // coordinates.
    const auto yIn = [&](QWidget *widget, int y) { return widget->mapTo(panel.get(), QPoint(0, y)).y(); };
    // height() - 1 is the last pixel row of a widget. Equality is allowed at both ends, so the
    // overlay may touch its neighbours by one row.
    EXPECT_GE(yIn(overlay, 0), yIn(form.statusContainer, form.statusContainer->height() - 1));
    EXPECT_LE(yIn(overlay, overlay->height() - 1), yIn(form.histogramContainer, 0));
    QTest::mouseClick(overlays.front(), Qt::LeftButton, {}, overlays.front()->rect().center());
    EXPECT_EQ(panel->stackingAction()->highlightAnimation()->state(), QAbstractAnimation::Running);

    // With the other two properties left as they are, taking this one back is enough to unlock the
    // settings.
    rig.model.announce(3, false);
    EXPECT_TRUE(form.procAmpContainer->isEnabled());
}

// The calls must alternate strictly: on at show, off at hide, on at the next show, off at
// deletion. Checking the count after each step catches a doubled call as well as a lost one.
TEST(VideoInputPanelHistogram, SubscribedExactlyWhileShown)
{
    InputRig rig(VideoInputKey::Hdmi);
    auto panel = rig.makePanel();
    // Building the panel alone must not subscribe, since a panel may exist for long without being
    // shown.
    EXPECT_TRUE(rig.histogramCalls.empty());
    panel->show();
    ASSERT_EQ(rig.histogramCalls.size(), 1u);
    EXPECT_EQ(rig.histogramCalls[0].key, (VideoInputKey{VideoInputKey::Hdmi, 0}));
    EXPECT_TRUE(rig.histogramCalls[0].on);
    panel->hide();
    ASSERT_EQ(rig.histogramCalls.size(), 2u);
    EXPECT_FALSE(rig.histogramCalls[1].on);
    panel->show();
    ASSERT_EQ(rig.histogramCalls.size(), 3u);
    EXPECT_TRUE(rig.histogramCalls[2].on);

    // Deleted while shown: no hide event comes, the subscription is dropped all the same.
    panel.reset();
    ASSERT_EQ(rig.histogramCalls.size(), 4u);
    EXPECT_FALSE(rig.histogramCalls[3].on);
    // The panel must still know its input while it is being destroyed, or it would drop the wrong
    // subscription.
    EXPECT_EQ(rig.histogramCalls[3].key, (VideoInputKey{VideoInputKey::Hdmi, 0}));
}

TEST(VideoInputPanelHistogram, HistogramsAndThumbnailsReachTheirWidgets)
{
    InputRig rig(VideoInputKey::Sdi);
    auto panel = rig.makePanel();
    const auto &form = panel->form();
    // A valid variant that holds a null pointer, which is different from an empty variant; the
    // widget must end up with no histogram.
    rig.model.announce(Model::Histogram, QVariant::fromValue(std::shared_ptr<const HistogramData>()));
    EXPECT_EQ(form.histogramWidget->histogram(), nullptr);

    // One image matches the label's size exactly and the other is 960 by 540, so both the unscaled
    // and the scaled path must end at the size of the label.
    QImage exact(form.thumbnailDisplay->size(), QImage::Format_RGB32);
    exact.fill(Qt::red);
    rig.model.announce(Model::Thumbnail, exact);
    EXPECT_EQ(form.thumbnailDisplay->pixmap(Qt::ReturnByValue).size(), form.thumbnailDisplay->size());
    QImage large(960, 540, QImage::Format_RGB32);
    large.fill(Qt::green);
    rig.model.announce(Model::Thumbnail, large);
    EXPECT_EQ(form.thumbnailDisplay->pixmap(Qt::ReturnByValue).size(), form.thumbnailDisplay->size());
    // Losing the thumbnail brings up a substitute picture, so the pixmap must not be null after
    // this.
    rig.model.announce(Model::Thumbnail, QVariant());

    EXPECT_FALSE(form.thumbnailDisplay->pixmap(Qt::ReturnByValue).isNull()) << "the SDI connector picture";

    // View and scale belong to the histogram widget alone: the choices act on it directly and are
    // not written to the model.
    form.histogramViewEdit->setCurrentIndex(4);
    EXPECT_EQ(form.histogramWidget->viewMode(), HistogramWidget::RgbParade);
    form.histogramScaleEdit->setCurrentIndex(0);
    EXPECT_EQ(form.histogramWidget->scale(), HistogramWidget::Linear);
    EXPECT_TRUE(rig.model.sets.empty());
}

TEST(VideoInputPanelScreen, LabelColumnsLineUpAcrossSections)
{
    InputRig rig(VideoInputKey::Hdmi);
    rig.model.values[Model::StatusText] = QStringLiteral("Signal OK");
    auto panel = rig.makePanel();
    panel->resize(std::max(410, panel->minimumSizeHint().width()), 1282);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Called once the window is exposed, when the labels have real positions to line up.
    panel->alignLabelColumns();
    const auto &form = panel->form();
    // The labels sit in different containers, so their right edges can be compared only after
    // mapping them into the panel.
    const int right = form.statusLabel->mapTo(panel.get(), form.statusLabel->rect().topRight()).x();
    for (QWidget *label : std::initializer_list<QWidget *>{form.label, form.hdrFormatLabel, form.colourSpaceLabel,
                                                           form.procAmp[0].label, form.histogramLabel})
        EXPECT_EQ(label->mapTo(panel.get(), label->rect().topRight()).x(), right) << label->objectName().toStdString();
    EXPECT_EQ(form.statusDisplay->text(), "Signal OK");
    const QImage grab = Grabs::image(panel->grab());
    EXPECT_FALSE(grab.isNull());
    // The picture is kept only if a check in this test has failed, so it has to stand after the
    // comparisons.
    if (HasFailure())
        Grabs::keep(grab, QStringLiteral("video_input_panel"));
}

// Covers the way the panel is made in use: the installed factories turn an editor id into a
// widget, which must then find the model registered under that id.
TEST(VideoInputPanelFactory, TheColumnMakesThePanelForInputIds)
{
    installVideoPanelEditors();
    InputRig rig;
    std::unique_ptr<QWidget> made(PropertyEditorsWidget::createEditor(rig.configuration, inputEditorId));
    // Must stop the test on failure, because the static_cast below is valid only for an object of
    // this type.
    ASSERT_NE(dynamic_cast<VideoInputPropertiesWidget *>(made.get()), nullptr);
    EXPECT_EQ(static_cast<VideoInputPropertiesWidget *>(made.get())->model(), &rig.model);
    // The factories are kept statically, so ids 7 to 11 are emptied again; otherwise tests running
    // later in the same process would get these panels.
    for (PropertyId id = 7; id <= 11; ++id)
        PropertyEditorsWidget::setEditorFactory(id, {});
}

// The video input panel over the real input model of an HDMI input, whose settings edits go
// through the preset editor (on a manual clock) into the undo stack of the command harness.

#include "video_panels/VideoInputPropertiesWidget.h"

#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "os/threads/WaitClock.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/VideoInputPropertyModel.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "vortan_widgets/VortanSlider.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// HdmiConfiguration registers the model under this id and each test builds its panel with the same
// id, which is how the two meet.
constexpr int hdmiEditorId = 11;
const VideoInputKey hdmiInput{VideoInputKey::Hdmi, 0};

// Adds a default-constructed T only where the lookup finds none, so objects the harness project
// already holds keep their contents.
template<class T> void addIfMissing(object_test::ProjectTestDatabase &project, const Archive::ObjectRef &ref)
{
    if (!Archive::getObject(ref).as<T>())
        project.add(ref.arrayId, std::make_unique<T>(), ref.objectId);
}

// Takes the model as a bare pointer. The fixture's unique_ptr keeps ownership, so the
// configuration has to be released before the model.
class HdmiConfiguration : public PlatformConfiguration
{
public:
    HdmiConfiguration(const ZentavoAppEngine &engine, PlatformModelFactory &factory, AbstractPropertyModel *model)
        : PlatformConfiguration(false, false, engine, factory, std::make_shared<VarroPlatformDefinition>(), nullptr)
    {
        registerPropertyModel(hdmiEditorId, model);
    }
    std::vector<PipelineTileGroup> getPipelineTileGroups() const override { return {}; }
    PipelineTileGroup getPipelineSystemGroup() const override { return {}; }
};

// SetUp builds the chain from the bottom up: project objects, edit preset, editor, model,
// configuration. Each test makes its panel as a local on top of that, so the panel is gone before
// TearDown takes the rest apart.
class VideoInputPanelOnModel : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        addIfMissing<CanvasProperties>(project(), canvasPropertiesRef);
        addIfMissing<VideoProperties>(project(), videoPropertiesRef);
        addIfMissing<VideoTimingState>(project(), videoTimingStateRef);
        auto state = std::make_unique<VideoInputState>();
        state->key = hdmiInput;
        project().add(VIDEO_INPUT_ARRAY_ID, std::move(state), 0);
        // The stored preset is const, so the change is made on a new EditPreset that replaces it
        // under the same id. The old object's sequence goes along to name the state the
        // replacement was derived from.
        command_test::commitEdit([] {
            const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
            auto preset = std::make_unique<EditPreset>();
            // Assigns only the Preset part; whatever EditPreset adds to it keeps its default.
            static_cast<Preset &>(*preset) = *old.as<Preset>();
            auto input = std::make_unique<VideoInputPreset>(hdmiInput);
            preset->setVideoInputPreset(input);
            preset->setVideoInput(hdmiInput);
            Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                                   Archive::ObjectPtr(std::move(preset)));
        });
        // The editor is loaded after the preset is committed and before the model, which works
        // through it, is built and reloaded.
        editor.loadInputs();
        editor.onEditPresetChanged();
        model = std::make_unique<VideoInputPropertyModel>(&definition, false, hdmiInput, &editor, nullptr);
        model->reload();
        configuration = std::make_shared<HdmiConfiguration>(engine, factory, model.get());
        // The subscriber belongs to the class and not to one panel, so it would outlast the test
        // if TearDown did not clear it. This one ignores its calls.
        VideoInputPropertiesWidget::setHistogramSubscriber([](const VideoInputKey &, bool) {});
    }
    void TearDown() override
    {
        VideoInputPropertiesWidget::setHistogramSubscriber({});
        configuration.reset();
        model.reset();
        CommandHarnessTest::TearDown();
    }
    // Moves the editor's clock past its commit delays, then tells the editor of the change as
    // the application does.
    void commitPending()
    {
        // Three steps make 1800 ms of manual time without waiting. Events are processed after each
        // step, so work queued by one step is done before the clock moves again.
        for (int i = 0; i < 3; ++i) {
            clock.advanceMs(600);
            QCoreApplication::processEvents();
        }
        editor.onEditPresetChanged();
    }

    VarroPlatformDefinition definition;
    ManualWaitClock clock;
    // The clock must be declared above the editor, which takes it on construction and is destroyed
    // before it. The log and the factory below depend on their order in the same way.
    PresetEditor editor{nullptr, 1000, clock};
    std::unique_ptr<VideoInputPropertyModel> model;
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::shared_ptr<PlatformConfiguration> configuration;
};

// While held down the slider passes nine values, 110 to 150 in steps of 5, yet the undo stack may
// grow by one entry only, and both editors must end on the last value.
TEST_F(VideoInputPanelOnModel, ADragOfTheContrastSliderIsOneUndoStep)
{
    VideoInputPropertiesWidget panel(hdmiEditorId, configuration);
    const auto &row = panel.form().procAmp[1];
    EXPECT_EQ(row.spinBox->value(), model->value(VideoInputPropertyModel::Contrast).toInt());
    // Counted here so that entries left by the set-up do not matter.
    const int before = harness.stack().count();

    row.slider->setSliderDown(true);
    for (int value = 110; value <= 150; value += 5)
        row.slider->setValue(value);
    row.slider->setSliderDown(false);
    commitPending();

    EXPECT_EQ(model->value(VideoInputPropertyModel::Contrast).toInt(), 150);
    EXPECT_EQ(harness.stack().count(), before + 1);
    EXPECT_EQ(row.spinBox->value(), 150);
    EXPECT_EQ(row.slider->value(), 150);
}

TEST_F(VideoInputPanelOnModel, TheInputsOwnSectionsAreShown)
{
    VideoInputPropertiesWidget panel(hdmiEditorId, configuration);
    // isVisibleTo asks whether the section would appear if the panel were shown, so the panel
    // needs no window here.
    EXPECT_TRUE(panel.form().hdmiContainer->isVisibleTo(&panel));
    EXPECT_FALSE(panel.form().dviContainer->isVisibleTo(&panel));
    EXPECT_EQ(panel.shownTitle(), model->title());
}

} // namespace

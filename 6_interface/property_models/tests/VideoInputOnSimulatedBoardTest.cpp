// The video input model over the engine on the simulated board: what the board's HDMI input and
// timing coordinator measure reaches the model through the committed input and timing states, and
// a source whose line length keeps changing raises the unstable-timing notification until one
// length holds.

#include "property_models/VideoInputPropertyModel.h"

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "hardware/TimingCoordinator.h"
#include "hardware/tests/SimulatedFpga.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "video_engine/ZentavoVideoProcessor.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoPipelineState.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace property_model_test {
namespace {

const VideoInputKey hdmiKey{VideoInputKey::Hdmi, 0};
constexpr Archive::ObjectId hdmiSlot = 6;
constexpr uint32_t timingSource = Nerin::TimingCoordinator::Hdmi;

class VideoInputOnSimulatedBoardTest : public ::testing::Test
{
protected:
    VideoInputOnSimulatedBoardTest() : processor(3, 7, clock, [this](uint32_t ms) { clock.advanceMs(ms); }) { }

    void SetUp() override
    {
        hdmi = fpga.board.blockAt<Simulation::HdmiGatedInput>(0, Simulation::HdmiGatedInput::Offset);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoTimingState>(), videoTimingStateRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoPipelineState>(), videoPipelineStateRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto state = std::make_unique<VideoInputState>();
        state->key = hdmiKey;
        database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), hdmiSlot);
        processor.addInput(hdmiKey, hdmiSlot);
        ::testing::internal::CaptureStderr(); // the SDI receivers' microcode is not installed here
        const bool opened = processor.initialise(nullptr);
        processor.waitForReconfiguration();
        const std::string messages = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened) << messages;
        model.reload();
    }
    void TearDown() override { NotificationController::clearAll(); }

    // The HDMI input locked at 1920 x 1080 with the total line length given, its timing source
    // measuring 60 Hz.
    void presentHdmi(uint32_t totalWidth)
    {
        hdmi->setSignal(Simulation::HdmiGatedInput::Widths, 1920u | totalWidth << 16);
        hdmi->setSignal(0x04, 1080u | 1125u << 16);
        hdmi->setSignal(Simulation::HdmiGatedInput::Status, 2);
        fpga.board.registers(0).set(Nerin::TimingCoordinator::Offset + 4 * (4 * timingSource + 3),
                                    uint32_t(150000000.0 / 60.0));
    }
    // The timing source present and locked; its register reads the status and takes the period
    // the engine writes, which the simulated board keeps in the one place.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            fpga.board.registers(0).set(Nerin::TimingCoordinator::Offset + 4 * (4 * timingSource), 0x5);
            processor.update();
            QCoreApplication::processEvents();
        }
    }
    bool warned() const { return NotificationController::contains(model.unstableNotificationId()); }

    HardwareTest::SimulatedFpga fpga;
    ManualWaitClock clock;
    ZentavoVideoProcessor processor;
    object_test::ProjectTestDatabase database;
    std::shared_ptr<Simulation::HdmiGatedInput> hdmi;
    const VarroPlatformDefinition varro;
    VideoInputPropertyModel model{&varro, false, hdmiKey, nullptr, nullptr};
    ArrayFollower inputs{VIDEO_INPUT_ARRAY_ID,
                         [this](const Archive::ArrayChangeSignal &change) { model.videoInputsChanged(change); }};
    ObjectFollower timing{videoTimingStateRef,
                          [this](const Archive::ObjectChangeSignal &change) { model.videoTimingStateChanged(change); }};
};

TEST_F(VideoInputOnSimulatedBoardTest, TheBoardsTimingReachesTheModelAndAnUnstableLineWarns)
{
    EXPECT_EQ(text(model.value(VideoInputPropertyModel::SignalPresent)), "false");
    presentHdmi(2200);
    tick(2); // the set-up, then the gate opened
    EXPECT_EQ(text(model.value(VideoInputPropertyModel::SignalPresent)), "true");
    EXPECT_NE(text(model.value(VideoInputPropertyModel::FormatText)).find("1920"), std::string::npos)
        << text(model.value(VideoInputPropertyModel::FormatText));
    EXPECT_NEAR(model.value(VideoInputPropertyModel::InputFrameRate).toDouble(), 60.0, 0.01)
        << text(model.value(VideoInputPropertyModel::InputFrameRate));
    EXPECT_FALSE(warned());

    presentHdmi(2204);
    tick();
    EXPECT_TRUE(warned());
    presentHdmi(2200);
    tick(int(ZentavoVideoProcessor::StableTimingPolls));
    EXPECT_TRUE(warned()) << "not yet settled";
    tick();
    EXPECT_FALSE(warned());
}

} // namespace
} // namespace property_model_test

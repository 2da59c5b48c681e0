/*
 * Checks the output property model against a test project: its values, flags, edits, undo steps,
 * questions and notifications. A fixture test normally calls make, which builds the model for one
 * platform, attaches followers that pass committed project changes to its handlers, and reloads
 * it. The test then commits an edit or calls setValue, stepValue or an action, and reads the
 * result from the model, the committed project or the NotificationController. That controller is
 * process-wide, so TearDown clears it to keep one test's notifications out of the next. Two tests
 * need no project and call the model's static arithmetic directly.
 */
#include "property_models/OutputPropertyModel.h"

#include "property_models/tests/LoopErrorEvents.h"
#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/notifications/NotificationController.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CameraState.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/ConfiguredFixtures.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/PanelOutputState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoProperties.h"

#include "models/RedundancyErrorMonitor.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace output_property_model_test {

using namespace property_model_test;

using command_test::commitEdit;
using settings_test::committed;
using settings_test::edit;
using Model = OutputPropertyModel;
using Ms = QuentSettings::MsAsDouble;

// Passed in to prove that NaN is caught: it fails every ordered comparison, so a plain range check
// can let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Names the input that makeProject seeds as locked, so a test can use it as a genlock source with
// a known size.
const VideoInputKey sdi{VideoInputKey::Sdi, 0};

// Reads the committed project rather than the model, so a test can tell a stored edit from one the
// model merely shows.
QuentSettings quent()
{
    return committed<VideoProperties>(videoPropertiesRef).quentSettings;
}

class OutputPropertyModelTest : public command_test::CommandHarnessTest
{
protected:
    // Adds to the settings project the state objects the model follows. The one video input sits
    // at slot 0, locked at 1920 x 1080; the phase offset test takes its genlock size from it and
    // later unlocks it through the same slot.
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override
    {
        auto project = settings_test::makeSettingsProject();
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(4), panelNetworkStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<CameraState>(), cameraStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<PanelOutputState>(), panelOutputStateRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<ConfiguredFixtures>(), configuredFixturesRef.objectId);
        auto state = std::make_unique<VideoInputState>();
        state->key = sdi;
        state->locked = true;
        state->resolution = QSize(1920, 1080);
        project->add(VIDEO_INPUT_ARRAY_ID, std::move(state), 0);
        return project;
    }
    // The order matters: the followers call into the model without a null check, so they go before
    // it. Notifications are cleared once the model is gone, and the base class finishes last.
    void TearDown() override
    {
        followers.clear();
        inputs.reset();
        model.reset();
        NotificationController::clearAll();
        CommandHarnessTest::TearDown();
    }

    // A model over the platform, fed every committed change as the configuration feeds it.
    Model &make(std::shared_ptr<const PlatformDefinition> definition, bool variant = false)
    {
        // A second call in one test destroys the earlier model, so references returned before are
        // dead. The earlier followers stay in the list and then serve the new model too.
        model = std::make_unique<Model>(variant, std::move(definition), nullptr, nullptr, nullptr, nullptr);
        // Stands in for the message box: it records the three texts and returns the reply the test
        // has chosen. It captures this, so a test can change the answer after the model is built.
        model->setQuestion([this](const QString &title, const QString &text, const QString &informative) {
            asked.push_back((title + " | " + text + " | " + informative).toStdString());
            return answer;
        });
        const auto follow = [this](const Archive::ObjectRef &ref,
                                   void (Model::*handler)(const Archive::ObjectChangeSignal &)) {
            // The model is looked up when a change arrives, not when the follower is made, which
            // lets followers outlast a replaced model.
            followers.push_back(std::make_unique<ObjectFollower>(
                ref, [this, handler](const Archive::ObjectChangeSignal &change) { (model.get()->*handler)(change); }));
        };
        follow(videoPropertiesRef, &Model::videoPropertiesChanged);
        follow(canvasPropertiesRef, &Model::canvasPropertiesChanged);
        follow(videoTimingStateRef, &Model::videoTimingStateChanged);
        follow(projectPropertiesRef, &Model::projectPropertiesChanged);
        follow(panelNetworkStateRef, &Model::panelNetworkStateChanged);
        follow(cameraStateRef, &Model::cameraStateChanged);
        follow(configuredFixturesRef, &Model::configuredFixturesChanged);
        follow(editPresetRef, &Model::activePresetChanged);
        inputs =
            std::make_unique<ArrayFollower>(VIDEO_INPUT_ARRAY_ID, [this](const Archive::ArrayChangeSignal &change) {
                model->videoInputsChanged(change);
            });
        // Tests may edit the project before calling make and read values right after it, so the
        // model has to take in the existing state here.
        model->reload();
        return *model;
    }
    Model &makeNerin() { return make(std::make_shared<VarroPlatformDefinition>()); }

    // Here, as in editVideo, edit returns a callable, and the trailing parentheses run it at once.
    // The model learns of the rate only through its follower, so make must have run first or
    // reload must follow.
    static void setRate(double rate)
    {
        edit<VideoTimingState>(videoTimingStateRef, [rate](VideoTimingState &t) { t.outputFrameRate = rate; })();
    }
    static void editVideo(std::function<void(VideoProperties &)> change)
    {
        edit<VideoProperties>(videoPropertiesRef, std::move(change))();
    }
    // Gives an empty string when the notification is not raised, so comparing with QString()
    // checks for absence.
    static QString notificationText(const NotificationId &id)
    {
        const auto notification = NotificationController::notification(id);
        return notification ? notification->text() : QString();
    }

    // Declared before the followers, so even default destruction, which runs in reverse order,
    // would drop them first.
    std::unique_ptr<Model> model;
    std::vector<std::unique_ptr<ObjectFollower>> followers;
    std::unique_ptr<ArrayFollower> inputs;
    // One "title | text | informative" entry for each question, in the order asked; an empty list
    // proves nothing was asked.
    std::vector<std::string> asked;
    // The reply to the next questions: true goes ahead, false cancels.
    bool answer = true;
};

// The fraction is a share of the whole frame in pixels, split into lines of the frame's width and
// a remainder. Half of 1920 x 1080 is 1036800 pixels, or 540 lines exactly. A size that is not
// positive or a NaN fraction gives 0 and 0.
TEST(OutputPhaseOffset, LinesAndPixels)
{
    struct Case
    {
        const char *name;
        int width, height;
        double fraction;
        int lines, pixels;
    } cases[] = {
        {"half a 1080p frame", 1920, 1080, 0.5, 540, 0},
        {"a quarter back", 1920, 1080, -0.25, -270, 0},
        // -207.36 rounds away from zero to -207: no whole line, pixels keep the sign.
        {"a few pixels back", 1920, 1080, -0.0001, 0, -207},
        {"one line and a half pixel", 100, 100, 0.01005, 1, 1},
        {"no width", 0, 1080, 0.5, 0, 0},
        {"no height", 1920, -1, 0.5, 0, 0},
        {"a NaN fraction", 1920, 1080, NaN, 0, 0},
    };
    for (const Case &c : cases) {
        // In the 100 x 100 case 0.01005 of 10000 pixels is 100.5, which counts as 101: one line of
        // 100 and one pixel over.
        const auto [lines, pixels] = Model::phaseOffsetLinesAndPixels(c.width, c.height, c.fraction);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(pixels, c.pixels) << c.name;
    }
    // The way back: 541 lines of 1920 pixels are 1038720 of 2073600, about 0.50093. The result is
    // optional, since a zero size has no fraction to give.
    EXPECT_DOUBLE_EQ(*Model::phaseOffsetFraction(1920, 1080, 541, 0), 541.0 * 1920 / (1920.0 * 1080));
    EXPECT_FALSE(Model::phaseOffsetFraction(0, 1080, 1, 0)) << "no value while the size is 0";
}

// The maximum is the canvas rate plus 1 Hz. With the second FrameRate argument true the rate is
// first scaled by 1000/1001, so 60 becomes about 59.94 and the maximum about 60.94.
TEST(OutputFrameRates, CanvasMaximum)
{
    EXPECT_DOUBLE_EQ(Model::maximumRateOfCanvas(FrameRate(60.0, false)), 61.0);
    EXPECT_DOUBLE_EQ(Model::maximumRateOfCanvas(FrameRate(60.0, true)), 60.0 * 0.999000999000999 + 1);
}

TEST_F(OutputPropertyModelTest, PhaseOffsetFollowsTheGenlockSourceAndSteps)
{
    // Committed before the model exists, so the values below also prove that make loads what is
    // already stored.
    editVideo([](VideoProperties &v) {
        v.genlockSource = sdi;
        v.phaseOffsetFraction = 0.5;
    });
    Model &m = makeNerin();
    EXPECT_EQ(m.value(Model::GenlockSourceSize).toSize(), QSize(1920, 1080));
    EXPECT_EQ(m.value(Model::GenlockPhaseOffsetLines).toInt(), 540);
    EXPECT_EQ(m.value(Model::GenlockPhaseOffsetPixels).toInt(), 0);
    // The same fraction as an angle: 0.5 of 360 degrees.
    EXPECT_DOUBLE_EQ(m.value(Model::GenlockPhaseOffsetDegrees).toDouble(), 180.0);
    EXPECT_EQ(m.flags(Model::GenlockPhaseOffsetLines), Model::Flags(Model::Enabled | Model::Visible));

    SignalRecord record(m);
    // A step starts from the displayed 540 lines and stores the result as a fraction, 541 / 1080,
    // not as a line count.
    ASSERT_TRUE(m.stepValue(Model::GenlockPhaseOffsetLines, 1));
    EXPECT_DOUBLE_EQ(committed<VideoProperties>(videoPropertiesRef).phaseOffsetFraction,
                     541.0 * 1920 / (1920.0 * 1080));
    EXPECT_EQ(m.value(Model::GenlockPhaseOffsetLines).toInt(), 541);
    // The new value must also be signalled, or a view would keep showing 540.
    EXPECT_NE(record.take().find("v20=541"), std::string::npos);

    // The source loses its signal: no size, the editors disabled and their edits refused.
    commitEdit([] { Archive::editObject(VIDEO_INPUT_ARRAY_ID, 0).as<VideoInputState>()->locked = false; });
    EXPECT_FALSE(m.value(Model::GenlockSourceSize).isValid());
    EXPECT_EQ(m.value(Model::GenlockPhaseOffsetLines).toInt(), 0);
    // Only Enabled is lost; the editor stays visible while there is no signal.
    EXPECT_EQ(m.flags(Model::GenlockPhaseOffsetLines), Model::Flags(Model::Visible));
    EXPECT_FALSE(m.setValue(Model::GenlockPhaseOffsetLines, 3));
    EXPECT_FALSE(m.stepValue(Model::GenlockPhaseOffsetPixels, 1));
}

// Every platform shares the base text and may append lines of its own. The whole string is
// compared, so the order of the lines and the two-space indent count as well.
TEST_F(OutputPropertyModelTest, LowLatencyDescriptionPerPlatform)
{
    const std::string base = "When enabling Low Latency:\n  Latency will be reduced by one frame\n  Front end video "
                             "processing will be disabled";
    struct Case
    {
        const char *name;
        std::shared_ptr<const PlatformDefinition> definition;
        std::string further;
    } cases[] = {
        {"Varro", std::make_shared<VarroPlatformDefinition>(), ""},
        {"Ferro", std::make_shared<FerroPlatformDefinition>(), ""},
        {"Orlen", std::make_shared<OrlenPlatformDefinition>(), "\n  Source scaling will not be available"},
        {"Casko", std::make_shared<CaskoPlatformDefinition>(),
         "\n  Interlaced sources are not supported\n  Source scaling and cross fade will not be available"
         "\n  Prismel eye dropper will be disabled\n  Video on the canvas and snapshotting will be disabled"
         "\n  The active video input will be used as the genlock source"
         "\n  Genlock phase offset and frame rate multiplication will be disabled"},
        {"Dunlo", std::make_shared<DunloPlatformDefinition>(),
         "\n  Source scaling will not be available\n  Video on the canvas and snapshotting will be disabled"
         "\n  The active video input will be used as the genlock source"
         "\n  Genlock phase offset and frame rate multiplication will be disabled"},
    };
    for (const Case &c : cases) {
        // Each pass replaces the model, so the reference must not be kept beyond the loop body.
        Model &m = make(c.definition);
        EXPECT_EQ(m.value(Model::LowLatencyDescription).toString().toStdString(), base + c.further) << c.name;
    }
}

TEST_F(OutputPropertyModelTest, LowLatencyMakesTheActiveInputTheGenlockSource)
{
    Model &m = make(std::make_shared<CaskoPlatformDefinition>());
    // With low latency off, the model reports the stored genlock source as it is, even though the
    // project has no such input.
    editVideo([](VideoProperties &v) { v.genlockSource = VideoInputKey{VideoInputKey::Dvi, 0}; });
    EXPECT_TRUE(m.flags(Model::GenlockSource) & Model::Enabled);
    const VideoInputKey active = m.value(Model::GenlockSource).value<VideoInputKey>();
    EXPECT_EQ(active, (VideoInputKey{VideoInputKey::Dvi, 0}));

    ASSERT_TRUE(m.action(Model::LowLatencyAction)->isVisible());
    // Checking the action is the edit itself: it commits lowLatencyEnabled without a setValue
    // call.
    m.action(Model::LowLatencyAction)->setChecked(true);
    EXPECT_TRUE(committed<VideoProperties>(videoPropertiesRef).lowLatencyEnabled);
    EXPECT_TRUE(m.value(Model::LowLatency).toBool());
    EXPECT_FALSE(m.flags(Model::GenlockSource) & Model::Enabled);
    // With low latency on, the source shown is the edit preset's video input instead of the stored
    // key, and it can no longer be edited.
    EXPECT_EQ(m.value(Model::GenlockSource).value<VideoInputKey>(), committed<Preset>(editPresetRef).videoInput);
}

// The lower limit, 23.5, is itself accepted. At the upper end 251 passes and 252 does not.
TEST_F(OutputPropertyModelTest, OutputFrameRateBoundsAndNotification)
{
    Model &m = makeNerin();
    EXPECT_EQ(m.value(Model::MinimumFrameRate).toDouble(), 23.5);
    struct Case
    {
        double rate;
        uint flags;
        // An unknown rate of -1 loses bit 0x2 but raises nothing, while an out-of-range rate keeps
        // 0x3, gains 0x1000 and raises the notification.
        bool notified;
    } cases[] = {{-1.0, 0x1, false},   {23.5, 0x3, false},    {251.0, 0x3, false},
                 {23.0, 0x1003, true}, {252.0, 0x1003, true}, {60.0, 0x3, false}};
    // The cases run in order on one model. The closing 60 follows 252, so it also proves that the
    // notification is withdrawn, which the empty text after the loop relies on.
    for (const Case &c : cases) {
        setRate(c.rate);
        EXPECT_EQ(uint(m.flags(Model::OutputFrameRate)), c.flags) << c.rate;
        EXPECT_EQ(NotificationController::contains(Model::frameRateOutOfRangeNotificationId), c.notified) << c.rate;
    }
    EXPECT_EQ(notificationText(Model::frameRateOutOfRangeNotificationId), QString());
    setRate(300.0);
    EXPECT_EQ(notificationText(Model::frameRateOutOfRangeNotificationId),
              QStringLiteral("Output frame rate is out of range."));

    // The canvas bounds the genlock sources: 60 Hz gives 61.
    edit<CanvasProperties>(canvasPropertiesRef,
                           [](CanvasProperties &c) { c.capacity.frameRate = FrameRate(60.0, false); })();
    EXPECT_DOUBLE_EQ(m.value(Model::MaximumFrameRate).toDouble(), 61.0);
    // The same nominal 60 Hz with the flag set must lower the bound to about 60.94.
    edit<CanvasProperties>(canvasPropertiesRef,
                           [](CanvasProperties &c) { c.capacity.frameRate = FrameRate(60.0, true); })();
    EXPECT_DOUBLE_EQ(m.value(Model::MaximumFrameRate).toDouble(), 60.0 * 0.999000999000999 + 1);
}

TEST_F(OutputPropertyModelTest, PanelFrameRateNotification)
{
    Model &m = makeNerin();
    // Commits one fixture per rate in a single transaction, with panel ids counting up from 1. The
    // model therefore sees the complete set in one change.
    const auto panels = [](std::vector<double> rates) {
        commitEdit([&] {
            auto *fixtures = Archive::editObject(configuredFixturesRef).as<ConfiguredFixtures>();
            quint32 id = 1;
            for (double rate : rates) {
                ConfiguredFixtures::Entry entry;
                entry.panelId = id;
                entry.interface = Panel::Interface(0, 0);
                entry.maxFrameRate = rate;
                fixtures->setFixture(id++, entry);
            }
        });
    };
    setRate(120.0);
    EXPECT_FALSE(NotificationController::contains(Model::panelFrameRateNotificationId)) << "no panel configured";
    // The rate stays at 120 here, so the fixture change alone must trigger the check. One panel
    // stops at 60 and the other reaches 240, hence "Some".
    panels({60.0, 240.0});
    EXPECT_EQ(notificationText(Model::panelFrameRateNotificationId),
              QStringLiteral("Some connected panels do not support frame rates 120Hz or greater. Please reduce the "
                             "frame rate"));
    // 250 is above both 60 and 240, so the text changes to "None" while the notification id stays
    // the same.
    setRate(250.0);
    EXPECT_EQ(notificationText(Model::panelFrameRateNotificationId),
              QStringLiteral("None of the connected panels support frame rates of 250Hz or greater. Please reduce "
                             "the frame rate."));
    // 59.94 is within the slower panel's 60, so the notification goes away.
    setRate(59.94);
    EXPECT_FALSE(NotificationController::contains(Model::panelFrameRateNotificationId));
    (void)m;
}

// Light time is what the dark time leaves of one output frame: 1000 / 60 = 16.6667 ms, less 5 ms,
// gives 11.6667.
TEST_F(OutputPropertyModelTest, LightTime)
{
    Model &m = makeNerin();
    setRate(60.0);
    editVideo([](VideoProperties &v) { v.quentSettings.darkTime = Ms(5.0); });
    auto light = m.value(Model::LightTime).value<std::optional<Ms>>();
    ASSERT_TRUE(light);
    EXPECT_NEAR(light->count(), 11.6667, 1e-4);
    // 20 ms is longer than the frame. The result stops at 0 instead of going negative, and is
    // still a value, unlike the empty optional below.
    editVideo([](VideoProperties &v) { v.quentSettings.darkTime = Ms(20.0); });
    light = m.value(Model::LightTime).value<std::optional<Ms>>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->count(), 0.0);
    // An unknown rate (-1) or a NaN one leaves no light time.
    for (double rate : {-1.0, 0.0, NaN}) {
        // A rate of 0 belongs here too, because it has no frame length to subtract from.
        setRate(rate);
        EXPECT_FALSE(m.value(Model::LightTime).value<std::optional<Ms>>()) << rate;
    }
}

TEST_F(OutputPropertyModelTest, CameraSettingEditsAreUndoSteps)
{
    Model &m = makeNerin();
    QUndoStack &stack = harness.stack();
    // Consecutive edits of the same setting merge into one undo step, so the undo below goes from
    // 45 straight to the original 180 and not to 90.
    ASSERT_TRUE(m.setValue(Model::ShutterAngle, 90.0));
    ASSERT_TRUE(m.setValue(Model::ShutterAngle, 45.0));
    EXPECT_EQ(stack.count(), 1) << "one drag, one step";
    EXPECT_EQ(m.value(Model::ShutterAngle).toDouble(), 45.0);
    stack.undo();
    EXPECT_EQ(m.value(Model::ShutterAngle).toDouble(), 180.0);
    // Needed for the count of 2 below: pushing onto a QUndoStack discards undone steps, so without
    // the redo the angle step would be lost.
    stack.redo();
    ASSERT_TRUE(m.setValue(Model::ShutterTime, 4.0));
    EXPECT_EQ(stack.count(), 2);
    // Shutter speed is not stored apart but derived from the time in milliseconds: 1000 / 4 = 250.
    // Setting a speed of 500 writes back 1000 / 500 = 2 ms.
    EXPECT_EQ(m.value(Model::ShutterSpeed).toDouble(), 250.0);
    ASSERT_TRUE(m.setValue(Model::ShutterSpeed, 500.0));
    EXPECT_EQ(quent().time, 2.0);

    EXPECT_FALSE(m.setValue(Model::ShutterAngle, 45.0)) << "unchanged";
    EXPECT_FALSE(m.setValue(Model::ShutterSpeed, 0.0)) << "an infinite time";
    EXPECT_FALSE(m.setValue(Model::ShutterSpeed, NaN));
    // Text that does not convert to a number is refused and not taken as 0.
    EXPECT_FALSE(m.setValue(Model::ShutterAngle, QStringLiteral("wide")));

    ASSERT_TRUE(m.setValue(Model::CameraPassword, QStringLiteral("hunter2")));
    EXPECT_EQ(m.value(Model::CameraPassword).toString(), QStringLiteral("hunter2"));
    // Undo texts can be shown to the user, so no step may contain the password.
    for (int i = 0; i < stack.count(); ++i)
        EXPECT_FALSE(stack.text(i).contains(QStringLiteral("hunter2")));

    ASSERT_TRUE(m.setValue(Model::InsertDarkTime, true));
    EXPECT_TRUE(m.value(Model::InsertDarkTime).toBool());
    // The viewer travels as the enum in a QVariant; a number outside the enum is refused.
    ASSERT_TRUE(m.setValue(Model::CameraSyncViewer, QVariant::fromValue(QuentViewer::Camera)));
    EXPECT_EQ(quent().viewer, QuentViewer::Camera);
    EXPECT_FALSE(m.setValue(Model::CameraSyncViewer, 7)) << "no such viewer";

    // Undo restores the whole record.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(quent(), QuentSettings(committed<VideoProperties>(videoPropertiesRef).quentSettings));
    // The values from before the first edit: 180 as seen after the first undo, no shutter time and
    // no dark time inserted.
    EXPECT_EQ(quent().angle, 180.0);
    EXPECT_EQ(quent().time, 0.0);
    EXPECT_FALSE(quent().insertDarkTime);
}

TEST_F(OutputPropertyModelTest, CameraStateAndSensor)
{
    Model &m = makeNerin();
    // Any problem text comes from the connection state alone; the report stays empty until the
    // camera is connected.
    edit<CameraState>(cameraStateRef, [](CameraState &c) { c.connection = CameraState::WrongPassword; })();
    EXPECT_EQ(m.value(Model::CameraConnectionState).toString(), QStringLiteral("Wrong Password"));
    EXPECT_TRUE(m.flags(Model::CameraConnectionState) & Model::Indicator3);
    EXPECT_EQ(m.value(Model::CameraReport).toString(), QString());
    edit<CameraState>(cameraStateRef, [](CameraState &c) {
        c.connection = CameraState::Connected;
        c.shutterAngle = 172.8;
        c.frameRate = 24.0;
    })();
    EXPECT_FALSE(m.flags(Model::CameraConnectionState) & Model::Indicator3);
    EXPECT_FALSE(m.value(Model::CameraReport).toString().isEmpty());

    // A rolling shutter needs a readout time, so 0 ms brings up the warning.
    editVideo([](VideoProperties &v) {
        v.quentSettings.sensorType = CameraSensorType::RollingShutter;
        v.quentSettings.sensorReadoutTime = Ms(0.0);
    });
    EXPECT_EQ(uint(m.flags(Model::SensorReadoutTimeWarning)), 0x3u);
    EXPECT_EQ(m.value(Model::SensorReadoutTimeWarning).toString(), QStringLiteral("Invalid sensor readout time"));
    // A global shutter has no use for the readout time. The warning goes, the editor loses bit
    // 0x1, and the model shows 0 although 7 ms is stored.
    editVideo([](VideoProperties &v) {
        v.quentSettings.sensorReadoutTime = Ms(7.0);
        v.quentSettings.sensorType = CameraSensorType::GlobalShutter;
    });
    EXPECT_EQ(uint(m.flags(Model::SensorReadoutTimeWarning)), 0x1u);
    EXPECT_EQ(uint(m.flags(Model::SensorReadoutTime)), 0x2u);
    EXPECT_EQ(m.value(Model::SensorReadoutTime).value<Ms>().count(), 0.0);

    // With the rate doubled, the camera runs at half the output rate.
    setRate(120.0);
    editVideo([](VideoProperties &v) { v.frameRateMultiplicationFactor = 2; });
    // 120 Hz output divided by the multiplication factor 2.
    EXPECT_EQ(m.value(Model::CameraFrameRate).toDouble(), 60.0);
    EXPECT_EQ(uint(m.flags(Model::CameraFrameRate)), 0x2u);
}

TEST_F(OutputPropertyModelTest, RedundantLoops)
{
    Model &m = make(std::make_shared<CaskoPlatformDefinition>());
    EXPECT_EQ(m.value(Model::RedundantLoopCount).toUInt(), 2u);
    // Bit n of the mask stands for loop n: 0x5 is binary 101, so loops 0 and 2 are on and loop 1
    // is off. The enabled count is the number of bits set.
    edit<ProjectProperties>(projectPropertiesRef, [](ProjectProperties &p) { p.redundantNetworkLoops = 0x5; })();
    EXPECT_EQ(m.value(Model::RedundantNetworkLoops).toUInt(), 0x5u);
    EXPECT_EQ(m.value(Model::EnabledRedundantLoopCount).toUInt(), 2u);
    EXPECT_EQ(m.value(Model::RedundantLoopEnabledFamily | 0).toUInt(), 1u);
    EXPECT_EQ(m.value(Model::RedundantLoopEnabledFamily | 1).toUInt(), 0u);
    EXPECT_EQ(m.value(Model::RedundantLoopEnabledFamily | 2).toUInt(), 1u);
    // The loop number is ORed into the low bits of the family id. 0x20 lies beyond the five bits
    // for loops 0 to 31, so the value is invalid and not 0.
    EXPECT_FALSE(m.value(Model::RedundantLoopEnabledFamily | 0x20).isValid()) << "bits 5 to 7 set";

    EXPECT_FALSE(m.setValue(Model::RedundantNetworkLoops, 0x5u));
    EXPECT_TRUE(asked.empty()) << "the current mask is refused without asking";

    // A cable loop at loop 0: switching it off asks with the longer text; cancelling changes nothing.
    commitEdit([] {
        auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        // Two connections, one each way between the same interfaces, close the loop that the model
        // has to detect.
        network->channelLoops.addConnection(Panel::Interface(0, 0), Panel::Interface(1, 0));
        network->channelLoops.addConnection(Panel::Interface(1, 0), Panel::Interface(0, 0));
    });
    answer = false;
    // Going from 0x5 to 0x4 clears bit 0 only, which is the loop with the cables.
    EXPECT_FALSE(m.setValue(Model::RedundantNetworkLoops, 0x4u));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("To avoid network instability, please disconnect cable loops before disabling cable "
                            "redundancy.\n\nSwitching redundancy mode"),
              std::string::npos);
    EXPECT_NE(asked[0].find("| Redundant cable loops detected."), std::string::npos);
    EXPECT_EQ(m.value(Model::RedundantNetworkLoops).toUInt(), 0x5u);
    answer = true;
    // The cables are still looped: the question is a warning, and a yes is enough to commit the
    // mask.
    EXPECT_TRUE(m.setValue(Model::RedundantNetworkLoops, 0x4u));
    EXPECT_EQ(m.value(Model::RedundantNetworkLoops).toUInt(), 0x4u);
}

// Covers the per-frame remapping editors, whose ids are a family ORed with the frame index, then
// the ids and values that setValue must turn down.
TEST_F(OutputPropertyModelTest, FrameRemappingAndRefusals)
{
    Model &m = makeNerin();
    EXPECT_FALSE(m.action(Model::ResetFrameRemappingAction)->isVisible());
    // The reset action and the editor for frame 1 appear once the rate is multiplied.
    editVideo([](VideoProperties &v) { v.frameRateMultiplicationFactor = 2; });
    EXPECT_TRUE(m.action(Model::ResetFrameRemappingAction)->isVisible());
    EXPECT_TRUE(m.flags(Model::FrameRemappingTypeFamily | 1) & Model::Visible);
    // Choosing a colour also switches the frame's type to 1, so no separate type edit is needed.
    ASSERT_TRUE(m.setValue(Model::FrameRemappingColourFamily | 1, QColor(Qt::red)));
    EXPECT_EQ(m.value(Model::FrameRemappingTypeFamily | 1).toInt(), 1);
    EXPECT_EQ(m.value(Model::FrameRemappingColourFamily | 1).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m.setValue(Model::FrameRemappingTypeFamily | 1, 2)) << "no type 2";
    EXPECT_TRUE(m.setValue(Model::FrameRemappingTypeFamily | 1, 0));
    EXPECT_EQ(m.value(Model::FrameRemappingTypeFamily | 1).toInt(), 0);

    // These ids take no edit through setValue; low latency, for one, changes through its action.
    // The last two numbers belong to no property and must be refused just the same.
    for (int id :
         std::initializer_list<int>{Model::ConfigurationVariant, Model::OutputCount, Model::OutputFrameRate,
                                    Model::LowLatency, Model::CameraConnectionState, Model::LightTime, 999, 0x80000})
        EXPECT_FALSE(m.setValue(id, 1)) << id;
    EXPECT_FALSE(m.value(999).isValid());
    // An unknown id has no value, yet its flags are the plain 0x3.
    EXPECT_EQ(uint(m.flags(999)), 0x3u);
    EXPECT_FALSE(m.setValue(Model::OutputBitDepth, -1));
    EXPECT_FALSE(m.setValue(Model::FrameDelay, 256));
    EXPECT_FALSE(m.setValue(Model::GenlockFrameRate, QStringLiteral("fast")));
    // A refused edit must leave the property usable: after -1 is turned down, 10 is stored and
    // read back.
    EXPECT_TRUE(m.setValue(Model::OutputBitDepth, 10));
    EXPECT_EQ(m.value(Model::OutputBitDepth).toUInt(), 10u);
}

TEST_F(OutputPropertyModelTest, RedundancyBannersAndLoopEvents)
{
    const auto varro = std::make_shared<VarroPlatformDefinition>();
    RedundancyErrorMonitor monitor;
    monitor.setPlatformDefinition(varro);
    // Built by hand because make passes no monitor. This model has no followers or question
    // handler, so it reacts only to the monitor and to reload.
    model = std::make_unique<Model>(false, varro, nullptr, &monitor, nullptr, nullptr);
    model->reload();
    // Installed before the topology changes, since a filter sees only events delivered while it is
    // in place.
    LoopErrorEvents events;

    // Trunk A's direct port (44) looped to output 10.
    monitor.setTopology({{{44, 0}, {{10, 0}}}});
    // Both notifications are there as soon as setTopology returns; the loop event arrives through
    // the event loop and has to be waited for.
    EXPECT_EQ(notificationText(Model::redundancyErrorNotificationId),
              QStringLiteral("Tarvo panels currently do not support cable redundancy."));
    EXPECT_EQ(notificationText(Model::secondRedundancyErrorNotificationId),
              QStringLiteral("Errors in the network topology were detected."));
    events.waitFor(1);
    ASSERT_EQ(events.seen.size(), 1u);
    // rfind with position 0 is a prefix test: only the kind of event is checked, not the output or
    // the connections.
    EXPECT_EQ(events.seen[0].rfind("error ", 0), 0u) << events.seen[0];

    monitor.setTopology({});
    EXPECT_FALSE(NotificationController::contains(Model::redundancyErrorNotificationId));
    EXPECT_FALSE(NotificationController::contains(Model::secondRedundancyErrorNotificationId));
    // The count is a running total, so 2 means the earlier error plus one cleared event.
    events.waitFor(2);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[1].rfind("cleared ", 0), 0u) << events.seen[1];

    // The configuration variant raises nothing.
    model = std::make_unique<Model>(true, varro, nullptr, &monitor, nullptr, nullptr);
    // The same topology that raised the banner above, so its absence can only come from the
    // variant flag.
    monitor.setTopology({{{44, 0}, {{10, 0}}}});
    EXPECT_FALSE(NotificationController::contains(Model::secondRedundancyErrorNotificationId));
}

// Detaching has to withdraw what the model raised, because the notifications live in the
// controller and would otherwise outlast it. The model still answers afterwards, with an output
// count of 0.
TEST_F(OutputPropertyModelTest, DetachClearsTheNotifications)
{
    Model &m = makeNerin();
    setRate(300.0);
    ASSERT_TRUE(NotificationController::contains(Model::frameRateOutOfRangeNotificationId));
    m.detach();
    EXPECT_FALSE(NotificationController::contains(Model::frameRateOutOfRangeNotificationId));
    EXPECT_EQ(m.value(Model::OutputCount).toUInt(), 0u);
}

} // namespace output_property_model_test

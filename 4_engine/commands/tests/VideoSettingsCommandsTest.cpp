/*
 * Runs the camera reset, network reset and shutter-synchronisation commands on a small project and
 * checks what they commit or that they are refused. A row holds a name, a setup edit, the
 * commands, the expected outcome and, optionally, a predicate on the committed state and the
 * step's text. The setup helpers return functions instead of editing at once, so a lambda that
 * combines several must call each result itself. Platform answers come from a replaceable platform
 * object. The default camera password lives outside the project, so the tests that change it put
 * it back.
 */
#include "commands/CameraPasswordSetting.h"
#include "commands/QuentCommands.h"
#include "commands/VideoResetCommands.h"
#include "commands/tests/CommandHarness.h"
#include "commands/tests/SettingsProject.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/VideoProperties.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace video_settings_commands_test {

using namespace command_test;
using namespace settings_test;
using namespace std::chrono_literals;
using Ms = QuentSettings::MsAsDouble;

// NaN compares unequal to everything, itself included, so the rows that use it check results with
// other values or by refusal.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr VideoInputKey Hdmi1{VideoInputKey::Hdmi, 0};
constexpr VideoInputKey InternalSource{VideoInputKey::Internal, 0};
// The cast comes before the shift because shifting a plain 32-bit int by 40 is undefined.
constexpr quint64 FeatureBit40 = quint64(1) << 40;

VideoProperties video()
{
    // Reads the committed record afresh and returns it by value, so a predicate sees the state
    // after the command and not an earlier copy.
    return committed<VideoProperties>(videoPropertiesRef);
}

QuentSettings quent()
{
    return video().quentSettings;
}

std::function<void()> editVideo(std::function<void(VideoProperties &)> change)
{
    // Nothing is edited yet: the returned function makes the change when it is called.
    return edit<VideoProperties>(videoPropertiesRef, std::move(change));
}

std::function<void()> editQuent(std::function<void(QuentSettings &)> change)
{
    // The change is captured by copy because the returned function outlives this call and its
    // parameter.
    return editVideo([change](VideoProperties &v) { change(v.quentSettings); });
}

// The small project's video settings brought to the values of new ones (with the unit's default
// camera password), then changed.
std::function<void()> defaultVideoThen(std::function<void(VideoProperties &)> change = {})
{
    // The baseline is written first and the row's change last, so a row may override even the two
    // baseline fields, as the camera reset row does with the password.
    return editVideo([change](VideoProperties &v) {
        v.genlockFrameRate = FrameRate();
        // Taken from the unit's setting and not from a literal, so the baseline agrees with what
        // the reset writes whatever the setting is at that moment.
        v.quentSettings.cameraPassword = defaultCameraPassword();
        // The default argument is an empty function, and calling one throws
        // std::bad_function_call.
        if (change)
            change(v);
    });
}

// Sets the project's redundant loops value, which the network reset brings back to 0. It lives in
// the project properties, so a reset that touches it changes a second record beside the video one.
std::function<void()> loops(quint32 bits)
{
    return edit<ProjectProperties>(projectPropertiesRef,
                                   [bits](ProjectProperties &p) { p.redundantNetworkLoops = bits; });
}

// A Varro whose feature word and low-latency answer the test chooses.
class ChosenPlatform : public VarroPlatformDefinition
{
public:
    // Sets or clears bit 40 explicitly, so the outcome does not depend on the feature word
    // inherited from the base. The other bits stay as they were.
    ChosenPlatform(bool bit40, bool forcesLowLatency) : m_forcesLowLatency(forcesLowLatency)
    {
        if (bit40)
            features |= FeatureBit40;
        else
            features &= ~FeatureBit40;
    }
    // The canvas is ignored: the answer is the same for every canvas, which lets a test predict
    // lowLatencyRequired from the flag alone.
    bool isLowLatencyRequired(const CanvasProperties &) const override { return m_forcesLowLatency; }

private:
    bool m_forcesLowLatency;
};

struct RecordingLoopsCheck
{
    // Shared because the command holds a copy of the function: calls made through that copy must
    // still be visible to the test.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
    bool answer = true;

    ResetNetworkPropertiesCommand::Check function() const
    {
        // The answer is copied here while the list is shared, so a test has to set answer before
        // it calls function(). A later change would not reach the command.
        return [calls = calls, answer = answer](unsigned int from, unsigned int to, const QString &text) {
            // One string per call holds both numbers and the text, for example "2 -> 0 Reset
            // Network Properties To Default", so a single comparison checks all the arguments.
            calls->push_back(std::to_string(from) + " -> " + std::to_string(to) + " " + text.toStdString());
            return answer;
        };
    }
};

class VideoSettingsCommandsTest : public CommandHarnessTest
{
protected:
    std::unique_ptr<object_test::ProjectTestDatabase> makeProject() override { return makeSettingsProject(); }
    // Hands over whatever the member holds when the hook runs, so a test selects another platform
    // by assigning the member before it runs a row.
    void beforeCommands() override { harness.executor().setPlatformDefinition(platform); }

    // The default platform has bit 40 clear and does not force low latency.
    std::shared_ptr<PlatformDefinition> platform = std::make_shared<ChosenPlatform>(false, false);
};

// The first row shows that an output bit depth of 10 alone gives the camera reset nothing to do,
// as that field is outside its section. The NaN row guards the comparison with the defaults: a
// tolerance test such as |a - b| > e is false for NaN and would miss the change, so the reset
// would be refused and the NaN kept.
TEST_F(VideoSettingsCommandsTest, CameraReset)
{
    runRows({
        {"camera at defaults refused",
         defaultVideoThen([](VideoProperties &v) { v.outputBitDepth = 10; }),
         {make<ResetCameraPropertiesCommand>()},
         refused()},
        {"camera reset",
         defaultVideoThen([](VideoProperties &v) {
             // Marker overrides, input rotation and bit depth are changed too, although the reset
             // must leave them alone: left at their defaults, they could not show whether it had
             // touched them.
             v.hiddenMarkerOverrides[3] = HiddenMarkerParameters();
             v.hiddenMarkerOverrides[3].backgroundGain = 50;
             v.inputRotation = 90;
             v.outputBitDepth = 10;
             v.frameRemappingEnabled = false;
             v.quentSettings.mode = QuentMode::Speed;
             v.quentSettings.cameraPassword = QStringLiteral("secret");
             v.genlockSource = Hdmi1;
             v.frameRateMultiplicationFactor = 2;
         }),
         {make<ResetCameraPropertiesCommand>()},
         pushed(),
         [] {
             // The first three checks cover the fields that must survive, the remaining five those
             // that must return to their defaults.
             const VideoProperties v = video();
             ASSERT_EQ(v.hiddenMarkerOverrides.size(), 1u);
             EXPECT_EQ(v.hiddenMarkerOverrides.at(3).backgroundGain, 50);
             EXPECT_EQ(v.inputRotation, 90);
             EXPECT_EQ(v.outputBitDepth, 10);
             EXPECT_TRUE(v.frameRemappingEnabled);
             EXPECT_EQ(v.quentSettings.mode, QuentMode::None);
             EXPECT_EQ(v.quentSettings.cameraPassword, defaultCameraPassword());
             EXPECT_EQ(v.genlockSource, InternalSource);
             EXPECT_EQ(v.frameRateMultiplicationFactor, 1);
         },
         "Reset Camera Properties To Default"},
        {"a NaN phase fraction counts as a change",
         defaultVideoThen([](VideoProperties &v) { v.phaseOffsetFraction = NaN; }),
         {make<ResetCameraPropertiesCommand>()},
         pushed(),
         [] { EXPECT_EQ(video().phaseOffsetFraction, 0.0); }},
        {"no video properties", removed(videoPropertiesRef), {make<ResetCameraPropertiesCommand>()}, refused()},
    });
}

// Five rows run for each of the four combinations of bit 40 and forced low latency, 20 in all. Bit
// 40 decides whether the phase offset and the rate multiplication survive the reset, and the
// platform's low-latency answer decides the value written to lowLatencyRequired.
TEST_F(VideoSettingsCommandsTest, NetworkResetOnEveryPlatform)
{
    for (const bool bit40 : {false, true}) {
        for (const bool forced : {false, true}) {
            // Assigned before the rows run, because the fixture passes this member to the
            // executor.
            platform = std::make_shared<ChosenPlatform>(bit40, forced);
            // Suffix for the row names, such as " with bit 40, low latency forced", so that a
            // failure tells which of the four combinations it belongs to.
            const std::string on =
                std::string(bit40 ? " with" : " without") + " bit 40" + (forced ? ", low latency forced" : "");
            // Every field the predicate looks at starts away from its default, the quent mode
            // included, which belongs to the camera section and must not move.
            const auto changed = defaultVideoThen([](VideoProperties &v) {
                v.outputBitDepth = 10;
                v.phaseOffsetType = PhaseOffsetType::Fraction;
                v.phaseOffsetFraction = 0.5;
                v.frameRateMultiplicationFactor = 2;
                v.genlockSource = Hdmi1;
                v.lowLatencyEnabled = true;
                v.lowLatencyRequired = true;
                v.quentSettings.mode = QuentMode::Angle;
            });
            // With bit 40 the phase type, the fraction 0.5 and the factor 2 stay as set up;
            // without it they become None, 0.0 and 1. The bit depth goes from 10 to 12 and low
            // latency is switched off in all four combinations.
            const auto predicate = [bit40, forced] {
                const VideoProperties v = video();
                EXPECT_EQ(v.outputBitDepth, 12);
                EXPECT_EQ(v.genlockSource, InternalSource);
                EXPECT_EQ(v.phaseOffsetType, bit40 ? PhaseOffsetType::Fraction : PhaseOffsetType::None);
                EXPECT_EQ(v.phaseOffsetFraction, bit40 ? 0.5 : 0.0);
                EXPECT_EQ(v.frameRateMultiplicationFactor, bit40 ? 2 : 1);
                EXPECT_FALSE(v.lowLatencyEnabled);
                // Setup put true here, so without forcing this shows that the reset clears the
                // flag, and with forcing that it keeps it.
                EXPECT_EQ(v.lowLatencyRequired, forced);
                // The camera section stays.
                EXPECT_EQ(v.quentSettings.mode, QuentMode::Angle);
            };
            {
                // The setup leaves the loops alone, so there is nothing to ask about and the list
                // of calls must stay empty.
                RecordingLoopsCheck check;
                runRow({"network reset" + on,
                        changed,
                        {make<ResetNetworkPropertiesCommand>(check.function())},
                        pushed(),
                        predicate,
                        "Reset Network Properties To Default"});
                EXPECT_TRUE(check.calls->empty()) << on;
            }
            {
                RecordingLoopsCheck check;
                // Has to come before function(), which copies the answer.
                check.answer = false;
                runRow({"declined loops" + on,
                        [changed] {
                            // Both edits are called here, since the row takes a single setup
                            // function.
                            changed();
                            loops(2)();
                        },
                        {make<ResetNetworkPropertiesCommand>(check.function())},
                        refused()});
                // Exactly one question, carrying the old value, the new value and the text of the
                // step.
                EXPECT_EQ(*check.calls, std::vector<std::string>{"2 -> 0 Reset Network Properties To Default"});
                // A declined question refuses the whole command: the loops keep their 2, although
                // the video fields alone would have been worth a reset.
                EXPECT_EQ(committed<ProjectProperties>(projectPropertiesRef).redundantNetworkLoops, 2u);
            }
            {
                RecordingLoopsCheck check;
                runRow({"agreed loops" + on,
                        [changed] {
                            changed();
                            loops(2)();
                        },
                        {make<ResetNetworkPropertiesCommand>(check.function())},
                        pushed(),
                        [predicate] {
                            // Agreement must bring the full video reset as well as the cleared
                            // loops, so the shared predicate runs first.
                            predicate();
                            EXPECT_EQ(committed<ProjectProperties>(projectPropertiesRef).redundantNetworkLoops, 0u);
                        }});
                // Asked once for the whole command, not once for each record that it changes.
                EXPECT_EQ(check.calls->size(), 1u);
            }
            // The user agreed to reset the loops: that is done even with the video at its defaults.
            runRow({"loops only" + on,
                    [forced] {
                        // The flag is matched to the platform's answer, because a reset would
                        // otherwise change it and the row would no longer isolate the loops.
                        defaultVideoThen([forced](VideoProperties &v) { v.lowLatencyRequired = forced; })();
                        loops(2)();
                    },
                    {make<ResetNetworkPropertiesCommand>(RecordingLoopsCheck().function())},
                    pushed(),
                    [] { EXPECT_EQ(committed<ProjectProperties>(projectPropertiesRef).redundantNetworkLoops, 0u); }});
            // The same video state as the row before but without loops. Nothing differs from what
            // the reset would write, so no step may be pushed.
            runRow({"at defaults" + on,
                    defaultVideoThen([forced](VideoProperties &v) { v.lowLatencyRequired = forced; }),
                    {make<ResetNetworkPropertiesCommand>(RecordingLoopsCheck().function())},
                    refused()});
        }
    }
}

// Each row lacks something the command depends on: a function to ask with, the project properties
// or the video properties. The refusal must come in place of a partial reset.
TEST_F(VideoSettingsCommandsTest, NetworkResetRefusals)
{
    runRows({
        {"empty check with loops set",
         [] {
             // A bit depth of 10 gives the reset real work, so the refusal cannot be put down to a
             // record already at its defaults.
             defaultVideoThen([](VideoProperties &v) { v.outputBitDepth = 10; })();
             // A value other than 0 is what makes the question necessary, and an empty function
             // cannot answer it.
             loops(1)();
         },
         {make<ResetNetworkPropertiesCommand>(ResetNetworkPropertiesCommand::Check())},
         refused()},
        {"no project properties",
         [] {
             defaultVideoThen([](VideoProperties &v) { v.outputBitDepth = 10; })();
             removed(projectPropertiesRef)();
         },
         {make<ResetNetworkPropertiesCommand>(RecordingLoopsCheck().function())},
         refused()},
        {"no video properties",
         removed(videoPropertiesRef),
         {make<ResetNetworkPropertiesCommand>(RecordingLoopsCheck().function())},
         refused()},
    });
}

// The reset writes the unit's setting, not a password of its own.
TEST_F(VideoSettingsCommandsTest, CameraResetWritesTheUnitsDefaultPassword)
{
    // Confirms the starting value, so that an altered setting left by another test shows up here.
    EXPECT_EQ(defaultCameraPassword(), QStringLiteral("lumo"));
    // Differs from both the factory value and the record's "old", so the predicate can tell which
    // of the three the reset wrote.
    setDefaultCameraPassword(QStringLiteral("site password"));
    runRow({"camera reset",
            editQuent([](QuentSettings &q) { q.cameraPassword = QStringLiteral("old"); }),
            {make<ResetCameraPropertiesCommand>()},
            pushed(),
            [] { EXPECT_EQ(quent().cameraPassword, QStringLiteral("site password")); },
            "Reset Camera Properties To Default"});
    // The setting outlives the test's project, and other tests expect the factory value.
    setDefaultCameraPassword(QStringLiteral("lumo"));
}

// The unit's setting comes from the settings store at start-up; without a usable value the
// factory default stays.
TEST_F(VideoSettingsCommandsTest, DefaultCameraPasswordIsReadFromTheSettingsStore)
{
    // Declared before the store so that it is destroyed after it: QSettings may still write its
    // file when it is destroyed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An INI file in the temporary folder keeps the test away from the settings of the machine it
    // runs on.
    QSettings store(folder.filePath(QStringLiteral("unit.ini")), QSettings::IniFormat);
    const struct
    {
        const char *name;
        QVariant stored;
        QString expected;
    } cases[] = {
        {"no key", QVariant(), QStringLiteral("lumo")},
        {"empty", QString(), QStringLiteral("lumo")},
        {"site password", QStringLiteral("site password"), QStringLiteral("site password")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the factory value, because a load without a usable value leaves
        // the current one in place and would show the previous case's result.
        setDefaultCameraPassword(QStringLiteral("lumo"));
        // An invalid QVariant stands for an absent key, which is removed so that the cases do not
        // depend on their order.
        if (c.stored.isValid())
            store.setValue(QLatin1String(DefaultCameraPasswordKey), c.stored);
        else
            store.remove(QLatin1String(DefaultCameraPasswordKey));
        loadDefaultCameraPassword(store);
        EXPECT_EQ(defaultCameraPassword(), c.expected);
    }
    setDefaultCameraPassword(QStringLiteral("lumo"));
}

// Covers the values derived when a mode is switched on, the conversion between dark time and
// percentage, and how commands join into steps. Repeated angles, times, custom rates or sensor
// types make one step, while a time followed by an angle, or two viewers, make two. The sensor
// readout time is accepted with a rolling shutter and refused under Any and under a global
// shutter.
TEST_F(VideoSettingsCommandsTest, ShutterSynchronisation)
{
    using namespace QuentCommands;
    // Builds a setup that changes the output rate in the timing state, a record separate from the
    // video properties.
    const auto timing = [](double rate) {
        return edit<VideoTimingState>(videoTimingStateRef, [rate](VideoTimingState &t) { t.outputFrameRate = rate; });
    };
    runRows({
        {"speed at 50 fps sets 10 ms",
         {},
         {make<SetMode>(QuentMode::Speed)},
         pushed(),
         [] {
             // At 50 fps a period is 1000 / 50 = 20 ms, and the derived time is half of it, 10 ms.
             // The next row shows that a time already set, 2.5 ms, is not replaced.
             EXPECT_EQ(quent().mode, QuentMode::Speed);
             EXPECT_EQ(quent().time, 10.0);
         },
         "Set Quent Mode"},
        {"speed keeps 2.5 ms",
         editQuent([](QuentSettings &q) { q.time = 2.5; }),
         {make<SetMode>(QuentMode::Speed)},
         pushed(),
         [] { EXPECT_EQ(quent().time, 2.5); }},
        {"speed at 100 Hz doubled is 10 ms",
         [timing] {
             // The output runs at 100 Hz with a factor of 2, so the camera rate is 100 / 2 = 50.
             // That gives a period of 20 ms and again 10 ms; without the division the result would
             // be 5 ms.
             timing(100.0)();
             editVideo([](VideoProperties &v) { v.frameRateMultiplicationFactor = 2; })();
         },
         {make<SetMode>(QuentMode::Speed)},
         pushed(),
         [] { EXPECT_EQ(quent().time, 10.0); }},
        // Undo restores the derived rate with the mode (compared in the snapshots).
        {"angle sets the camera rate",
         {},
         {make<SetMode>(QuentMode::Angle)},
         pushed(),
         [] { EXPECT_EQ(quent().customFrameRate, 50.0); }},
        {"custom rate with no rate is 60",
         timing(VideoTimingState::UnknownRate),
         {make<SetUsingCustomFrameRate>(true)},
         pushed(),
         [] {
             // Without a known output rate there is nothing to derive from, so 60 is used. A
             // multiplication factor of 0 leads to the same 60 in the next row, where a division
             // would have no usable result.
             EXPECT_TRUE(quent().usingCustomFrameRate);
             EXPECT_EQ(quent().customFrameRate, 60.0);
         },
         "Set Quent To Use Custom Frame Rate"},
        {"custom rate with no multiplication is 60",
         editVideo([](VideoProperties &v) { v.frameRateMultiplicationFactor = 0; }),
         {make<SetUsingCustomFrameRate>(true)},
         pushed(),
         [] { EXPECT_EQ(quent().customFrameRate, 60.0); }},
        {"custom rate kept",
         editQuent([](QuentSettings &q) { q.customFrameRate = 24.0; }),
         {make<SetUsingCustomFrameRate>(true)},
         pushed(),
         [] { EXPECT_EQ(quent().customFrameRate, 24.0); }},
        {"4 ms at 50 is 20 %",
         editQuent([](QuentSettings &q) { q.darkTime = Ms(4.0); }),
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Percentage, std::optional<double>(50.0))},
         pushed(),
         [] {
             // The period at 50 is 20 ms, and 4 / 20 is 20 %. The following row goes the other
             // way: 20 % of 20 ms is 4 ms.
             EXPECT_EQ(quent().darkTimeMode, DarkTimeMode::Percentage);
             EXPECT_DOUBLE_EQ(quent().darkTimePercent, 20.0);
         },
         "Set Quent Dark Time Mode"},
        {"20 % at 50 is 4 ms",
         editQuent([](QuentSettings &q) {
             q.darkTimeMode = DarkTimeMode::Percentage;
             q.darkTimePercent = 20.0;
         }),
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Time, std::optional<double>(50.0))},
         pushed(),
         [] { EXPECT_DOUBLE_EQ(quent().darkTime.count(), 4.0); }},
        {"without a rate only the mode",
         editQuent([](QuentSettings &q) { q.darkTime = Ms(4.0); }),
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Percentage, std::optional<double>())},
         pushed(),
         [] { EXPECT_EQ(quent().darkTimePercent, 0.0); }},
        // A period of 1000 / 0 would store an infinite or NaN dark time.
        {"a rate of 0 converts nothing",
         editQuent([](QuentSettings &q) {
             // A percentage of 20 is set so that a conversion, if one took place, would have a
             // value to work on.
             q.darkTimeMode = DarkTimeMode::Percentage;
             q.darkTimePercent = 20.0;
         }),
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Time, std::optional<double>(0.0))},
         pushed(),
         [] {
             // The mode still changes; only the conversion is left out, and the dark time keeps
             // its 0.
             EXPECT_EQ(quent().darkTimeMode, DarkTimeMode::Time);
             EXPECT_EQ(quent().darkTime.count(), 0.0);
         }},
        {"a NaN rate converts nothing",
         editQuent([](QuentSettings &q) { q.darkTime = Ms(4.0); }),
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Percentage, std::optional<double>(NaN))},
         pushed(),
         [] { EXPECT_EQ(quent().darkTimePercent, 0.0); }},
        {"same dark time mode refused",
         {},
         {make<SetDarkFrameTimeMode>(DarkTimeMode::Time, std::optional<double>(50.0))},
         refused()},
        {"angle runs one step",
         {},
         {make<SetAngle>(172.8), make<SetAngle>(150.0), make<SetAngle>(90.0)},
         pushed(1),
         [] { EXPECT_EQ(quent().angle, 90.0); },
         "Set Quent Angle"},
        {"time runs one step", {}, {make<SetTime>(1.0), make<SetTime>(2.0)}, pushed(1), {}, "Set Quent Time"},
        {"custom rate runs one step",
         {},
         {make<SetCustomFrameRate>(24.0), make<SetCustomFrameRate>(25.0)},
         pushed(1),
         {},
         "Set Quent Custom Frame Rate"},
        {"a time and an angle are two steps", {}, {make<SetTime>(1.0), make<SetAngle>(90.0)}, pushed(2)},
        {"two viewers two steps",
         {},
         {make<SetViewer>(QuentViewer::Camera), make<SetViewer>(QuentViewer::Eye)},
         pushed(2),
         [] { EXPECT_EQ(quent().viewer, QuentViewer::Eye); },
         "Set Quent Viewer"},
        {"sensor types run one step",
         {},
         {make<SetSensorType>(CameraSensorType::GlobalShutter), make<SetSensorType>(CameraSensorType::RollingShutter)},
         pushed(1),
         [] { EXPECT_EQ(quent().sensorType, CameraSensorType::RollingShutter); },
         "Set Quent Sensor Type"},
        {"readout under Any refused", {}, {make<SetSensorReadoutTime>(Ms(5.0))}, refused()},
        {"readout under a global shutter refused",
         editQuent([](QuentSettings &q) { q.sensorType = CameraSensorType::GlobalShutter; }),
         {make<SetSensorReadoutTime>(Ms(5.0))},
         refused()},
        {"readout under a rolling shutter",
         editQuent([](QuentSettings &q) { q.sensorType = CameraSensorType::RollingShutter; }),
         {make<SetSensorReadoutTime>(Ms(5.0))},
         pushed(),
         [] { EXPECT_EQ(quent().sensorReadoutTime.count(), 5.0); },
         "Set Quent Sensor Readout Time"},
        {"refresh rate priority",
         {},
         {make<SetPrioritiseRefreshRate>(false)},
         pushed(),
         [] { EXPECT_FALSE(quent().prioritiseRefreshRate); },
         "Set Quent Refresh Rate Priority"},
        {"camera address",
         {},
         {make<SetArriIpAddress>(0x0A000002u)},
         pushed(),
         [] { EXPECT_EQ(quent().cameraAddress, 0x0A000002u); },
         "Set Quent ARRI IP Address"},
        {"camera password",
         {},
         {make<SetArriPassword>(QStringLiteral("secret"))},
         pushed(),
         [] { EXPECT_EQ(quent().cameraPassword, QStringLiteral("secret")); },
         "Set Quent ARRI Password"},
        {"dark time insertion",
         {},
         {make<SetInsertDarkTime>(true)},
         pushed(),
         [] { EXPECT_TRUE(quent().insertDarkTime); },
         "Set Dark Frame Insertion"},
        {"dark time",
         {},
         {make<SetDarkFrameTimeMs>(Ms(3.0))},
         pushed(),
         [] { EXPECT_EQ(quent().darkTime.count(), 3.0); },
         "Set Quent Dark Time"},
        {"dark time percentage",
         {},
         {make<SetDarkFrameTimePercent>(12.5)},
         pushed(),
         [] { EXPECT_EQ(quent().darkTimePercent, 12.5); },
         "Set Quent Dark Time"},
        {"same viewer refused", {}, {make<SetViewer>(QuentViewer::Eye)}, refused()},
        {"no video properties", removed(videoPropertiesRef), {make<SetViewer>(QuentViewer::Camera)}, refused()},
    });
}

// Values from the remote interface that are not finite never reach the record.
TEST_F(VideoSettingsCommandsTest, ShutterValuesThatAreNotFiniteAreRefused)
{
    using namespace QuentCommands;
    // The readout row sets a rolling shutter first, because under the default sensor type the
    // command would be refused whatever its value. The frame rate row uses minus infinity, so a
    // check against positive infinity alone would not pass.
    runRows({
        {"NaN time", {}, {make<SetTime>(NaN)}, refused()},
        {"infinite time", {}, {make<SetTime>(Inf)}, refused()},
        {"NaN angle", {}, {make<SetAngle>(NaN)}, refused()},
        {"infinite frame rate", {}, {make<SetCustomFrameRate>(-Inf)}, refused()},
        {"NaN readout",
         editQuent([](QuentSettings &q) { q.sensorType = CameraSensorType::RollingShutter; }),
         {make<SetSensorReadoutTime>(Ms(NaN))},
         refused()},
        {"infinite dark time", {}, {make<SetDarkFrameTimeMs>(Ms(Inf))}, refused()},
        {"NaN percentage", {}, {make<SetDarkFrameTimePercent>(NaN)}, refused()},
    });
}

} // namespace video_settings_commands_test

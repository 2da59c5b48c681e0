// The genlock and camera shutter synchronisation endpoints over a project: the feature and
// low-latency checks of each model, the phase offset in its four units against the active input's
// total frame, the source names, the rate read back as text and written again, the refusals with
// their texts, one undo step per change and none for an equal value.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/GenlockEndPoints.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/ArchiveCommand.h"
#include "commands/OutputVideoCommands.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

constexpr VideoInputKey genlockHdmi{VideoInputKey::Hdmi, 0};

class GenlockQuentTest : public EndPointProjectTest
{
protected:
    GenlockQuentTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        useModel("Varro");
        setInputTotal(QSize(2200, 1125), true);
    }

    void useModel(const std::string &model) { setPlatform(endpoint_test::platformOf(model)); }

    // The edit preset's input (HDMI 0) in slot 1 with the total frame and lock given.
    void setInputTotal(const QSize &total, bool locked)
    {
        edit<EditPreset>(editPresetRef, [](EditPreset &preset) { preset.setVideoInput(genlockHdmi); });
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        tracker->addInput(1, genlockHdmi);
        auto state = std::make_unique<VideoInputState>();
        state->key = genlockHdmi;
        state->resolution = QSize(1920, 1080);
        state->totalSize = total;
        state->locked = locked;
        put(VIDEO_INPUT_ARRAY_ID, std::move(state), 1);
        put(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        stack.clear();
    }

    static VideoProperties video()
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
        return *holder.as<VideoProperties>();
    }
    void editVideo(const std::function<void(VideoProperties &)> &change)
    {
        edit<VideoProperties>(videoPropertiesRef, change);
        stack.clear();
    }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }
    Response setValue(const QString &path, const QVariant &value)
    {
        return run(Operation::Set, path, {{QString(), value}});
    }
    std::string getJson(const QString &path)
    {
        return QJsonDocument(run(Operation::Get, path).result).toJson(QJsonDocument::Compact).toStdString();
    }

    RemoteIoController controller{{}, {}};
};

// The request's own code, or the code of its one record when it has none.
ResponseCode answerOf(const TransactionResult &got)
{
    if (got.code != Code::Unset || got.results.size() != 1)
        return got.code;
    return got.results.begin()->second.code;
}

const QString genlock = QStringLiteral("output/network/genlock");
const QString quent = QStringLiteral("output/network/quent");

TEST_F(GenlockQuentTest, EachModelsFeaturesAndLowLatency)
{
    const struct
    {
        const char *model;
        bool lowLatency;
        ResponseCode genlockCode;
        const char *genlockMessage;
        ResponseCode quentCode;
    } rows[] = {
        {"Varro", false, Code::Ok, "", Code::Ok},
        {"Varro", true, Code::Ok, "", Code::Ok},
        {"Orlen", false, Code::Ok, "", Code::Ok},
        {"Casko", false, Code::Ok, "", Code::NotSupported},
        {"Casko", true, Code::BadOperation, "Genlock phase offset settings unavailable", Code::NotSupported},
        {"Dunlo", true, Code::BadOperation, "Genlock phase offset settings unavailable", Code::NotSupported},
        {"Ferro", false, Code::NotSupported, "Genlock not supported on this platform", Code::NotSupported},
    };
    for (const auto &row : rows) {
        useModel(row.model);
        editVideo([&row](VideoProperties &v) { v.lowLatencyEnabled = row.lowLatency; });
        const std::string where = std::string(row.model) + (row.lowLatency ? " low latency" : "");
        // Models without a feature have no such paths; the handlers answer for themselves.
        for (const TransactionResult &got :
             {getGenlockSettings({}, {129}), setGenlockSettings({}, {{135, "internal"}})}) {
            EXPECT_EQ(answerOf(got), row.genlockCode) << where;
            if (*row.genlockMessage) {
                EXPECT_TRUE(got.messages.contains(QLatin1String(row.genlockMessage))) << where;
            }
        }
        for (const TransactionResult &got : {getQuentSettings({}, {310}), setQuentSettings({}, {{310, "eye"}})}) {
            EXPECT_EQ(answerOf(got), row.quentCode) << where;
            if (row.quentCode == Code::NotSupported) {
                EXPECT_TRUE(got.messages.contains(QStringLiteral("Quent not supported on this platform"))) << where;
            }
        }
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(GenlockQuentTest, ThePhaseOffsetReadsInItsFourUnits)
{
    const struct
    {
        double fraction;
        const char *json;
    } rows[] = {
        {0.25, R"({"phase-offset":{"absolute":{"lines":281,"pixels":550},"angle":"90","fraction":"25"}})"},
        {-0.25, R"({"phase-offset":{"absolute":{"lines":-281,"pixels":-550},"angle":"-90","fraction":"-25"}})"},
        {0.0, R"({"phase-offset":{"absolute":{"lines":0,"pixels":0},"angle":"0","fraction":"0"}})"},
    };
    for (const auto &row : rows) {
        editVideo([&row](VideoProperties &v) { v.phaseOffsetFraction = row.fraction; });
        const Response got = run(Operation::Get, genlock + "/phase-offset", {});
        std::string json = QJsonDocument(got.result).toJson(QJsonDocument::Compact).toStdString();
        // The mode is read too; drop it to compare the offsets.
        const std::string mode = R"(,"mode":"none")";
        const auto at = json.find(mode);
        if (at != std::string::npos)
            json.erase(at, mode.size());
        EXPECT_EQ(json, row.json) << row.fraction;
    }
    EXPECT_EQ(genlockAbsoluteOffset(132, 0.25), 281);
    EXPECT_EQ(genlockAbsoluteOffset(134, -0.25), -550);

    // Without a locked input of a positive size there are no lines or pixels.
    editVideo([](VideoProperties &v) { v.phaseOffsetFraction = 0.25; });
    for (const auto &[total, locked] :
         {std::pair{QSize(2200, 1125), false}, std::pair{QSize(0, 1125), true}, std::pair{QSize(-1, -1), true}}) {
        setInputTotal(total, locked);
        EXPECT_EQ(genlockAbsoluteOffset(132, 0.25), 0);
        EXPECT_EQ(getJson(genlock + "/phase-offset/absolute"), R"({"absolute":{"lines":0,"pixels":0}})");
        EXPECT_EQ(setValue(genlock + "/phase-offset/absolute/lines", 100).code, Code::Ok);
        EXPECT_EQ(video().phaseOffsetFraction, 0.25);
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(GenlockQuentTest, ThePhaseOffsetIsSetInEachUnit)
{
    const struct
    {
        QVariantMap body;
        double fraction;
        int steps;
    } rows[] = {
        {{{QStringLiteral("angle"), 90}}, 0.25, 1},
        {{{QStringLiteral("fraction"), -50}}, -0.5, 1},
        // Lines, then pixels combined with the new lines: two steps.
        {{{QStringLiteral("absolute/lines"), 281}, {QStringLiteral("absolute/pixels"), 550}}, 0.25, 2},
        {{{QStringLiteral("absolute/lines"), -1125}}, -1.0, 1},
    };
    for (const auto &row : rows) {
        editVideo([](VideoProperties &v) { v.phaseOffsetFraction = 0.0; });
        const Response got = run(Operation::Set, genlock + "/phase-offset", row.body);
        EXPECT_EQ(got.code, Code::Ok) << got.messages.join(';').toStdString();
        EXPECT_NEAR(video().phaseOffsetFraction, row.fraction, 1e-12);
        EXPECT_EQ(stack.count(), row.steps);
    }
    // Lines alone keep the stored pixels: 0.25 is 281 lines and 550 pixels, 100 lines keep the 550.
    editVideo([](VideoProperties &v) { v.phaseOffsetFraction = 0.25; });
    EXPECT_EQ(setValue(genlock + "/phase-offset/absolute/lines", 100).code, Code::Ok);
    EXPECT_DOUBLE_EQ(video().phaseOffsetFraction, (100.0 * 2200 + 550) / (2200.0 * 1125));

    // The mode is independent of the offset.
    EXPECT_EQ(setValue(genlock + "/phase-offset/mode", "absolute").code, Code::Ok);
    EXPECT_EQ(video().phaseOffsetType, PhaseOffsetType::Absolute);
    EXPECT_DOUBLE_EQ(video().phaseOffsetFraction, (100.0 * 2200 + 550) / (2200.0 * 1125));
}

TEST_F(GenlockQuentTest, GenlockRefusals)
{
    editVideo([](VideoProperties &v) { v.phaseOffsetFraction = 0.1; });
    const struct
    {
        QVariantMap body;
        ResponseCode code;
        const char *message;
    } rows[] = {
        {{{QStringLiteral("phase-offset/angle"), 90}, {QStringLiteral("phase-offset/fraction"), 25}},
         Code::BadOperation,
         "Cannot set values for more than one type of phase offset in one operation"},
        {{{QStringLiteral("phase-offset/fraction"), 25}, {QStringLiteral("phase-offset/absolute/pixels"), 5}},
         Code::BadOperation,
         "Cannot set values for more than one type of phase offset in one operation"},
        {{{QStringLiteral("phase-offset/mode"), "sideways"}},
         Code::BadParameterValue,
         "Unrecognised phase offset mode"},
        {{{QStringLiteral("source"), "hdmi-z"}}, Code::BadParameterValue, "Unrecognised genlock source"},
        // Orlen has one SDI input.
        {{{QStringLiteral("source"), "sdi-b"}}, Code::BadParameterValue, "Unsupported genlock source"},
        // Beyond one frame of a 1125-line input either way.
        {{{QStringLiteral("phase-offset/absolute/lines"), 9999}},
         Code::BadParameterValue,
         "Phase offset is beyond one frame of the input: at most 1125 lines either way"},
        {{{QStringLiteral("phase-offset/absolute/lines"), -1126}},
         Code::BadParameterValue,
         "Phase offset is beyond one frame of the input: at most 1125 lines either way"},
    };
    useModel("Orlen");
    for (const auto &row : rows) {
        const Response got = run(Operation::Set, genlock, row.body);
        EXPECT_EQ(got.code, row.code) << row.message;
        EXPECT_TRUE(got.messages.contains(QLatin1String(row.message))) << got.messages.join(';').toStdString();
        EXPECT_EQ(video().phaseOffsetFraction, 0.1);
        EXPECT_EQ(video().genlockSource, VideoProperties().genlockSource);
    }
    EXPECT_EQ(stack.count(), 0);

    // Lines, pixels and the mode together are one kind of offset.
    const Response together = run(Operation::Set, genlock + "/phase-offset",
                                  {{QStringLiteral("absolute/lines"), 281},
                                   {QStringLiteral("absolute/pixels"), 550},
                                   {QStringLiteral("mode"), "absolute"}});
    EXPECT_EQ(together.code, Code::Ok);
    EXPECT_NEAR(video().phaseOffsetFraction, 0.25, 1e-12);

    // A refused command answers 12.
    endpoint_test::RefusingExecutor refusing(executor, [](const ArchiveCommand &command) {
        return dynamic_cast<const SetGenlockSource *>(&command) != nullptr;
    });
    CommandExecutor::setInstance(&refusing);
    EXPECT_EQ(setValue(genlock + "/source", "hdmi").code, Code::OperationFailed);
    CommandExecutor::setInstance(&executor);

    closeProject();
    EXPECT_EQ(getGenlockSettings({}, {129}).code, Code::NoProjectLoaded);
    EXPECT_EQ(setGenlockSettings({}, {{135, "internal"}}).code, Code::NoProjectLoaded);
}

TEST_F(GenlockQuentTest, SourcesByModel)
{
    const struct
    {
        const char *model;
        const char *name;
        VideoInputKey stored;
        const char *readBack;
    } rows[] = {
        {"Casko", "sdi-b", {VideoInputKey::Sdi, 1}, "sdi-b"},
        {"Casko", "sdi", {VideoInputKey::Sdi, 0}, "sdi-a"},
        {"Orlen", "sdi-a", {VideoInputKey::Sdi, 0}, "sdi"},
        {"Orlen", "hdmi", {VideoInputKey::Hdmi, 0}, "hdmi"},
        {"Ferro", "internal", {VideoInputKey::Internal, 0}, ""},
        {"Varro", "internal", {VideoInputKey::Internal, 0}, "internal"},
    };
    for (const auto &row : rows) {
        useModel(row.model);
        editVideo([](VideoProperties &v) { v.genlockSource = {VideoInputKey::Dvi, 0}; });
        const Response set = setValue(genlock + "/source", QLatin1String(row.name));
        if (!*row.readBack) {
            // The model has no genlock paths.
            EXPECT_EQ(set.code, Code::PathNotFound) << row.model;
            continue;
        }
        EXPECT_EQ(set.code, Code::Ok) << row.model << " " << row.name << " " << set.messages.join(';').toStdString();
        EXPECT_EQ(video().genlockSource, row.stored) << row.model << " " << row.name;
        EXPECT_EQ(getJson(genlock + "/source"), std::string(R"({"source":")") + row.readBack + "\"}") << row.model;
        // The same source again makes no undo step.
        const int steps = stack.count();
        EXPECT_EQ(setValue(genlock + "/source", QLatin1String(row.readBack)).code, Code::Ok);
        EXPECT_EQ(stack.count(), steps) << row.model;
    }
}

TEST_F(GenlockQuentTest, TheInternalRateReadBackKeepsItsFractionalFlag)
{
    editVideo([](VideoProperties &v) { v.genlockFrameRate = FrameRate(60, true); });
    EXPECT_EQ(getJson(genlock + "/internal-rate"), R"({"internal-rate":"59.9401"})");
    // The text read back, written again: the fractional 60 it stands for, no undo step.
    EXPECT_EQ(setValue(genlock + "/internal-rate", "59.9401").code, Code::Ok);
    EXPECT_EQ(video().genlockFrameRate, FrameRate(60, true));
    EXPECT_EQ(stack.count(), 0);

    const struct
    {
        QVariant written;
        FrameRate stored;
    } rows[] = {
        {24, FrameRate(24, false)},     {23.976, FrameRate(24, true)},  {119.88, FrameRate(120, true)},
        {"50", FrameRate(50, false)},   {61.5, FrameRate(61.5, false)}, {59.94, FrameRate(60, true)},
        {59.9401, FrameRate(60, true)},
    };
    for (const auto &row : rows) {
        editVideo([](VideoProperties &v) { v.genlockFrameRate = FrameRate(100, false); });
        EXPECT_EQ(setValue(genlock + "/internal-rate", row.written).code, Code::Ok)
            << row.written.toString().toStdString();
        EXPECT_EQ(video().genlockFrameRate, row.stored) << row.written.toString().toStdString();
        EXPECT_EQ(stack.count(), 1);
    }
}

// ---- Quent

TEST_F(GenlockQuentTest, QuentReadsAndTheCustomRateAlone)
{
    editVideo([](VideoProperties &v) {
        v.quentSettings.mode = QuentMode::Speed;
        v.quentSettings.time = 20.0;
        v.quentSettings.usingCustomFrameRate = false;
        v.quentSettings.darkTimeMode = DarkTimeMode::Percentage;
        v.quentSettings.sensorType = CameraSensorType::RollingShutter;
        v.quentSettings.viewer = QuentViewer::Camera;
    });
    EXPECT_EQ(getJson(quent + "/speed-settings"), R"({"speed-settings":{"shutter-speed":"50","time":"20"}})");
    EXPECT_EQ(getJson(quent + "/mode"), R"({"mode":"speed"})");
    EXPECT_EQ(getJson(quent + "/dark-time-mode"), R"({"dark-time-mode":"percentage"})");
    EXPECT_EQ(getJson(quent + "/sensor-type"), R"({"sensor-type":"rolling-shutter"})");
    EXPECT_EQ(getJson(quent + "/viewer"), R"({"viewer":"camera"})");

    const Response alone = run(Operation::Get, quent + "/angle-settings/custom-frame-rate");
    EXPECT_EQ(alone.code, Code::BadOperation);
    EXPECT_TRUE(alone.messages.contains(QStringLiteral("Custom frame rate not enabled")));
    const TransactionResult several = getQuentSettings({}, {297, 298, 309});
    EXPECT_EQ(several.results.at(298).code, Code::Ok);
    EXPECT_TRUE(several.results.at(298).value.isNull());

    // The camera-control mode has no interface name.
    editVideo([](VideoProperties &v) { v.quentSettings.mode = QuentMode::FollowCamera; });
    EXPECT_EQ(getJson(quent + "/mode"), R"({"mode":"???"})");
}

TEST_F(GenlockQuentTest, QuentChecksUseTheSettingsAsTheRequestFoundThem)
{
    editVideo([](VideoProperties &v) {
        v.quentSettings.mode = QuentMode::Speed;
        v.quentSettings.time = 10.0;
        v.quentSettings.darkTimeMode = DarkTimeMode::Time;
    });
    // Mode and angle together: the angle is checked against speed mode, the mode still changes.
    TransactionResult got = setQuentSettings({}, {{303, "angle"}, {297, 172.8}});
    EXPECT_EQ(got.results.at(297).code, Code::BadOperation);
    EXPECT_EQ(got.results.at(297).message, QStringLiteral("Angle mode not enabled"));
    EXPECT_EQ(got.results.at(303).code, Code::Ok);
    EXPECT_EQ(video().quentSettings.mode, QuentMode::Angle);
    EXPECT_EQ(setValue(quent + "/angle-settings/shutter-angle", 172.8).code, Code::Ok);
    EXPECT_DOUBLE_EQ(video().quentSettings.angle, 172.8);

    got = setQuentSettings({}, {{302, "percentage"}, {301, 10}});
    EXPECT_EQ(got.results.at(301).code, Code::BadOperation);
    EXPECT_EQ(got.results.at(301).message,
              QStringLiteral("Cannot change percentage value. Dark Time Mode must be set to 'Percentage'."));
    EXPECT_EQ(video().quentSettings.darkTimeMode, DarkTimeMode::Percentage);
    EXPECT_EQ(setValue(quent + "/dark-time-percentage", 10).code, Code::Ok);
    EXPECT_DOUBLE_EQ(video().quentSettings.darkTimePercent, 10.0);
}

TEST_F(GenlockQuentTest, QuentShutterSpeedAndTime)
{
    editVideo([](VideoProperties &v) {
        v.quentSettings.mode = QuentMode::Speed;
        v.quentSettings.time = 10.0;
    });
    EXPECT_EQ(setValue(quent + "/speed-settings/shutter-speed", 50).code, Code::Ok);
    EXPECT_DOUBLE_EQ(video().quentSettings.time, 20.0);
    EXPECT_EQ(getJson(quent + "/speed-settings/time"), R"({"time":"20"})");

    const int steps = stack.count();
    const TransactionResult both = setQuentSettings({}, {{307, 100}, {308, 5}});
    for (const EndPointId id : {307, 308}) {
        EXPECT_EQ(both.results.at(id).code, Code::BadOperation);
        EXPECT_EQ(both.results.at(id).message,
                  QStringLiteral("Cannot set Quent speed and time simultaneously, one is calulated from the other"));
    }
    EXPECT_DOUBLE_EQ(video().quentSettings.time, 20.0);
    EXPECT_EQ(stack.count(), steps);

    editVideo([](VideoProperties &v) { v.quentSettings.mode = QuentMode::Angle; });
    const Response notSpeed = setValue(quent + "/speed-settings/time", 8);
    EXPECT_EQ(notSpeed.code, Code::BadOperation);
    EXPECT_TRUE(notSpeed.messages.contains(QStringLiteral("Speed mode not enabled")));
}

TEST_F(GenlockQuentTest, QuentRefusalsAndEqualValues)
{
    editVideo([](VideoProperties &v) {
        v.quentSettings.mode = QuentMode::Speed;
        v.quentSettings.insertDarkTime = true;
        v.quentSettings.darkTimeMode = DarkTimeMode::Percentage;
    });
    const struct
    {
        EndPointId id;
        QVariant value;
        ResponseCode code;
        const char *message;
    } rows[] = {
        {297, 90, Code::BadOperation, "Angle mode not enabled"},
        {298, 50, Code::BadOperation, "Angle mode not enabled"},
        {309, true, Code::BadOperation, "Angle mode not enabled"},
        {300, 5, Code::BadOperation, "Cannot change time value. Dark Time Mode must be set to 'Time'."},
        {300, "many", Code::BadParameterType, ""},
        {302, "always", Code::BadParameterValue, "Unrecognised Quent dark time mode"},
        {303, "follow-camera", Code::BadParameterValue, "Unrecognised Quent type"},
        {306, "film", Code::BadParameterValue, "Unrecognised Quent sensor type"},
        {310, "dog", Code::BadParameterValue, "Unrecognised Quent viewer mode"},
        {305, "slow", Code::BadParameterType, ""},
        // Equal values answer 3 with no step.
        {299, true, Code::Ok, ""},
        {303, "speed", Code::Ok, ""},
    };
    for (const auto &row : rows) {
        const TransactionResult got = setQuentSettings({}, {{row.id, row.value}});
        EXPECT_EQ(got.results.at(row.id).code, row.code) << row.id << " " << row.message;
        EXPECT_EQ(got.results.at(row.id).message, QLatin1String(row.message)) << row.id;
    }
    EXPECT_EQ(stack.count(), 0);

    // Each change one undo step, undone as one.
    EXPECT_EQ(setValue(quent + "/viewer", "camera").code, Code::Ok);
    EXPECT_EQ(setValue(quent + "/sensor-type", "global-shutter").code, Code::Ok);
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    stack.undo();
    EXPECT_EQ(video().quentSettings.viewer, QuentViewer::Eye);
    EXPECT_EQ(video().quentSettings.sensorType, CameraSensorType::Any);

    closeProject();
    EXPECT_EQ(getQuentSettings({}, {303}).code, Code::NoProjectLoaded);
    EXPECT_EQ(setQuentSettings({}, {{303, "none"}}).code, Code::NoProjectLoaded);
}

} // namespace

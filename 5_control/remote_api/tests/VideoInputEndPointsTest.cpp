// The video input endpoints over a project: the ports each model has, the port listings, the
// active input and its changes, the processing amplifier, the detected signal, the colour space
// and targets, the formats and the HDR controls, each change one undo step and none for an equal
// value, and every getter answering when the state it reads is missing.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/ArchiveCommand.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/HdrFormat.h"
#include "zentavo_objects/SpectrelTargets.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoTimingState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>

#include <cmath>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

// The second member counts ports from 0, as the paths do, while the active input's port-number
// counts from 1. So sdi1 is input/ports/sdi/1 in a path but port-number 2 in a reply.
constexpr VideoInputKey dvi0{VideoInputKey::Dvi, 0};
constexpr VideoInputKey sdi0{VideoInputKey::Sdi, 0};
constexpr VideoInputKey sdi1{VideoInputKey::Sdi, 1};
constexpr VideoInputKey hdmi0{VideoInputKey::Hdmi, 0};

// Tests compare whole replies as text. QJsonObject keeps its keys sorted, so the expected strings
// must list keys alphabetically, and the compact format leaves no spaces between them.
std::string inputJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Fixture holding a project that useModel can rebuild for any model in mid-test. Writes go through
// the controller by path or straight to a handler by endpoint id, and the helpers then read the
// stored objects back from the archive.
class VideoInputTest : public EndPointProjectTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the descriptors are already in
    // place when the base class sets up.
    VideoInputTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        // The base set-up comes first because useModel edits the project's preset and clears the
        // undo stack.
        EndPointProjectTest::SetUp();
        useModel("Orlen", hdmi0);
    }

    // The model with a settings record for each of its inputs, the active input, a colour-space
    // part, a state object for each input (slots from 1) and the timing state.
    void useModel(const std::string &model, const VideoInputKey &active)
    {
        setPlatform(endpoint_test::platformOf(model));
        const std::vector<VideoInputKey> inputs = endpoint_test::platformOf(model)->videoInputs();
        edit<EditPreset>(editPresetRef, [&](EditPreset &preset) {
            // Tests call useModel repeatedly, so records of the previous model's ports have to go,
            // or a port the new model lacks would still have settings.
            preset.videoInputPresets.clear();
            for (const VideoInputKey &key : inputs) {
                auto settings = std::make_unique<VideoInputPreset>(key);
                // The setter is handed the named unique_ptr itself, so a temporary from
                // make_unique would not do here.
                preset.setVideoInputPreset(settings);
            }
            // The active key may be a default one, which names no port. Tests that address a port
            // by its path pass that.
            preset.setVideoInput(active);
            auto spectrel = std::make_unique<SpectrelPreset>();
            preset.setSpectrelPreset(spectrel);
        });
        // A new tracker on each call lists only this model's slots.
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        quint32 slot = 1;
        for (const VideoInputKey &key : inputs) {
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            state->resolution = QSize(1920, 1080);
            // The second byte carries the bit-depth code: 5 reads as 10 bits, which DetectedSignal
            // expects and then varies.
            state->signalFormat.bytes = {{2, 5, 0}};
            state->hdrStatus.format = quint8(HdrFormat::Pq);
            // The slot given to the tracker must be the one the state is stored under, since the
            // key leads to the state object through the tracker.
            tracker->addInput(slot, key);
            put(VIDEO_INPUT_ARRAY_ID, std::move(state), slot);
            ++slot;
        }
        put(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        auto timing = std::make_unique<VideoTimingState>();
        // Only the first HDMI port gets a frame rate. It reads back as "59.9", and a port with no
        // rate reads "-1".
        timing->setInputFrameRate(hdmi0, 59.94);
        put(MISC_STATE_ARRAY_ID, std::move(timing), videoTimingStateRef.objectId);
        // Emptying the stack last makes each test, and each table row that calls useModel, count
        // its undo steps from 0.
        stack.clear();
    }

    // Takes the whole route through the controller, path lookup included, whereas the get and set
    // port functions are called with endpoint ids and skip that lookup.
    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }
    // The path already names the endpoint, so the value goes into the body without a name of its
    // own.
    Response setValue(const QString &path, const QVariant &value)
    {
        return run(Operation::Set, path, {{QString(), value}});
    }

    // Returns a copy taken from the archive at the moment of the call. Call it again after a
    // write, because an earlier copy does not follow the change.
    static EditPreset editPreset()
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
        return *holder.as<EditPreset>();
    }
    // The port must have a settings record, as the pointer is dereferenced unchecked. The record
    // is copied out before the temporary preset it belongs to is destroyed.
    static VideoInputPreset settingsOf(const VideoInputKey &key) { return *editPreset().videoInputPreset(key); }
    static Spectrel::InputTargets targetOf(const VideoInputKey &key)
    {
        // The preset copy needs a name: the pointer found below points into it and is read in a
        // later statement. The colour-space part must exist, so this helper cannot be used once a
        // test has removed it.
        const EditPreset preset = editPreset();
        const Spectrel::InputTargets *stored = preset.spectrelPreset->findInput(key);
        // A port with no stored targets counts as having the defaults, so callers need not tell
        // the two cases apart.
        return stored ? *stored : Spectrel::defaultInputTargets();
    }

    RemoteIoController controller{{}, {}};
};

// Reading the contrast serves as a probe for whether a port exists: a port the model has answers
// 100, the value in a new settings record, and one it lacks is refused.
TEST_F(VideoInputTest, PortsOfEachModel)
{
    // The last two rows test the parsing of the number. Cut to eight bits, 256 would become 0, a
    // port Orlen does have, so it must be refused before any narrowing; a letter is refused in the
    // same way.
    const struct
    {
        const char *model;
        const char *path;
        ResponseCode code;
    } rows[] = {
        {"Orlen", "input/ports/hdmi/0/proc-amp/contrast", Code::Ok},
        {"Orlen", "input/ports/sdi/0/proc-amp/contrast", Code::Ok},
        {"Orlen", "input/ports/hdmi/1/proc-amp/contrast", Code::BadParameterValue},
        {"Orlen", "input/ports/sdi/1/proc-amp/contrast", Code::BadParameterValue},
        {"Orlen", "input/ports/dvi/0/proc-amp/contrast", Code::BadParameterValue},
        {"Varro", "input/ports/hdmi/0/proc-amp/contrast", Code::Ok},
        {"Casko", "input/ports/dvi/0/proc-amp/contrast", Code::Ok},
        {"Casko", "input/ports/sdi/1/proc-amp/contrast", Code::Ok},
        {"Casko", "input/ports/hdmi/0/proc-amp/contrast", Code::BadParameterValue},
        {"Ferro", "input/ports/dvi/0/proc-amp/contrast", Code::Ok},
        {"Ferro", "input/ports/sdi/0/proc-amp/contrast", Code::BadParameterValue},
        {"Dunlo", "input/ports/dvi/0/proc-amp/contrast", Code::Ok},
        {"Orlen", "input/ports/sdi/256/proc-amp/contrast", Code::BadParameterValue},
        {"Orlen", "input/ports/sdi/a/proc-amp/contrast", Code::BadParameterValue},
    };
    for (const auto &row : rows) {
        // No input is active here, which shows that reading a port does not depend on the active
        // one.
        useModel(row.model, {});
        const Response got = run(Operation::Get, QLatin1String(row.path));
        EXPECT_EQ(got.code, row.code) << row.model << " " << row.path;
        if (row.code == Code::Ok)
            EXPECT_EQ(inputJson(got.result), R"({"contrast":100})") << row.path;
        else
            EXPECT_TRUE(got.messages.contains(QStringLiteral("Invalid port number"))) << row.path;
    }
}

TEST_F(VideoInputTest, PortListings)
{
    useModel("Casko", sdi1);
    QList<QVariant> keys;
    EXPECT_EQ(listPortNumbers(VideoInputKey::Sdi, keys).code, Code::Ok);
    EXPECT_EQ(keys, (QList<QVariant>{0, 1}));
    // The listing fills the caller's list, so it is emptied first; the later check then proves
    // that the refused call added nothing.
    keys.clear();
    const TransactionResult none = listPortNumbers(VideoInputKey::Hdmi, keys);
    EXPECT_EQ(none.code, Code::NotSupported);
    EXPECT_EQ(none.messages, QStringList{QStringLiteral("Video input type not supported on this platform")});
    EXPECT_TRUE(keys.isEmpty());

    closeProject();
    // With the project closed the answer is NoProjectLoaded, not the platform message seen above.
    EXPECT_EQ(listPortNumbers(VideoInputKey::Sdi, keys).code, Code::NoProjectLoaded);
    // Each handler has to give up before it looks at single endpoints: the code stands on the
    // transaction as a whole, with no message and no result per id.
    for (const TransactionResult &result :
         {getInputSettings({}, {207}), setInputSettings({}, {{207, QStringLiteral("sdi")}}), getDviPort(0u, {100}),
          setDviPort(0u, {{100, 50}}), getSdiPort(0u, {281}), setSdiPort(0u, {{281, 50}}), getHdmiPort(0u, {181}),
          setHdmiPort(0u, {{181, 50}})}) {
        EXPECT_EQ(result.code, Code::NoProjectLoaded);
        EXPECT_TRUE(result.messages.isEmpty());
        EXPECT_TRUE(result.results.empty());
    }
}

TEST_F(VideoInputTest, TheActiveInputReads)
{
    EXPECT_EQ(inputJson(run(Operation::Get, QStringLiteral("input/active")).result),
              R"({"active":{"source":{"port-number":1,"port-type":"hdmi"}}})");
    // Index 1 of the SDI ports is reported as port-number 2.
    useModel("Casko", sdi1);
    EXPECT_EQ(inputJson(run(Operation::Get, QStringLiteral("input/active")).result),
              R"({"active":{"source":{"port-number":2,"port-type":"sdi"}}})");

    // The default input is none of the ports: no port type and no port number outside 1 to 2.
    useModel("Orlen", VideoInputKey());
    // Both ids, 207 for the port type and 208 for the port number, fail on their own entry in the
    // results, so the error is read there and not from the transaction.
    const TransactionResult none = getInputSettings({}, {207, 208});
    for (const EndPointId id : {207, 208}) {
        EXPECT_EQ(none.results.at(id).code, Code::InternalError);
        EXPECT_EQ(none.results.at(id).message.toStdString(), "No active input");
    }
}

TEST_F(VideoInputTest, TheActiveInputChanges)
{
    // A new type without a number goes to index 0: from sdi1, "dvi" gives dvi0. A known type or
    // number whose port the model lacks is BadParameterValue, while an unknown type name or a
    // number that is text is BadOperation.
    const struct
    {
        const char *name;
        const char *model;
        VideoInputKey active;
        EndPointValueMap values;
        ResponseCode code;
        VideoInputKey after;
    } rows[] = {
        {"port type", "Orlen", hdmi0, {{207, QStringLiteral("sdi")}}, Code::Ok, sdi0},
        {"a type the model lacks", "Orlen", hdmi0, {{207, QStringLiteral("dvi")}}, Code::BadParameterValue, hdmi0},
        {"a port number the model lacks", "Orlen", hdmi0, {{208, 2}}, Code::BadParameterValue, hdmi0},
        {"a new type falls back to its first port", "Casko", sdi1, {{207, QStringLiteral("dvi")}}, Code::Ok, dvi0},
        {"type and number", "Casko", dvi0, {{207, QStringLiteral("sdi")}, {208, 2}}, Code::Ok, sdi1},
        {"the same input", "Casko", sdi1, {{207, QStringLiteral("sdi")}, {208, 2}}, Code::Ok, sdi1},
        {"unknown type", "Casko", dvi0, {{207, QStringLiteral("vga")}, {208, 1}}, Code::BadOperation, dvi0},
        {"number no number", "Casko", dvi0, {{208, QStringLiteral("one")}}, Code::BadOperation, dvi0},
    };
    for (const auto &row : rows) {
        useModel(row.model, row.active);
        // Type and number in one request are joined into one key before the change, so going from
        // dvi0 to sdi1 costs a single undo step.
        const TransactionResult result = setInputSettings({}, row.values);
        EXPECT_EQ(result.code, row.code) << row.name;
        EXPECT_EQ(editPreset().videoInput, row.after) << row.name;
        // An unchanged input means no step, whether the request was refused or asked for the input
        // already active.
        EXPECT_EQ(stack.count(), row.after == row.active ? 0 : 1) << row.name;
    }
    // The last row left Casko on dvi0. An unknown type name is reported on the entry of endpoint
    // 207.
    EXPECT_EQ(setInputSettings({}, {{207, QStringLiteral("vga")}, {208, 1}}).results.at(207).message.toStdString(),
              "Port type not recognised");
    // A number alone keeps the current type, so 2 asks for the second DVI port, which Casko lacks.
    // This message belongs to the whole transaction.
    EXPECT_EQ(setInputSettings({}, {{208, 2}}).messages, QStringList{QStringLiteral("Invalid port number")});

    useModel("Orlen", hdmi0);
    // The same change made by path, to check that undo brings back the earlier input.
    ASSERT_EQ(setValue(QStringLiteral("input/active/source/port-type"), QStringLiteral("sdi")).code, Code::Ok);
    stack.undo();
    EXPECT_EQ(editPreset().videoInput, hdmi0);
}

TEST_F(VideoInputTest, ProcessingAmplifier)
{
    // The last column is the index into procAmp, where the ten values lie in the order of the
    // rows. Each value must differ from the stored one, or the write would add no undo step.
    const struct
    {
        const char *path;
        int value;
        std::size_t field;
    } rows[] = {
        {"input/ports/hdmi/0/proc-amp/black-level", 120, 0},  {"input/ports/hdmi/0/proc-amp/contrast", 80, 1},
        {"input/ports/hdmi/0/proc-amp/hue", -180, 2},         {"input/ports/hdmi/0/proc-amp/saturation", 0, 3},
        {"input/ports/hdmi/0/proc-amp/shadow/red", 200, 4},   {"input/ports/hdmi/0/proc-amp/shadow/green", 1, 5},
        {"input/ports/hdmi/0/proc-amp/shadow/blue", 2, 6},    {"input/ports/hdmi/0/proc-amp/highlight/red", 3, 7},
        {"input/ports/sdi/0/proc-amp/highlight/green", 4, 8}, {"input/ports/sdi/0/proc-amp/highlight/blue", 5, 9},
    };
    int steps = 0;
    for (const auto &row : rows) {
        const QString path = QLatin1String(row.path);
        const Response set = setValue(path, row.value);
        EXPECT_EQ(set.code, Code::Ok) << row.path;
        const VideoInputKey key = path.contains(QLatin1String("sdi")) ? sdi0 : hdmi0;
        EXPECT_EQ(settingsOf(key).procAmp[row.field], row.value) << row.path;
        // The stack is not cleared between rows, so the expected count grows by one per row.
        EXPECT_EQ(stack.count(), ++steps) << row.path;
        EXPECT_EQ(setValue(path, row.value).code, Code::Ok);
        EXPECT_EQ(stack.count(), steps) << "equal: no command";
        // The reply names the value by the last path segment alone: shadow/red comes back as
        // "red".
        const QString leaf = path.section(QLatin1Char('/'), -1);
        EXPECT_EQ(run(Operation::Get, path).result.value(leaf).toInt(), row.value) << row.path;
    }
    stack.undo();
    // The last row had set this field to 5, and one undo returns it to 100.
    EXPECT_EQ(settingsOf(sdi0).procAmp[9], 100);

    // Two values of one port in one request both land.
    const TransactionResult both = setHdmiPort(0u, {{181, 150}, {184, 50}});
    EXPECT_EQ(both.effectiveCode(), Code::Ok);
    // Ids 181 and 184 write fields 0 and 1 of the same array. If the second write started from a
    // copy taken before the first, the 150 would be lost.
    EXPECT_EQ(settingsOf(hdmi0).procAmp[0], 150);
    EXPECT_EQ(settingsOf(hdmi0).procAmp[1], 50);
    // Text for a numeric setting is a type error on that endpoint, unlike the active port number,
    // where it is BadOperation.
    EXPECT_EQ(setHdmiPort(0u, {{181, QStringLiteral("lots")}}).results.at(181).code, Code::BadParameterType);
}

TEST_F(VideoInputTest, DetectedSignal)
{
    EXPECT_EQ(inputJson(run(Operation::Get, QStringLiteral("input/ports/hdmi/0/meta-data")).result),
              R"({"meta-data":{"bit-depth":10,"hdr":{"format":"perceptual-quantiser"},"refresh-rate":"59.9",)"
              R"("resolution":{"height":1080,"width":1920},"sampling":"ycbcr444"}})");
    // No rate was stored for the SDI port. The answer is still Ok-shaped text, "-1", not an error.
    EXPECT_EQ(inputJson(run(Operation::Get, QStringLiteral("input/ports/sdi/0/meta-data/refresh-rate")).result),
              R"({"refresh-rate":"-1"})");

    // Codes 0 and 4 both mean 8 bits, and 5, 6 and 7 mean 10, 12 and 16. The codes tried outside
    // that set read as 255.
    const struct
    {
        quint8 code;
        int bits;
    } depths[] = {{0, 8}, {1, 255}, {3, 255}, {4, 8}, {5, 10}, {6, 12}, {7, 16}, {8, 255}};
    for (const auto &row : depths) {
        // Slots follow the order of the model's inputs, and on Orlen slot 2 is the HDMI port,
        // which is why the change shows up in getHdmiPort.
        edit<VideoInputState>(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, 2),
                              [&row](VideoInputState &state) { state.signalFormat.bytes[1] = row.code; });
        EXPECT_EQ(getHdmiPort(0u, {180}).results.at(180).value, QJsonValue(row.bits)) << int(row.code);
    }

    // An input without a state object: the signal endpoints say so, the others still answer.
    remove(Archive::ObjectRef(Archive::CURRENT_DATABASE, VIDEO_INPUT_ARRAY_ID, 2));
    // One request mixes both kinds: 181 reads the settings record and must succeed beside five ids
    // that need the signal state, so one failure does not stop the rest.
    const TransactionResult missing = getHdmiPort(0u, {181, 180, 190, 191, 192, 185});
    EXPECT_EQ(missing.results.at(181).code, Code::Ok);
    for (const EndPointId id : {180, 190, 191, 192, 185}) {
        EXPECT_EQ(missing.results.at(id).code, Code::InternalError) << id;
        EXPECT_EQ(missing.results.at(id).message.toStdString(), "No signal information for this input") << id;
    }
}

TEST_F(VideoInputTest, HdrControlsNeedTheModelsHdrVideo)
{
    useModel("Casko", sdi0);
    // Called by id, each HDR control of a model without HDR video answers NotSupported.
    for (const EndPointId id : {284, 290, 291, 292, 293}) {
        const EndPointResult got = getSdiPort(0u, {id}).results.at(id);
        EXPECT_EQ(got.code, Code::NotSupported) << id;
        EXPECT_EQ(got.message.toStdString(), "HDR video not supported on this platform") << id;
    }
    // By path the same kind of control is not found at all, so the two routes give different
    // codes.
    EXPECT_EQ(setValue(QStringLiteral("input/ports/sdi/0/controls/hdr/pq/gain"), 2.0).code, Code::PathNotFound);
    // Endpoint 282 does not depend on HDR video and still answers on this model.
    EXPECT_EQ(getSdiPort(0u, {282}).results.at(282).value, QJsonValue(QStringLiteral("rec-2020")));

    useModel("Orlen", hdmi0);
    // The reply to a write already carries the new value. The gain comes back as text, "2.5", and
    // the luminance as a number.
    const struct
    {
        const char *path;
        QVariant value;
        const char *readBack;
    } rows[] = {
        {"input/ports/sdi/0/controls/hdr/format", QStringLiteral("hybrid-log-gamma"),
         R"({"format":"hybrid-log-gamma"})"},
        {"input/ports/hdmi/0/controls/hdr/pq/gain", 2.5, R"({"gain":"2.5"})"},
        {"input/ports/hdmi/0/controls/hdr/pq/auto-brighten", false, R"({"auto-brighten":false})"},
        {"input/ports/hdmi/0/controls/hdr/pq/max-cll-override/enabled", true, R"({"enabled":true})"},
        {"input/ports/hdmi/0/controls/hdr/pq/max-cll-override/luminance", 4000, R"({"luminance":4000})"},
    };
    int steps = 0;
    for (const auto &row : rows) {
        const Response set = setValue(QLatin1String(row.path), row.value);
        EXPECT_EQ(set.code, Code::Ok) << row.path;
        EXPECT_EQ(inputJson(set.result), row.readBack) << row.path;
        // Each row must change something to add its step, so the values are chosen to differ from
        // those of a new record.
        EXPECT_EQ(stack.count(), ++steps) << row.path;
        EXPECT_EQ(setValue(QLatin1String(row.path), row.value).code, Code::Ok);
        EXPECT_EQ(stack.count(), steps) << "equal: no command";
    }
    EXPECT_EQ(settingsOf(sdi0).hdrFormat, quint8(HdrFormat::Hlg));
    EXPECT_EQ(settingsOf(hdmi0).pq.maxCll, 4000);
    const EndPointResult unknown = setSdiPort(0u, {{284, QStringLiteral("dolby")}}).results.at(284);
    // Text is the right type here, so an unknown name is a bad value and not a bad type.
    EXPECT_EQ(unknown.code, Code::BadParameterValue);
    EXPECT_EQ(unknown.message.toStdString(), "Unrecognised HDR format");
}

TEST_F(VideoInputTest, FormatsAndQuantisation)
{
    useModel("Casko", dvi0);
    const struct
    {
        const char *model;
        const char *path;
        const char *name;
        const char *unknownMessage;
    } rows[] = {
        {"Casko", "input/ports/dvi/0/controls/dvi-colour-format", "ypbpr709", "Unrecognised DVI colour format"},
        {"Orlen", "input/ports/hdmi/0/controls/hdmi-colour-format", "ycbcr", "Unrecognised colour format"},
        {"Orlen", "input/ports/hdmi/0/controls/quantisation-range", "limited", "Unrecognised quantisation range"},
    };
    for (const auto &row : rows) {
        // useModel also clears the stack, so each row expects exactly one step and not a running
        // count.
        useModel(row.model, {});
        const QString path = QLatin1String(row.path);
        const QString leaf = path.section(QLatin1Char('/'), -1);
        const Response set = setValue(path, QLatin1String(row.name));
        EXPECT_EQ(set.code, Code::Ok) << row.path;
        EXPECT_EQ(set.result.value(leaf).toString(), QLatin1String(row.name)) << row.path;
        EXPECT_EQ(stack.count(), 1) << row.path;
        EXPECT_EQ(setValue(path, QLatin1String(row.name)).code, Code::Ok);
        EXPECT_EQ(stack.count(), 1) << "equal: no command";
        stack.undo();
        // After the undo the old name must be back. This also proves that the row's name was not
        // the initial one, in which case the write would have changed nothing.
        EXPECT_NE(run(Operation::Get, path).result.value(leaf).toString(), QLatin1String(row.name)) << row.path;
    }
    useModel("Orlen", hdmi0);
    const EndPointResult unknown = setHdmiPort(0u, {{188, QStringLiteral("narrow")}}).results.at(188);
    EXPECT_EQ(unknown.code, Code::BadParameterValue);
    EXPECT_EQ(unknown.message.toStdString(), "Unrecognised quantisation range");

    // A refused write answers 12 with the endpoint's title and changes nothing.
    endpoint_test::RefusingExecutor refusing(executor, [](const ArchiveCommand &) { return true; });
    // The executor is a global instance. It must be put back right after the call, because the
    // refusing one is a local object and later writes go through the same pointer.
    CommandExecutor::setInstance(&refusing);
    const EndPointResult refused = setHdmiPort(0u, {{188, QStringLiteral("full")}}).results.at(188);
    CommandExecutor::setInstance(&executor);
    EXPECT_EQ(refused.code, Code::OperationFailed);
    EXPECT_EQ(refused.message.toStdString(), "HDMI Input Quantisation Range");
    // A new record holds 0 here, and the refused write must leave it so.
    EXPECT_EQ(settingsOf(hdmi0).quantisationRange, 0);
}

TEST_F(VideoInputTest, ColourSpaceAndTargets)
{
    const QString port = QStringLiteral("input/ports/hdmi/0/");
    ASSERT_EQ(setValue(port + QStringLiteral("controls/colour-space/colour"), QStringLiteral("rec-709")).code,
              Code::Ok);
    // Choosing a standard colour space sets the gamut, the primaries and the white point together,
    // yet counts as one undo step.
    Spectrel::InputTargets target = targetOf(hdmi0);
    EXPECT_EQ(target.gamut, Spectrel::RgbTargets::Rec709);
    EXPECT_EQ(target.redMode, Spectrel::RgbTargets::Rec709);
    EXPECT_EQ(target.whiteMode, Spectrel::WhiteTargets::D65);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(setValue(port + QStringLiteral("controls/colour-space/colour"), QStringLiteral("rec-709")).code,
              Code::Ok);
    EXPECT_EQ(stack.count(), 1) << "equal: no command";

    // A primary of another gamut makes the colour space custom.
    ASSERT_EQ(setValue(port + QStringLiteral("spectrel/red/gamut"), QStringLiteral("dci-p3")).code, Code::Ok);
    // Nobody wrote "custom": it is the answer once red follows dci-p3 while the rest is still
    // rec-709.
    EXPECT_EQ(run(Operation::Get, port + QStringLiteral("controls/colour-space/colour")).result.value("colour"),
              QJsonValue(QStringLiteral("custom")));

    // Names that are no input colour space.
    for (const char *name : {"achievable", "match-input"}) {
        const EndPointResult refused = setHdmiPort(0u, {{183, QLatin1String(name)}}).results.at(183);
        EXPECT_EQ(refused.code, Code::BadParameterValue) << name;
        EXPECT_EQ(refused.message.toStdString(), "Unrecognised colour space") << name;
    }
    EXPECT_EQ(setHdmiPort(0u, {{173, QStringLiteral("warm")}}).results.at(173).message.toStdString(),
              "Unrecognised colour space");

    // Lower ids run first: a standard colour space replaces primaries set in the same request.
    const TransactionResult both = setHdmiPort(0u, {{171, 0.5}, {183, QStringLiteral("rec-2020")}});
    EXPECT_EQ(both.effectiveCode(), Code::Ok);
    // Id 171 had put red x at 0.5, then 183 ran and overwrote it with the rec-2020 primary.
    target = targetOf(hdmi0);
    EXPECT_EQ(target.gamut, Spectrel::RgbTargets::Rec2020);
    EXPECT_NE(target.red.x(), 0.5);

    // A primary y of 0 is stored as the smallest positive step, so the same value runs again.
    const int before = stack.count();
    EXPECT_EQ(setHdmiPort(0u, {{172, 0.0}}).results.at(172).code, Code::Ok);
    // That is 2 to the power -52, about 2.2e-16. A double holds it exactly, so plain equality
    // works. Converting xy to XYZ divides by y, which is why 0 itself cannot be kept.
    EXPECT_EQ(targetOf(hdmi0).red.y(), std::ldexp(1.0, -52));
    EXPECT_EQ(setHdmiPort(0u, {{172, 0.0}}).results.at(172).code, Code::Ok);
    EXPECT_GT(stack.count(), before);

    // White: a temperature takes the colour-temperature mode, a coordinate the custom one.
    EXPECT_EQ(setHdmiPort(0u, {{174, 3200}}).results.at(174).code, Code::Ok);
    // Writing a white value also switches the mode, so 3200 takes effect without a separate
    // request for it.
    EXPECT_EQ(targetOf(hdmi0).whiteMode, Spectrel::WhiteTargets::ColourTemperature);
    EXPECT_EQ(targetOf(hdmi0).temperature, 3200);
    EXPECT_EQ(setHdmiPort(0u, {{175, 0.3}}).results.at(175).code, Code::Ok);
    EXPECT_EQ(targetOf(hdmi0).whiteMode, Spectrel::WhiteTargets::Custom);
    // The refused text must leave the 0.3 written just before, which the next read confirms.
    EXPECT_EQ(setHdmiPort(0u, {{175, QStringLiteral("left")}}).results.at(175).code, Code::BadParameterType);
    EXPECT_EQ(getHdmiPort(0u, {175}).results.at(175).value, QJsonValue(QStringLiteral("0.3")));

    EXPECT_EQ(setHdmiPort(0u, {{179, true}}).results.at(179).code, Code::Ok);
    EXPECT_TRUE(targetOf(hdmi0).overridesTargets);

    // Each step undoes.
    while (stack.canUndo())
        stack.undo();
    // Undoing may leave no stored entry or one equal to the defaults; targetOf gives the same
    // result for both.
    EXPECT_EQ(targetOf(hdmi0), Spectrel::defaultInputTargets());
}

TEST_F(VideoInputTest, MissingStateIsAnsweredNotRead)
{
    // No colour-space part: the target endpoints say so, the settings still answer.
    edit<EditPreset>(editPresetRef, [](EditPreset &preset) {
        // The setter takes its pointer by reference, so a typed, named null is needed to remove
        // the part.
        std::unique_ptr<SpectrelPreset> none;
        preset.setSpectrelPreset(none);
    });
    // Ids 183, 170, 171 and 179 read the targets, 181 and 188 the settings record, and only the
    // first group may fail.
    const TransactionResult noTargets = getHdmiPort(0u, {183, 170, 171, 179, 181, 188});
    for (const EndPointId id : {183, 170, 171, 179})
        EXPECT_EQ(noTargets.results.at(id).code, Code::InternalError) << id;
    EXPECT_EQ(noTargets.results.at(181).code, Code::Ok);
    EXPECT_EQ(noTargets.results.at(188).code, Code::Ok);
    // Writing a target needs the part as well: the request fails and does not create it.
    EXPECT_EQ(setHdmiPort(0u, {{171, 0.5}}).results.at(171).code, Code::InternalError);

    // No settings record for the input.
    edit<EditPreset>(editPresetRef, [](EditPreset &preset) { preset.videoInputPresets.clear(); });
    // A port without its record answers NoProjectLoaded on that endpoint even though a project is
    // open. Id 191 reads the detected signal and is not affected.
    const TransactionResult noSettings = getHdmiPort(0u, {181, 188, 195, 191});
    for (const EndPointId id : {181, 188, 195})
        EXPECT_EQ(noSettings.results.at(id).code, Code::NoProjectLoaded) << id;
    EXPECT_EQ(noSettings.results.at(191).code, Code::Ok);
    EXPECT_EQ(setHdmiPort(0u, {{181, 50}}).results.at(181).code, Code::NoProjectLoaded);
    // Neither refused write left an undo step, and the fixture's own edits do not count as steps
    // either.
    EXPECT_EQ(stack.count(), 0);

    // No tracker, no timing state.
    remove(videoInputUsageTrackerRef);
    remove(videoTimingStateRef);
    // The refresh rate falls back to "-1" without the timing state. Id 191 fails although the
    // state object is still stored, because without the tracker no slot can be found for the port.
    const TransactionResult noSignal = getHdmiPort(0u, {189, 191});
    EXPECT_EQ(noSignal.results.at(189).value, QJsonValue(QStringLiteral("-1")));
    EXPECT_EQ(noSignal.results.at(191).code, Code::InternalError);
}

} // namespace

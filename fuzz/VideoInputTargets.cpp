// The target of the video input endpoints as a remote client sets them: any map of endpoint ids
// to values of any type handed to the active input's or a port's group setter over an open
// project of an Orlen or a Casko, then every endpoint of the port read back and every step
// undone. Each id is answered with a known code, every endpoint reads back with a code of its
// own, and undoing everything gives the edit preset's input, settings and targets back.
//
// An input is a selector byte (bit 0 the model, the next bits the port: the active input, DVI 0,
// SDI 0, SDI 1, HDMI 0 or HDMI 1) followed by the value records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <set>

namespace fuzz {
namespace {

// The order of this list is part of the input format, since a value record names its endpoint by
// index. The ranges give 28, 38 and 32 ids, so DVI takes indices 0 to 27, HDMI 28 to 65 and SDI 66
// to 97.
std::vector<RemoteApi::EndPointId> videoInputIds()
{
    std::vector<RemoteApi::EndPointId> ids;
    for (RemoteApi::EndPointId id = 83; id <= 110; ++id)
        ids.push_back(id);
    for (RemoteApi::EndPointId id = 162; id <= 199; ++id)
        ids.push_back(id);
    for (RemoteApi::EndPointId id = 264; id <= 295; ++id)
        ids.push_back(id);
    // These three land at indices 98 to 100. The "active-input" seed writes 98 and 99 as plain
    // numbers and so reaches 207 and 208; an id put in before them would shift its meaning.
    ids.insert(ids.end(), {207, 208, 3});
    return ids;
}

// The list is built once and handed out by reference, so the pointer that runVideoInputSet takes
// from it stays valid between runs.
const std::vector<RemoteApi::EndPointId> &inputIds()
{
    static const std::vector<RemoteApi::EndPointId> ids = videoInputIds();
    return ids;
}

// HDMI 1 is left out on purpose of the project although a selector can pick it, which gives the
// setters a port without settings or state.
constexpr VideoInputKey videoInputKeys[] = {
    {VideoInputKey::Dvi, 0}, {VideoInputKey::Sdi, 0}, {VideoInputKey::Sdi, 1}, {VideoInputKey::Hdmi, 0}};

// The open project that the setters work on: an edit preset, video properties, a usage tracker and
// one state per input key, with an undo stack behind the command executor.
struct VideoInputProject
{
    VideoInputProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        auto preset = std::make_unique<EditPreset>();
        for (const VideoInputKey &key : videoInputKeys) {
            auto settings = std::make_unique<VideoInputPreset>(key);
            preset->setVideoInputPreset(settings);
        }
        // The project starts on SDI 0, the second key.
        preset->setVideoInput(videoInputKeys[1]);
        // The preset needs this part: committedEditPreset fails without it and sameInputs
        // dereferences it.
        auto spectrel = std::make_unique<SpectrelPreset>();
        preset->setSpectrelPreset(spectrel);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        // Tracker and database must agree on the slot of a key, so the number only moves on once
        // both have used it: DVI 0 gets 1, SDI 0 gets 2, SDI 1 gets 3 and HDMI 0 gets 4.
        quint32 slot = 1;
        for (const VideoInputKey &key : videoInputKeys) {
            auto state = std::make_unique<VideoInputState>();
            state->key = key;
            tracker->addInput(slot, key);
            database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), slot++);
        }
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        CommandExecutor::setInstance(&executor);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    // Built with the address of the stack, so it has to be declared after it; members are then
    // also destroyed in the reverse order.
    UndoStackCommandExecutor executor{&stack};
    std::shared_ptr<const PlatformDefinition> orlen = std::make_shared<OrlenPlatformDefinition>();
    std::shared_ptr<const PlatformDefinition> casko = std::make_shared<CaskoPlatformDefinition>();
};

// One project serves every run of the process, so a run has to leave it as it found it.
VideoInputProject &videoInputProject()
{
    static VideoInputProject made;
    return made;
}

// Looks the preset up anew on each call and returns it by value, so that runVideoInputSet can
// compare the state before the setter with the state after the undoing.
EditPreset committedEditPreset()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    if (!preset || !preset->spectrelPreset)
        fail("the edit preset went");
    return *preset;
}

// Compares the values behind the pointers, not the pointers. Each key of videoInputKeys must have
// settings in both presets, as the project's constructor gives them; other parts of the preset are
// not looked at.
bool sameInputs(const EditPreset &a, const EditPreset &b)
{
    if (a.videoInput != b.videoInput || *a.spectrelPreset != *b.spectrelPreset)
        return false;
    for (const VideoInputKey &key : videoInputKeys) {
        if (*a.videoInputPreset(key) != *b.videoInputPreset(key))
            return false;
    }
    return true;
}

void runVideoInputSet(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    VideoInputProject &made = videoInputProject();
    // The model is set on each run because the shared executor still holds the one of the previous
    // input.
    made.executor.setPlatformDefinition((data[0] & 1) ? made.casko : made.orlen);
    const EditPreset before = committedEditPreset();
    const std::vector<RemoteApi::EndPointId> &ids = inputIds();
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 1, ids.data(), ids.size());

    using Handler = RemoteApi::TransactionResult (*)(const QVariant &, const RemoteApi::EndPointValueMap &);
    using Getter = RemoteApi::TransactionResult (*)(const QVariant &, const RemoteApi::EndPointIdSet &);
    // The position in this table is the port number of the selector. The active input ignores no
    // argument here: it is called with 0 like the first port of a kind.
    const struct
    {
        Handler set;
        Getter get;
        unsigned number;
    } ports[] = {
        {RemoteApi::setInputSettings, RemoteApi::getInputSettings, 0},
        {RemoteApi::setDviPort, RemoteApi::getDviPort, 0},
        {RemoteApi::setSdiPort, RemoteApi::getSdiPort, 0},
        {RemoteApi::setSdiPort, RemoteApi::getSdiPort, 1},
        {RemoteApi::setHdmiPort, RemoteApi::getHdmiPort, 0},
        {RemoteApi::setHdmiPort, RemoteApi::getHdmiPort, 1},
    };
    // Byte 7 has bit 0 set for the Casko and 7 >> 1 = 3, which is SDI 1. Larger numbers wrap: 13
    // >> 1 = 6 and 6 % 6 = 0, the active input again.
    const auto &port = ports[(data[0] >> 1) % (sizeof ports / sizeof ports[0])];

    const RemoteApi::TransactionResult set = port.set(QVariant(port.number), values);
    // Unset is not among these, so a record that was left without a code fails as well.
    static const std::set<RemoteApi::ResponseCode> codes{
        RemoteApi::Code::NotSupported,      RemoteApi::Code::Ok,
        RemoteApi::Code::NoProjectLoaded,   RemoteApi::Code::BadParameterType,
        RemoteApi::Code::BadParameterValue, RemoteApi::Code::InternalError,
        RemoteApi::Code::OperationFailed};
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setters never give");
    }
    // An Unset overall code means that the answer lies in the records, so three ids sent need
    // three records. With an overall code the number of records is not checked.
    if (set.code == RemoteApi::Code::Unset && set.results.size() != values.size())
        fail("not one record per id");

    const RemoteApi::EndPointIdSet all(ids.begin(), ids.end());
    // The whole list is asked for whichever port was picked, so a DVI getter is also asked for
    // HDMI and SDI ids.
    const RemoteApi::TransactionResult got = port.get(QVariant(port.number), all);
    for (const auto &[id, result] : got.results) {
        if (result.code == RemoteApi::Code::Unset)
            fail("an endpoint read back without a code");
    }

    // One set may push several commands, so the undoing goes on until the stack is at its start.
    while (made.stack.canUndo())
        made.stack.undo();
    // Undone commands stay on the stack for a redo; clearing drops them, so the next run starts
    // with an empty stack.
    made.stack.clear();
    if (!sameInputs(committedEditPreset(), before))
        fail("undoing every step does not give the inputs back");
}

// Indices into the id list: 83 + n for DVI, 28 + (id - 162) for HDMI, 66 + (id - 264) for SDI.
constexpr uint8_t hdmiIndex(RemoteApi::EndPointId id)
{
    // For ids 162 to 199 only, which is not checked: 181 gives 28 + 181 - 162 = 47.
    return uint8_t(28 + id - 162);
}

constexpr uint8_t sdiIndex(RemoteApi::EndPointId id)
{
    // For ids 264 to 295: 284 gives 66 + 284 - 264 = 86.
    return uint8_t(66 + id - 264);
}

constexpr uint8_t dviIndex(RemoteApi::EndPointId id)
{
    // For ids 83 to 110: 95 gives 12.
    return uint8_t(id - 83);
}

// The second argument of a record goes with the kind of its value: 1 with a double, 2 with an
// integer, 3 with a text, and 0 with the single byte in "hdmi-formats". The last seed picks port
// 5, HDMI 1, which the project does not have.
std::vector<NamedInput> videoInputSetSeeds()
{
    const auto record = endPointRecord;
    // Selector: model bit, then the port times two.
    const auto selector = [](bool casko, uint8_t port) { return QByteArray(1, char((port << 1) | (casko ? 1 : 0))); };
    return {
        {QStringLiteral("active-input"),
         selector(true, 0) + record(98, 3, endPointText("dvi")) + record(99, 2, endPointInteger(1))},
        {QStringLiteral("hdmi-proc-amp"),
         selector(false, 4) + record(hdmiIndex(181), 2, endPointInteger(150)) +
             record(hdmiIndex(187), 2, endPointInteger(-180))},
        {QStringLiteral("hdmi-colour-space-and-primary"),
         selector(false, 4) + record(hdmiIndex(171), 1, endPointDouble(0.5)) +
             record(hdmiIndex(183), 3, endPointText("rec-709"))},
        {QStringLiteral("hdmi-formats"),
         selector(false, 4) + record(hdmiIndex(182), 3, endPointText("ycbcr")) +
             record(hdmiIndex(188), 3, endPointText("limited")) + record(hdmiIndex(179), 0, QByteArray(1, 1))},
        {QStringLiteral("sdi-hdr"),
         selector(false, 2) + record(sdiIndex(284), 3, endPointText("perceptual-quantiser")) +
             record(sdiIndex(291), 1, endPointDouble(2.0)) + record(sdiIndex(293), 2, endPointInteger(4000))},
        {QStringLiteral("casko-sdi-hdr"),
         selector(true, 3) + record(sdiIndex(284), 3, endPointText("hybrid-log-gamma"))},
        {QStringLiteral("dvi-white"),
         selector(true, 1) + record(dviIndex(95), 2, endPointInteger(3200)) +
             record(dviIndex(96), 1, endPointDouble(0.3)) + record(dviIndex(101), 3, endPointText("ypbpr601"))},
        {QStringLiteral("missing-port"), selector(false, 5) + record(hdmiIndex(181), 2, endPointInteger(10))},
    };
}

} // namespace

std::vector<Target> videoInputTargets()
{
    // The null stands where other targets name their function of regression inputs.
    return {{"video-input-set", runVideoInputSet, videoInputSetSeeds, nullptr}};
}

} // namespace fuzz

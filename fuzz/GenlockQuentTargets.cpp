// The targets of the genlock and camera shutter synchronisation settings as a remote client sets
// them: any map of endpoint ids to values of any type handed to the group setter over an open
// project whose input shows a 2200 x 1125 frame, then read back and undone. Every id is answered
// with one known code, the stored phase offset stays within one frame and the rate finite and
// positive, every endpoint reads back, and undoing everything gives the settings back.
//
// Inputs are the records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/VideoInputState.h"
#include "zentavo_objects/VideoInputUsageTracker.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <cmath>
#include <iterator>
#include <limits>
#include <set>

namespace fuzz {
namespace {

// The genlock group's 7 ids, then one of another group.
constexpr RemoteApi::EndPointId genlockIds[] = {129, 130, 131, 132, 133, 134, 135, 5};
// The Quent group's 14 ids, then one of another group.
constexpr RemoteApi::EndPointId quentIds[] = {297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 5};

// Both targets share one project for the life of the process. A run must leave no trace in it,
// because the next run takes its state as the starting point; runVideoSettingsSet therefore undoes
// its steps and clears the stack before it returns.
struct GenlockProject
{
    GenlockProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        // This key ties three objects together: the edit preset shows the input, the
        // VideoInputState at object id 1 describes it, and the tracker enters it under that same
        // id 1. If the key or the id changes in one place, the others must follow.
        const VideoInputKey hdmi{VideoInputKey::Hdmi, 0};
        auto preset = std::make_unique<EditPreset>();
        preset->setVideoInput(hdmi);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        auto state = std::make_unique<VideoInputState>();
        state->key = hdmi;
        // The offset seeds are measured against this size: 2200 x 1125 is 2,475,000 pixels, so 281
        // lines and 550 pixels make 281 * 2200 + 550 = 618,750, exactly a quarter of a frame.
        state->totalSize = QSize(2200, 1125);
        state->locked = true;
        database.add(VIDEO_INPUT_ARRAY_ID, std::move(state), 1);
        auto tracker = std::make_unique<VideoInputUsageTracker>();
        tracker->addInput(1, hdmi);
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), videoInputUsageTrackerRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    }

    object_test::ProjectTestDatabase database;
    // The executor is built with a pointer to this stack, so the stack has to be declared before
    // it and is destroyed after it.
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

GenlockProject &genlockProject()
{
    static GenlockProject made;
    // Set on every call and not just when the project is made, because other targets in the same
    // process install executors of their own. Without it the setter's commands could go to another
    // stack, and the counts and the undo here would miss them.
    CommandExecutor::setInstance(&made.executor);
    return made;
}

// Returns a copy, so a snapshot taken before the setter runs keeps its values whatever is stored
// afterwards.
VideoProperties committedVideo()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    const auto *video = holder.as<VideoProperties>();
    if (!video)
        fail("the video properties went");
    return *video;
}

bool sameGenlockAndQuent(const VideoProperties &a, const VideoProperties &b)
{
    // NaN differs from itself under ==, so two NaNs count as equal here; otherwise a field holding
    // NaN both before and after would be reported as a failed undo.
    const auto sameDouble = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.genlockSource == b.genlockSource && a.genlockFrameRate.fractional == b.genlockFrameRate.fractional &&
        sameDouble(a.genlockFrameRate.rate, b.genlockFrameRate.rate) && a.phaseOffsetType == b.phaseOffsetType &&
        sameDouble(a.phaseOffsetFraction, b.phaseOffsetFraction) && a.quentSettings == b.quentSettings;
}

using SettingsGetter = RemoteApi::TransactionResult (*)(const QVariant &, const RemoteApi::EndPointIdSet &);
using SettingsSetter = RemoteApi::TransactionResult (*)(const QVariant &, const RemoteApi::EndPointValueMap &);

// The last of the ids must be the foreign one, and idCount includes it: an input may choose it,
// while the read back leaves it out.
void runVideoSettingsSet(const uint8_t *data, size_t size, const RemoteApi::EndPointId *ids, size_t idCount,
                         SettingsGetter getter, SettingsSetter setter)
{
    GenlockProject &made = genlockProject();
    const VideoProperties before = committedVideo();
    // The 0 makes the records start at the first byte, since these targets have no selector byte.
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 0, ids, idCount);

    const RemoteApi::TransactionResult set = setter(QVariant(), values);
    static const std::set<RemoteApi::ResponseCode> codes{RemoteApi::Code::Ok,
                                                         RemoteApi::Code::BadOperation,
                                                         RemoteApi::Code::BadParameterType,
                                                         RemoteApi::Code::BadParameterValue,
                                                         RemoteApi::Code::InternalError,
                                                         RemoteApi::Code::OperationFailed};
    // Unset means that the setter answered id by id. Any other code refuses the whole request, and
    // BadOperation is the one accepted for that. The stack count can be compared with 0 because
    // the previous run cleared the stack.
    if (set.code != RemoteApi::Code::Unset) {
        // A refusal of the whole request changes nothing.
        if (set.code != RemoteApi::Code::BadOperation || !set.results.empty() || made.stack.count() != 0)
            fail("a refused request answered records or changed something");
    } else {
        // Equal sizes, together with the check below that an answered id was asked for, leave no
        // id without its answer.
        if (set.results.size() != values.size())
            fail("not one record per id");
        for (const auto &[id, result] : set.results) {
            if (!values.count(id) || !codes.count(result.code))
                fail("an id answered with a code the setter never gives");
            if (id == 5 && result.code != RemoteApi::Code::InternalError)
                fail("a foreign id was set");
        }
    }
    const VideoProperties after = committedVideo();
    // The comparison is negated so that NaN fails too: NaN <= 1.0 is false, while a plain > 1.0
    // would let it through. An offset of exactly one frame in either direction is accepted.
    if (!(std::fabs(after.phaseOffsetFraction) <= 1.0))
        fail("a phase offset beyond one frame was stored");
    if (!std::isfinite(after.genlockFrameRate.rate) || !(after.genlockFrameRate.rate > 0.0))
        fail("a genlock rate that is not finite and positive was stored");

    // Stopping one short of the end drops the foreign id, which leaves 7 of the 8 genlock ids or
    // 14 of the 15 Quent ids.
    const RemoteApi::EndPointIdSet all(ids, ids + idCount - 1);
    const RemoteApi::TransactionResult got = getter(QVariant(), all);
    if (got.results.size() != all.size())
        fail("an endpoint does not read back");
    for (const auto &[id, result] : got.results) {
        if (result.code != RemoteApi::Code::Ok)
            fail("an endpoint does not read back");
    }

    while (made.stack.canUndo())
        made.stack.undo();
    // Undone commands stay on a QUndoStack and still count, so without this the next run's check
    // of a refused request would find a count above 0.
    made.stack.clear();
    if (!sameGenlockAndQuent(committedVideo(), before))
        fail("undoing every step does not give the settings back");
}

void runGenlockSet(const uint8_t *data, size_t size)
{
    runVideoSettingsSet(data, size, genlockIds, std::size(genlockIds), RemoteApi::getGenlockSettings,
                        RemoteApi::setGenlockSettings);
}

void runQuentSet(const uint8_t *data, size_t size)
{
    runVideoSettingsSet(data, size, quentIds, std::size(quentIds), RemoteApi::getQuentSettings,
                        RemoteApi::setQuentSettings);
}

// The first number of a record is an index into genlockIds, not an id: record(3, 2, ...) addresses
// id 132. The second is the value's type: 0 boolean, 1 double, 2 integer, 3 text, 4 empty.
std::vector<NamedInput> genlockSetSeeds()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("lines-and-pixels"),
         record(3, 2, endPointInteger(281)) + record(5, 2, endPointInteger(550)) +
             record(4, 3, endPointText("absolute"))},
        {QStringLiteral("angle"), record(1, 1, endPointDouble(90.0))},
        {QStringLiteral("fraction-as-text"), record(2, 3, endPointText("-25.5"))},
        {QStringLiteral("rate-read-back"), record(0, 3, endPointText("59.9401"))},
        {QStringLiteral("sources"), record(6, 3, endPointText("sdi-b")) + record(6, 3, endPointText("hdmi"))},
        {QStringLiteral("two-offset-kinds"), record(1, 1, endPointDouble(10.0)) + record(2, 1, endPointDouble(5.0))},
        {QStringLiteral("foreign"), record(7, 4, QByteArray())},
    };
}

// In the second input the 1125 lines already make up the whole frame, so whatever pixels are added
// to them go past it.
std::vector<NamedInput> genlockSetRegressions()
{
    const auto record = endPointRecord;
    return {
        // Beyond one frame of the input, which once stored an offset the fraction could not show.
        {QStringLiteral("lines-beyond-the-frame"), record(3, 2, endPointInteger(9999))},
        {QStringLiteral("pixels-beyond-the-frame"),
         record(3, 2, endPointInteger(1125)) + record(5, 2, endPointInteger(9999))},
        {QStringLiteral("not-a-number"),
         record(0, 1, endPointDouble(std::numeric_limits<double>::quiet_NaN())) +
             record(1, 1, endPointDouble(std::numeric_limits<double>::infinity()))},
    };
}

// Indexes count into quentIds here, so record(6, ...) addresses id 303 and index 14 is the foreign
// id 5. The records of one seed reach the setter together in a single map.
std::vector<NamedInput> quentSetSeeds()
{
    const auto record = endPointRecord;
    return {
        {QStringLiteral("speed"), record(6, 3, endPointText("speed")) + record(10, 1, endPointDouble(50.0))},
        {QStringLiteral("angle"), record(6, 3, endPointText("angle")) + record(0, 1, endPointDouble(172.8))},
        {QStringLiteral("speed-and-time"), record(10, 1, endPointDouble(50.0)) + record(11, 1, endPointDouble(20.0))},
        {QStringLiteral("dark-time"),
         record(2, 0, QByteArray(1, 1)) + record(5, 3, endPointText("percentage")) + record(4, 2, endPointInteger(10))},
        {QStringLiteral("names"),
         record(9, 3, endPointText("rolling-shutter")) + record(13, 3, endPointText("camera"))},
        {QStringLiteral("foreign"), record(14, 4, QByteArray())},
    };
}

std::vector<NamedInput> quentSetRegressions()
{
    const auto record = endPointRecord;
    return {
        // A shutter speed of 0 would be a shutter time of infinity.
        {QStringLiteral("zero-speed"), record(6, 3, endPointText("speed")) + record(10, 1, endPointDouble(0.0))},
        {QStringLiteral("not-a-number"), record(8, 1, endPointDouble(std::numeric_limits<double>::quiet_NaN()))},
    };
}

} // namespace

std::vector<Target> genlockQuentTargets()
{
    return {{"genlock-set", runGenlockSet, genlockSetSeeds, genlockSetRegressions},
            {"quent-set", runQuentSet, quentSetSeeds, quentSetRegressions}};
}

} // namespace fuzz

// The target of the hidden markers as a remote client sets them: a frame list of any numbers and
// any map of endpoint ids to values of any type, handed to the hidden-markers setter or to the
// older StarTracker one over an open project, then read back and undone. Every id is answered with
// one known code, no frame beyond the model's maximum is stored, every endpoint reads back, and
// undoing everything gives the hidden-marker settings back.
//
// An input: one byte choosing the setter (low bit set: the older paths), one giving the length of
// a frame list (255: none), that many signed bytes as its frame numbers, then the value records
// of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/HiddenMarkerParameters.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>
#include <QVariantList>

#include <algorithm>
#include <iterator>
#include <set>

namespace fuzz {
namespace {

// The hidden-markers ids, then one of another group.
constexpr RemoteApi::EndPointId markerFuzzIds[] = {8,   74,  75,  76,  77,  78,  79,  200, 201, 202, 203,
                                                   204, 312, 313, 314, 315, 324, 325, 326, 327, 328, 329,
                                                   330, 331, 332, 333, 334, 335, 336, 337, 338, 5};
// The older ids, then one of another group.
constexpr RemoteApi::EndPointId starTrackerFuzzIds[] = {211, 212, 213, 214, 215, 216, 217, 218, 219, 220,
                                                        221, 222, 223, 224, 225, 226, 227, 228, 229, 200};
// A Varro's highest multiplier.
constexpr size_t markerFuzzModelMaximum = 10;

struct MarkerFuzzProject
{
    MarkerFuzzProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(&executor);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

MarkerFuzzProject &markerFuzzProject()
{
    static MarkerFuzzProject made;
    return made;
}

HiddenMarkerParameters markerFuzzCommitted()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    const auto *video = holder.as<VideoProperties>();
    if (!video)
        fail("the video properties went");
    return video->hiddenMarkers;
}

void runHiddenMarkersSet(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    MarkerFuzzProject &made = markerFuzzProject();
    const bool older = data[0] & 1;
    size_t at = 2;
    RemoteApi::EndPointValueMap values;
    if (data[1] != 0xff) {
        if (size < at + data[1])
            return;
        QVariantList frames;
        for (size_t index = 0; index < data[1]; ++index)
            frames.append(int(int8_t(data[at + index])));
        at += data[1];
        values[older ? 219 : 203] = frames;
    }
    const RemoteApi::EndPointId *ids = older ? starTrackerFuzzIds : markerFuzzIds;
    const size_t idCount = older ? std::size(starTrackerFuzzIds) : std::size(markerFuzzIds);
    for (const auto &[id, value] : endPointValuesOf(data, size, at, ids, idCount))
        values.emplace(id, value);

    const HiddenMarkerParameters before = markerFuzzCommitted();
    const RemoteApi::TransactionResult set = older ? RemoteApi::setStarTrackerSettings(QVariant(), values)
                                                   : RemoteApi::setHiddenMarkersSettings(QVariant(), values);
    static const std::set<RemoteApi::ResponseCode> codes{
        RemoteApi::Code::Ok, RemoteApi::Code::BadParameterType, RemoteApi::Code::BadParameterValue,
        RemoteApi::Code::InternalError, RemoteApi::Code::OperationFailed};
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setter never gives");
        if ((id == 5 || (older && id == 200)) && result.code != RemoteApi::Code::InternalError)
            fail("a foreign id was set");
    }
    if (set.results.size() != values.size())
        fail("an id went unanswered");

    const HiddenMarkerParameters after = markerFuzzCommitted();
    if (after.outputFrames.size() > std::max(markerFuzzModelMaximum, before.outputFrames.size()))
        fail("a frame beyond the model's maximum was stored");

    RemoteApi::EndPointIdSet all(std::begin(markerFuzzIds), std::end(markerFuzzIds) - 1);
    const RemoteApi::TransactionResult got = RemoteApi::getHiddenMarkersSettings(QVariant(), all);
    for (const auto &[id, result] : got.results) {
        if (result.code != RemoteApi::Code::Ok || result.value.isUndefined())
            fail("an endpoint does not read back");
    }

    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
    if (markerFuzzCommitted() != before)
        fail("undoing every step does not give the hidden-marker settings back");
}

QByteArray markerFuzzHead(uint8_t older, const QByteArray &frames = QByteArray(), bool withFrames = false)
{
    QByteArray bytes;
    bytes.append(char(older)).append(char(withFrames ? frames.size() : 0xff)).append(frames);
    return bytes;
}

std::vector<NamedInput> hiddenMarkersSetSeeds()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    return {
        {QStringLiteral("frames"), markerFuzzHead(0, QByteArray("\x01\x03\x05", 3), true)},
        {QStringLiteral("mode-and-gain"),
         markerFuzzHead(0) + record(11, 3, textBytes("redspy")) + record(7, 2, intBytes(40))},
        {QStringLiteral("seeds"), markerFuzzHead(0) + record(15, 2, intBytes(65535)) + record(20, 3, textBytes("7"))},
        {QStringLiteral("custom-data"), markerFuzzHead(0) + record(2, 3, textBytes("image"))},
        {QStringLiteral("older-paths"), markerFuzzHead(1) + record(0, 2, intBytes(20)) + record(6, 2, intBytes(9))},
        {QStringLiteral("older-frames"), markerFuzzHead(1, QByteArray("\x02", 1), true)},
    };
}

std::vector<NamedInput> hiddenMarkersSetRegressions()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    return {
        {QStringLiteral("frame-beyond-the-model"), markerFuzzHead(0, QByteArray("\x01\x7f", 2), true)},
        {QStringLiteral("frame-zero-and-negative"), markerFuzzHead(1, QByteArray("\x00\xff", 2), true)},
        {QStringLiteral("seed-that-wraps"), markerFuzzHead(0) + record(15, 2, intBytes(65537))},
        {QStringLiteral("foreign-ids"), markerFuzzHead(1) + record(19, 2, intBytes(1))},
    };
}

} // namespace

std::vector<Target> hiddenMarkerTargets()
{
    return {{"hidden-markers-set", runHiddenMarkersSet, hiddenMarkersSetSeeds, hiddenMarkersSetRegressions}};
}

} // namespace fuzz

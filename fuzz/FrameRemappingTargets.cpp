// The target of the remapped frames as a remote client sets them: a stored multiplier, a frame
// key and a multiplier value of any kind, then any map of endpoint ids to values of any type
// handed to the frame setter over an open project, then read back and undone. Every id is answered
// with one known code, no entry is written beyond the frames the model can show, every endpoint of
// a frame that exists reads back, and undoing everything gives the video properties back.
//
// An input: one byte for the stored multiplier, one choosing the frame key (its low five bits a
// number, 31 a text, the high bit negative), one for the multiplier set (0 none, else the
// number), then the value records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <algorithm>
#include <set>

namespace fuzz {
namespace {

// The frame group's six ids, then one of another group.
constexpr RemoteApi::EndPointId remapFuzzIds[] = {121, 123, 124, 125, 126, 127, 5};
constexpr size_t remapFuzzIdCount = sizeof remapFuzzIds / sizeof remapFuzzIds[0];
// A Varro's highest multiplier.
constexpr quint32 remapFuzzModelMaximum = 10;

struct RemapFuzzProject
{
    RemapFuzzProject()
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

RemapFuzzProject &remapFuzzProject()
{
    static RemapFuzzProject made;
    return made;
}

VideoProperties remapFuzzCommitted()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(videoPropertiesRef);
    const auto *video = holder.as<VideoProperties>();
    if (!video)
        fail("the video properties went");
    return *video;
}

void remapFuzzStore(quint8 multiplier)
{
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder = Archive::editObject(videoPropertiesRef);
    auto *video = holder.as<VideoProperties>();
    if (!video)
        fail("the video properties went");
    video->frameRateMultiplicationFactor = multiplier;
    video->clearFrameRemapping();
    transaction.commit();
}

QVariant remapFuzzKey(uint8_t byte)
{
    const int number = byte & 0x1f;
    if (number == 0x1f)
        return QStringLiteral("1x");
    return (byte & 0x80) ? QVariant(-number) : QVariant(quint32(number));
}

void runFrameRemappingSet(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    RemapFuzzProject &made = remapFuzzProject();
    remapFuzzStore(data[0]);
    const VideoProperties before = remapFuzzCommitted();
    const QVariant key = remapFuzzKey(data[1]);
    if (data[2] != 0) {
        const RemoteApi::ResponseCode code =
            RemoteApi::setFrameRateMultiplier(QVariant(), 210, int(data[2])).effectiveCode();
        if (code != RemoteApi::Code::Ok && code != RemoteApi::Code::BadParameterValue)
            fail("the multiplier answered with a code it never gives");
        const quint8 stored = remapFuzzCommitted().frameRateMultiplicationFactor;
        if (stored != data[0] && (stored == 0 || stored > remapFuzzModelMaximum))
            fail("a multiplier beyond the model's was stored");
    }
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 3, remapFuzzIds, remapFuzzIdCount);

    const RemoteApi::TransactionResult set = RemoteApi::setRemappingFrame(key, values);
    static const std::set<RemoteApi::ResponseCode> codes{RemoteApi::Code::Ok,
                                                         RemoteApi::Code::BadOperation,
                                                         RemoteApi::Code::BadParameterType,
                                                         RemoteApi::Code::BadParameterValue,
                                                         RemoteApi::Code::InternalError,
                                                         RemoteApi::Code::OperationFailed};
    if (!codes.count(set.effectiveCode()) && !values.empty())
        fail("the frame setter answered with a code it never gives");
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setter never gives");
        if (id == 5 && result.code != RemoteApi::Code::InternalError)
            fail("a foreign id was set");
    }

    const VideoProperties after = remapFuzzCommitted();
    const quint32 highest = std::min<quint32>(after.frameRateMultiplicationFactor, remapFuzzModelMaximum);
    if (after.frameRemappingList().size() > std::max<size_t>(highest, before.frameRemappingList().size()))
        fail("an entry was written beyond the frames the model shows");

    const RemoteApi::EndPointIdSet all(std::begin(remapFuzzIds), std::end(remapFuzzIds) - 1);
    const RemoteApi::TransactionResult got = RemoteApi::getRemappingFrame(key, all);
    if (got.effectiveCode() == RemoteApi::Code::Ok) {
        for (const auto &[id, result] : got.results) {
            if (result.code != RemoteApi::Code::Ok || result.value.isNull())
                fail("an endpoint of the frame does not read back");
        }
    } else if (got.effectiveCode() != RemoteApi::Code::BadParameterValue) {
        fail("a frame reads with a code the getter never gives");
    }

    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
    const VideoProperties undone = remapFuzzCommitted();
    // An undone write past the list's end may leave it grown by new entries, which read as before.
    const size_t compared = std::max(undone.frameRemappingList().size(), before.frameRemappingList().size());
    for (size_t index = 0; index < compared; ++index) {
        if (undone.frameRemappingSettings(index) != before.frameRemappingSettings(index))
            fail("undoing every step does not give the frames back");
    }
    if (undone.frameRateMultiplicationFactor != before.frameRateMultiplicationFactor)
        fail("undoing every step does not give the multiplier back");
}

QByteArray remapFuzzHead(uint8_t multiplier, uint8_t key, uint8_t multiplierSet)
{
    QByteArray bytes;
    bytes.append(char(multiplier)).append(char(key)).append(char(multiplierSet));
    return bytes;
}

std::vector<NamedInput> frameRemappingSetSeeds()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    return {
        {QStringLiteral("offsets"), remapFuzzHead(4, 2, 0) + record(4, 2, intBytes(-40)) + record(5, 2, intBytes(12))},
        {QStringLiteral("to-colour"), remapFuzzHead(3, 3, 0) + record(2, 3, textBytes("colour"))},
        {QStringLiteral("mode-with-red"),
         remapFuzzHead(3, 1, 0) + record(2, 3, textBytes("colour")) + record(3, 2, intBytes(200))},
        {QStringLiteral("colours-as-text"),
         remapFuzzHead(2, 1, 0) + record(0, 3, textBytes("17")) + record(1, 3, textBytes("255"))},
        {QStringLiteral("multiplier-then-frame"), remapFuzzHead(1, 6, 6) + record(4, 2, intBytes(100))},
        {QStringLiteral("foreign-id"), remapFuzzHead(2, 1, 0) + record(6, 4, QByteArray())},
    };
}

std::vector<NamedInput> frameRemappingSetRegressions()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    return {
        // A stored multiplier no Varro runs once opened frames past its ten.
        {QStringLiteral("frame-beyond-the-model"), remapFuzzHead(200, 12, 0) + record(4, 2, intBytes(5))},
        {QStringLiteral("negative-frame"), remapFuzzHead(4, 0x81, 0) + record(5, 2, intBytes(5))},
        {QStringLiteral("multiplier-that-wraps"), remapFuzzHead(2, 1, 255)},
    };
}

} // namespace

std::vector<Target> frameRemappingTargets()
{
    return {{"frame-remapping-set", runFrameRemappingSet, frameRemappingSetSeeds, frameRemappingSetRegressions}};
}

} // namespace fuzz

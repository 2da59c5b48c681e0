// The target of a panel type's output colour-space target as a remote client sets it: a panel
// type key of any kind, then any map of endpoint ids to values of any type handed to the group
// setter over an open project, then read back and undone. Every id is answered with one known
// code, no fraction above 100 is stored, every endpoint reads back, and undoing
// everything gives the targets back.
//
// An input: one byte choosing the key (0 the panel type, 1 an id naming none, 2 a text, 3 none),
// then the value records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <iterator>
#include <set>

namespace fuzz {
namespace {

// The group's eleven ids, then one of another group.
constexpr RemoteApi::EndPointId spectrelFuzzIds[] = {235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 5};
// Holds 12: the group's ids at places 0 to 10 and the foreign id 5 at place 11. Code that wants
// the group alone leaves off the last entry, so id 5 must stay last.
constexpr size_t spectrelFuzzIdCount = sizeof spectrelFuzzIds / sizeof spectrelFuzzIds[0];
constexpr Archive::ObjectId spectrelFuzzTemplateId = 3;
constexpr FixTemplateKey spectrelFuzzKey{1, 2, 3};

// One open project with a single panel type, an edit preset holding an empty colour-space part,
// and an executor whose steps land on a stack the target can undo.
struct SpectrelFuzzProject
{
    SpectrelFuzzProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        auto preset = std::make_unique<EditPreset>();
        std::unique_ptr<SpectrelPreset> part = std::make_unique<SpectrelPreset>();
        // The part has to be there from the start, because spectrelFuzzCommitted() fails on a
        // preset without one.
        preset->setSpectrelPreset(part);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
        auto panelType = std::make_unique<FixtureTemplate>();
        panelType->name = QStringLiteral("Tile");
        panelType->key = spectrelFuzzKey;
        database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panelType), spectrelFuzzTemplateId);
        auto tracker = std::make_unique<FixtureUsageTracker>();
        tracker->templateIndices[spectrelFuzzKey] = 0;
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        // The installed instance is a member of this object, so the object must outlive every
        // command run through it; spectrelFuzzProject() keeps it as a static.
        CommandExecutor::setInstance(&executor);
    }

    // Members are built in this order and destroyed in reverse: the executor keeps the stack's
    // address, so the stack has to come before it.
    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

SpectrelFuzzProject &spectrelFuzzProject()
{
    // Built on the first call and then shared by all inputs of the process, which is why a run has
    // to undo its own changes before it ends.
    static SpectrelFuzzProject made;
    return made;
}

// Returns a copy, so a result taken before a set can still be compared after later edits to the
// preset.
SpectrelPreset spectrelFuzzCommitted()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    if (!preset || !preset->spectrelPreset)
        fail("the colour-space targets went");
    return *preset->spectrelPreset;
}

// Only the remainder by 4 counts: byte 6 gives 2 and so the text "tile". Remainder 1 gives id 4,
// one past the only panel type, and remainder 3 an invalid variant.
QVariant spectrelFuzzKeyOf(uint8_t byte)
{
    switch (byte % 4) {
    case 0:
        return QVariant(quint32(spectrelFuzzTemplateId));
    case 1:
        return QVariant(quint32(spectrelFuzzTemplateId + 1));
    case 2:
        return QStringLiteral("tile");
    default:
        return QVariant();
    }
}

void runSpectrelPanelTypeSet(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    SpectrelFuzzProject &made = spectrelFuzzProject();
    const SpectrelPreset before = spectrelFuzzCommitted();
    const QVariant key = spectrelFuzzKeyOf(data[0]);
    // The records start at offset 1, behind the key byte.
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 1, spectrelFuzzIds, spectrelFuzzIdCount);

    const RemoteApi::TransactionResult set = RemoteApi::setPanelTypeSpectrelSettings(key, values);
    // The codes a single id may get. ObjectNotFound is left out, since it refuses the key as a
    // whole and comes without results.
    static const std::set<RemoteApi::ResponseCode> codes{
        RemoteApi::Code::Ok, RemoteApi::Code::BadParameterType, RemoteApi::Code::BadParameterValue,
        RemoteApi::Code::InternalError, RemoteApi::Code::OperationFailed};
    // Has to agree with spectrelFuzzKeyOf(), where only remainder 0 names the panel type.
    const bool found = data[0] % 4 == 0;
    if (!found) {
        if (set.effectiveCode() != RemoteApi::Code::ObjectNotFound || !set.results.empty())
            fail("a key naming no panel type was not refused whole");
        if (spectrelFuzzCommitted() != before)
            fail("a refused key changed the targets");
    }
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setter never gives");
        if (id == 5 && result.code != RemoteApi::Code::InternalError)
            fail("a foreign id was set");
    }
    const SpectrelPreset after = spectrelFuzzCommitted();
    // No entry for the key means nothing is stored for this panel type, so there is no fraction to
    // check.
    if (const Spectrel::OutputTargets *target = after.findOutput(spectrelFuzzKey)) {
        if (target->lumaOnlyFraction > 100)
            fail("a luminance-only fraction above 100 was stored");
    }

    if (found) {
        // Leaving off the last entry gives the eleven ids 235 to 245, without the foreign 5.
        const RemoteApi::EndPointIdSet all(std::begin(spectrelFuzzIds), std::end(spectrelFuzzIds) - 1);
        const RemoteApi::TransactionResult got = RemoteApi::getPanelTypeSpectrelSettings(key, all);
        if (got.effectiveCode() != RemoteApi::Code::Ok || got.results.size() != all.size())
            fail("the panel type does not read back");
        // Each endpoint must have a value whatever the set did, even if it stored nothing.
        for (const auto &[id, result] : got.results) {
            if (result.code != RemoteApi::Code::Ok || result.value.isNull())
                fail("an endpoint of the panel type does not read back");
        }
    }

    // A set may leave no step or several, so undo runs until none is left. Clearing then drops the
    // undone steps, which would otherwise stay for redo.
    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
    const SpectrelPreset undone = spectrelFuzzCommitted();
    const Spectrel::OutputTargets *was = before.findOutput(spectrelFuzzKey);
    const Spectrel::OutputTargets *is = undone.findOutput(spectrelFuzzKey);
    // A missing entry counts as the default targets, so an undo that leaves a default entry where
    // there was none still passes.
    const Spectrel::OutputTargets &wasTarget = was ? *was : Spectrel::defaultOutputTargets();
    const Spectrel::OutputTargets &isTarget = is ? *is : Spectrel::defaultOutputTargets();
    if (wasTarget != isTarget)
        fail("undoing every step does not give the targets back");
}

// A record's first number is a place in spectrelFuzzIds: 7 is id 242, and 11 is the foreign id 5.
// The second goes with the kind of value, 2 for integers and 3 for texts.
std::vector<NamedInput> spectrelPanelTypeSetSeeds()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    // Builds one byte of the given value, so head(0) is a single zero byte and not an empty array.
    const auto head = [](uint8_t key) { return QByteArray(1, char(key)); };
    return {
        {QStringLiteral("custom-gamut"), head(0) + record(7, 3, textBytes("custom"))},
        {QStringLiteral("red-point"),
         head(0) + record(8, 3, textBytes("custom")) + record(9, 3, textBytes("0.64")) +
             record(10, 3, textBytes("0.33"))},
        {QStringLiteral("fraction"), head(0) + record(6, 2, intBytes(40))},
        {QStringLiteral("unknown-mode"), head(0) + record(3, 3, textBytes("rec-709"))},
        {QStringLiteral("unknown-panel-type"), head(1) + record(7, 3, textBytes("achievable"))},
        {QStringLiteral("foreign-id"), head(0) + record(11, 4, QByteArray())},
    };
}

std::vector<NamedInput> spectrelPanelTypeSetRegressions()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    const auto head = [](uint8_t key) { return QByteArray(1, char(key)); };
    // 300 modulo 256 is 44, a valid percentage, so a cut value would look like a proper one. The
    // text key must be refused whole, although its record is well formed.
    return {
        // A fraction beyond a percentage must not be cut to a byte.
        {QStringLiteral("fraction-above-a-percentage"), head(0) + record(6, 2, intBytes(300))},
        {QStringLiteral("zero-coordinate"), head(0) + record(2, 2, intBytes(0))},
        {QStringLiteral("text-key"), head(2) + record(6, 2, intBytes(5))},
    };
}

} // namespace

std::vector<Target> spectrelPanelTypeTargets()
{
    // Only function pointers are handed over, and the seed functions don't touch the project, so
    // it is opened by the first input that is not empty.
    return {{"spectrel-panel-type-set", runSpectrelPanelTypeSet, spectrelPanelTypeSetSeeds,
             spectrelPanelTypeSetRegressions}};
}

} // namespace fuzz

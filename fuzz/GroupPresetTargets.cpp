// The targets of the group and preset endpoints as a remote client sets them: any map of
// endpoint ids to values of any type handed to a group's, a preset's or the active preset's
// setter over an open project, then read back and undone. Every id is answered with a code the
// setter gives, a key that names nothing answers as a whole without records, every endpoint of an
// existing item reads back, and undoing every step gives the project back.
//
// An input is a selector byte (the key: an existing item, one that names nothing, or for presets
// the active preset) followed by the value records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"
#include "StoredObjects.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/EditTransaction.h"

#include <QUndoStack>
#include <QUuid>

#include <limits>
#include <set>
#include <vector>

namespace fuzz {
namespace {

using PresetDirectory = ArchiveDirectory<Preset, PRESET_ARRAY_ID>;

// Groups 1 (named) and 2; presets 3 (named, active) and 7 (unnamed).
struct GroupPresetProject
{
    // Groups are numbered one above their slot: slots 0 and 1 are groups 1 and 2. Presets are
    // found through the directory instead, which enters number 3 for object 1 and number 7 for
    // object 2. ProjectState::now() names the same object ids, so the two must change together.
    GroupPresetProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        auto editPreset = std::make_unique<EditPreset>();
        std::unique_ptr<ColourPreset> part = std::make_unique<ColourPreset>();
        editPreset->setColourPreset(part);
        // This is an object id, not a preset number: 1 is the preset named Walk In, which the
        // directory enters as number 3. undoEverything() writes the same value back.
        editPreset->activePresetId = 1;
        database.add(PRESET_ARRAY_ID, std::move(editPreset), editPresetRef.objectId);
        auto colorimetry = std::make_unique<OutputColorimetryState>();
        colorimetry->setLuminance(0, 5000);
        database.add(MISC_STATE_ARRAY_ID, std::move(colorimetry), outputColorimetryStateRef.objectId);
        database.add(USAGE_TRACKER_ARRAY_ID, std::make_unique<GroupUsageTracker>(), groupUsageTrackerRef.objectId);
        auto named = std::make_unique<Group>();
        named->name = QStringLiteral("Stage Left");
        database.add(GROUP_ARRAY_ID, std::move(named), 0);
        database.add(GROUP_ARRAY_ID, std::make_unique<Group>(), 1);
        auto directory = std::make_unique<PresetDirectory>();
        auto walkIn = std::make_unique<Preset>();
        walkIn->name = QStringLiteral("Walk In");
        database.add(PRESET_ARRAY_ID, std::move(walkIn), 1);
        database.add(PRESET_ARRAY_ID, std::make_unique<Preset>(), 2);
        directory->enter(3.0, 1);
        directory->enter(7.0, 2);
        database.add(MISC_ARRAY_ID, std::move(directory), presetDirectoryRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        // The instance is a member of this object, so the project has to stay at one address for
        // as long as commands run; groupPresetProject() ensures that by holding it as a function
        // static.
        CommandExecutor::setInstance(&executor);
    }

    object_test::ProjectTestDatabase database;
    // Declared before the executor, which is given its address, and so destroyed after it.
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

// Made on the first call and then shared by the group and the preset target, so each run has to
// hand it back as it found it.
GroupPresetProject &groupPresetProject()
{
    static GroupPresetProject made;
    return made;
}

// What the setters may change, compared before and after undoing everything.
struct ProjectState
{
    // Shared pointers keep the captured objects alive even if the project stores others in their
    // place.
    std::vector<std::shared_ptr<const Archive::ObjectBase>> objects;

    static ProjectState now()
    {
        ProjectState state;
        // Only these six objects are compared after the undo. An object that a setter can change
        // has to be listed here, or a faulty undo of it goes unnoticed.
        const Archive::ObjectRef refs[] = {editPresetRef,
                                           videoPropertiesRef,
                                           {Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, 0},
                                           {Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, 1},
                                           {Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 1},
                                           {Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, 2}};
        for (const Archive::ObjectRef &ref : refs)
            state.objects.push_back(Archive::getObject(ref).shareAs<Archive::ObjectBase>());
        return state;
    }
};

// The stored form of each object, which is what undo must give back.
QByteArray streamed(const ProjectState &state)
{
    // The bytes are joined in the fixed order of the list in now(), so two results can be compared
    // directly. Comparing stored bytes also lets a NaN match itself, which == on the values would
    // not.
    QByteArray bytes;
    for (const auto &object : state.objects) {
        // An object that could not be fetched shows up here as an empty pointer and ends the run
        // before it is dereferenced.
        if (!object)
            fail("an object of the project went");
        bytes += objectElementBytes(*object);
    }
    return bytes;
}

// The codes the group and preset setters give.
const std::set<RemoteApi::ResponseCode> &setterCodes()
{
    // One set serves both runners, so a code that belongs to either setter is accepted from the
    // other as well.
    static const std::set<RemoteApi::ResponseCode> codes{RemoteApi::Code::Ok,
                                                         RemoteApi::Code::ObjectNotFound,
                                                         RemoteApi::Code::BadOperation,
                                                         RemoteApi::Code::BadParameterType,
                                                         RemoteApi::Code::BadParameterValue,
                                                         RemoteApi::Code::InternalError,
                                                         RemoteApi::Code::OperationFailed};
    return codes;
}

// Takes the stored form from the start of the run and must be the last step of it: the undo count
// has to be checked before the stack is emptied here.
void undoEverything(GroupPresetProject &made, const QByteArray &before)
{
    while (made.stack.canUndo())
        made.stack.undo();
    // Undone commands still count on a QUndoStack, so leftovers would spoil the next run's
    // comparison of steps with changed endpoints.
    made.stack.clear();
    // A recall's undo keeps the recalled preset marked active (the command's own rule).
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder = Archive::editObject(editPresetRef);
    auto *editPreset = holder.as<EditPreset>();
    if (!editPreset)
        fail("the edit preset went");
    // The value set by the project's constructor. After a recall of preset 7 the mark would
    // otherwise stay on object 2 and the comparison below would fail. The reset also means that
    // this comparison tells nothing about the mark itself.
    editPreset->activePresetId = 1;
    transaction.commit();
    if (streamed(ProjectState::now()) != before)
        fail("undoing every step does not give the project back");
}

// Ids 136 to 161 take indexes 0 to 25, so index i stands for id 136 + i, and the foreign id 3
// comes last at index 26. runGroupSet relies on that last place when it reads back.
std::vector<RemoteApi::EndPointId> groupIds()
{
    std::vector<RemoteApi::EndPointId> ids;
    for (RemoteApi::EndPointId id = 136; id <= 161; ++id)
        ids.push_back(id);
    ids.push_back(3);
    return ids;
}

void runGroupSet(const uint8_t *data, size_t size)
{
    // libFuzzer also passes empty input, which has no selector byte to read.
    if (size < 1)
        return;
    GroupPresetProject &made = groupPresetProject();
    const QByteArray before = streamed(ProjectState::now());
    static const std::vector<RemoteApi::EndPointId> ids = groupIds();
    // Groups 1 and 2, none (0), an empty slot (3), a number beyond the array.
    const QVariant keys[] = {1u, 2u, 0u, 3u, 4294967295u, QVariant()};
    // The selector wraps round: bytes 0 and 1 choose the existing groups, 2 to 5 the keys that
    // name none, and 6 is group 1 again.
    const QVariant key = keys[data[0] % 6];
    const bool exists = data[0] % 6 < 2;
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 1, ids.data(), ids.size());

    const RemoteApi::TransactionResult set = RemoteApi::setGroup(key, values);
    if (!exists) {
        if (set.effectiveCode() != RemoteApi::Code::ObjectNotFound || !set.results.empty())
            fail("a number that names no group was not refused as a whole");
        return;
    }
    // The listed ids are the read-only ones at indexes 16 and 17 and the foreign id 3. The count
    // returned is an upper limit for the undo steps, so fewer steps than changes are accepted.
    const int changes = checkEndPointAnswers(values, set, setterCodes(), {152, 153, 3});
    if (made.stack.count() > changes)
        fail("more undo steps than changed endpoints");
    // The end is drawn in by one to leave out the foreign id, which getGroup is not asked for.
    checkEndPointReadBack(RemoteApi::getGroup(key, RemoteApi::EndPointIdSet(ids.begin(), ids.end() - 1)));
    undoEverything(made, before);
}

// The leading byte is the selector: 0 is group 1, 1 is group 2, and 2 is the key 0, which names no
// group. QByteArray(1, n) is one byte of value n. Record indexes count from id 136, so record(9,
// ...) sets id 145.
std::vector<NamedInput> groupSetSeeds()
{
    const auto record = endPointRecord;
    const auto doubleBytes = endPointDouble;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    const QByteArray first(1, 0);
    return {
        {QStringLiteral("colour-override-then-brightness"),
         first + record(5, 0, QByteArray(1, 1)) + record(0, 2, intBytes(3000))},
        {QStringLiteral("umbrel-then-calvio"),
         first + record(5, 0, QByteArray(1, 1)) + record(2, 0, QByteArray(1, 1)) + record(11, 0, QByteArray(1, 1))},
        {QStringLiteral("gains"), first + record(6, 0, QByteArray(1, 1)) + record(15, 3, textBytes("33.333"))},
        {QStringLiteral("veridel"),
         first + record(8, 0, QByteArray(1, 1)) + record(20, 1, doubleBytes(2.5)) + record(22, 1, doubleBytes(-20))},
        {QStringLiteral("startracker"), first + record(7, 0, QByteArray(1, 1)) + record(25, 0, QByteArray(1, 1))},
        {QStringLiteral("name"), QByteArray(1, 1) + record(9, 3, textBytes("Back Wall"))},
        {QStringLiteral("no-group"), QByteArray(1, 2) + record(9, 3, textBytes("x"))},
        {QStringLiteral("read-only-and-foreign"),
         first + record(16, 2, intBytes(100)) + record(17, 0, QByteArray(1, 0)) + record(26, 4, QByteArray())},
    };
}

// All six records go into one request, so the three switches at indexes 5, 6 and 8 arrive in the
// same map as the values that depend on them.
std::vector<NamedInput> groupSetRegressions()
{
    const auto record = endPointRecord;
    const auto doubleBytes = endPointDouble;
    const QByteArray first(1, 0);
    // A gain and a gamma beyond 16 bits, a NaN spectral value, behind their overrides.
    return {
        {QStringLiteral("values-beyond-their-fields"),
         first + record(5, 0, QByteArray(1, 1)) + record(6, 0, QByteArray(1, 1)) + record(8, 0, QByteArray(1, 1)) +
             record(4, 1, doubleBytes(16.0)) + record(15, 1, doubleBytes(1e30)) +
             record(19, 1, doubleBytes(std::numeric_limits<double>::quiet_NaN()))},
    };
}

// Which id can be set depends on the setter: for the active preset it is id 1, for a preset chosen
// by number it is id 255. The others are passed to checkEndPointAnswers as exceptions, and the
// foreign id 3 is last.
const RemoteApi::EndPointId presetIds[] = {0, 1, 255, 256, 3};
constexpr size_t presetIdCount = sizeof presetIds / sizeof presetIds[0];

void runPresetSet(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    GroupPresetProject &made = groupPresetProject();
    const QByteArray before = streamed(ProjectState::now());
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 1, presetIds, presetIdCount);
    // The active preset, or an item: 3 and 7 exist; 5, 0, 130 and the key of a text that is no
    // number name none.
    const uint8_t selector = data[0] % 7;
    // Selector 0 is the active preset, and 1 to 6 are shifted down by one to index the keys, so a
    // first byte of 8 gives selector 1 and preset 3.
    if (selector == 0) {
        const RemoteApi::TransactionResult set = RemoteApi::setActivePreset(QVariant(), values);
        const int changes = checkEndPointAnswers(values, set, setterCodes(), {0, 255, 256, 3});
        if (made.stack.count() > changes)
            fail("more undo steps than changed endpoints");
        checkEndPointReadBack(RemoteApi::getActivePreset(QVariant(), {0, 1}));
    } else {
        const QVariant keys[] = {3u, 7u, 5u, 0u, 130u, RemoteApi::NoPresetKey};
        const QVariant key = keys[selector - 1];
        const RemoteApi::TransactionResult set = RemoteApi::setPreset(key, values);
        // Selectors 1 and 2 are the existing presets 3 and 7. For the rest any code but Ok will
        // do, where runGroupSet insists on ObjectNotFound.
        if (selector > 2) {
            if (set.effectiveCode() == RemoteApi::Code::Ok || !set.results.empty())
                fail("a number that names no preset was not refused as a whole");
            return;
        }
        const int changes = checkEndPointAnswers(values, set, setterCodes(), {0, 1, 256, 3});
        if (made.stack.count() > changes)
            fail("more undo steps than changed endpoints");
        checkEndPointReadBack(RemoteApi::getPreset(key, {255, 256}));
    }
    // Reached by the active preset and by both existing presets; a refused key has returned before
    // this.
    undoEverything(made, before);
}

// The first byte is the selector and the record index counts into presetIds. The first seed sets
// id 1 of the active preset to 7, the number of the unnamed preset; the renames set id 255 of
// preset 3 or 7. Selector 3 is the key 5, which names nothing.
std::vector<NamedInput> presetSetSeeds()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    return {
        {QStringLiteral("recall"), QByteArray(1, 0) + record(1, 2, intBytes(7))},
        {QStringLiteral("recall-missing"), QByteArray(1, 0) + record(1, 2, intBytes(5))},
        {QStringLiteral("recall-as-text"), QByteArray(1, 0) + record(1, 3, textBytes("3"))},
        {QStringLiteral("rename"), QByteArray(1, 1) + record(2, 3, textBytes("Main Show"))},
        {QStringLiteral("rename-unnamed-empty"), QByteArray(1, 2) + record(2, 3, textBytes(""))},
        {QStringLiteral("read-only-and-foreign"),
         QByteArray(1, 1) + record(3, 0, QByteArray(1, 1)) + record(4, 4, QByteArray())},
        {QStringLiteral("no-preset"), QByteArray(1, 3) + record(2, 3, textBytes("x"))},
    };
}

} // namespace

// The preset target has no regression inputs, so whoever walks the targets must test that pointer
// for null before calling it.
std::vector<Target> groupPresetTargets()
{
    return {{"group-set", runGroupSet, groupSetSeeds, groupSetRegressions},
            {"preset-set", runPresetSet, presetSetSeeds, nullptr}};
}

} // namespace fuzz

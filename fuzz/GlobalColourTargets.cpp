// The target of the output's colour settings as a remote client sets them: any map of endpoint
// ids to values of any type handed to the group setter over an open project, then read back and
// undone. Every id is answered with one known code, every endpoint reads back, no change escapes
// the undo history but the two highlight switches, and undoing everything gives the preset back.
//
// An input is a list of records: one byte choosing the id (one of the group's, or one of
// another group), one byte choosing the value's type, then the value: a byte for a boolean, eight
// for a double, four for an integer, a length byte and that many Latin-1 characters for a text,
// nothing for an empty value.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <limits>
#include <set>

namespace fuzz {
namespace {

// The group's 22 ids, then one of another group.
constexpr RemoteApi::EndPointId ids[] = {5,   6,   80,  112, 205, 206, 233, 234, 246, 247, 248, 249,
                                         250, 251, 260, 316, 317, 318, 319, 320, 321, 366, 3};
constexpr size_t idCount = sizeof ids / sizeof ids[0];

struct Project
{
    Project()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        auto preset = std::make_unique<EditPreset>();
        std::unique_ptr<ColourPreset> part = std::make_unique<ColourPreset>();
        preset->setColourPreset(part);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<SpectrelState>(), spectrelStateRef.objectId);
        auto colorimetry = std::make_unique<OutputColorimetryState>();
        colorimetry->setLuminance(0, 5000);
        colorimetry->setLuminance(1, 3500);
        database.add(MISC_STATE_ARRAY_ID, std::move(colorimetry), outputColorimetryStateRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(&executor);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

Project &project()
{
    static Project made;
    return made;
}

ColourPreset committedColour()
{
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    if (!preset || !preset->colourPreset)
        fail("the edit preset went");
    return *preset->colourPreset;
}

void clearHighlights()
{
    Archive::EditTransaction transaction;
    Archive::ObjectPtr holder = Archive::editObject(spectrelStateRef);
    auto *state = holder.as<SpectrelState>();
    if (!state)
        fail("the Spectrel state went");
    state->highlightOutOfGamut = false;
    state->highlightOverbright = false;
    transaction.commit();
}

void runGlobalColourSet(const uint8_t *data, size_t size)
{
    Project &made = project();
    const ColourPreset before = committedColour();
    const RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 0, ids, idCount);

    const RemoteApi::TransactionResult set = RemoteApi::setGlobalColourSettings(QVariant(), values);
    static const std::set<RemoteApi::ResponseCode> codes{RemoteApi::Code::Ok,
                                                         RemoteApi::Code::BadOperation,
                                                         RemoteApi::Code::BadParameterType,
                                                         RemoteApi::Code::BadParameterValue,
                                                         RemoteApi::Code::InternalError,
                                                         RemoteApi::Code::OperationFailed};
    const int changes = checkEndPointAnswers(values, set, codes, {5, 6, 3});
    if (made.stack.count() > changes)
        fail("more undo steps than changed endpoints");

    const RemoteApi::EndPointIdSet all(std::begin(ids), std::end(ids) - 1);
    checkEndPointReadBack(RemoteApi::getGlobalColourSettings(QVariant(), all));

    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
    clearHighlights();
    if (committedColour() != before)
        fail("undoing every step does not give the preset back");
}

std::vector<NamedInput> globalColourSetSeeds()
{
    const auto record = endPointRecord;
    const auto doubleBytes = endPointDouble;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    return {
        {QStringLiteral("gamma-and-brightness"), record(8, 1, doubleBytes(2.2)) + record(6, 2, intBytes(3000))},
        {QStringLiteral("brightness-reset"), record(6, 2, intBytes(3000)) + record(6, 2, intBytes(-1))},
        {QStringLiteral("gains-as-text"), record(12, 3, textBytes("33.333")) + record(9, 3, textBytes("99.99"))},
        {QStringLiteral("umbrel-then-calvio"), record(2, 0, QByteArray(1, 0)) + record(14, 0, QByteArray(1, 1))},
        {QStringLiteral("highlights"), record(4, 0, QByteArray(1, 1)) + record(5, 3, textBytes("true"))},
        {QStringLiteral("veridel"),
         record(19, 1, doubleBytes(4.5)) + record(21, 0, QByteArray(1, 1)) + record(16, 1, doubleBytes(-50.5))},
        {QStringLiteral("read-only-and-foreign"), record(0, 2, intBytes(100)) + record(22, 4, QByteArray())},
    };
}

std::vector<NamedInput> globalColourSetRegressions()
{
    const auto doubleBytes = endPointDouble;
    // A gain far above 100 %, which once wrapped into 16 bits; a gamma beyond 16 bits; a NaN.
    QByteArray bigGain;
    bigGain.append(char(12)).append(char(1)).append(doubleBytes(1e30));
    QByteArray bigGamma;
    bigGamma.append(char(8)).append(char(1)).append(doubleBytes(16.0));
    QByteArray notANumber;
    notANumber.append(char(9)).append(char(1)).append(doubleBytes(std::numeric_limits<double>::quiet_NaN()));
    notANumber.append(char(19)).append(char(1)).append(doubleBytes(std::numeric_limits<double>::quiet_NaN()));
    return {
        {QStringLiteral("gain-beyond-sixteen-bits"), bigGain},
        {QStringLiteral("gamma-beyond-sixteen-bits"), bigGamma},
        {QStringLiteral("not-a-number"), notANumber},
    };
}

} // namespace

std::vector<Target> globalColourTargets()
{
    return {{"global-colour-set", runGlobalColourSet, globalColourSetSeeds, globalColourSetRegressions}};
}

} // namespace fuzz

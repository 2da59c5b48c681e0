// The target of the output bit depth and the failover settings as a remote client sets them: the
// first value record goes to the bit depth setter, the rest as a map of endpoint ids to values of
// any type to the failover settings setter over an open project, then read back and undone. Every
// id is answered with one known code, only 8, 10 or 12 is ever stored as the depth, every setting
// reads back, and undoing everything gives the settings back.
//
// An input is a list of the value records of EndPointValues.h.

#include "EndPointValues.h"
#include "FuzzTarget.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QUuid>

#include <set>

namespace fuzz {
namespace {

// The settings group's six ids, the bit depth, then one of another group.
constexpr RemoteApi::EndPointId networkFuzzIds[] = {7, 113, 120, 252, 253, 254, 209, 5};
constexpr size_t networkFuzzIdCount = sizeof networkFuzzIds / sizeof networkFuzzIds[0];

struct NetworkFuzzProject
{
    NetworkFuzzProject()
    {
        Archive::setDatabaseUuid(QUuid::createUuid(), database.id());
        database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<FailoverProperties>(), failoverPropertiesRef.objectId);
        auto state = std::make_unique<FailoverNetworkState>();
        state->setPartnerRole(FailoverRole::Backup);
        database.add(MISC_STATE_ARRAY_ID, std::move(state), failoverNetworkStateRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(&executor);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

NetworkFuzzProject &networkFuzzProject()
{
    static NetworkFuzzProject made;
    return made;
}

void runNetworkRedundancySet(const uint8_t *data, size_t size)
{
    NetworkFuzzProject &made = networkFuzzProject();
    const std::shared_ptr<const FailoverProperties> before =
        RemoteApi::committedAs<FailoverProperties>(failoverPropertiesRef);
    const std::shared_ptr<const VideoProperties> videoBefore =
        RemoteApi::committedAs<VideoProperties>(videoPropertiesRef);
    if (!before || !videoBefore)
        fail("the project's objects went");
    RemoteApi::EndPointValueMap values = endPointValuesOf(data, size, 0, networkFuzzIds, networkFuzzIdCount);

    const auto depth = values.find(209);
    if (depth != values.end()) {
        const RemoteApi::ResponseCode code =
            RemoteApi::setNetworkBitDepth(QVariant(), 209, depth->second).effectiveCode();
        if (code != RemoteApi::Code::Ok && code != RemoteApi::Code::BadParameterValue)
            fail("the bit depth answered with a code it never gives");
        values.erase(depth);
    }
    const quint8 stored = RemoteApi::committedAs<VideoProperties>(videoPropertiesRef)->outputBitDepth;
    if (stored != 8 && stored != 10 && stored != 12)
        fail("a bit depth other than 8, 10 or 12 was stored");

    const RemoteApi::TransactionResult set = RemoteApi::setFailoverSettings(QVariant(), values);
    if (set.results.size() != values.size())
        fail("not one record per id");
    static const std::set<RemoteApi::ResponseCode> codes{RemoteApi::Code::Ok, RemoteApi::Code::BadParameterType,
                                                         RemoteApi::Code::InternalError,
                                                         RemoteApi::Code::OperationFailed};
    for (const auto &[id, result] : set.results) {
        if (!values.count(id) || !codes.count(result.code))
            fail("an id answered with a code the setter never gives");
        if ((id == 120 || id == 5) && result.code != RemoteApi::Code::InternalError)
            fail("a read-only or foreign id was set");
    }
    const RemoteApi::EndPointIdSet all(std::begin(networkFuzzIds), std::begin(networkFuzzIds) + 6);
    for (const auto &[id, result] : RemoteApi::getFailoverSettings(QVariant(), all).results) {
        if (result.code != RemoteApi::Code::Ok || result.value.isNull())
            fail("a setting does not read back");
    }

    while (made.stack.canUndo())
        made.stack.undo();
    made.stack.clear();
    const std::shared_ptr<const FailoverProperties> undone =
        RemoteApi::committedAs<FailoverProperties>(failoverPropertiesRef);
    if (!undone || undone->enabled != before->enabled || undone->modes != before->modes)
        fail("undoing every step does not give the settings back");
    if (RemoteApi::committedAs<VideoProperties>(videoPropertiesRef)->outputBitDepth != videoBefore->outputBitDepth)
        fail("undoing every step does not give the bit depth back");
}

std::vector<NamedInput> networkRedundancySetSeeds()
{
    const auto record = endPointRecord;
    const auto doubleBytes = endPointDouble;
    const auto intBytes = endPointInteger;
    const auto textBytes = endPointText;
    return {
        {QStringLiteral("depth-and-enable"), record(6, 2, intBytes(10)) + record(1, 0, QByteArray(1, 1))},
        {QStringLiteral("modes"),
         record(0, 0, QByteArray(1, 0)) + record(3, 3, textBytes("false")) + record(5, 0, QByteArray(1, 1))},
        {QStringLiteral("depth-as-text"), record(6, 3, textBytes("8"))},
        {QStringLiteral("role-and-foreign"), record(2, 3, textBytes("backup")) + record(7, 4, QByteArray())},
        {QStringLiteral("fractional-depth"), record(6, 1, doubleBytes(10.5))},
    };
}

std::vector<NamedInput> networkRedundancySetRegressions()
{
    const auto record = endPointRecord;
    const auto intBytes = endPointInteger;
    // A depth that an 8-bit cut would turn into 10.
    return {{QStringLiteral("depth-that-wraps"), record(6, 2, intBytes(266))}};
}

} // namespace

std::vector<Target> networkRedundancyTargets()
{
    return {{"network-redundancy-set", runNetworkRedundancySet, networkRedundancySetSeeds,
             networkRedundancySetRegressions}};
}

} // namespace fuzz

/*
 * Keeps one process-wide record of call lines and stored values, which the substitute handlers
 * write and tests read. The tables are taken from the program's own and have just their callbacks
 * swapped, so paths, ids and types stay as the program declares them. installRecordingAddressSpace
 * must run first: it builds the tables on first use, hands them to the registry and empties the
 * record. takeAddressSpaceCalls then drains the call lines but leaves the stored values, so a set
 * stays visible to later gets until the next install.
 */
#include "RecordingAddressSpace.h"

#include <QJsonValue>

using namespace RemoteApi;

namespace remote_test {
namespace {

// The same text goes into the call line and into the map key, so a path without a parameter stores
// its values under "-".
QString keyText(const QVariant &key)
{
    return key.isValid() ? key.toString() : QStringLiteral("-");
}

EndPointResult storedValue(const QVariant &key, EndPointId id)
{
    // Uses find rather than operator[], so reading an id that was not set adds no entry to the
    // map.
    const auto value = addressSpaceRecord().values.find({keyText(key), id});
    return EndPointResult{Code::Ok, QString(),
                          value == addressSpaceRecord().values.end() ? QJsonValue()
                                                                     : QJsonValue::fromVariant(value->second)};
}

// Writes no call line itself: ownSet logs one per id and the group setter one per call, and both
// store through here.
TransactionResult store(const QVariant &key, EndPointId id, const QVariant &value)
{
    addressSpaceRecord().values[{keyText(key), id}] = value;
    TransactionResult result;
    result.setEndPointResult(id, EndPointResult{Code::Ok, QString(), QJsonValue()});
    return result;
}

TransactionResult ownGet(const QVariant &key, EndPointId id)
{
    addressSpaceRecord().calls << QStringLiteral("get %1 %2").arg(keyText(key)).arg(id);
    TransactionResult result;
    result.setEndPointResult(id, storedValue(key, id));
    return result;
}

TransactionResult ownSet(const QVariant &key, EndPointId id, const QVariant &value)
{
    addressSpaceRecord().calls << QStringLiteral("set %1 %2=%3").arg(keyText(key)).arg(id).arg(value.toString());
    return store(key, id, value);
}

GroupHandler recordingGroup(const GroupHandler &program)
{
    // Copied to a local so that the lambdas capture the number by value and do not refer to
    // program after this function returns.
    const quint8 group = program.group;
    GroupHandler handler;
    handler.group = group;
    handler.getter = [group](const QVariant &key, const EndPointIdSet &ids) {
        QString line = QStringLiteral("get%1 %2").arg(group).arg(keyText(key));
        TransactionResult result;
        for (const EndPointId id : ids) {
            line += QStringLiteral(" %1").arg(id);
            result.setEndPointResult(id, storedValue(key, id));
        }
        addressSpaceRecord().calls << line;
        return result;
    };
    // A group without a setter gets none here either, so it stays read-only under the recording
    // handlers.
    if (program.setter) {
        handler.setter = [group](const QVariant &key, const EndPointValueMap &values) {
            QString line = QStringLiteral("set%1 %2").arg(group).arg(keyText(key));
            TransactionResult result;
            for (const auto &[id, value] : values) {
                line += QStringLiteral(" %1=%2").arg(id).arg(value.toString());
                result.merge(store(key, id, value));
            }
            addressSpaceRecord().calls << line;
            return result;
        };
    }
    return handler;
}

struct Tables
{
    CollectionTable collections;
    EndPointDescriptorTable descriptors;
    GroupHandlerTable groups;
    PathTree tree;
};

Tables &tables()
{
    // Built once and not deleted, so the tables stay valid until the process ends, whatever order
    // statics are destroyed in.
    static Tables *const built = [] {
        auto *made = new Tables;
        for (const auto &[path, handler] : RemoteApi::collections()) {
            (void)handler;
            made->collections.emplace_back(path,
                                           CollectionHandler{[](QList<QVariant> &keys) {
                                                                 keys << QVariant(0u) << QVariant(1u);
                                                                 return Code::Ok;
                                                             },
                                                             numberKeyFromText, numberKeyToText});
        }
        made->descriptors = endPointDescriptors();
        // An endpoint without a getter or setter of its own still has none afterwards.
        for (auto &[id, descriptor] : made->descriptors) {
            (void)id;
            if (descriptor.getter)
                descriptor.getter = ownGet;
            if (descriptor.setter)
                descriptor.setter = ownSet;
        }
        for (const auto &[group, handler] : groupHandlers())
            made->groups.emplace(group, recordingGroup(handler));
        // Comes after the loop above because it needs the finished collection table.
        buildPathTree(made->tree, endPointPaths(), groupPaths(), made->collections);
        return made;
    }();
    return *built;
}

} // namespace

AddressSpaceRecord &addressSpaceRecord()
{
    static AddressSpaceRecord record;
    return record;
}

QString takeAddressSpaceCalls()
{
    return std::exchange(addressSpaceRecord().calls, {}).join(QStringLiteral(" | "));
}

void installRecordingAddressSpace()
{
    Tables &built = tables();
    installRegistry(enumTypes(), built.descriptors, built.groups, built.tree);
    addressSpaceRecord() = AddressSpaceRecord();
}

} // namespace remote_test

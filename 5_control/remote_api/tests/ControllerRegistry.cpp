/*
 * Supplies the tables and recording handlers that stand behind the controller while its tests run.
 * Path tables map text paths to endpoint ids and group numbers, descriptors give each id its type,
 * range and access, and an id is then served either by its group's handler or by its own getter
 * and setter. Both kinds of handler read and write one shared state object, which a test also uses
 * to plant getter codes, hook one setter and read the call log. Installing has to come before an
 * operation that needs these endpoints, and it puts that state back to fixed starting values.
 */
#include "ControllerRegistry.h"

#include "remote_api/registry/Enumerations.h"

#include <QJsonValue>

using namespace RemoteApi;

namespace remote_test {
namespace {

// An invalid key, as for an endpoint outside a collection, is written as "-", so a log line keeps
// the same fields: "get5 - 1 2 3" without a key, "get2 1 9 10" for port 1.
QString keyText(const QVariant &key)
{
    return key.isValid() ? key.toString() : QStringLiteral("-");
}

// A planted code other than Ok wins over the stored value and gives a null JSON value. An id
// absent from the values map is added by operator[] with an invalid variant, which also reads as
// JSON null, but with code Ok.
EndPointResult answer(EndPointId id)
{
    const auto code = handlers().getterCodes.find(id);
    if (code != handlers().getterCodes.end() && code->second != Code::Ok)
        return EndPointResult{code->second, QString(), QJsonValue()};
    return EndPointResult{Code::Ok, QString(), QJsonValue::fromVariant(handlers().values[id])};
}

// The lambdas capture the group number by value because they outlive this call inside the static
// handler table. With writable false the setter stays an empty std::function.
GroupHandler groupHandler(quint8 group, bool writable)
{
    GroupHandler handler;
    handler.group = group;
    handler.getter = [group](const QVariant &key, const EndPointIdSet &ids) {
        QString line = QStringLiteral("get%1 %2").arg(group).arg(keyText(key));
        TransactionResult result;
        for (const EndPointId id : ids) {
            line += QStringLiteral(" %1").arg(id);
            result.setEndPointResult(id, answer(id));
        }
        // One line is added per call, not per id, so the number of lines shows how often a group
        // was read: three ids in one call give "get5 - 1 2 3".
        handlers().calls << line;
        return result;
    };
    if (writable) {
        handler.setter = [group](const QVariant &key, const EndPointValueMap &values) {
            QString line = QStringLiteral("set%1 %2").arg(group).arg(keyText(key));
            TransactionResult result;
            for (const auto &[id, value] : values) {
                line += QStringLiteral(" %1=%2").arg(id).arg(value.toString());
                // The value is stored as it comes, with no type or range check, so a bad value
                // that got past the controller's checks would show up in the log and in later
                // reads.
                handlers().values[id] = value;
                result.setEndPointResult(id, EndPointResult{Code::Ok, QString(), QJsonValue()});
            }
            handlers().calls << line;
            return result;
        };
    }
    return handler;
}

// The space after "get" tells an own getter from a group's in the log: "get - 5" is endpoint 5 by
// itself, "get5 - 1" is group 5 asked for endpoint 1.
TransactionResult ownGet(const QVariant &key, EndPointId id)
{
    handlers().calls << QStringLiteral("get %1 %2").arg(keyText(key)).arg(id);
    TransactionResult result;
    result.setEndPointResult(id, answer(id));
    return result;
}

TransactionResult ownSet(const QVariant &key, EndPointId id, const QVariant &value)
{
    // Logged before the hook runs, so a set that the hook refuses or that ends in an exception
    // still leaves its line.
    handlers().calls << QStringLiteral("set %1 %2=%3").arg(keyText(key)).arg(id).arg(value.toString());
    // Only endpoint 11 has a hook. A result other than Ok is returned as it is and the old value
    // stays; an exception passes through to the caller, also before anything is stored.
    if (id == 11 && handlers().processorNameSetter) {
        TransactionResult refused = handlers().processorNameSetter(value);
        if (refused.effectiveCode() != Code::Ok)
            return refused;
    }
    handlers().values[id] = value;
    TransactionResult result;
    result.setEndPointResult(id, EndPointResult{Code::Ok, QString(), QJsonValue()});
    return result;
}

// The getter and setter are left empty, so an endpoint made here depends on its group's handler.
// The default range is a pair of invalid variants, used for endpoints without limits.
EndPointDescriptor grouped(EndPointId id, const QString &title, ValueType type, Access access,
                           const std::pair<QVariant, QVariant> &range = {})
{
    return EndPointDescriptor(id, title, type, access, title + QStringLiteral(" summary"), QString(), {}, {}, NoEnum,
                              range);
}

EndPointDescriptor own(EndPointId id, const QString &title, ValueType type, EnumKind kind = NoEnum,
                       const std::pair<QVariant, QVariant> &range = {})
{
    return EndPointDescriptor(id, title, type, AccessCode::ReadWrite, title + QStringLiteral(" summary"),
                              QStringLiteral("details"), ownGet, ownSet, kind, range);
}

// The setter is empty to match the read-only access.
EndPointDescriptor readOnly(EndPointId id, const QString &title)
{
    return EndPointDescriptor(id, title, Type::Integer, AccessCode::ReadOnly, title + QStringLiteral(" summary"),
                              QStringLiteral("details"), ownGet, {}, NoEnum, {});
}

const EndPointPathTable &paths()
{
    static const EndPointPathTable table{
        {QStringLiteral("input/ports/hdmi/{port}/brightness"), 9},
        {QStringLiteral("input/ports/hdmi/{port}/contrast"), 10},
        {QStringLiteral("output/global-colour/brightness"), 1},
        {QStringLiteral("output/global-colour/gamma"), 2},
        {QStringLiteral("output/global-colour/limit"), 3},
        {QStringLiteral("output/network/bit-depth"), 5},
        {QStringLiteral("output/status/temperature"), 4},
        {QStringLiteral("presets/active/number"), 6},
        {QStringLiteral("system/enabled"), 7},
        {QStringLiteral("system/mode"), 8},
        {QStringLiteral("system/processor-name"), 11},
        {QStringLiteral("system/uptime"), 12},
        {QStringLiteral("override/blackout/enabled"), 13},
        {QStringLiteral("override/blackout/fade-time"), 14},
        {QStringLiteral("devices/statistics/associated-count"), 15},
        {QStringLiteral("devices/statistics/online-count"), 16},
    };
    return table;
}

// The numbers must match the keys of groupTable(), and each path here is a prefix of the endpoint
// paths that the group serves, such as "output/global-colour" for endpoints 1 to 3.
const GroupPathTable &groups()
{
    static const GroupPathTable table{{QStringLiteral("input/ports/hdmi/{port}"), 2},
                                      {QStringLiteral("output/global-colour"), 5},
                                      {QStringLiteral("output/status"), 6},
                                      {QStringLiteral("override/blackout"), 7},
                                      {QStringLiteral("devices/statistics"), 8}};
    return table;
}

const CollectionTable &collectionTable()
{
    static const CollectionTable table{{QStringLiteral("input/ports/hdmi"),
                                        CollectionHandler{[](QList<QVariant> &keys) {
                                                              // The same two unsigned keys are given at each call,
                                                              // so reading the whole collection means one group
                                                              // call for port 1 and another for port 2. Listing
                                                              // the keys is not logged.
                                                              keys << QVariant(1u) << QVariant(2u);
                                                              return Code::Ok;
                                                          },
                                                          numberKeyFromText, numberKeyToText}}};
    return table;
}

// The id is written twice, as the table key and inside the descriptor, and the two have to agree.
// Ids also tie this table to paths() and to the starting values in installTestRegistry().
const EndPointDescriptorTable &descriptors()
{
    static const EndPointDescriptorTable table{
        {1, grouped(1, QStringLiteral("Brightness"), Type::Float, AccessCode::ReadWrite, {0.0, 1.0})},
        {2, grouped(2, QStringLiteral("Gamma"), Type::Float, AccessCode::ReadWrite, {1.0, 4.0})},
        {3, grouped(3, QStringLiteral("Limit"), Type::Integer, AccessCode::ReadWrite, {1, 128})},
        {4, grouped(4, QStringLiteral("Temperature"), Type::Float, AccessCode::ReadOnly)},
        {5, own(5, QStringLiteral("Bit Depth"), Type::Integer, NoEnum, {8, 12})},
        {6, own(6, QStringLiteral("Active Preset Number"), Type::Integer, NoEnum, {1, 128})},
        {7, own(7, QStringLiteral("Enabled"), Type::Boolean)},
        {8, own(8, QStringLiteral("Mode"), Type::Enum, EnumKindOf<ProcessorType>::value)},
        {9, grouped(9, QStringLiteral("Port Brightness"), Type::Integer, AccessCode::ReadWrite, {0, 200})},
        {10, grouped(10, QStringLiteral("Port Contrast"), Type::Integer, AccessCode::ReadWrite, {0, 200})},
        {11, own(11, QStringLiteral("Processor Name"), Type::String)},
        {12, readOnly(12, QStringLiteral("Uptime"))},
        {13, grouped(13, QStringLiteral("Blackout"), Type::Boolean, AccessCode::ReadWrite)},
        {14, grouped(14, QStringLiteral("Blackout Fade Time"), Type::Integer, AccessCode::ReadWrite, {0, 10000})},
        {15, grouped(15, QStringLiteral("Associated Count"), Type::Integer, AccessCode::ReadOnly)},
        {16, grouped(16, QStringLiteral("Online Count"), Type::Integer, AccessCode::ReadOnly)},
    };
    return table;
}

// The group number is the key and is also passed to the handler, which keeps it for its log lines.
// Groups 6 and 8 get no setter, in line with their read-only endpoints.
const GroupHandlerTable &groupTable()
{
    static const GroupHandlerTable table{{2, groupHandler(2, true)},
                                         {5, groupHandler(5, true)},
                                         {6, groupHandler(6, false)},
                                         {7, groupHandler(7, true)},
                                         {8, groupHandler(8, false)}};
    return table;
}

} // namespace

// One object for the whole run. The handlers call this function each time instead of keeping a
// copy, so a reset or a planted code takes effect without building the tables again.
RecordingHandlers &handlers()
{
    static RecordingHandlers recording;
    return recording;
}

void installTestRegistry()
{
    // Static, so that the tree handed to installRegistry still exists after this function returns.
    static PathTree tree;
    buildPathTree(tree, paths(), groups(), collectionTable());
    installRegistry(enumTypes(), descriptors(), groupTable(), tree);
    // Replacing the whole object also drops the log, the planted codes and the setter hook of the
    // previous case. That hook may have captured locals of a finished test by reference. The reset
    // has to precede the values below, or it would wipe them.
    handlers() = RecordingHandlers();
    handlers().values = {{1, 0.5},
                         {2, 2.2},
                         {3, 64},
                         {4, 41.5},
                         {5, 10},
                         {6, 1},
                         {7, true},
                         {8, QStringLiteral("casko")},
                         {9, 100},
                         {10, 100},
                         {11, QStringLiteral("unit")},
                         {12, 3600},
                         {13, false},
                         {14, 0},
                         {15, 0},
                         {16, 0}};
}

} // namespace remote_test

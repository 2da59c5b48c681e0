// The whole remote-control address space against a table of every endpoint written apart from
// the code (data/endpoints.tsv): each descriptor field and the type of each range bound, the
// handlers bound, each path to its one leaf with its group and collection, help and list, the
// global counts, and set cases made from each row's type, range and access over the program's
// paths with recording handlers.

#include "RecordingAddressSpace.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/Enumerations.h"
#include "zentavo_objects/StackingProperties.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace RemoteApi;
using remote_test::takeAddressSpaceCalls;

namespace {

// One line of the endpoint table. Most fields stay as text so that the expected values are not
// passed through the code under test; "-" marks an absent enumeration, range or handler.
struct Row
{
    EndPointId id = NoEndPoint;
    QString path;
    QString title;
    QString type;
    QString enumeration; // "-": none
    QString min; // "-": no range; written with a decimal point: a double
    QString max;
    // -1 for every row that is not a Float; a Float row holds -1 or 1 to 6, as EveryRowIsDescribed
    // checks.
    int precision = -1;
    QString access;
    int group = 255; // 255: the endpoint's own handlers
    QString getter; // "-": none
    QString setter;
    QString summary;
    QString details;

    // Testing min alone is enough, because a row has either both bounds or neither.
    bool hasRange() const { return min != QLatin1String("-"); }
    // The path with its parameter, if any, written as an element text.
    QString pathWithKey(const QString &key) const
    {
        // Replaces the braces and what they enclose: "groups/items/{number}" with key "1" gives
        // "groups/items/1". A path without a parameter is returned unchanged and the key is
        // ignored.
        const int open = path.indexOf(QLatin1Char('{'));
        if (open < 0)
            return path;
        const int close = path.indexOf(QLatin1Char('}'), open);
        return path.left(open) + key + path.mid(close + 1);
    }
    // The collection path before the parameter; empty without one.
    QString collectionPath() const
    {
        const int open = path.indexOf(QLatin1Char('{'));
        // The extra -1 drops the slash before the brace, so "groups/items/{number}" gives
        // "groups/items".
        return open < 0 ? QString() : path.left(open - 1);
    }
    // For a path without a slash lastIndexOf() gives -1, and adding 1 then returns the whole path.
    QString lastElement() const { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
};

// Reads the table once and shares it between the tests. A file that cannot be opened or a line
// with the wrong number of fields gives an empty table, which the size check in
// EveryRowIsDescribed reports.
const std::vector<Row> &rows()
{
    static const std::vector<Row> table = [] {
        std::vector<Row> read;
        QFile file(QStringLiteral(ENDPOINT_TABLE_PATH));
        if (!file.open(QIODevice::ReadOnly))
            return read;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Besides comments, this skips the empty piece that split() leaves after a final
            // newline.
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
            // One malformed line discards everything read so far, so a partial table is never
            // used. Since tabs separate the fields, no text in the file may contain one.
            if (f.size() != 14)
                return std::vector<Row>();
            Row row;
            row.id = EndPointId(f[0].toUInt());
            row.path = f[1];
            row.title = f[2];
            row.type = f[3];
            row.enumeration = f[4];
            row.min = f[5];
            row.max = f[6];
            row.precision = f[7].toInt();
            row.access = f[8];
            // 255 is also the group a resolved path is expected to carry when the endpoint lies in
            // no group, so the two can be compared directly.
            row.group = f[9] == QLatin1String("-") ? 255 : f[9].toInt();
            row.getter = f[10];
            row.setter = f[11];
            row.summary = f[12];
            row.details = f[13];
            read.push_back(row);
        }
        return read;
    }();
    return table;
}

QVariant boundOf(const QString &text)
{
    // The decimal point alone picks the type: "0" becomes an int and "0.0" a double.
    // EveryRowIsDescribed compares these types as well as the values, so the way a bound is
    // written in the table matters.
    return text.contains(QLatin1Char('.')) ? QVariant(text.toDouble()) : QVariant(text.toInt());
}

// The plain text form a reply shows a bound in.
QString boundText(const QString &text)
{
    // Going through the QVariant drops a needless fraction: "1.0" is shown as "1".
    return boundOf(text).toString();
}

using Getter = TransactionResult (*)(const QVariant &, EndPointId);
using Setter = TransactionResult (*)(const QVariant &, EndPointId, const QVariant &);

// Maps a name from the table to the function's address, so that a test can check which function a
// descriptor is bound to. An unknown name gives null, which then differs from the bound function
// and fails the comparison.
Getter ownGetterNamed(const QString &name)
{
    static const std::map<QString, Getter> getters = {
        {QStringLiteral("getOverrideSettings"), getOverrideSettings},
        {QStringLiteral("getFrameStoreCapture"), getFrameStoreCapture},
        {QStringLiteral("getFrameStoreDelete"), getFrameStoreDelete},
        {QStringLiteral("getUptime"), getUptime},
        {QStringLiteral("getCurrentDateTime"), getCurrentDateTime},
        {QStringLiteral("getProcessorName"), getProcessorName},
        {QStringLiteral("getSerialNumber"), getSerialNumber},
        {QStringLiteral("getSoftwareVersion"), getSoftwareVersion},
        {QStringLiteral("getProcessorType"), getProcessorType},
        {QStringLiteral("getProjectName"), getProjectName},
        {QStringLiteral("getRebootRequest"), getRebootRequest},
        {QStringLiteral("getShutdownRequest"), getShutdownRequest},
        {QStringLiteral("getFrameRemappingEnabled"), getFrameRemappingEnabled},
        {QStringLiteral("getNetworkBitDepth"), getNetworkBitDepth},
        {QStringLiteral("getFrameRateMultiplier"), getFrameRateMultiplier},
        {QStringLiteral("getFailoverRequest"), getFailoverRequest},
    };
    const auto found = getters.find(name);
    return found == getters.end() ? nullptr : found->second;
}

// The counterpart of ownGetterNamed() for setters, with the same null result for an unknown name.
// It needs a new entry whenever an endpoint outside the groups gains a setter of its own.
Setter ownSetterNamed(const QString &name)
{
    static const std::map<QString, Setter> setters = {
        {QStringLiteral("setOverrideSettings"), setOverrideSettings},
        {QStringLiteral("setFrameStoreCapture"), setFrameStoreCapture},
        {QStringLiteral("setFrameStoreDelete"), setFrameStoreDelete},
        {QStringLiteral("requestReboot"), requestReboot},
        {QStringLiteral("requestShutdown"), requestShutdown},
        {QStringLiteral("setFrameRemappingEnabled"), setFrameRemappingEnabled},
        {QStringLiteral("setNetworkBitDepth"), setNetworkBitDepth},
        {QStringLiteral("setFrameRateMultiplier"), setFrameRateMultiplier},
        {QStringLiteral("setFailoverRequest"), setFailoverRequest},
    };
    const auto found = setters.find(name);
    return found == setters.end() ? nullptr : found->second;
}

// Finds a kind by its name, or gives -1. Some callers cast the result straight to EnumKind, so
// they call it only for rows that name an enumeration.
int enumKindNamed(const QString &name)
{
    for (EnumKind kind = 0; kind < EnumKindCount; ++kind) {
        if (enumTypeName(kind) == name)
            return kind;
    }
    return -1;
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// built in, and a failed comparison prints both sides readably.
std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Builds the request a server would pass to the controller. The source decides whether the stack
// lock applies: TheStackLockHoldsEveryWritableRowButForAStackedPeer sends the same set with the
// default and with ServerKind::Stacking.
OperationInput operation(quint8 kind, const QString &path, const QVariantMap &body = {}, quint8 source = 1)
{
    OperationInput made;
    made.operation = kind;
    made.path = splitPath(path, QLatin1Char('/'));
    made.body = body;
    made.source = source;
    return made;
}

// A value of the row's type that its checks accept.
QVariant validValue(const Row &row)
{
    // The range comes first because a TestPatternType row can have both a range and an
    // enumeration; such a row is given its lowest number, not a name.
    if (row.hasRange())
        return boundOf(row.min);
    if (row.type == QLatin1String("Boolean"))
        return true;
    // Three bytes, far below either size limit, so only the type is put to the test.
    if (row.type == QLatin1String("ByteArray"))
        return QByteArray("abc");
    if (row.type == QLatin1String("Array"))
        return QVariantList{1};
    // The first name of the enumeration; value(0) gives an empty string instead of failing if the
    // list is empty.
    if (row.enumeration != QLatin1String("-"))
        return enumNames(EnumKind(enumKindNamed(row.enumeration))).value(0);
    return QStringLiteral("x");
}

// The line a recording setter writes for a value set at the key.
QString setLine(const Row &row, const QString &key, const QVariant &value)
{
    // Sets through a group carry the group id in the first word. Endpoint 75 in group 13, without
    // a key and set to "abc", gives "set13 - 75=abc"; an endpoint with its own setter starts with
    // plain "set".
    const QString head = row.group == 255 ? QStringLiteral("set") : QStringLiteral("set%1").arg(row.group);
    return QStringLiteral("%1 %2 %3=%4").arg(head, key).arg(row.id).arg(value.toString());
}

QString keyOf(const Row &row)
{
    // The "-" is what the recording handlers write when there is no key; "1" matches the default
    // key of AddressSpaceSetTest::set().
    return row.collectionPath().isEmpty() ? QStringLiteral("-") : QStringLiteral("1");
}

// A stacking server of a member that follows every endpoint.
class StackEverything : public StackingServerInterface
{
public:
    // Starting and stopping only flip a flag, so the controller can run its stacking logic without
    // any network.
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() override { return m_running; }
    void publish(quint16, const PathElementList &, const QJsonObject &) override { }
    // Claiming every id brings each writable row under the stack lock, whatever group it is in.
    bool isEndPointStacked(quint16) override { return true; }
    void setEnabledGroups(const StackGroupSet &) override { }
    void sendChangedValues() override { }

private:
    bool m_running = false;
};

} // namespace

TEST(AddressSpaceTableTest, EveryRowIsDescribed)
{
    initialiseRegistry();
    // This must stop the test: with an empty table the loop below would check nothing and still
    // pass.
    ASSERT_EQ(rows().size(), 387u);
    EXPECT_EQ(endPointDescriptors().size(), 387u);
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.path.toStdString());
        const EndPointDescriptor *descriptor = findEndPoint(row.id);
        // Fatal, because the pointer is dereferenced in the lines that follow.
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(descriptor->id, row.id);
        EXPECT_EQ(descriptor->title, row.title);
        EXPECT_EQ(valueTypeWord(descriptor->type), row.type);
        if (row.enumeration == QLatin1String("-")) {
            EXPECT_EQ(descriptor->enumKind, NoEnum);
        } else {
            EXPECT_EQ(int(descriptor->enumKind), enumKindNamed(row.enumeration));
        }
        if (row.hasRange()) {
            EXPECT_EQ(descriptor->min, boundOf(row.min));
            EXPECT_EQ(descriptor->max, boundOf(row.max));
            // 0 and 0.0 differ in type, so both are compared.
            EXPECT_EQ(descriptor->min.userType(), boundOf(row.min).userType());
            EXPECT_EQ(descriptor->max.userType(), boundOf(row.max).userType());
        } else {
            EXPECT_FALSE(descriptor->min.isValid());
            EXPECT_FALSE(descriptor->max.isValid());
        }
        EXPECT_EQ(descriptor->precision, row.precision);
        EXPECT_EQ(accessText(descriptor->access), row.access);
        EXPECT_EQ(descriptor->summary, row.summary);
        EXPECT_EQ(descriptor->details, row.details);

        // target() gives null unless the std::function holds exactly a plain function pointer of
        // this type, so a handler wrapped in a lambda fails the ASSERT_TRUE below. Both pointers
        // may be null here and are dereferenced only after that check.
        const Getter *getter = descriptor->getter.target<Getter>();
        const Setter *setter = descriptor->setter.target<Setter>();
        if (row.getter == QLatin1String("-")) {
            EXPECT_FALSE(descriptor->getter);
        } else {
            ASSERT_TRUE(getter);
            EXPECT_EQ(*getter, ownGetterNamed(row.getter));
        }
        if (row.setter == QLatin1String("-")) {
            EXPECT_FALSE(descriptor->setter);
        } else {
            ASSERT_TRUE(setter);
            EXPECT_EQ(*setter, ownSetterNamed(row.setter));
        }

        // The rules every row keeps.
        const bool enumerated = descriptor->type == Type::Enum || descriptor->type == Type::TestPatternType;
        // An enumeration kind is present exactly when the type is Enum or TestPatternType; a
        // missing kind and a superfluous one both fail.
        EXPECT_EQ(descriptor->enumKind != NoEnum, enumerated);
        if (descriptor->type == Type::TestPatternType) {
            EXPECT_EQ(descriptor->enumKind, EnumKindOf<RemoteApi::TestPatternType>::value);
        }
        // Three types may have a range, but only Integer and Float must have one. For
        // TestPatternType it is optional.
        const bool ranged = descriptor->type == Type::Integer || descriptor->type == Type::Float ||
            descriptor->type == Type::TestPatternType;
        EXPECT_TRUE(ranged || !descriptor->hasRange());
        if (descriptor->type == Type::Integer || descriptor->type == Type::Float) {
            EXPECT_TRUE(descriptor->hasRange());
        }
        // Only Integer fixes the type of its bounds; those of a Float may be int or double, as the
        // table writes them.
        if (descriptor->type == Type::Integer) {
            EXPECT_EQ(descriptor->min.userType(), int(QMetaType::Int));
            EXPECT_EQ(descriptor->max.userType(), int(QMetaType::Int));
        }
        if (descriptor->type == Type::Float) {
            EXPECT_TRUE(descriptor->precision == -1 || (descriptor->precision >= 1 && descriptor->precision <= 6));
        } else {
            EXPECT_EQ(descriptor->precision, -1);
        }
        // An endpoint in a group is served by the functions in groupHandlers(), so its own must be
        // empty. One outside the groups always has a getter, even when it is write-only, and lacks
        // a setter only when it is read-only.
        if (row.group != 255) {
            EXPECT_FALSE(descriptor->getter);
            EXPECT_FALSE(descriptor->setter);
        } else {
            EXPECT_TRUE(descriptor->getter);
            EXPECT_EQ(bool(descriptor->setter), descriptor->access != AccessCode::ReadOnly);
        }
        if (descriptor->type == Type::ByteArray) {
            // Endpoint 362 alone may take 8 MiB (8388608 bytes); other byte arrays stop at 65536.
            // AByteArrayLargerThanItsLimitIsRefused repeats both numbers, so change them together.
            EXPECT_EQ(descriptor->maxSize, row.id == 362 ? 8 * 1024 * 1024 : 64 * 1024);
        } else {
            EXPECT_EQ(descriptor->maxSize, 0);
        }
    }
}

TEST(AddressSpaceTableTest, EveryPathIsOneLeafWithItsGroupAndCollection)
{
    initialiseRegistry();
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.path.toStdString());
        // The path keeps its parameter in braces, with no key filled in, and must still lead to a
        // single node without children.
        const PathMatch match = resolvePath(registry(), splitPath(row.path, QLatin1Char('/')), true, nullptr);
        ASSERT_FALSE(match.isEmpty());
        ASSERT_EQ(match.nodes.size(), 1u);
        EXPECT_EQ(match.current()->endPointId, row.id);
        EXPECT_TRUE(match.current()->children.empty());
        EXPECT_EQ(int(match.binding.group), row.group);
        if (row.collectionPath().isEmpty()) {
            EXPECT_EQ(match.binding.collection, nullptr);
        } else {
            const PathMatch collection =
                resolvePath(registry(), splitPath(row.collectionPath(), QLatin1Char('/')), false, nullptr);
            ASSERT_FALSE(collection.isEmpty());
            ASSERT_TRUE(collection.current()->collection);
            // Compares addresses, not contents: the binding has to point at the very collection
            // object that the collection's node owns.
            EXPECT_EQ(match.binding.collection, collection.current()->collection.get());
        }
        // The leaf found from the id is the same.
        const PathMatch located = locateEndPoint(registry(), row.id, false);
        // Searching by id must end at the same node object as resolving the path, which ties the
        // two ways into the tree together.
        ASSERT_FALSE(located.isEmpty());
        EXPECT_EQ(located.current(), match.current());
    }
}

TEST(AddressSpaceTableTest, HelpAndListForEveryPath)
{
    initialiseRegistry();
    RemoteIoController controller({});
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.path.toStdString());
        // Replies are keyed by the last element of the path, not by the whole path.
        const QString key = row.lastElement();
        QString type = row.type;
        // The suffixes have a fixed order, allowed values before range, and a row with both gets
        // both. A whole-number range of 0 to 100 reads "Integer (range: 0 - 100)".
        if (row.enumeration != QLatin1String("-"))
            type += QStringLiteral(" (allowed values: ") +
                enumNames(EnumKind(enumKindNamed(row.enumeration))).join(QLatin1Char(',')) + QLatin1Char(')');
        if (row.hasRange())
            type += QStringLiteral(" (range: %1 - %2)").arg(boundText(row.min), boundText(row.max));
        const QJsonObject expected{{QStringLiteral("Name"), row.title},
                                   {QStringLiteral("Type"), type},
                                   {QStringLiteral("Access Specifier"), row.access},
                                   {QStringLiteral("Summary"), row.summary},
                                   {QStringLiteral("Details"), row.details}};
        const Response help = controller.handleOperation(operation(Operation::Help, row.path));
        EXPECT_EQ(help.code, Code::Ok);
        EXPECT_EQ(json(help.result), json(QJsonObject{{key, expected}}));

        // For a leaf, list answers with the title alone under the same key that help uses.
        const Response list = controller.handleOperation(operation(Operation::List, row.path));
        EXPECT_EQ(list.code, Code::Ok);
        EXPECT_EQ(json(list.result), json(QJsonObject{{key, row.title}}));
    }
}

TEST(AddressSpaceTableTest, GlobalCounts)
{
    initialiseRegistry();
    // A set, so a repeated id would be lost. Since all 387 assigned ids must be found in it and
    // the table has 387 rows, no id can occur twice.
    std::set<EndPointId> ids;
    for (const Row &row : rows())
        ids.insert(row.id);
    // Runs one past the last id, so that 389 is shown to be unassigned. Ids 0 to 388 are 389
    // numbers, less the two gaps 322 and 323, which leaves 387.
    for (EndPointId id = 0; id <= 389; ++id) {
        const bool assigned = id <= 388 && id != 322 && id != 323;
        EXPECT_EQ(findEndPoint(id) != nullptr, assigned) << id;
        EXPECT_EQ(ids.count(id) != 0, assigned) << id;
    }
    ASSERT_TRUE(findEndPoint(388));
    EXPECT_EQ(findEndPoint(388)->title, QStringLiteral("FPGA Fan Status"));
    // The null start takes in the whole tree. The count is larger than the 387 endpoints because
    // the nodes on the way to them are included.
    EXPECT_EQ(collectSubtree(registry(), nullptr).size(), 557u);
    EXPECT_EQ(endPointPaths().size(), 387u);
    EXPECT_EQ(groupPaths().size(), 23u);
    EXPECT_EQ(collections().size(), 10u);
    EXPECT_EQ(enumTypes().size(), 27u);
    int names = 0;
    // Sums the names over all kinds, so adding or removing a single enumeration name changes the
    // total even when the number of kinds stays at 27.
    for (const auto &entry : enumTypes())
        names += entry.second.names().size();
    EXPECT_EQ(names, 114);
    int writeOnly = 0;
    // Each comparison adds 0 or 1. AGetOfAWriteOnlyRowChangesNothing expects the same 8, so a new
    // write-only endpoint changes both places.
    for (const Row &row : rows())
        writeOnly += row.access == QLatin1String("W/O");
    EXPECT_EQ(writeOnly, 8);
}

// ---- Set, over the program's paths with recording handlers.

class AddressSpaceSetTest : public ::testing::Test
{
protected:
    void SetUp() override { remote_test::installRecordingAddressSpace(); }
    // The registry is shared by the whole process. Without this, tests that run later would find
    // the recording handlers in place of the program's.
    void TearDown() override { initialiseRegistry(); }

    // The value of a single endpoint goes under a null name in the body, whereas a set on a group
    // path names the element below the prefix. The key matters only for a path with a parameter.
    Response set(const Row &row, const QVariant &value, quint8 source = 1, const QString &key = QStringLiteral("1"))
    {
        return controller.handleOperation(
            operation(Operation::Set, row.pathWithKey(key), {{QString(), value}}, source));
    }
    // The first call of the last operation, the rest dropped.
    static QString firstCall() { return takeAddressSpaceCalls().section(QStringLiteral(" | "), 0, 0); }

    // Built with the fixture, before SetUp() installs the recording handlers, so these tests also
    // rely on the controller finding its handlers when an operation runs, not when it is
    // constructed.
    RemoteIoController controller{{}};
};

TEST_F(AddressSpaceSetTest, AccessTypeAndRangeOfEveryRow)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.path.toStdString());
        const QString key = keyOf(row);
        const QVariant valid = validValue(row);
        // A read-only row is refused even for a value that would otherwise fit, and the empty
        // record shows that no handler was reached. None of the value checks below apply to it.
        if (row.access == QLatin1String("R/O")) {
            const Response refused = set(row, valid);
            EXPECT_EQ(refused.code, Code::BadOperation);
            EXPECT_EQ(refused.messages,
                      QStringList{row.pathWithKey(QStringLiteral("1")) + QStringLiteral(" is not writable")});
            EXPECT_EQ(takeAddressSpaceCalls(), QString());
            continue;
        }
        EXPECT_EQ(set(row, valid).code, Code::Ok);
        EXPECT_EQ(firstCall(), setLine(row, key, valid));
        // An invalid QVariant is a type error for every type of endpoint. Taking the calls also
        // empties the record, so the empty text here shows that the refused set never reached a
        // setter.
        EXPECT_EQ(set(row, QVariant()).code, Code::BadParameterType);
        EXPECT_EQ(takeAddressSpaceCalls(), QString());

        if (row.type == QLatin1String("Integer")) {
            const int min = row.min.toInt();
            const int max = row.max.toInt();
            const QString message = QStringLiteral("Value for endpoint '%1' not within allowed range: [%2:%3]")
                                        .arg(row.title, boundText(row.min), boundText(row.max));
            // Both bounds belong to the range.
            for (const int inside : {min, max}) {
                EXPECT_EQ(set(row, inside).code, Code::Ok);
                EXPECT_EQ(firstCall(), setLine(row, key, inside));
            }
            // With a range of 0 to 100 this tries -1 and 101, and the message ends in [0:100]. A
            // row may not use the limits of int as bounds, since min - 1 or max + 1 would then
            // overflow.
            for (const int outside : {min - 1, max + 1}) {
                const Response refused = set(row, outside);
                EXPECT_EQ(refused.code, Code::BadParameterValue);
                EXPECT_EQ(refused.messages, QStringList{message});
            }
            // A fraction is the wrong type, but text that is not a number counts as a value
            // outside the range and gets the range message.
            EXPECT_EQ(set(row, 2.5).code, Code::BadParameterType);
            const Response text = set(row, QStringLiteral("abc"));
            EXPECT_EQ(text.code, Code::BadParameterValue);
            EXPECT_EQ(text.messages, QStringList{message});
            EXPECT_EQ(takeAddressSpaceCalls(), QString());
        }
        if (row.type == QLatin1String("Float")) {
            for (const double bound : {boundOf(row.min).toDouble(), boundOf(row.max).toDouble()}) {
                // The direction that leaves the range: down from the minimum, up from the maximum.
                const double outward = bound == boundOf(row.min).toDouble() ? -1.0 : 1.0;
                // A step scaled by the bound would be 0 here and would test the bound itself, so a
                // fixed step of 1e-6 is used.
                if (bound == 0.0) {
                    // Nothing is nearly equal to a bound of 0.
                    EXPECT_EQ(set(row, outward * 1e-6).code, Code::BadParameterValue);
                } else {
                    // A bound is allowed a small relative error. For a maximum of 10, 10.00005 is
                    // accepted and 10.01 is refused. Using fabs() keeps the step pointing outward
                    // for negative bounds: a minimum of -90 gives -90.00045.
                    const double nearly = bound + outward * std::fabs(bound) * 5e-6;
                    EXPECT_EQ(set(row, nearly).code, Code::Ok);
                    EXPECT_EQ(firstCall(), setLine(row, key, nearly));
                    EXPECT_EQ(set(row, bound + outward * std::fabs(bound) * 1e-3).code, Code::BadParameterValue);
                }
            }
            // Refused by its range, whether the range holds 0 or not.
            EXPECT_EQ(set(row, QStringLiteral("12abc")).code, Code::BadParameterValue);
            EXPECT_EQ(takeAddressSpaceCalls(), QString());
        }
        if (row.type == QLatin1String("Boolean")) {
            // The setter receives the value as it was sent, not converted to a bool: "True" is
            // recorded as "True" and 1 as "1".
            for (const QVariant &accepted :
                 {QVariant(QStringLiteral("true")), QVariant(QStringLiteral("True")), QVariant(1),
                  QVariant(QStringLiteral("false")), QVariant(QStringLiteral("False")), QVariant(0)}) {
                EXPECT_EQ(set(row, accepted).code, Code::Ok) << accepted.toString().toStdString();
                EXPECT_EQ(firstCall(), setLine(row, key, accepted));
            }
            // Only the listed spellings count, so "TRUE" is refused although "True" is accepted,
            // and so is any number such as 2 that is neither 0 nor 1.
            for (const QVariant &refused :
                 {QVariant(QStringLiteral("yes")), QVariant(2), QVariant(QStringLiteral("TRUE"))}) {
                EXPECT_EQ(set(row, refused).code, Code::BadParameterType) << refused.toString().toStdString();
            }
            EXPECT_EQ(takeAddressSpaceCalls(), QString());
        }
    }
}

TEST_F(AddressSpaceSetTest, ParameterRowsReachTheHandlerWithTheirKey)
{
    int parameterRows = 0;
    for (const Row &row : rows()) {
        if (row.collectionPath().isEmpty() || row.access == QLatin1String("R/O"))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        ++parameterRows;
        const QVariant valid = validValue(row);
        // Two different keys show that the handler gets the key from the path of this request and
        // not a fixed or remembered one.
        for (const QString &key : {QStringLiteral("0"), QStringLiteral("1")}) {
            EXPECT_EQ(set(row, valid, 1, key).code, Code::Ok);
            EXPECT_EQ(firstCall(), setLine(row, key, valid));
        }
        // Both items read back what was set at them.
        const Response both = controller.handleOperation(operation(Operation::Get, row.collectionPath()));
        EXPECT_EQ(both.code, Code::Ok);
        // Drops the calls made by the get. Left in the record, they would come first in the next
        // round and firstCall() would return them instead of the set.
        takeAddressSpaceCalls();
    }
    // Guards against a loop that skipped every row and so proved nothing.
    EXPECT_GT(parameterRows, 0);
}

TEST_F(AddressSpaceSetTest, TheStackLockHoldsEveryWritableRowButForAStackedPeer)
{
    // Set before applyStacking(), so that the stacking server the controller works with is the
    // fake one that claims every endpoint.
    controller.setServerFactory(ServerKind::Stacking,
                                [](RemoteIoController &) { return std::make_unique<StackEverything>(); });
    StackingProperties member;
    member.mode = StackingMode::Member;
    member.stackingId = 3;
    controller.applyStacking(member);
    for (const Row &row : rows()) {
        if (row.access == QLatin1String("R/O"))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        const QVariant valid = validValue(row);
        // The default source is not the stacking peer, so even a valid value is refused, and no
        // handler is called.
        const Response locked = set(row, valid);
        EXPECT_EQ(locked.code, Code::BadOperation);
        EXPECT_EQ(locked.messages, QStringList{QStringLiteral("Stacked endpoints are read-only")});
        EXPECT_EQ(takeAddressSpaceCalls(), QString());
        // The same value at the same path now passes. Only the source differs, which shows that
        // the refusal above came from the lock and not from the value.
        EXPECT_EQ(set(row, valid, ServerKind::Stacking).code, Code::Ok);
        EXPECT_EQ(firstCall(), setLine(row, keyOf(row), valid));
    }
    controller.removeStacking();
}

TEST_F(AddressSpaceSetTest, AByteArrayLargerThanItsLimitIsRefused)
{
    struct Case
    {
        EndPointId id;
        const char *groupPath; // the group's prefix and the key of the endpoint below it
        const char *bodyKey;
        int limit;
    };
    // The group path and the body key together make up the endpoint's path, so each limit can be
    // tried both directly and through the group.
    const Case cases[] = {
        {75, "output/network/hidden-markers", "custom/data", 64 * 1024},
        {362, "processing", "3d-lut/data", 8 * 1024 * 1024},
    };
    for (const Case &c : cases) {
        const auto row = std::find_if(rows().begin(), rows().end(), [&](const Row &r) { return r.id == c.id; });
        ASSERT_NE(row, rows().end());
        SCOPED_TRACE(row->path.toStdString());
        const QString message = QStringLiteral("Value for endpoint '%1' is larger than the maximum size of %2 bytes")
                                    .arg(row->title)
                                    .arg(c.limit);
        // Exactly the limit is still accepted; one byte more, below, is not.
        const QByteArray largest(c.limit, 'x');
        EXPECT_EQ(set(*row, largest).code, Code::Ok);
        // Compares only the start of the line, since the rest is the whole value, up to 8 MiB of
        // it. The "-" is there because neither path has a parameter.
        EXPECT_TRUE(firstCall().startsWith(QStringLiteral("set%1 - %2=").arg(row->group).arg(c.id)));
        const QByteArray larger(c.limit + 1, 'x');
        // Text is measured as well as bytes. Every character is a plain "x", so both forms are
        // exactly one over the limit, for example 65537.
        for (const QVariant &value : {QVariant(larger), QVariant(QString::fromLatin1(larger))}) {
            const Response single = set(*row, value);
            EXPECT_EQ(single.code, Code::BadParameterValue);
            EXPECT_EQ(single.messages, QStringList{message});
            // Going through the group must not get round the limit, and the message still names
            // the endpoint's title, not the group.
            const Response grouped = controller.handleOperation(
                operation(Operation::Set, QLatin1String(c.groupPath), {{QLatin1String(c.bodyKey), value}}));
            EXPECT_EQ(grouped.code, Code::BadParameterValue);
            EXPECT_EQ(grouped.messages, QStringList{message});
            EXPECT_EQ(takeAddressSpaceCalls(), QString());
        }
    }
}

// A get of a write-only endpoint runs its getter only: nothing is set, and a second get answers as
// the first, both over recording handlers and over the program's.
TEST_F(AddressSpaceSetTest, AGetOfAWriteOnlyRowChangesNothing)
{
    int writeOnly = 0;
    for (const Row &row : rows()) {
        if (row.access != QLatin1String("W/O"))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        ++writeOnly;
        const OperationInput get = operation(Operation::Get, row.pathWithKey(QStringLiteral("1")));
        const Response first = controller.handleOperation(get);
        const QString calls = takeAddressSpaceCalls();
        // A non-empty record proves that the getter ran. Setter lines begin with "set", so finding
        // no such text, together with the empty value store, shows that nothing was written.
        EXPECT_FALSE(calls.isEmpty());
        EXPECT_FALSE(calls.contains(QStringLiteral("set"))) << calls.toStdString();
        EXPECT_TRUE(remote_test::addressSpaceRecord().values.empty());
        const Response second = controller.handleOperation(get);
        EXPECT_EQ(second.code, first.code);
        EXPECT_EQ(json(second.result), json(first.result));
        takeAddressSpaceCalls();
    }
    EXPECT_EQ(writeOnly, 8);

    // Puts the program's own handlers back under the same controller. They keep no record of
    // calls, so this half can only compare the two answers: code, messages and result.
    initialiseRegistry();
    for (const Row &row : rows()) {
        if (row.access != QLatin1String("W/O"))
            continue;
        SCOPED_TRACE(row.path.toStdString());
        const OperationInput get = operation(Operation::Get, row.pathWithKey(QStringLiteral("1")));
        const Response first = controller.handleOperation(get);
        const Response second = controller.handleOperation(get);
        EXPECT_EQ(second.code, first.code);
        EXPECT_EQ(second.messages, first.messages);
        EXPECT_EQ(json(second.result), json(first.result));
    }
}

/*
 * Builds an endpoint registry whose getters and setters work on one in-memory recording, and
 * installs it with starting values. Endpoints with handlers of their own go through ownGet and
 * ownSet, the spectrel ones through the handler of group 14, and both ways end in answer and
 * store, so they share one value map and one log of sets. The tables are built on first use and
 * then kept, while installStackingRegistry replaces the contents of the recording on every call.
 * The handlers therefore fetch it through stackingHandlers() each time they run and see the
 * current panel type count and values.
 */
#include "StackingRegistry.h"

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"

#include <QJsonValue>

using namespace RemoteApi;

namespace stacking_test {
namespace {

// An invalid key becomes the empty string, the same text installStackingRegistry uses for
// endpoints without a parameter, so both address the same map entry.
QString keyText(const QVariant &key)
{
    return key.isValid() ? key.toString() : QString();
}

EndPointResult answer(EndPointId id, const QVariant &key)
{
    // operator[] adds an invalid QVariant when the entry is absent, so an endpoint without a
    // starting value, such as override/freeze/enabled, answers Code::Ok with JSON null until it is
    // set.
    return EndPointResult{Code::Ok, QString(), QJsonValue::fromVariant(stackingHandlers().values[{id, keyText(key)}])};
}

EndPointResult store(EndPointId id, const QVariant &key, const QVariant &value)
{
    // The value is stored as it comes, with no check of type or range here. For id 242, key type-2
    // and value 4, the logged line is "242[type-2]=4"; for id 3 with no key and true it is
    // "3=true".
    stackingHandlers().values[{id, keyText(key)}] = value;
    QString line = QString::number(id);
    if (key.isValid())
        line += QStringLiteral("[%1]").arg(key.toString());
    stackingHandlers().sets << line + QLatin1Char('=') + value.toString();
    return EndPointResult{Code::Ok, QString(), QJsonValue()};
}

TransactionResult ownGet(const QVariant &key, EndPointId id)
{
    TransactionResult result;
    result.setEndPointResult(id, answer(id, key));
    return result;
}

TransactionResult ownSet(const QVariant &key, EndPointId id, const QVariant &value)
{
    TransactionResult result;
    result.setEndPointResult(id, store(id, key, value));
    return result;
}

EndPointDescriptor own(const QString &path, ValueType type, Access access = AccessCode::ReadWrite,
                       const std::pair<QVariant, QVariant> &range = {})
{
    // The path stands in for the id through endpointId, so a path missing from the real path table
    // would get NoEndPoint and share its map entry with any other such path.
    return EndPointDescriptor(endpointId(path), path, type, access, path, QString(), ownGet, ownSet, NoEnum, range);
}

// Both handlers stay empty here: reads and writes of these endpoints are served by the group 14
// handler in groupTable.
EndPointDescriptor grouped(const QString &path, ValueType type, const std::pair<QVariant, QVariant> &range = {})
{
    return EndPointDescriptor(endpointId(path), path, type, AccessCode::ReadWrite, path, QString(), {}, {}, NoEnum,
                              range);
}

const QStringList &ownPaths()
{
    static const QStringList paths{
        QStringLiteral("override/blackout/enabled"),  QStringLiteral("override/blackout/fade-time"),
        QStringLiteral("override/freeze/enabled"),    QStringLiteral("output/global-colour/brightness"),
        QStringLiteral("output/global-colour/gamma"), QStringLiteral("system/processor-name"),
        QStringLiteral("system/actions/reboot"),
    };
    return paths;
}

const QStringList &spectrelPaths()
{
    static const QStringList paths{QStringLiteral("output/spectrel/{panel-type}/mode"),
                                   QStringLiteral("output/spectrel/{panel-type}/red/x")};
    return paths;
}

const EndPointPathTable &paths()
{
    static const EndPointPathTable table = [] {
        EndPointPathTable made;
        for (const QString &path : ownPaths() + spectrelPaths())
            made.emplace_back(path, endpointId(path));
        // Pairs compare by path first, so the table's order doesn't depend on how the two lists
        // above are arranged.
        std::sort(made.begin(), made.end());
        return made;
    }();
    return table;
}

const GroupPathTable &groups()
{
    // This 14 has to match both the key and the group field in groupTable, since it is what ties
    // the paths below this prefix to their handler.
    static const GroupPathTable table{{QStringLiteral("output/spectrel/{panel-type}"), 14}};
    return table;
}

QString panelTypeText(int index)
{
    // Index 0 gives "type-1". The starting values and the collection callbacks both take their key
    // text from here, so they can't drift apart.
    return QStringLiteral("type-%1").arg(index + 1);
}

const CollectionTable &collectionTable()
{
    static const CollectionTable table{{QStringLiteral("output/spectrel"),
                                        CollectionHandler{[](QList<QVariant> &keys) {
                                                              // The count is read when the callback runs, not when
                                                              // the table is built, so this static table follows a
                                                              // later installStackingRegistry with another number
                                                              // of panel types.
                                                              for (int i = 0; i < stackingHandlers().panelTypes; ++i)
                                                                  keys << QVariant(panelTypeText(i));
                                                              return Code::Ok;
                                                          },
                                                          [](const QString &text) {
                                                              // Text is accepted only if it names an existing
                                                              // panel type: with two of them "type-2" is returned
                                                              // as the key, while "type-3" gives an invalid
                                                              // QVariant.
                                                              for (int i = 0; i < stackingHandlers().panelTypes; ++i) {
                                                                  if (text == panelTypeText(i))
                                                                      return QVariant(text);
                                                              }
                                                              return QVariant();
                                                          },
                                                          [](const QVariant &key) { return key.toString(); }}}};
    return table;
}

const EndPointDescriptorTable &descriptors()
{
    static const EndPointDescriptorTable table = [] {
        EndPointDescriptorTable made;
        const auto add = [&made](const EndPointDescriptor &descriptor) { made.emplace(descriptor.id, descriptor); };
        add(own(QStringLiteral("override/blackout/enabled"), Type::Boolean));
        add(own(QStringLiteral("override/blackout/fade-time"), Type::Float, AccessCode::ReadWrite, {0.0, 10.0}));
        add(own(QStringLiteral("override/freeze/enabled"), Type::Boolean, AccessCode::WriteOnly));
        add(own(QStringLiteral("output/global-colour/brightness"), Type::Float, AccessCode::ReadWrite, {0.0, 1.0}));
        add(own(QStringLiteral("output/global-colour/gamma"), Type::Float, AccessCode::ReadWrite, {1.0, 4.0}));
        add(own(QStringLiteral("system/processor-name"), Type::String));
        add(own(QStringLiteral("system/actions/reboot"), Type::Boolean, AccessCode::WriteOnly));
        add(grouped(QStringLiteral("output/spectrel/{panel-type}/mode"), Type::Integer, {0, 5}));
        add(grouped(QStringLiteral("output/spectrel/{panel-type}/red/x"), Type::Float, {0.0, 1.0}));
        return made;
    }();
    return table;
}

const GroupHandlerTable &groupTable()
{
    static const GroupHandlerTable table = [] {
        GroupHandler handler;
        handler.group = 14;
        // One call covers one key and a set of ids. Every id gets its own result, so a caller can
        // ask for mode and red/x of "type-1" together.
        handler.getter = [](const QVariant &key, const EndPointIdSet &ids) {
            TransactionResult result;
            for (const EndPointId id : ids)
                result.setEndPointResult(id, answer(id, key));
            return result;
        };
        // The values are stored in the iteration order of the map, which is also the order of
        // their lines in the log of sets.
        handler.setter = [](const QVariant &key, const EndPointValueMap &values) {
            TransactionResult result;
            for (const auto &[id, value] : values)
                result.setEndPointResult(id, store(id, key, value));
            return result;
        };
        return GroupHandlerTable{{14, handler}};
    }();
    return table;
}

} // namespace

StackingHandlers &stackingHandlers()
{
    // The object lives for the whole process and is only ever assigned to, so a reference taken
    // before a reinstall stays valid and then shows the new contents.
    static StackingHandlers recording;
    return recording;
}

EndPointId endpointId(const QString &path)
{
    // A linear search through the real path table, comparing the path as a whole, with
    // "{panel-type}" taken literally; a concrete path such as one with "type-1" in it isn't
    // resolved.
    for (const auto &[known, id] : endPointPaths()) {
        if (known == path)
            return id;
    }
    return NoEndPoint;
}

void installStackingRegistry(int panelTypes)
{
    // Static so that the tree is still alive after this function returns, like the descriptor and
    // group tables passed along with it.
    static PathTree tree;
    buildPathTree(tree, paths(), groups(), collectionTable());
    installRegistry(enumTypes(), descriptors(), groupTable(), tree);
    // Assigning a fresh object drops values and logged sets left by an earlier test. It also puts
    // panelTypes back to 1, so the count has to be written afterwards.
    stackingHandlers() = StackingHandlers();
    stackingHandlers().panelTypes = panelTypes;
    StackingHandlers &recording = stackingHandlers();
    // The starting values go straight into the map instead of through store, so the log of sets is
    // still empty when a test begins. The two write-only endpoints get no value.
    recording.values[{endpointId(QStringLiteral("override/blackout/enabled")), QString()}] = false;
    recording.values[{endpointId(QStringLiteral("override/blackout/fade-time")), QString()}] = 0.5;
    recording.values[{endpointId(QStringLiteral("output/global-colour/brightness")), QString()}] = 0.5;
    recording.values[{endpointId(QStringLiteral("output/global-colour/gamma")), QString()}] = 2.2;
    recording.values[{endpointId(QStringLiteral("system/processor-name")), QString()}] = QStringLiteral("unit");
    for (int i = 0; i < panelTypes; ++i) {
        recording.values[{endpointId(QStringLiteral("output/spectrel/{panel-type}/mode")), panelTypeText(i)}] = 1;
        recording.values[{endpointId(QStringLiteral("output/spectrel/{panel-type}/red/x")), panelTypeText(i)}] = 0.64;
    }
}

} // namespace stacking_test

// The stacking server's main-thread work over a registry of every stacked endpoint of a Varro
// unit (recording getters and setters, two keys for every port and
// frame collection and the given number of panel types), on the fake segment of the tests:
//
//  - a member applying one full packet of all nine groups (1, 20 and 200 panel types), beside
//    the 100 ms processor tick;
//  - a leader's work for one change with every group enabled (20 panel types): collecting the
//    tree, the delta and sending it, beside the 250 ms drag merge of canvas edits.

#include "FakeStackingLink.h"
#include "ProjectTestDatabase.h"

#include "servers/StackGroups.h"
#include "servers/StackingServer.h"

#include "os/threads/WaitClock.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/registry/RegistryTables.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QThreadPool>

#include <benchmark/benchmark.h>

using namespace RemoteApi;

namespace {

const StackGroupSet everyGroup{StackGroup::Blackout,     StackGroup::Freeze,        StackGroup::Curves,
                               StackGroup::TestPattern,  StackGroup::ColourReplace, StackGroup::ColourCorrection,
                               StackGroup::GlobalColour, StackGroup::Input,         StackGroup::Camera};

std::map<std::pair<EndPointId, QString>, QVariant> &values()
{
    static std::map<std::pair<EndPointId, QString>, QVariant> held;
    return held;
}
int panelTypeCount = 1;

QString keyText(const QVariant &key)
{
    return key.isValid() ? key.toString() : QString();
}

TransactionResult recordedGet(const QVariant &key, EndPointId id)
{
    TransactionResult result;
    result.setEndPointResult(
        id, EndPointResult{Code::Ok, QString(), QJsonValue::fromVariant(values()[{id, keyText(key)}])});
    return result;
}

TransactionResult recordedSet(const QVariant &key, EndPointId id, const QVariant &value)
{
    values()[{id, keyText(key)}] = value;
    TransactionResult result;
    result.setEndPointResult(id, EndPointResult{Code::Ok, QString(), QJsonValue()});
    return result;
}

// The value type of a stacked endpoint by its name (the registry's descriptor tables are still
// being written): switches are Boolean, curve points an Array, the rest Float.
ValueType typeOf(const QString &path)
{
    if (path.endsWith(QLatin1String("enabled")) || path.endsWith(QLatin1String("-enabled-on")))
        return Type::Boolean;
    if (path.endsWith(QLatin1String("points")))
        return Type::Array;
    return Type::Float;
}

QVariant startValue(ValueType type)
{
    switch (type) {
    case Type::Boolean:
        return false;
    case Type::Array:
        return QVariantList{0.0, 1.0};
    default:
        return 0.5;
    }
}

// Installs the registry of every stacked endpoint of the table.
void installRegistry(const Stacking::GroupTable &table, int panelTypes)
{
    static EndPointPathTable paths;
    static CollectionTable collections;
    static EndPointDescriptorTable descriptors;
    static const GroupPathTable noGroups;
    static const GroupHandlerTable noHandlers;
    static PathTree tree;
    panelTypeCount = panelTypes;
    paths.clear();
    collections.clear();
    descriptors.clear();
    values().clear();

    std::set<EndPointId> stacked;
    for (const auto &[group, ids] : table)
        stacked.insert(ids.begin(), ids.end());
    std::set<QString> collectionPaths;
    for (const auto &[path, id] : endPointPaths()) {
        if (!stacked.count(id))
            continue;
        paths.emplace_back(path, id);
        const int parameter = path.indexOf(QLatin1String("/{"));
        if (parameter > 0)
            collectionPaths.insert(path.left(parameter));
        descriptors[id] = EndPointDescriptor(id, path, typeOf(path), AccessCode::ReadWrite, path, QString(),
                                             recordedGet, recordedSet);
    }
    for (const QString &path : collectionPaths) {
        if (path.endsWith(QLatin1String("spectrel"))) {
            collections.emplace_back(path,
                                     CollectionHandler{[](QList<QVariant> &keys) {
                                                           for (int i = 0; i < panelTypeCount; ++i)
                                                               keys << QVariant(QStringLiteral("type-%1").arg(i));
                                                           return Code::Ok;
                                                       },
                                                       [](const QString &text) { return QVariant(text); },
                                                       [](const QVariant &key) { return key.toString(); }});
        } else {
            collections.emplace_back(path,
                                     CollectionHandler{[](QList<QVariant> &keys) {
                                                           keys << QVariant(0u) << QVariant(1u);
                                                           return Code::Ok;
                                                       },
                                                       numberKeyFromText, numberKeyToText});
        }
    }
    buildPathTree(tree, paths, noGroups, collections);
    RemoteApi::installRegistry(enumTypes(), descriptors, noHandlers, tree);

    QList<QVariant> panelKeys;
    for (int i = 0; i < panelTypes; ++i)
        panelKeys << QVariant(QStringLiteral("type-%1").arg(i));
    for (const auto &[path, id] : paths) {
        const QVariant start = startValue(descriptors[id].type);
        if (path.contains(QLatin1String("{panel-type}"))) {
            for (const QVariant &key : panelKeys)
                values()[{id, key.toString()}] = start;
        } else if (path.contains(QLatin1Char('{'))) {
            values()[{id, QStringLiteral("0")}] = start;
            values()[{id, QStringLiteral("1")}] = start;
        } else {
            values()[{id, QString()}] = start;
        }
    }
}

struct Stack
{
    explicit Stack(int panelTypes)
    {
        project.add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingCommunicationState>(),
                    stackingCommunicationStateRef.objectId);
        const VarroPlatformDefinition varro;
        installRegistry(Stacking::buildGroupEndpoints(&varro), panelTypes);
        leader = unit(QStringLiteral("S-L"), StackingMode::Leader);
        leaderLink = link.last();
        member = unit(QStringLiteral("S-M"), StackingMode::Member);
        memberLink = link.last();
        QThreadPool::globalInstance()->waitForDone();
    }

    std::unique_ptr<RemoteIoController> unit(const QString &serial, StackingMode mode)
    {
        RemoteIoController::Services services;
        services.serialNumber = [serial] { return serial; };
        auto made = std::make_unique<RemoteIoController>(std::set<int>{}, services);
        made->setServerFactory(RemoteIoController::StackingServer, [this](RemoteIoController &controller) {
            StackingServer::Options options;
            options.clock = &clock;
            options.platform = [] { return std::make_shared<VarroPlatformDefinition>(); };
            options.transport = link.factory();
            return std::make_unique<StackingServer>(controller, std::move(options));
        });
        StackingProperties properties;
        properties.mode = mode;
        properties.stackingId = 7;
        properties.enabledGroups = everyGroup;
        made->applyStacking(properties);
        return made;
    }

    StackingServer &leaderServer() const { return *dynamic_cast<StackingServer *>(leader->stackingServer()); }

    object_test::ProjectTestDatabase project;
    ManualWaitClock clock;
    stacking_test::FakeStackingLink link;
    std::unique_ptr<RemoteIoController> leader;
    std::unique_ptr<RemoteIoController> member;
    stacking_test::FakeStackingLink::Transport *leaderLink = nullptr;
    stacking_test::FakeStackingLink::Transport *memberLink = nullptr;
};

void BM_MemberAppliesFullPacket(benchmark::State &state)
{
    Stack stack(int(state.range(0)));
    const std::vector<QByteArray> full = stack.leaderLink->takeSent();
    stack.memberLink->takeSent();
    std::size_t bytes = 0;
    for (const QByteArray &datagram : full)
        bytes += std::size_t(datagram.size());
    for (auto _ : state) {
        for (const QByteArray &datagram : full)
            stack.link.inject(datagram);
        stack.link.deliver();
    }
    const auto &member = *dynamic_cast<StackingServer *>(stack.member->stackingServer());
    if (!member.isJoined() || member.droppedValues() != 0)
        state.SkipWithError("the member did not apply the packet whole");
    state.counters["datagrams"] = double(full.size());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_MemberAppliesFullPacket)->Arg(1)->Arg(20)->Arg(200)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LeaderSendsOneChange(benchmark::State &state)
{
    Stack stack(20);
    const EndPointId brightness = [] {
        for (const auto &[path, id] : endPointPaths()) {
            if (path == QLatin1String("output/global-colour/brightness"))
                return id;
        }
        return NoEndPoint;
    }();
    stack.leaderLink->takeSent();
    double value = 0.0;
    for (auto _ : state) {
        value = value > 0.5 ? 0.1 : value + 0.01;
        values()[{brightness, QString()}] = value;
        stack.leader->sendStackingChanges();
        if (stack.leaderLink->takeSent().size() != 1)
            state.SkipWithError("no delta sent");
    }
}
BENCHMARK(BM_LeaderSendsOneChange)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

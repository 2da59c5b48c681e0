// One hardware state step of the Varro on the simulated unit: the trunk links read from the
// Ostrel card's copper PHYs, the trunk modes detected from a second of traffic on every trunk and
// the commit of PanelNetworkState, beside the anchor, the card's four channel link queries alone.
// The budget is 1 ms of the main thread.
#include "platform_definitions/HardwareStateUpdateStrategy.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ObjectTransponder.h"
#include "hardware/CoprocessorLink.h"
#include "hardware/Phy88X3220Kit.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "nerin_ioeth/IoEth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr unsigned VarroProductType = 7;

Simulation::UnitOptions varroUnit(const QString &root)
{
    Simulation::UnitOptions options;
    options.productType = VarroProductType;
    options.root = root;
    return options;
}

// The simulated Varro with its card detected and trunks 1 and 3 linked, and the project's
// PanelNetworkState.
struct Varro
{
    Varro() : unit(varroUnit(folder.path())), seams(unit.seams())
    {
        const QString firmware = unit.path("/usr/local/fw/88X3220-FW.hdr");
        QDir().mkpath(QFileInfo(firmware).absolutePath());
        QFile file(firmware);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(64, '\x5A'));
        file.close();
        Hardware::coprocessorLink().startCommsThread();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Hardware::coprocessorLink().isConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        detected =
            IoEth::detectBoard(unit.profile().macTable, IoEth::CardFlag::CopperNo1g | IoEth::CardFlag::NoLinkThread);
        for (uint16_t channel : {1, 3})
            unit.copperPhys().setLink(channel, Hardware::Phy88X3220Speed::Speed10G);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<PanelNetworkState>(definition->trunkCount()),
                     panelNetworkStateRef.objectId);
        strategy = createHardwareStateUpdateStrategy(definition);
    }
    ~Varro()
    {
        IoEth::closeCardHandles();
        Hardware::coprocessorLink().stopCommsThread();
    }

    QTemporaryDir folder;
    Simulation::Unit unit;
    Hardware::ScopedUnitSeams seams;
    object_test::ProjectTestDatabase database;
    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<VarroPlatformDefinition>();
    std::unique_ptr<HardwareStateUpdateStrategy> strategy;
    bool detected = false;
};

// Frames a few milliseconds ago on every output and trunk port, alternately on the switch side
// and the direct side so that every step changes every detected mode.
PortActivity traffic(bool direct)
{
    PortActivity snapshot;
    snapshot.now = PortActivity::monotonicNowNs();
    const qint64 seen = snapshot.now - 5000000;
    for (quint32 trunk = 0; trunk < 4; trunk++) {
        if (direct) {
            snapshot.lastSeenNs[44 + trunk] = seen;
        } else {
            for (quint32 output = trunk * 10; output < trunk * 10 + 10; output++)
                snapshot.lastSeenNs[output] = seen;
            snapshot.lastSeenNs[40 + trunk] = seen;
        }
    }
    return snapshot;
}

void budget(benchmark::State &state, const Varro &varro)
{
    state.counters["budget_ms"] = 1;
    if (!varro.detected)
        state.SkipWithError("the simulated Ostrel card was not detected");
}

void varroStepUnchanged(benchmark::State &state)
{
    Varro varro;
    budget(state, varro);
    const PortActivity activity = traffic(false);
    updateHardwareState(varro.strategy, activity);
    for (auto _ : state)
        updateHardwareState(varro.strategy, activity);
}
BENCHMARK(varroStepUnchanged)->Unit(benchmark::kMicrosecond);

void varroStepWithEveryModeChanging(benchmark::State &state)
{
    Varro varro;
    budget(state, varro);
    const PortActivity activity[] = {traffic(false), traffic(true)};
    Archive::ObjectTransponder transponder(MISC_STATE_ARRAY_ID, panelNetworkStateRef.objectId);
    qint64 commits = 0;
    QObject::connect(&transponder, &Archive::ObjectTransponder::objectChanged, [&commits] { commits++; });
    int next = 0;
    for (auto _ : state) {
        updateHardwareState(varro.strategy, activity[next]);
        next = 1 - next;
    }
    state.counters["commits_per_step"] = double(commits) / double(state.iterations());
}
BENCHMARK(varroStepWithEveryModeChanging)->Unit(benchmark::kMicrosecond);

void channelLinkQueriesAnchor(benchmark::State &state)
{
    Varro varro;
    budget(state, varro);
    for (auto _ : state) {
        for (int channel = 0; channel < 4; channel++)
            benchmark::DoNotOptimize(IoEth::channelLinked(channel));
    }
}
BENCHMARK(channelLinkQueriesAnchor)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The panel topology on the main thread, where every committed change of the panel array passes
// through it before the next interface frame (16 ms): 2,048 panels arriving at once (a project
// opened on a full network) and one panel's change in a model of 2,048 (an announcement), each
// with the string count and string codes the interface asks for next. The anchor is the same
// panels put into a plain map by node address. Topology discovery: one trunk-mode sweep of 200
// probes on its 15 ms timer, nominally 3 s plus the 2 s pause, timed by the wall clock; the anchor
// is the same 200 probes sent back to back.
#include "topology/PanelTopology.h"
#include "topology/TopologyDiscovery.h"

#include "command_helpers/ProjectTemplates.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "os/threads/Clock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int PanelCount = 2048;
constexpr int StringLength = 16;
constexpr FixTemplateKey panelKey{1, 1, 0x0ca1};

// 128 strings of 16 panels over the 40 outputs of four trunks and four sub-ports, each linked to
// the next through its own link address.
Archive::ArrayChange<Panel> fullNetwork()
{
    Archive::ArrayChange<Panel> change;
    for (int id = 0; id < PanelCount; ++id) {
        const int string = id / StringLength;
        const quint64 link = 0x7700000000000000ull + quint64(id + string);
        auto panel = std::make_shared<Panel>(NodeAddress(0x001a2b000000ull << 16 | quint64(id) << 16), panelKey);
        panel->setId(quint32(id));
        panel->portAState = Panel::UpstreamPortBit;
        panel->portANeighbour = NodeAddress(link);
        panel->portBNeighbour = NodeAddress(link + 1);
        panel->interface = Panel::Interface(string % 40, quint8(string / 40));
        change.added.push_back(panel);
    }
    return change;
}

struct Project
{
    Project()
    {
        fixtureTemplate.key = panelKey;
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            return key == panelKey ? &fixtureTemplate : nullptr;
        });
    }
    ~Project() { setLibraryTemplateLookup(nullptr); }

    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), 2048}}};
    FixtureTemplate fixtureTemplate;
};

void budget(benchmark::State &state)
{
    state.counters["frame_ms"] = 16;
}

void BM_PanelTopologyTakes2048PanelsAtOnce(benchmark::State &state)
{
    Project project;
    const Archive::ArrayChange<Panel> change = fullNetwork();
    const auto platform = std::make_shared<VarroPlatformDefinition>();
    for (auto _ : state) {
        auto topology = std::make_unique<PanelTopology>();
        topology->setPlatformDefinition(platform);
        topology->applyPanelChanges(change);
        benchmark::DoNotOptimize(topology->stringCount());
        benchmark::DoNotOptimize(topology->getStringCodes(false).size());
        state.PauseTiming();
        topology.reset();
        state.ResumeTiming();
    }
    budget(state);
}
BENCHMARK(BM_PanelTopologyTakes2048PanelsAtOnce)->Unit(benchmark::kMillisecond);

void BM_PanelTopologyOneChangeIn2048(benchmark::State &state)
{
    Project project;
    const Archive::ArrayChange<Panel> change = fullNetwork();
    PanelTopology topology;
    topology.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    topology.applyPanelChanges(change);
    topology.getStringCodes(false);
    // A panel in the middle of a string falls below the firmware minimum and back.
    std::shared_ptr<const Panel> before = change.added[PanelCount / 2 + StringLength / 2];
    auto faulty = std::make_shared<Panel>(*before);
    faulty->flags |= Panel::FaultyFirmwareFlag;
    std::shared_ptr<const Panel> after = faulty;
    for (auto _ : state) {
        Archive::ArrayChange<Panel> one;
        one.changed.push_back({before->id(), before, after});
        topology.applyPanelChanges(one);
        benchmark::DoNotOptimize(topology.stringCount());
        benchmark::DoNotOptimize(topology.getStringCodes(false).size());
        std::swap(before, after);
    }
    budget(state);
}
BENCHMARK(BM_PanelTopologyOneChangeIn2048)->Unit(benchmark::kMicrosecond);

// The anchor: the same panels in a plain map by node address.
void BM_Anchor_2048PanelsIntoAMap(benchmark::State &state)
{
    const Archive::ArrayChange<Panel> change = fullNetwork();
    for (auto _ : state) {
        std::map<quint64, std::shared_ptr<const Panel>> byAddress;
        for (const auto &panel : change.added)
            byAddress.emplace(panel->nodeAddress.value, panel);
        benchmark::DoNotOptimize(byAddress.size());
    }
    budget(state);
}
BENCHMARK(BM_Anchor_2048PanelsIntoAMap)->Unit(benchmark::kMillisecond);

class NullChannel : public TopologyFrameChannel
{
public:
    bool sendFrame(const MacAddress &, const Panel::Interface &, const quint8 *frame, int length) override
    {
        benchmark::DoNotOptimize(frame[length - 1]);
        ++sent;
        return true;
    }
    void setTopologyHandler(TopologyHandler, void *) override { }

    int sent = 0;
};

TopologyPortTable trunkCard()
{
    TopologyPortTable table;
    table.boardType = TopologyDiscovery::TrunkBoard;
    return table;
}

// One sweep on the real timer and clock: the probes, then the pause, until the next sweep's first
// probe. Wall-clock time, one iteration.
void BM_TopologyTrunkSweepOnItsTimer(benchmark::State &state)
{
    Project project;
    for (auto _ : state) {
        NullChannel channel;
        TopologyDiscovery discovery(&channel, std::make_shared<VarroPlatformDefinition>(), trunkCard(), monotonicMs);
        QElapsedTimer clock;
        clock.start();
        discovery.start(0);
        // The event loop sleeps between the probes; a 1 ms watcher notes the end of the sweep and
        // the first probe of the next one.
        qint64 sweepMs = -1;
        QEventLoop loop;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (sweepMs < 0 && !discovery.isProbing())
                sweepMs = clock.elapsed();
            if ((sweepMs >= 0 && discovery.isProbing()) || clock.elapsed() > 10000)
                loop.quit();
        });
        watcher.start(1);
        loop.exec();
        const qint64 totalMs = clock.elapsed();
        state.SetIterationTime(double(totalMs) / 1000.0);
        state.counters["probes"] = channel.sent - 1;
        state.counters["sweep_s"] = double(sweepMs) / 1000.0;
        state.counters["sweep_nominal_s"] = TopologyDiscovery::SweepMs / 1000.0;
        state.counters["total_s"] = double(totalMs) / 1000.0;
        state.counters["total_nominal_s"] = (TopologyDiscovery::SweepMs + TopologyDiscovery::PauseMs) / 1000.0;
    }
}
BENCHMARK(BM_TopologyTrunkSweepOnItsTimer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor: the same 200 probes built and sent back to back.
void BM_Anchor_TrunkSweepUnpaced(benchmark::State &state)
{
    NullChannel channel;
    TopologyDiscovery discovery(&channel, std::make_shared<VarroPlatformDefinition>(), trunkCard(),
                                [] { return quint64(0); });
    for (auto _ : state) {
        discovery.start(0);
        while (discovery.isProbing())
            discovery.onTimer();
    }
    state.counters["probes_per_sweep"] = 200;
}
BENCHMARK(BM_Anchor_TrunkSweepUnpaced)->Unit(benchmark::kMicrosecond);

} // namespace

// The discovered-panels browser while 2,200 devices are discovered: the topology changes once per
// device, and the browser on a strings page rebuilds (goal: at most one rebuild per event-loop
// pass, each within a 16 ms frame). Figures: one pass of 2,200 changes with its rebuilds per pass
// and per second, one rebuild of the strings page of 110 strings of 20 devices, and one of the
// devices page of a single string of 2,200 devices, each painted.

#include "widgets/devices/DiscoveredPanelsWidget.h"
#include "widgets/tests/FakeDiscoveredPanelsNetwork.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 BenchDevices = 2200;
constexpr quint32 BenchDevicesPerString = 20;

struct DiscoveredPanelsBench
{
    DiscoveredPanelsBench()
    {
        network.platformOutputs = 1;
        auto &strings = network.strings[0];
        for (quint32 root = 0; root < BenchDevices; root += BenchDevicesPerString) {
            DiscoveredPanelsNetwork::StringRecord record;
            record.rootId = root;
            record.fixtureCount = BenchDevicesPerString;
            record.typeName = QStringLiteral("Tile");
            strings.push_back(record);
            network.codes[root] = quint16(root / BenchDevicesPerString + 1);
            network.stringColours[root] = QColor::fromHsvF(double(root) / BenchDevices, 1.0, 1.0);
        }
        auto &chain = network.chains[BenchDevices];
        for (quint32 device = 0; device < BenchDevices; ++device) {
            chain.devices.push_back(BenchDevices + device);
            network.devices[BenchDevices + device] = {true, true, QString(), QStringLiteral("Tile"), QString(), 0};
        }
        browser = std::make_unique<DiscoveredPanelsWidget>(network);
        browser->resize(1920, 200);
        browser->show();
        QApplication::processEvents();
    }

    int rebuilds(const QString &call)
    {
        const int count = network.calls.count(call);
        network.calls.clear();
        return count;
    }

    FakeDiscoveredPanelsNetwork network;
    std::unique_ptr<DiscoveredPanelsWidget> browser;
};

void discoveredPanelsDiscoveryPass(benchmark::State &state)
{
    DiscoveredPanelsBench bench;
    const QString rebuild = QStringLiteral("highlightStrings 0");
    bench.rebuilds(rebuild);
    int total = 0;
    for (auto _ : state) {
        for (quint32 device = 0; device < BenchDevices; ++device)
            emit bench.network.topologyChanged();
        QApplication::processEvents();
        total += bench.rebuilds(rebuild);
    }
    state.counters["rebuildsPerPass"] = double(total) / double(state.iterations());
    state.counters["rebuildsPerSecond"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}

void discoveredPanelsStringsRebuild(benchmark::State &state)
{
    DiscoveredPanelsBench bench;
    for (auto _ : state) {
        bench.browser->rebuildPage();
        bench.browser->repaint();
        QApplication::processEvents();
    }
    state.counters["chips"] = double(bench.browser->chips().count());
}

void discoveredPanelsDevicesRebuild(benchmark::State &state)
{
    DiscoveredPanelsBench bench;
    bench.browser->navigateTo(DiscoveredPanelPageData::rootNodes(BenchDevices, 0));
    bench.browser->rebuildPage();
    QApplication::processEvents();
    for (auto _ : state) {
        bench.browser->rebuildPage();
        bench.browser->repaint();
        QApplication::processEvents();
    }
    state.counters["chips"] = double(bench.browser->chips().count());
}

} // namespace

BENCHMARK(discoveredPanelsDiscoveryPass)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(discoveredPanelsStringsRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(discoveredPanelsDevicesRebuild)->UseRealTime()->Unit(benchmark::kMillisecond);

// One topology corrections check over 2,048 panels in 16 strings of 128, every fixture associated
// with its panel except an exchanged pair in one string, beside one 16 ms frame and the check's
// one-second timer (goal: under 10 ms). The program counts the bytes it holds on the heap, and the
// check reports the highest count above what was held when it began (peakKiB), so that the bound
// on the alignment tables shows.
#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "appengine/tools/TopologyCheck.h"
#include "appengine/tools/TopologyCorrections.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>

namespace {

std::atomic<size_t> heldBytes{0};
std::atomic<size_t> peakBytes{0};

void noteAllocation(size_t size)
{
    const size_t now = heldBytes.fetch_add(size) + size;
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) { }
}

} // namespace

// Each block carries its size in front, so that delete can count it back.
void *operator new(size_t size)
{
    auto *block = static_cast<size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    noteAllocation(size);
    return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
}

void operator delete(void *pointer) noexcept
{
    if (!pointer)
        return;
    auto *block = reinterpret_cast<size_t *>(static_cast<char *>(pointer) - sizeof(std::max_align_t));
    heldBytes.fetch_sub(*block);
    std::free(block);
}

void operator delete(void *pointer, size_t) noexcept
{
    operator delete(pointer);
}

namespace {

constexpr int Strings = 16;
constexpr int PanelsPerString = 128;

quint64 panelAddress(int string, int position)
{
    return (quint64(0x0A0000 + string * PanelsPerString + position) << 16);
}

TopologyCheck::Inputs benchInputs()
{
    using namespace TopologyCheck;
    Inputs inputs;
    auto fixtureOf = std::make_shared<std::map<quint64, quint32>>();
    for (int string = 0; string < Strings; ++string) {
        FixtureChain chain;
        DiscoveredChain discovered;
        for (int position = 0; position < PanelsPerString; ++position) {
            const quint32 fixtureId = quint32(string * PanelsPerString + position);
            const quint64 address = panelAddress(string, position);
            chain.nodes.push_back({fixtureId, FixTemplateKey(1, 3, 0x1A2), address});
            (*fixtureOf)[address] = fixtureId;
            // String 7 has two panels exchanged on the network.
            int devicePosition = position;
            if (string == 7 && (position == 60 || position == 61))
                devicePosition = 121 - position;
            discovered.devices.push_back({panelAddress(string, devicePosition), FixTemplateKey(1, 3, 0x1A2), 0});
        }
        inputs.fixtureChains.push_back(std::move(chain));
        inputs.discoveredChains.push_back(std::move(discovered));
    }
    inputs.upstreamLinkIndex = [](quint32) { return MainLink; };
    inputs.fixtureOfNode = [fixtureOf](quint64 address) {
        const auto found = fixtureOf->find(address);
        return found == fixtureOf->end() ? NoFixture : found->second;
    };
    inputs.portCount = [](quint32) -> quint16 { return 0; };
    return inputs;
}

void BM_TopologyCheck2048Panels(benchmark::State &state)
{
    const TopologyCheck::Inputs inputs = benchInputs();
    TopologyCorrections topology;
    AssociationCorrections association;
    RootNodeConfigurationCorrections rootNodes;
    std::set<quint32> reported;
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = heldBytes.load();
        peakBytes.store(before);
        TopologyCheck::run(inputs, {topology, association, rootNodes}, reported);
        peak = std::max(peak, peakBytes.load() - before);
    }
    state.counters["peakKiB"] = double(peak) / 1024.0;
    state.counters["linksToRemove"] = double(topology.linksToRemove().size());
}
BENCHMARK(BM_TopologyCheck2048Panels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame16ms(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(0.016);
}
BENCHMARK(BM_Frame16ms)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_CheckTimerSecond(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0);
}
BENCHMARK(BM_CheckTimerSecond)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

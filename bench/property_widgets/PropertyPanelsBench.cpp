// The fixture and group panels, shown, over a fake model with a value for every property: one
// full refresh (every value and flag read and shown), and one burst of valueChanged of every
// property, as after a change of the selection.

#include "property_widgets/FixturePropertiesWidget.h"
#include "property_widgets/GroupPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include <QColor>
#include <QSize>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

namespace {

using panel_testing::PanelRig;

// Alternates between two values per property, so that every update changes what is shown.
template<typename Panel> struct PanelBench
{
    // Members are set up in declaration order, so the rig exists before the body fills its model
    // and builds the panel on its configuration.
    PanelBench(int id, std::map<int, QVariant> first, std::map<int, QVariant> second)
        : rig(id), values{std::move(first), std::move(second)}
    {
        // The first set goes in before the panel is made, so whatever the panel reads while being
        // built and shown belongs to round 0.
        rig.model.values = values[0];
        panel = std::make_unique<Panel>(rig.configuration);
        panel->resize(420, 480);
        panel->show();
    }
    // Swaps the whole set in the model without announcing it: the panel learns of the new values
    // only through the refreshProperties or emitValueChanged that the caller issues afterwards.
    void next()
    {
        // Goes 0, 1, 0 and so on; the constructor leaves set 0 in place, so the first call already
        // brings in different values.
        round = 1 - round;
        rig.model.values = values[round];
        // Drops what the model recorded in the previous round, so the records do not pile up over
        // a long run.
        rig.model.clearRecords();
    }

    PanelRig rig;
    // Both sets need the same keys, as assigning one replaces the model's whole map and a key
    // missing from it would lose its value.
    std::map<int, QVariant> values[2];
    // Declared after the rig and so destroyed before it, while the configuration and model it was
    // built on still exist.
    std::unique_ptr<Panel> panel;
    int round = 0;
};

PanelBench<FixturePropertiesWidget> fixtureBench()
{
    // Returned as a temporary, which C++17 constructs directly in the caller's variable; the
    // unique_ptr member rules out a copy.
    return PanelBench<FixturePropertiesWidget>(1,
                                               {{0, QStringLiteral("Acme")},
                                                {1, QStringLiteral("Tile 500")},
                                                {2, QSize(128, 64)},
                                                {3, 60.0},
                                                {4, 4294967295u},
                                                {5, 10.0},
                                                {6, 20.0},
                                                {7, 30.0},
                                                {8, false}},
                                               {{0, QStringLiteral("Other")},
                                                {1, QStringLiteral("Tile 250")},
                                                {2, QSize(64, 64)},
                                                {3, 120.0},
                                                {4, 4294967294u},
                                                {5, 11.0},
                                                {6, 21.0},
                                                {7, 31.0},
                                                {8, true}});
}

PanelBench<GroupPropertiesWidget> groupBench()
{
    // Key 7 is in neither set, so a burst here sends eight signals against nine for the fixture
    // panel.
    return PanelBench<GroupPropertiesWidget>(2,
                                             {{0, QStringLiteral("Truss")},
                                              {1, QColor(10, 20, 30)},
                                              {2, 1.0},
                                              {3, 2.0},
                                              {4, 30.0},
                                              {5, 4.0},
                                              {6, 5.0},
                                              {8, false}},
                                             {{0, QStringLiteral("Stage")},
                                              {1, QColor(30, 20, 10)},
                                              {2, 1.5},
                                              {3, 2.5},
                                              {4, 60.0},
                                              {5, 4.5},
                                              {6, 5.5},
                                              {8, true}});
}

template<typename Bench> void refresh(benchmark::State &state, Bench &bench)
{
    for (auto _ : state) {
        // The swap is kept out of the measured time, which leaves refreshProperties alone.
        state.PauseTiming();
        bench.next();
        state.ResumeTiming();
        bench.panel->refreshProperties();
    }
}

template<typename Bench> void valueBurst(benchmark::State &state, Bench &bench)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench.next();
        state.ResumeTiming();
        // The complete set is in the model before the first signal, so a handler that reads
        // another property already gets its new value. Keys go out in ascending order, the order
        // of std::map.
        for (const auto &entry : bench.values[bench.round])
            bench.rig.model.emitValueChanged(entry.first);
    }
}

void fixtureRefresh(benchmark::State &state)
{
    // Built before the loop, so making and first showing the panel is not timed.
    auto bench = fixtureBench();
    refresh(state, bench);
}
void fixtureValueBurst(benchmark::State &state)
{
    auto bench = fixtureBench();
    valueBurst(state, bench);
}
void groupRefresh(benchmark::State &state)
{
    auto bench = groupBench();
    refresh(state, bench);
}
void groupValueBurst(benchmark::State &state)
{
    auto bench = groupBench();
    valueBurst(state, bench);
}

// Registration only stores the function; the widgets are made when it runs, as Qt needs a
// QApplication before any widget.
BENCHMARK(fixtureRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(fixtureValueBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(groupRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(groupValueBurst)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

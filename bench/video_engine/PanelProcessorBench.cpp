// The panel processor base with a 2200-fixture project, every fixture configured on one of eight
// outputs: an engine tick with nothing changed (nothing committed, nothing queued), a tick after
// one fixture moved (its handler, the canvas writes and the flush), and the full rebuild the
// engine thread runs at start. The budget is the engine's 40 ms tick; beside them, the walk over
// the committed fixtures that any rebuild makes.

#include "video_engine/PanelProcessor.h"
#include "video_engine/tests/FixtureProject.h"
#include "video_engine/tests/InertPanelProcessor.h"

#include "archive/ObjectIterator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr quint32 FixtureCount = 2200;

struct Project : FixtureProject
{
    Project() : FixtureProject(FixtureCount) { }
};

void panelTickUnchanged(benchmark::State &state)
{
    Project project;
    InertPanelProcessor processor;
    processor.rebuild([&processor](SharedParameterWriteList) { ++processor.batches; });
    qint64 now = 1000;
    processor.tick(now, project.preset()); // the first tick flushes the rebuild's writes
    for (auto _ : state)
        processor.tick(now += 40, project.preset());
}
BENCHMARK(panelTickUnchanged)->Unit(benchmark::kMicrosecond);

void panelTickAfterOneFixtureMoved(benchmark::State &state)
{
    Project project;
    InertPanelProcessor processor;
    processor.rebuild([&processor](SharedParameterWriteList) { ++processor.batches; });
    qint64 now = 1000;
    processor.tick(now, project.preset());
    for (auto _ : state) {
        state.PauseTiming();
        const Archive::ArrayChangeSignal moved = project.moveFixture();
        now += 120; // past the write interval, so each tick flushes
        state.ResumeTiming();
        processor.onFixtureArrayChange(moved);
        processor.tick(now, project.preset());
    }
}
BENCHMARK(panelTickAfterOneFixtureMoved)->Unit(benchmark::kMicrosecond);

void panelRebuild(benchmark::State &state)
{
    Project project;
    InertPanelProcessor processor;
    for (auto _ : state) {
        processor.rebuild([&processor](SharedParameterWriteList) { ++processor.batches; });
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(panelRebuild)->Unit(benchmark::kMillisecond);

// The anchor: walking the committed fixtures once.
void fixtureArrayWalk(benchmark::State &state)
{
    Project project;
    for (auto _ : state) {
        double sum = 0.0;
        Archive::ObjectIterator<Fixture> it(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (it.next())
            sum += it.object()->position.x();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(fixtureArrayWalk)->Unit(benchmark::kMicrosecond);

} // namespace

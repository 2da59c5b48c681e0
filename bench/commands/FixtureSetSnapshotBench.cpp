// FixtureSetSnapshot::remove and restore of 2,200 fixtures in 200 groups, with 129 presets that
// carry the groups' gains and placements and gains of their own for every tenth fixture, each in
// one committed command step; beside loading the same project from its binary file. Goal: each
// well under one second.
#include "FixtureBenchProject.h"

#include "command_helpers/FixtureSetSnapshot.h"
#include "command_helpers/StepCommitActions.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace fixture_set_snapshot_bench {

constexpr quint32 FixtureCount = 2200;

using FixtureProject = fixture_bench::FixtureProject;

// One command step: its transaction and what it leaves for after the commit.
void step(const std::function<void()> &apply)
{
    StepCommitActions commitActions;
    Archive::EditTransaction transaction;
    apply();
    transaction.commit();
    commitActions.run();
}

void BM_RemoveFixtureSet2200(benchmark::State &state)
{
    FixtureProject project;
    FixtureSetSnapshot snapshot;
    for (auto _ : state) {
        step([&] { FixtureSetSnapshot::remove(project.fixtures, snapshot); });
        state.PauseTiming();
        step([&] { FixtureSetSnapshot::restore(snapshot); });
        state.ResumeTiming();
    }
    state.counters["fixtures"] = FixtureCount;
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_RemoveFixtureSet2200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreFixtureSet2200(benchmark::State &state)
{
    FixtureProject project;
    FixtureSetSnapshot snapshot;
    for (auto _ : state) {
        state.PauseTiming();
        step([&] { FixtureSetSnapshot::remove(project.fixtures, snapshot); });
        state.ResumeTiming();
        step([&] { FixtureSetSnapshot::restore(snapshot); });
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != FixtureCount)
        state.SkipWithError("the restore lost fixtures");
    state.counters["fixtures"] = FixtureCount;
    state.counters["goal_ms"] = 1000;
}
BENCHMARK(BM_RestoreFixtureSet2200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same project read back from its file.
void BM_LoadTheSameFixturesFromTheFile(benchmark::State &state)
{
    FixtureProject project;
    for (auto _ : state) {
        state.PauseTiming();
        Archive::clearDatabase(project.id);
        state.ResumeTiming();
        project.attach(true);
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != FixtureCount)
        state.SkipWithError("the load lost fixtures");
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_LoadTheSameFixturesFromTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace fixture_set_snapshot_bench

// DeleteFixturesCommand over all 2,200 fixtures (200 groups emptied, 129 presets with the groups'
// gains and placements and gains of their own for every tenth fixture) and its undo, each one step
// through the undo stack; and the start of a copy drag of 100 groups with 1,000 fixtures
// (duplicateGroups; 1,000 because the project limit of 2,000 fixtures leaves room for no more
// copies). Anchor: loading the 2,200-fixture project from its file. Goal: each under
// that load time, and under 200 ms.
#include "FixtureBenchProject.h"

#include "commands/FixtureDeletionCommands.h"
#include "commands/GroupCopyCommands.h"

#include "archive/Archive.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace fixture_deletion_bench {

using fixture_bench::FixtureProject;

// The command pushed and redone by the stack, as the executor does after prepare.
void pushDeletion(QUndoStack &stack, const Bitvector &fixtures)
{
    auto command = std::make_unique<DeleteFixturesCommand>(fixtures);
    if (command->prepare())
        stack.push(command.release());
}

void BM_DeleteFixturesCommand2200(benchmark::State &state)
{
    FixtureProject project;
    QUndoStack stack;
    for (auto _ : state) {
        pushDeletion(stack, project.fixtures);
        state.PauseTiming();
        stack.undo();
        stack.clear();
        state.ResumeTiming();
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != 2200)
        state.SkipWithError("the undo lost fixtures");
    state.counters["fixtures"] = 2200;
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_DeleteFixturesCommand2200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoDeleteFixturesCommand2200(benchmark::State &state)
{
    FixtureProject project;
    QUndoStack stack;
    for (auto _ : state) {
        state.PauseTiming();
        pushDeletion(stack, project.fixtures);
        state.ResumeTiming();
        stack.undo();
        state.PauseTiming();
        stack.clear();
        state.ResumeTiming();
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != 2200)
        state.SkipWithError("the undo lost fixtures");
    state.counters["fixtures"] = 2200;
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_UndoDeleteFixturesCommand2200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The copies are taken away again by the finished drag's command and its undo, outside the timing.
void BM_DuplicateGroups100With1000Fixtures(benchmark::State &state)
{
    FixtureProject project(1000, 100);
    QUndoStack stack;
    for (auto _ : state) {
        int primary = 0;
        const CopyResult copies = duplicateGroups(project.groups, primary);
        state.PauseTiming();
        if (!copies) {
            state.SkipWithError(qUtf8Printable(copies.error()));
            break;
        }
        stack.push(new DuplicateGroupsCommand(copies.value(), QPointF()));
        stack.undo();
        stack.clear();
        state.ResumeTiming();
    }
    if (Archive::objectCount(FIXTURE_ARRAY_ID, project.id) != 1000)
        state.SkipWithError("the copies were not all taken away");
    state.counters["groups"] = 100;
    state.counters["fixtures"] = 1000;
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_DuplicateGroups100With1000Fixtures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace fixture_deletion_bench

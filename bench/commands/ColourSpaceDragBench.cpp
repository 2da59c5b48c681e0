// One merged step of a colour-target drag, the way the colour-space property panels push one
// command per mouse move: a red x edit over 16 video inputs and over 128 fixture types in use
// (construct, prepare, redo with its commit, the merge into the command on top), against the
// 40 ms engine tick and a 16 ms frame; goal under 2 ms per step. The anchor is the same 128
// output entries written in one plain edit transaction. And 1,000 merged steps of the input drag:
// the undo entries left and the growth of resident memory over the last 900 of them; goal one
// entry and no growth.
#include "commands/CommandExecutor.h"
#include "commands/InputColourSpaceCommands.h"
#include "commands/OutputColourSpaceCommands.h"

#include "bench/commands/ResidentMemory.h"

#include "zentavo_objects/FixtureTemplateState.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace colour_space_drag_bench {
namespace {

constexpr int TemplateCount = 128;

void budgets(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
    state.counters["frame_ms"] = 16;
    state.counters["goal_ms"] = 2;
}

// The current preset with an entry for each of 16 inputs (eight HDMI, four SDI, four DVI) and for
// each of 128 fixture types, all of which the project's fixtures use.
struct ColourSpaceProject
{
    ColourSpaceProject()
    {
        auto spectrel = std::make_unique<SpectrelPreset>();
        for (quint8 index = 0; index < 8; ++index)
            inputs.insert(VideoInputKey{VideoInputKey::Hdmi, index});
        for (quint8 index = 0; index < 4; ++index) {
            inputs.insert(VideoInputKey{VideoInputKey::Sdi, index});
            inputs.insert(VideoInputKey{VideoInputKey::Dvi, index});
        }
        for (const VideoInputKey &input : inputs)
            spectrel->setInput(input, Spectrel::defaultInputTargets());
        auto tracker = std::make_unique<FixtureUsageTracker>();
        for (int n = 0; n < TemplateCount; ++n) {
            const FixTemplateKey key(quint8(n), 1, 0x1A2);
            templates.insert(key);
            spectrel->setOutput(key, Spectrel::defaultOutputTargets());
            FixtureTemplateState state(key);
            state.setId(Archive::ObjectId(n));
            tracker->setTemplateIndex(state);
        }
        auto preset = std::make_unique<Preset>();
        preset->setSpectrelPreset(spectrel);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
        CommandExecutor::setInstance(&executor);
    }
    ~ColourSpaceProject()
    {
        stack.clear();
        CommandExecutor::setInstance(nullptr);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    VideoInputKeys inputs;
    FixTemplateKeys templates;
};

// A red x along the drag, never the same twice in a row.
double dragX(int step)
{
    return 0.60 + (step % 100) / 1000.0;
}

void BM_InputRedXDragStepOver16Inputs(benchmark::State &state)
{
    ColourSpaceProject project;
    int step = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetInputColourSpaceRedTargetXCommand>(project.inputs, dragX(++step));
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_InputRedXDragStepOver16Inputs)->Unit(benchmark::kMillisecond);

void BM_OutputRedXDragStepOver128Templates(benchmark::State &state)
{
    ColourSpaceProject project;
    int step = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetOutputColourSpaceRedTargetXCommand>(project.templates, dragX(++step));
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_OutputRedXDragStepOver128Templates)->Unit(benchmark::kMillisecond);

// The anchor: the 128 output entries changed in one plain transaction.
void BM_PlainOutputTargetsTransaction(benchmark::State &state)
{
    ColourSpaceProject project;
    int step = 0;
    for (auto _ : state) {
        const double x = dragX(++step);
        Archive::EditTransaction transaction;
        SpectrelPreset &spectrel = *Archive::editObject(editPresetRef).as<Preset>()->spectrelPreset;
        for (const FixTemplateKey &key : project.templates) {
            Spectrel::OutputTargets entry = *spectrel.findOutput(key);
            entry.red.setX(x);
            spectrel.setOutput(key, entry);
        }
        transaction.commit();
    }
    budgets(state);
}
BENCHMARK(BM_PlainOutputTargetsTransaction)->Unit(benchmark::kMillisecond);

// 1,000 steps of one drag; the first 100 warm the allocator up.
void BM_InputRedX1000MergedSteps(benchmark::State &state)
{
    ColourSpaceProject project;
    double growth = 0;
    int entries = 0;
    for (auto _ : state) {
        double warm = 0;
        for (int step = 1; step <= 1000; ++step) {
            if (step == 101)
                warm = residentMegabytes();
            std::unique_ptr<ArchiveCommand> command =
                std::make_unique<SetInputColourSpaceRedTargetXCommand>(project.inputs, dragX(step));
            executeCommand(command);
        }
        state.PauseTiming();
        growth = residentMegabytes() - warm;
        entries = project.stack.count();
        project.stack.clear();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(BM_InputRedX1000MergedSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace colour_space_drag_bench

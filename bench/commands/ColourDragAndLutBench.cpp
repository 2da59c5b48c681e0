// One merged step of a colour-replace target-colour drag and of a LUT strength drag (construct,
// prepare, redo with its commit and change signals, the merge into the command on top), against
// the 40 ms engine tick and a 16 ms frame; goal under 2 ms per step. And 100 replace-and-undo
// steps of a 65³ LUT: the growth of resident memory beside the size of one table in the same
// report; goal no more than the one imported table, no copy per step.
#include "commands/ColourLutCommands.h"
#include "commands/ColourReplaceCommands.h"
#include "commands/CommandExecutor.h"

#include "bench/commands/ResidentMemory.h"

#include "zentavo_objects/ColourLut3dData.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QColor>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace colour_drag_and_lut_bench {

// The edit preset and a loaded 2³ table.
struct ColourProject
{
    ColourProject()
    {
        auto colour = std::make_unique<ColourPreset>();
        auto preset = std::make_unique<Preset>();
        preset->setColourPreset(colour);
        database.add(PRESET_ARRAY_ID, std::move(preset), 0);
        auto table = std::make_unique<ColourLut3dData>();
        table->resize(2);
        database.add(ColourLutData::TableArrayId, std::move(table), ColourLutData::TableObjectId);
        CommandExecutor::setInstance(&executor);
    }
    ~ColourProject()
    {
        stack.clear();
        CommandExecutor::setInstance(nullptr);
    }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

void budgets(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
    state.counters["frame_ms"] = 16;
    state.counters["goal_ms"] = 2;
}

void BM_ColourReplaceTargetDragStep(benchmark::State &state)
{
    ColourProject project;
    int hue = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetColourReplaceTargetCommand>(QColor::fromHsv(++hue % 360, 200, 200), 7u);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_ColourReplaceTargetDragStep)->Unit(benchmark::kMillisecond);

void BM_LutStrengthDragStep(benchmark::State &state)
{
    ColourProject project;
    quint16 strength = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetColourLutStrengthCommand>(quint16(++strength % 1000), 7u);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_LutStrengthDragStep)->Unit(benchmark::kMillisecond);

// Each replace is undone and the next push discards it, as a user trying one table repeatedly.
void BM_Replace65CubedLut100Times(benchmark::State &state)
{
    ColourProject project;
    constexpr uint32_t Edge = 65;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<ColourLut3dData>();
        table->resize(Edge);
        const Archive::ConstObjectPtr imported(std::move(table));
        const double before = residentMegabytes();
        state.ResumeTiming();
        for (int step = 0; step < 100; ++step) {
            std::unique_ptr<ArchiveCommand> command = std::make_unique<ReplaceColourLutDataCommand>(0u, imported);
            executeCommand(command);
            project.stack.undo();
        }
        state.PauseTiming();
        growth = residentMegabytes() - before;
        project.stack.clear();
        state.ResumeTiming();
    }
    state.counters["rss_growth_mb"] = growth;
    state.counters["table_mb"] = double(Edge * Edge * Edge * sizeof(Rgbf)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Replace65CubedLut100Times)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace colour_drag_and_lut_bench

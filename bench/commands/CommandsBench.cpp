// The cost of one step of the edit commands on the main thread, where a slider drag pushes one
// command per change: construct, prepare, redo with its commit and change signals, and the merge
// into the command on top. Goal: under 2 ms per drag step (a 16 ms frame, the 40 ms engine tick),
// and a capacity change over 2,200 fixtures within one tick. The anchor is the same preset change
// written in one plain edit transaction, without a command.
#include "commands/CanvasPropertyCommands.h"
#include "commands/ColourParameterCommands.h"
#include "commands/CommandExecutor.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int GroupCount = 200;
constexpr int FixtureCount = 2200;

void budgets(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
    state.counters["frame_ms"] = 16;
}

// The edit preset with gains for every group, a canvas, and fixtures far outside any canvas.
struct Project
{
    Project()
    {
        auto colour = std::make_unique<ColourPreset>();
        for (quint32 group = 0; group < GroupCount; ++group)
            colour->groupGains[group] = ColourGains();
        auto preset = std::make_unique<Preset>();
        preset->setColourPreset(colour);
        database.add(PRESET_ARRAY_ID, std::move(preset), 0);
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        auto panel = std::make_unique<FixtureTemplate>();
        panel->setDimensions(64, 64, 160, 160);
        const Archive::ObjectId templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        Archive::EditTransaction transaction;
        for (int i = 0; i < FixtureCount; ++i) {
            auto fixture = std::make_shared<Fixture>(templateId);
            fixture->position = QPointF(10000 + i, 20000 + i);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(fixture));
        }
        transaction.commit();
        for (quint32 group = 0; group < GroupCount; ++group)
            groups.set(group, true);
        CommandExecutor::setInstance(&executor);
    }
    ~Project() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    Bitvector groups;
};

void BM_ColourGainDragStep(benchmark::State &state)
{
    Project project;
    quint16 value = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetRedGainCommand>(GROUP_ARRAY_ID, project.groups, ++value, 7);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_ColourGainDragStep)->Unit(benchmark::kMillisecond);

// The anchor: the same change of 200 group gains in one plain transaction.
void BM_PlainGainTransaction(benchmark::State &state)
{
    Project project;
    quint16 value = 0;
    for (auto _ : state) {
        Archive::EditTransaction transaction;
        const Archive::ObjectPtr edited = Archive::editObject(editPresetRef);
        ++value;
        for (auto &entry : edited.as<Preset>()->colourPreset->groupGains)
            entry.second.red = value;
        transaction.commit();
    }
    budgets(state);
}
BENCHMARK(BM_PlainGainTransaction)->Unit(benchmark::kMillisecond);

void BM_GridSpacingDragStep(benchmark::State &state)
{
    Project project;
    quint16 spacing = 10;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetCanvasGridSpacingCommand>(++spacing);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_GridSpacingDragStep)->Unit(benchmark::kMillisecond);

// Every fixture stands outside the allowed area, so prepare places all 2,200 and redo moves them.
void BM_CanvasCapacityOver2200Fixtures(benchmark::State &state)
{
    Project project;
    CanvasCapacity capacity;
    capacity.resolution = QSize(1280, 720);
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetCanvasCapacityCommand>(capacity);
        benchmark::DoNotOptimize(executeCommand(command));
        // Back to where every fixture is outside again, untimed.
        state.PauseTiming();
        project.stack.undo();
        project.stack.clear();
        state.ResumeTiming();
    }
    budgets(state);
}
BENCHMARK(BM_CanvasCapacityOver2200Fixtures)->Unit(benchmark::kMillisecond);

} // namespace

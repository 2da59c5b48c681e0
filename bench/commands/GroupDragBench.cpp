// One merged drag step of a group move over 200 placed groups and of a hidden-marker gain edit over
// 200 group overrides, the way the canvas and the property panel push one command per mouse move:
// construct, prepare, redo with its commit, and the merge into the command on top. The 40 ms
// engine tick and a 16 ms frame are the budgets in the same report; the anchor is the same offset
// change in one plain edit transaction.
#include "commands/CommandExecutor.h"
#include "commands/GroupPropertyCommands.h"
#include "commands/HiddenMarkerCommands.h"

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace group_drag_bench {
namespace {

constexpr int GroupCount = 200;

void budgets(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
    state.counters["frame_ms"] = 16;
}

// 200 groups placed in the edit preset, each with a hidden-marker override.
struct PlacedGroups
{
    PlacedGroups()
    {
        auto preset = std::make_unique<Preset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        auto video = std::make_unique<VideoProperties>();
        groups = Bitvector(GroupCount);
        for (quint32 id = 0; id < GroupCount; ++id) {
            preset->positionPreset->addGroupPlacement(id, QPointF(10.0 * id, 0), QPointF(5, 5), 0.0);
            video->hiddenMarkerOverrides[id];
            groups.set(id, true);
        }
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        database.add(MISC_ARRAY_ID, std::move(video), videoPropertiesRef.objectId);
        CommandExecutor::setInstance(&executor);
    }
    ~PlacedGroups() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    Bitvector groups;
};

void BM_GroupOffsetDragStepOver200Groups(benchmark::State &state)
{
    PlacedGroups project;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<SetGroupOffsetCommand>(project.groups, QPointF(1, 0), 7u);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_GroupOffsetDragStepOver200Groups)->Unit(benchmark::kMillisecond);

void BM_HiddenMarkerGainStepOver200Overrides(benchmark::State &state)
{
    PlacedGroups project;
    int gain = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(HiddenMarker::Command::overrideBackgroundGain(project.groups, ++gain % 100));
    state.counters["entries"] = project.stack.count();
    budgets(state);
}
BENCHMARK(BM_HiddenMarkerGainStepOver200Overrides)->Unit(benchmark::kMillisecond);

// The anchor: the same offset change in one plain transaction.
void BM_PlainGroupOffsetTransaction(benchmark::State &state)
{
    PlacedGroups project;
    for (auto _ : state) {
        Archive::EditTransaction transaction;
        auto *preset = Archive::editObject(editPresetRef).as<Preset>();
        for (const quint32 id : project.groups)
            preset->positionPreset->setGroupOffset(id,
                                                   preset->positionPreset->groupPlacement(id).offset + QPointF(1, 0));
        transaction.commit();
    }
    budgets(state);
}
BENCHMARK(BM_PlainGroupOffsetTransaction)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace group_drag_bench

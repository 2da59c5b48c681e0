// Applying a preset by hot key, remote control or DMX: ApplyPresetCommand from construction to
// commit (prepare, redo with its transaction, the event to the application object) with 200
// groups placed and a full colour preset (curves, maps, 200 group overrides), beside the 40 ms
// engine tick in the same report: the preset must show on the next frame. Goal: under 5 ms. Also
// the heap each undo step keeps over a run of 1,000 applies.
#include "command_helpers/PresetDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/PresetCommands.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr quint32 PlacedGroupCount = 200;

std::unique_ptr<ColourPreset> fullColour(quint16 level)
{
    auto colour = std::make_unique<ColourPreset>();
    colour->curves.enabled = true;
    for (quint32 group = 0; group < PlacedGroupCount; ++group) {
        ColourParameters parameters;
        parameters.luminance = 100 + level;
        colour->groupParameters[group] = parameters;
        ColourGains gains;
        gains.red = level;
        colour->groupGains[group] = gains;
        colour->groupVeridel[group] = VeridelParameters();
    }
    return colour;
}

std::unique_ptr<PositionPreset> everyGroupPlaced(double offset)
{
    auto positions = std::make_unique<PositionPreset>();
    for (quint32 group = 0; group < PlacedGroupCount; ++group)
        positions->addGroupPlacement(group, QPointF(offset + group, offset), QPointF(32, 32), offset);
    return positions;
}

// The edit preset and presets 1 and 2, each with a full colour preset and every group placed.
struct AppliedPresetProject
{
    AppliedPresetProject()
    {
        Archive::EditTransaction transaction;
        auto directory = std::make_unique<PresetDirectory>();
        auto tracker = std::make_unique<GroupUsageTracker>();
        for (quint32 id = 0; id < 3; ++id) {
            std::unique_ptr<Preset> preset = id == 0 ? std::make_unique<EditPreset>() : std::make_unique<Preset>();
            auto colour = fullColour(quint16(id * 100));
            preset->setColourPreset(colour);
            auto positions = everyGroupPlaced(id * 10.0);
            preset->setPositionPreset(positions);
            tracker->addPreset(*preset);
            Archive::ObjectId presetId = id;
            Archive::addObject(PRESET_ARRAY_ID, presetId, Archive::ObjectPtr(std::move(preset)));
            if (id != 0)
                directory->enter(id, id);
        }
        Archive::ObjectId directoryId = presetDirectoryRef.objectId;
        Archive::addObject(MISC_ARRAY_ID, directoryId, Archive::ObjectPtr(std::move(directory)));
        Archive::ObjectId trackerId = groupUsageTrackerRef.objectId;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(std::move(tracker)));
        transaction.commit();
        stack.setUndoLimit(0);
        CommandExecutor::setInstance(&executor);
    }
    ~AppliedPresetProject() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

void budget(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
}

// Presets 1 and 2 in turn, so that no apply merges into the one before.
void BM_ApplyPresetHotKey(benchmark::State &state)
{
    AppliedPresetProject project;
    double number = 1;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(number);
        benchmark::DoNotOptimize(executeCommand(command));
        number = 3 - number;
        if (project.stack.count() >= 1000) {
            state.PauseTiming();
            project.stack.clear();
            state.ResumeTiming();
        }
    }
    budget(state);
}
BENCHMARK(BM_ApplyPresetHotKey)->Unit(benchmark::kMillisecond);

// The heap that 1,000 undo steps of applies keep, per step (the captured colour and position
// content the commands hold, and the committed versions they keep alive).
void BM_ApplyPresetUndoStepMemory(benchmark::State &state)
{
    double perStep = 0;
    for (auto _ : state) {
        AppliedPresetProject project;
        std::unique_ptr<ArchiveCommand> warmUp = std::make_unique<ApplyPresetCommand>(1.0);
        executeCommand(warmUp);
        project.stack.clear();
        const size_t before = mallinfo2().uordblks;
        double number = 2;
        for (int n = 0; n < 1000; ++n) {
            std::unique_ptr<ArchiveCommand> command = std::make_unique<ApplyPresetCommand>(number);
            executeCommand(command);
            number = 3 - number;
        }
        const size_t after = mallinfo2().uordblks;
        perStep = (double(after) - double(before)) / project.stack.count();
        state.counters["entries"] = project.stack.count();
    }
    state.counters["bytes_per_step"] = perStep;
}
BENCHMARK(BM_ApplyPresetUndoStepMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

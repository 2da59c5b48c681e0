// The live-control profile edits the property model pushes: a change of template between one of
// 8 and one of 64 parameters (the profile exchange, the control array brought in line and the
// tracker rebuilt) and its undo and redo (two exchanges of whole profiles), and one step of a universe spin that merges
// into the command on top, each from construction to commit through the executor. Beside them in the same report, the
// engine's 40 ms tick. Goal: under 5 ms each.
#include "commands/CommandExecutor.h"
#include "commands/LiveControlCommands.h"

#include "live_control/LiveControlTracker.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/LiveControlValue.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace live_control_bench {
namespace {

// Parameters on groups, video inputs and the whole output in turn, 16-bit every fourth.
LiveControlProfileTemplate profileTemplate(int count)
{
    LiveControlProfileTemplate result;
    result.name = QStringLiteral("template %1").arg(count);
    for (int i = 0; i < count; ++i) {
        LiveControlDef parameter;
        parameter.code = quint8(i % 31);
        parameter.target = quint8(i % 3);
        parameter.width = i % 4 == 0 ? 16 : 8;
        result.addParameter(parameter);
    }
    return result;
}

// A project with an enabled profile of 8 parameters, its control values and the tracker in step.
struct LiveControlProject
{
    LiveControlProject()
    {
        auto profile = std::make_unique<LiveControlProfile>(profileTemplate(8));
        profile->protocol = 3;
        profile->universe = 1;
        profile->enabled = true;
        for (int i = 0; i < profile->parameterCount(); ++i) {
            auto value = std::make_unique<LiveControlValue>();
            value->assignFromProfile(*profile, i);
            database.add(LIVE_CONTROL_ARRAY_ID, std::move(value), Archive::ObjectId(i));
        }
        database.add(MISC_ARRAY_ID, std::move(profile), liveControlProfileRef.objectId);
        rebuildLiveControlTracker();
        stack.setUndoLimit(100);
        CommandExecutor::setInstance(&executor);
    }
    ~LiveControlProject()
    {
        CommandExecutor::setInstance(nullptr);
        LiveControlTracker::instance().clear();
    }

    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}}};
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

void BM_LiveControlTemplateChange8And64(benchmark::State &state)
{
    LiveControlProject project;
    const LiveControlProfileTemplate templates[] = {profileTemplate(64), profileTemplate(8)};
    int next = 0;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetLiveControlProfileCommand>(templates[next]);
        benchmark::DoNotOptimize(executeCommand(command));
        next = 1 - next;
    }
    state.counters["tick_ms"] = 40;
}
BENCHMARK(BM_LiveControlTemplateChange8And64)->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo and redo of a change from 8 to 64 parameters: two exchanges of whole profiles, each with
// the control array and the tracker brought in line.
void BM_LiveControlTemplateUndoRedo8And64(benchmark::State &state)
{
    LiveControlProject project;
    std::unique_ptr<ArchiveCommand> command = std::make_unique<SetLiveControlProfileCommand>(profileTemplate(64));
    executeCommand(command);
    for (auto _ : state) {
        project.stack.undo();
        project.stack.redo();
    }
    state.counters["tick_ms"] = 40;
}
BENCHMARK(BM_LiveControlTemplateUndoRedo8And64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LiveControlUniverseMergedStep(benchmark::State &state)
{
    LiveControlProject project;
    quint16 universe = 1;
    for (auto _ : state) {
        universe = quint16(universe % 32767 + 1);
        std::unique_ptr<ArchiveCommand> command = std::make_unique<SetLiveControlUniverseCommand>(universe);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = project.stack.count();
    state.counters["tick_ms"] = 40;
}
BENCHMARK(BM_LiveControlUniverseMergedStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace live_control_bench

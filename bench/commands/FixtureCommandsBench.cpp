// One merged drag step of the fixture placement commands over 2,200 fixtures, the way the canvas
// pushes one command per mouse move with one merge key: construct, prepare, redo with its commit
// and change signals, and the merge into the command on top; and one association of 2,048
// discovered panels. The 40 ms engine tick and a 16 ms frame are the budgets in the same report;
// the anchor is the same move of 2,200 fixtures in one plain edit transaction.
#include "commands/CommandExecutor.h"
#include "commands/FixtureAssociationCommands.h"
#include "commands/FixturePlacementCommands.h"

#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <list>
#include <memory>

namespace fixture_commands_bench {
namespace {

constexpr int WallSize = 2200;
constexpr int PanelCount = 2048;

void budgets(benchmark::State &state)
{
    state.counters["tick_ms"] = 40;
    state.counters["frame_ms"] = 16;
}

// A wall of 2,200 counted panels of one template on a canvas, with an edit preset.
struct Wall
{
    Wall()
    {
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        database.add(PRESET_ARRAY_ID, std::make_unique<Preset>(), editPresetRef.objectId);
        auto panel = std::make_unique<FixtureTemplate>();
        panel->setDimensions(64, 64, 160, 160);
        const Archive::ObjectId templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        Archive::EditTransaction transaction;
        auto tracker = std::make_shared<FixtureUsageTracker>();
        tracker->addTemplate(*Archive::getPendingObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId).as<FixtureTemplate>());
        all = Bitvector(WallSize);
        for (int i = 0; i < WallSize; ++i) {
            auto fixture = std::make_shared<Fixture>(templateId);
            fixture->position = QPointF(64 * (i % 50), 64 * (i / 50));
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(fixture));
            tracker->addFixture(*fixture);
            all.set(id, true);
        }
        Archive::ObjectId trackerId = fixtureUsageTrackerRef.objectId;
        Archive::addObject(USAGE_TRACKER_ARRAY_ID, trackerId, Archive::ObjectPtr(tracker));
        transaction.commit();
        CommandExecutor::setInstance(&executor);
    }
    ~Wall() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase database;
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    Bitvector all;
};

void BM_MoveDragStepOver2200Fixtures(benchmark::State &state)
{
    Wall wall;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<MoveFixturesCommand>(wall.all, QPointF(1, 0), 7u);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = wall.stack.count();
    budgets(state);
}
BENCHMARK(BM_MoveDragStepOver2200Fixtures)->Unit(benchmark::kMillisecond);

void BM_RotateAboutPointDragStepOver2200Fixtures(benchmark::State &state)
{
    Wall wall;
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command =
            std::make_unique<RotateFixturesAboutPointCommand>(wall.all, 1.0, QPointF(1600, 1400), 7u);
        benchmark::DoNotOptimize(executeCommand(command));
    }
    state.counters["entries"] = wall.stack.count();
    budgets(state);
}
BENCHMARK(BM_RotateAboutPointDragStepOver2200Fixtures)->Unit(benchmark::kMillisecond);

// The anchor: the same move in one plain transaction.
void BM_PlainMoveTransaction(benchmark::State &state)
{
    Wall wall;
    for (auto _ : state) {
        Archive::EditTransaction transaction;
        for (const quint32 id : wall.all)
            Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->position += QPointF(1, 0);
        transaction.commit();
    }
    budgets(state);
}
BENCHMARK(BM_PlainMoveTransaction)->Unit(benchmark::kMillisecond);

// Binds 2,048 fixtures to 2,048 discovered panels in one command, then undoes it untimed.
void BM_AssociateFixturesWith2048Panels(benchmark::State &state)
{
    Wall wall;
    std::list<AssociateFixturesCommand::Input> inputs;
    quint32 n = 0;
    for (const quint32 id : wall.all) {
        if (n == PanelCount)
            break;
        inputs.push_back(AssociateFixturesCommand::ExistingFixture{id, (quint64(0x0200'0000) + n++) << 16});
    }
    for (auto _ : state) {
        std::unique_ptr<ArchiveCommand> command = std::make_unique<AssociateFixturesCommand>(inputs, false);
        benchmark::DoNotOptimize(executeCommand(command));
        state.PauseTiming();
        wall.stack.undo();
        wall.stack.clear();
        state.ResumeTiming();
    }
    budgets(state);
}
BENCHMARK(BM_AssociateFixturesWith2048Panels)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace fixture_commands_bench

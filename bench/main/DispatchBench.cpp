// One commit that moves every fixture of a full fixture array (2,200) with the archive watches of
// an open project installed, so that the commit runs the fixture handler and every service it
// tells on the main thread; beside the same commit without watches, and beside the database's
// warning budget of 5,000 us for the transponders of one commit.
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "bench/main/BenchManagementApp.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace DispatchBenchSupport {

constexpr int FixtureCount = 2200;

// The launched application with a full fixture array in its project database.
struct Project
{
    Project()
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory());
        QDir().mkpath(storageDirectory());
        ApplicationLaunchedEvent launched;
        QCoreApplication::sendEvent(ManagementApp::instance(), &launched);
        Archive::EditTransaction transaction;
        for (int index = 0; index < FixtureCount; ++index) {
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            auto fixture = std::make_unique<Fixture>();
            fixture->position = QPointF(index % 100 * 10.0, index / 100 * 10.0);
            Archive::addObject(FIXTURE_ARRAY_ID, id, Archive::ObjectPtr(std::move(fixture)));
            ids.push_back(id);
        }
        transaction.commit();
    }

    // One commit moving every fixture by one unit.
    void moveAll()
    {
        Archive::EditTransaction transaction;
        for (const Archive::ObjectId id : ids)
            Archive::editObject(FIXTURE_ARRAY_ID, id).as<Fixture>()->position += QPointF(1.0, 0.0);
        transaction.commit();
    }

    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    std::vector<Archive::ObjectId> ids;
};

Project &project()
{
    static Project instance;
    return instance;
}

void BM_MoveAllFixturesDispatched(benchmark::State &state)
{
    Project &open = project();
    ManagementApp::instance()->installArchiveWatches();
    for (auto _ : state)
        open.moveAll();
    ManagementApp::instance()->removeArchiveWatches();
    state.counters["fixtures"] = FixtureCount;
}
BENCHMARK(BM_MoveAllFixturesDispatched)->Unit(benchmark::kMicrosecond);

void BM_MoveAllFixturesUnwatched(benchmark::State &state)
{
    Project &open = project();
    ManagementApp::instance()->removeArchiveWatches();
    for (auto _ : state)
        open.moveAll();
}
BENCHMARK(BM_MoveAllFixturesUnwatched)->Unit(benchmark::kMicrosecond);

// The database logs a warning when the transponders of one commit take longer than this.
void BM_TransponderWarningBudget(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(5000e-6);
}
BENCHMARK(BM_TransponderWarningBudget)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace DispatchBenchSupport

int main(int argc, char **argv)
{
    return runBenchmarksOnApplication(argc, argv);
}

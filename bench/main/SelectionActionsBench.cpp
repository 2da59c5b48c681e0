// A selection change of all 2,200 fixtures of a project (2,000 panels in 20 groups of 100 and 200
// root nodes) through the application object's selection handler (the common group, then the
// enabled state of every selection action), beside walking the same 2,200-bit set (goal: under
// 2 ms).
#include "bench/main/BenchManagementApp.h"

#include "appengine/selection/ZentavoSelectionManager.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/StorageLocations.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "os/util/Bitvector.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Times the application object's selection handler against a bare walk over a bit set of the same
// size. main launches the application on a temporary storage root, fills the archive with one
// project, enables the project actions and only then runs the benchmarks. The handler benchmark
// therefore relies on that order and on the project's fixture ids running from 0 without gaps.
constexpr quint32 FixtureCount = 2200;
constexpr quint32 PanelFixtures = 2000;
constexpr quint32 GroupSize = 100;

void addBenchProject()
{
    Archive::EditTransaction transaction;
    // Template 0 serves the panels and template 1 the root nodes; the fixtures below pass these
    // ids.
    for (const auto &[id, rootNode] : {std::pair<quint32, bool>{0, false}, {1, true}}) {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->key = FixTemplateKey(quint8(id + 1), 3, 0x1A2);
        if (rootNode) {
            fixtureTemplate->fixtureClass = FixtureClass::RootNode;
            fixtureTemplate->portCount = 8;
        }
        Archive::ObjectId templateId = id;
        Archive::addObject(FIXTURE_TEMPLATE_ARRAY_ID, templateId, Archive::ObjectPtr(std::move(fixtureTemplate)));
    }
    // Group 3 gets bits 300 to 399. The fixtures' groupId uses the same division (id 399 / 100 =
    // 3), so both sides of the membership agree.
    for (quint32 group = 0; group < PanelFixtures / GroupSize; ++group) {
        Bitvector members(Group::FixtureBits);
        for (quint32 member = 0; member < GroupSize; ++member)
            members.set(group * GroupSize + member);
        Archive::ObjectId groupId = group;
        Archive::addObject(GROUP_ARRAY_ID, groupId, Archive::ObjectPtr(std::make_unique<Group>(members)));
    }
    for (quint32 id = 0; id < FixtureCount; ++id) {
        auto fixture = std::make_unique<Fixture>(id < PanelFixtures ? 0u : 1u);
        fixture->groupId = id < PanelFixtures ? id / GroupSize : Archive::INVALID_OBJECT;
        // The sum is widened before the shift because the result needs more than 32 bits: id 5
        // gives 0xA0005 << 16 = 0xA00050000.
        fixture->nodeAddress = id < PanelFixtures ? (quint64(0x0A0000 + id) << 16) : 0;
        Archive::ObjectId fixtureId = id;
        Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(std::move(fixture)));
    }
    transaction.commit();
}

void BM_SelectionChange2200Fixtures(benchmark::State &state)
{
    auto *app = ManagementApp::instance();
    auto *selection = ZentavoSelectionManager::instance();
    Bitvector all(FixtureCount);
    all.Base::set();
    // Selecting happens once, outside the timed loop. Clear drops what an earlier call of this
    // function left selected, as the library may call it several times.
    selection->selectFixtures(all, SelectionManager::Clear | SelectionManager::Select);
    IdChangeSet deselected;
    IdChangeSet selected;
    for (auto _ : state)
        app->handleSelectionChange(deselected, selected);
}
BENCHMARK(BM_SelectionChange2200Fixtures)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Walk2200Bits(benchmark::State &state)
{
    Bitvector all(FixtureCount);
    all.Base::set();
    for (auto _ : state) {
        quint64 sum = 0;
        for (const quint32 id : all)
            sum += id;
        // Without this use the optimiser could remove the walk, since nothing else reads the sum.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Walk2200Bits)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir root;
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    // Declared after the root and before the application, so the folder and the seams outlive the
    // application destroyed below.
    Hardware::ScopedUnitSeams seams(unit);
    auto *app = new BenchManagementApp(argc, argv);
    QDir().mkpath(dataDirectory());
    QDir().mkpath(storageDirectory());
    ApplicationLaunchedEvent launched;
    // sendEvent returns only after the event was handled, so the project is added after that.
    QCoreApplication::sendEvent(app, &launched);
    addBenchProject();
    app->enableProjectActions();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ManagementApp::destroyInstance();
    return 0;
}

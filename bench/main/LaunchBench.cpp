// The launch of the application object on the simulated unit's file system, from the launch event
// to the main window (headless windows, the engine record, the singletons and the project
// database), beside the construction of the application object. Both happen once per process:
// each is one timed iteration. Goal: a few seconds for the whole launch.
#include "BenchApp.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {


double constructionSeconds = 0;

void BM_ApplicationConstruction(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(constructionSeconds);
}
BENCHMARK(BM_ApplicationConstruction)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LaunchToMainWindow(benchmark::State &state)
{
    QTemporaryDir root;
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    Hardware::ScopedUnitSeams seams(unit);
    QDir().mkpath(dataDirectory());
    QDir().mkpath(storageDirectory());
    for (auto _ : state) {
        ApplicationLaunchedEvent launched;
        QCoreApplication::sendEvent(ManagementApp::instance(), &launched);
    }
}
BENCHMARK(BM_LaunchToMainWindow)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    const auto start = std::chrono::steady_clock::now();
    new BenchApp(argc, argv);
    constructionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ManagementApp::destroyInstance();
    return 0;
}

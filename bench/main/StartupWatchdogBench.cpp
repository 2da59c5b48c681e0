// The longest gap between two marks of the software watchdog's interface client (kickWatchdog(0))
// during the launch of the application object with the start-up page of the widget interface, on
// the simulated unit's file system, beside the watchdog's default time-out of 10 s (goal: well
// under half of it). Client 0 is the only enabled client, so every mark refreshes the watchdog
// and its tickle records the time. The launch happens once per process: one timed iteration.
#include "bench/main/BenchManagementApp.h"
#include "hardware/UnitSeams.h"
#include "main/ApplicationEvents.h"
#include "main/ManagementApp.h"
#include "main/WidgetUserInterface.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double WatchdogTimeoutSeconds = 10.0;

void BM_LaunchLongestKickGap(benchmark::State &state)
{
    QTemporaryDir root;
    Hardware::UnitSeams unit;
    unit.roots = Hardware::StorageRoots(root.path());
    Hardware::ScopedUnitSeams seams(unit);
    QDir().mkpath(dataDirectory() + QStringLiteral("/crash_dumps"));
    QDir().mkpath(storageDirectory());
    std::vector<Clock::time_point> kicks;
    installWatchdogCallbacks([&kicks] { kicks.push_back(Clock::now()); }, nullptr, nullptr);
    setWatchdogClientEnabled(WatchdogClient::Interface, true);
    for (auto _ : state) {
        kicks.push_back(Clock::now());
        ApplicationLaunchedEvent launched;
        QCoreApplication::sendEvent(ManagementApp::instance(), &launched);
        kicks.push_back(Clock::now());
        double longest = 0;
        for (size_t i = 1; i < kicks.size(); ++i)
            longest = std::max(longest, std::chrono::duration<double>(kicks[i] - kicks[i - 1]).count());
        state.SetIterationTime(longest);
        state.counters["kicks"] = double(kicks.size() - 2);
        state.counters["longestGapMs"] = longest * 1000;
    }
    setWatchdogClientEnabled(WatchdogClient::Interface, false);
    installWatchdogCallbacks(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_LaunchLongestKickGap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoftwareWatchdogTimeout(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(WatchdogTimeoutSeconds);
}
BENCHMARK(BM_SoftwareWatchdogTimeout)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    new BenchManagementApp(argc, argv);
    UserInterface::install(std::make_unique<WidgetUserInterface>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserInterface::install(nullptr);
    ManagementApp::destroyInstance();
    return 0;
}

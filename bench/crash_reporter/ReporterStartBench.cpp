// The crash reporter program started on a simulated unit, offscreen, without arguments, with a
// shared client information of its own temporary folder: the time from its start to the line
// "connected", which follows the coprocessor link's start, the watchdog switched on with its
// 60 s time-out and the window's creation. Added to the monitor's figure from a fault to the
// reporter's start (crash_monitor_bench), it is the time for which a crashed unit has no one
// keeping its watchdog alive.
#include "../ManualTimes.h"
#include "processor_status/SharedClientInfo.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

void BM_ReporterStartToWatchdogOn(benchmark::State &state)
{
    ManualTimes times(state);
    for (auto _ : state) {
        QTemporaryDir folder;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", folder.path().toLocal8Bit());
        std::shared_ptr<SharedClientInfo> info = openSharedClientInfo(QString::fromLatin1(SharedClientInfo::Key));
        qputenv("TMPDIR", oldTmp);
        if (!info) {
            state.SkipWithError("no shared client information");
            return;
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), folder.path());
        environment.insert(QStringLiteral("HOME"), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QStringLiteral("7"));
        environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
        program.setProcessEnvironment(environment);
        const auto start = std::chrono::steady_clock::now();
        program.start(QStringLiteral(CRASH_REPORTER_PROGRAM), QStringList());
        QByteArray output;
        while (!output.contains("connected\n") && program.waitForReadyRead(60000))
            output += program.readAllStandardOutput();
        const auto end = std::chrono::steady_clock::now();
        program.kill();
        program.waitForFinished(60000);
        if (!output.contains("connected\n")) {
            state.SkipWithError("the reporter did not come up");
            return;
        }
        times.add(start, end);
    }
}
BENCHMARK(BM_ReporterStartToWatchdogOn)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The application's default watchdog time-out.
void BM_ApplicationWatchdogTimeout(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(10.0);
}
BENCHMARK(BM_ApplicationWatchdogTimeout)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

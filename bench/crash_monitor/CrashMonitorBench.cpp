// A crash on the simulated unit: the test application writes a time stamp and faults; the dump
// server's callback (the dump written) and the fake reporter's start under corvane-crash-monitor
// are stamped on the same clock (CLOCK_REALTIME). The dump's size is reported beside the free
// space of "/tmp", where the monitor writes its dumps.
#include "MonitorHarness.h"

#include "../ManualTimes.h"
#include "crash_monitor/CrashGenerationServer.h"
#include "crash_monitor/CrashInformation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct CrashTimes
{
    bool ok = false;
    qint64 faultNs = 0;
    qint64 reporterStartedNs = 0;
    qint64 dumpBytes = 0;
};

CrashTimes crashOnce()
{
    CrashTimes times;
    MonitorHarness monitor;
    if (!monitor.ready())
        return times;
    monitor.startChild({QStringLiteral("lines"), QStringLiteral("150"), QStringLiteral("stamped")});
    if (!monitor.waitForReporterStarts(1) || monitor.keptInformationFiles().isEmpty())
        return times;
    CrashInformation information;
    if (!readInformationFile(monitor.keptInformationFiles().first(), information) || information.dumpPath.isEmpty())
        return times;
    monitor.removeLater(information.dumpPath);
    const QRegularExpression stamp(QStringLiteral("^fault at (\\d+)$"));
    for (const QString &line : information.outputLines) {
        const QRegularExpressionMatch match = stamp.match(line);
        if (match.hasMatch())
            times.faultNs = match.captured(1).toLongLong();
    }
    struct stat dump
    { };
    if (times.faultNs == 0 || stat(QFile::encodeName(information.dumpPath).constData(), &dump) != 0)
        return times;
    times.dumpBytes = qint64(dump.st_size);
    times.reporterStartedNs = monitor.reporterStartTimes().value(0);
    times.ok = times.reporterStartedNs > 0;
    return times;
}

void addNs(ManualTimes &times, qint64 ns)
{
    const auto start = std::chrono::steady_clock::time_point();
    times.add(start, start + std::chrono::nanoseconds(ns));
}

qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The monitor's dump server in this process, serving the child: the fault's stamp to the dump
// callback, which runs once the file is written.
void BM_FaultToDumpWritten(benchmark::State &state)
{
    ManualTimes times(state);
    QTemporaryDir dumps;
    for (auto _ : state) {
        int channel[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
            state.SkipWithError("no socket pair");
            return;
        }
        std::atomic<qint64> writtenNs{0};
        CrashGenerationServer server(
            channel[0], [&](const QString &) { writtenNs = realtimeNs(); }, true, dumps.path());
        server.start();
        fcntl(channel[1], F_SETFD, 0);
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(
            QStringLiteral(CRASH_MONITOR_CHILD),
            {QString::number(channel[1]), QStringLiteral("lines"), QStringLiteral("150"), QStringLiteral("stamped")});
        child.waitForFinished(60000);
        close(channel[1]);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("fault at (\\d+)")).match(QString::fromLatin1(child.readAll()));
        if (!match.hasMatch() || writtenNs == 0) {
            state.SkipWithError("the crash left no dump");
            return;
        }
        addNs(times, writtenNs - match.captured(1).toLongLong());
        for (const QString &file : QDir(dumps.path()).entryList(QDir::Files))
            QFile::remove(dumps.filePath(file));
    }
}
BENCHMARK(BM_FaultToDumpWritten)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FaultToReporterStarted(benchmark::State &state)
{
    ManualTimes times(state);
    qint64 dumpBytes = 0;
    for (auto _ : state) {
        const CrashTimes crash = crashOnce();
        if (!crash.ok) {
            state.SkipWithError("the crash did not reach the reporter with a dump");
            return;
        }
        addNs(times, crash.reporterStartedNs - crash.faultNs);
        dumpBytes = crash.dumpBytes;
    }
    struct statvfs folder
    { };
    statvfs("/tmp", &folder);
    state.counters["dump_KiB"] = double(dumpBytes) / 1024.0;
    state.counters["tmp_free_KiB"] = double(folder.f_bavail) * double(folder.f_frsize) / 1024.0;
}
BENCHMARK(BM_FaultToReporterStarted)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The monitor waits this long after a crash before it starts the reporter.
void BM_ReporterDelay(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(0.5);
}
BENCHMARK(BM_ReporterDelay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

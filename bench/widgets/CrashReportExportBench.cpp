// Exporting a 64 MB crash report as the crash report page does (one copy inside its watchdog
// override), in MB/s, beside a plain 1 MB-block read and write of the same file; the counter
// "mbWithinOverride" is how large a report fits in the 60 s override at the rate measured.

#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/settings/CrashManagementWidget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr qint64 ReportBytes = 64 << 20;
constexpr qint64 BlockBytes = 1 << 20;

struct Folders
{
    QTemporaryDir dir;
    QString source;
    QString target;
};

Folders &folders()
{
    static Folders made;
    static const bool ready = [] {
        if (!made.dir.isValid() || !QDir(made.dir.path()).mkdir(QStringLiteral("target")))
            std::abort();
        made.source = made.dir.filePath(QStringLiteral("crash-report.cdp"));
        made.target = made.dir.filePath(QStringLiteral("target"));
        QFile file(made.source);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        const QByteArray block(int(BlockBytes), 'r');
        for (qint64 written = 0; written < ReportBytes; written += BlockBytes)
            file.write(block);
        return true;
    }();
    (void)ready;
    return made;
}

void setRates(benchmark::State &state)
{
    state.counters["MBps"] =
        benchmark::Counter(double(ReportBytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void crashReportExport(benchmark::State &state)
{
    Folders &made = folders();
    const QString copied = QDir(made.target).filePath(QStringLiteral("crash-report.cdp"));
    for (auto _ : state) {
        const QStringList failed = CrashManagementWidget::copyReports({made.source}, made.target);
        if (!failed.isEmpty())
            std::abort();
        state.PauseTiming();
        QFile::remove(copied);
        state.ResumeTiming();
    }
    setRates(state);
    const double seconds = double(LongOperationWatchdogSeconds);
    state.counters["mbWithinOverride"] = benchmark::Counter(
        double(ReportBytes) / 1e6 * double(state.iterations()) * seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(crashReportExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainBlockCopy(benchmark::State &state)
{
    Folders &made = folders();
    const QString copied = QDir(made.target).filePath(QStringLiteral("plain.cdp"));
    QByteArray block(int(BlockBytes), Qt::Uninitialized);
    for (auto _ : state) {
        QFile in(made.source);
        QFile out(copied);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            std::abort();
        for (qint64 got = in.read(block.data(), BlockBytes); got > 0; got = in.read(block.data(), BlockBytes))
            out.write(block.constData(), got);
        out.close();
        state.PauseTiming();
        QFile::remove(copied);
        state.ResumeTiming();
    }
    setRates(state);
}
BENCHMARK(plainBlockCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Exporting a 64 MB crash report as the crash report page does (the copy on another thread inside
// its watchdog override, the waiting page over the page's window, the event loop turning), in
// MB/s, beside a plain 1 MB-block read and write of the same file; the interface thread's longest
// gap between two passes of its event loop meanwhile ("longest_gap_ms", goal: within one 16 ms
// frame, so that the 100 ms watchdog tick never meets a blocked thread).

#include "../EventLoopGaps.h"
#include "widgets/progress/WorkerProgressPage.h"
#include "widgets/settings/CrashManagementWidget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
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

void setRate(benchmark::State &state)
{
    state.counters["MBps"] =
        benchmark::Counter(double(ReportBytes) / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void crashReportExport(benchmark::State &state)
{
    Folders &made = folders();
    const QString copied = QDir(made.target).filePath(QStringLiteral("crash-report.cdp"));
    QWidget window;
    window.resize(1280, 800);
    window.show();
    qint64 longestGapMs = 0;
    for (auto _ : state) {
        EventLoopGaps gaps;
        {
            WorkerProgressPage page(&window, QStringLiteral("Export crash reports"), QStringLiteral("Exporting"));
            if (!CrashManagementWidget::copyReports({made.source}, made.target, &page).isEmpty())
                std::abort();
        }
        longestGapMs = std::max(longestGapMs, gaps.longestMs());
        state.PauseTiming();
        QFile::remove(copied);
        state.ResumeTiming();
    }
    setRate(state);
    state.counters["longest_gap_ms"] = double(longestGapMs);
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
    setRate(state);
}
BENCHMARK(plainBlockCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

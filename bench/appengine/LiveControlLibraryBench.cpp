// The live-control tracker's dispatch of one DMX frame to 512 subscribed values, and the template
// library reading a built-in and a user folder of 100 templates each.

#include "live_control/LiveControlTracker.h"
#include "live_control_templates/LiveControlLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One iteration stands for one frame: each value number below ValueCount has a single subscriber,
// so a pass over the numbers costs one lookup and one callback per value.
void BM_TrackerDispatchFrame512(benchmark::State &state)
{
    LiveControlTracker tracker;
    const int owner = 0;
    double sum = 0;
    for (quint32 number = 0; number < LiveControlTracker::ValueCount; ++number)
        tracker.subscribe(&owner, number, [&sum](double value) { sum += value; });
    double value = 0;
    for (auto _ : state) {
        // Previous and new value differ by 1.0 in every pass (0 to 1, then 1 to 2), so each
        // dispatch reports a real change.
        const double previous = value;
        value += 1.0;
        for (quint32 number = 0; number < LiveControlTracker::ValueCount; ++number)
            tracker.dispatchValue(number, previous, value);
    }
    // The callbacks' only effect is this sum; using it here keeps the optimiser from discarding
    // their additions.
    benchmark::DoNotOptimize(sum);
    state.counters["us_per_value"] = benchmark::Counter(double(state.iterations()) * LiveControlTracker::ValueCount,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrackerDispatchFrame512)->Unit(benchmark::kMicrosecond);

// Files and profile names are numbered from first, so the calls (0, 100) and (100, 100) give t0 to
// t99 and t100 to t199 with no name shared between the folders. A file that cannot be opened ends
// the writing early and leaves the folder short.
void writeTemplates(const QString &folder, int first, int count)
{
    QDir().mkpath(folder);
    for (int i = first; i < first + count; ++i) {
        QFile file(folder + QStringLiteral("/t%1.xml").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return;
        // Counting instances, each template declares 2 + 8 x 3 + 2 x 1 = 28 controls.
        file.write(QByteArray("<?xml version=\"1.0\"?>\n<?StreamVersion 60?>\n<Profile><Name>Template ") +
                   QByteArray::number(i) +
                   "</Name><LiveControls><LiveControl><Type>Freeze</Type></LiveControl>"
                   "<LiveControl><Type>Intensity Gain</Type><Size>16</Size></LiveControl>"
                   "<Group instances=\"8\"><LiveControl><Type>X Offset</Type><Size>16</Size></LiveControl>"
                   "<LiveControl><Type>Y Offset</Type><Size>16</Size></LiveControl>"
                   "<LiveControl><Type>Red Gain</Type></LiveControl></Group>"
                   "<VideoInput instances=\"2\"><LiveControl><Type>Hue</Type></LiveControl></VideoInput>"
                   "</LiveControls></Profile>\n");
    }
}

// The library is process-wide, so its folders outlive each run of the benchmark.
LiveControlLibrary &libraryOfTwoHundred()
{
    // Initialised before the library below, whose lambda needs its path. Both statics are set up
    // once, so later calls neither rewrite the files nor create the library again.
    static QTemporaryDir root;
    static LiveControlLibrary *library = [] {
        const QString builtIn = root.path() + QStringLiteral("/resources/live_controls");
        const QString user = root.path() + QStringLiteral("/storage/live_controls");
        writeTemplates(builtIn, 0, 100);
        writeTemplates(user, 100, 100);
        LiveControlLibrary::create(builtIn, user);
        return LiveControlLibrary::instance();
    }();
    return *library;
}

void BM_LibraryReadTwoHundredTemplates(benchmark::State &state)
{
    // Fetched ahead of the loop so that writing the files and creating the library stay out of the
    // timing.
    LiveControlLibrary &library = libraryOfTwoHundred();
    for (auto _ : state)
        library.reload();
    state.counters["rows"] = double(library.rowCount());
}
BENCHMARK(BM_LibraryReadTwoHundredTemplates)->Unit(benchmark::kMillisecond);

} // namespace

// The main of the benchmark programs that need an application object: Qt Core's, for the timers,
// socket notifiers and posted events of the code they measure; or, built with
// CORVANE_BENCH_WIDGETS for the benchmarks of models and widgets, a widget application on the
// offscreen platform, so that they run without a display.

#ifdef CORVANE_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
#ifdef CORVANE_BENCH_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

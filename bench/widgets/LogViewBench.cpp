// The log view taking Debug lines at the top: lines per second through the log model, its filter
// and a shown view in bursts of 200 lines with a paint after each burst, with the columns fitted
// as the view fits them (at most every 100 ms) and, as the anchor, fitted on every line; the model
// and filter alone as a second anchor; and one line laid out and painted, beside a 16 ms frame.

#include "widgets/language/LogView.h"

#include "models/LogFilterModel.h"
#include "models/LogModel.h"

#include <QApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Burst = 200;

struct Scene
{
    explicit Scene(bool withView)
    {
        filter.setMaximumPriority(LogPriorities::Debug);
        if (withView) {
            view = std::make_unique<LogView>(&filter);
            view->resize(1200, 400);
            view->show();
            QApplication::processEvents();
        }
    }
    void addLine(int n)
    {
        stamp = stamp.addMSecs(1);
        model.prependMessage(LogPriorities::Debug, stamp,
                             QStringLiteral("Panel network port %1: card %2 answered the rescan").arg(n % 4).arg(n));
    }

    LogModel model;
    LogFilterModel filter{&model};
    std::unique_ptr<LogView> view;
    QDateTime stamp = QDateTime::currentDateTimeUtc();
};

void runBursts(benchmark::State &state, bool withView, bool fitEveryLine)
{
    Scene scene(withView);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < Burst; ++i) {
            scene.addLine(n++);
            if (fitEveryLine)
                scene.view->fitColumns();
        }
        if (scene.view)
            scene.view->viewport()->repaint();
        QApplication::processEvents();
    }
    state.counters["linesPerSecond"] =
        benchmark::Counter(double(state.iterations()) * Burst, benchmark::Counter::kIsRate);
}

void logViewInsertAtTop(benchmark::State &state)
{
    runBursts(state, true, false);
}
BENCHMARK(logViewInsertAtTop)->Unit(benchmark::kMillisecond)->UseRealTime();

void logViewFitEveryLine(benchmark::State &state)
{
    runBursts(state, true, true);
}
BENCHMARK(logViewFitEveryLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void logModelAndFilterAlone(benchmark::State &state)
{
    runBursts(state, false, false);
}
BENCHMARK(logModelAndFilterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// One line at the top of a full log, the columns fitted and the view painted: one frame's work.
void logViewOneLineFrame(benchmark::State &state)
{
    Scene scene(true);
    for (int i = 0; i < LogModel::Capacity; ++i)
        scene.addLine(i);
    int n = LogModel::Capacity;
    for (auto _ : state) {
        scene.addLine(n++);
        scene.view->fitColumns();
        scene.view->viewport()->repaint();
    }
}
BENCHMARK(logViewOneLineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

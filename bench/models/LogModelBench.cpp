// Log lines from four threads into the interface's log model and its filter while the main thread
// runs its event loop, as lines per second, with the number of lines the bounded queue had to
// drop (0 when delivery keeps up). The anchor is the log line rate of a discovery burst of 2,048
// panels through the panel error table (panelErrorBurstAdded, linesPerSecond).

#include "models/LogFilterModel.h"
#include "models/LogModel.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int Threads = 4;
constexpr int LinesPerThread = 25000;

void logLinesFromFourThreads(benchmark::State &state)
{
    LogModel model;
    LogFilterModel filter(&model);
    filter.setMaximumPriority(LogPriorities::Debug);
    size_t dropped = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int) {
        const QString text = model.index(first, LogModel::MessageColumn).data().toString();
        if (text.endsWith(QLatin1String("busy")))
            dropped += text.section(QLatin1Char(' '), 0, 0).toULongLong();
    });
    size_t logged = 0;
    for (auto _ : state) {
        std::atomic<int> finished{0};
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t)
            writers.emplace_back([t, &finished] {
                for (int n = 0; n < LinesPerThread; ++n)
                    logMessage(LogPriorities::Notice, "Panel network port %d: card %d answered discovery", t, n);
                ++finished;
            });
        while (finished.load() < Threads)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        for (std::thread &writer : writers)
            writer.join();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        logged += size_t(Threads * LinesPerThread);
    }
    state.counters["linesPerSecond"] = benchmark::Counter(double(logged), benchmark::Counter::kIsRate);
    state.counters["droppedLines"] = double(dropped) / double(state.iterations());
    state.counters["rows"] = filter.rowCount();
}
BENCHMARK(logLinesFromFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

} // namespace

// A reload-sized write on the main thread (64 MiB to a temporary file in 1 MiB steps, flushed at
// each step) reporting every step and a text every 8 MiB to a shown firmware reload cover, beside
// the same write with no interface (goal: the cover adds a few per cent at most); the cover's
// repaints of its bar per second are a counter of the first.

#include "widgets/progress/FirmwareReloadWidget.h"

#include "testing/PaintCounter.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int StepBytes = 1 << 20;
constexpr int Steps = 64;

void writeInSteps(benchmark::State &state, bool withCover)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::unique_ptr<FirmwareReloadWidget> cover;
    PaintCounter counter;
    QObject *bar = nullptr;
    if (withCover) {
        cover = std::make_unique<FirmwareReloadWidget>();
        cover->resize(1280, 800);
        cover->show();
        QApplication::processEvents();
        bar = cover->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        bar->installEventFilter(&counter);
    }
    const QByteArray step(StepBytes, '\x5a');
    for (auto _ : state) {
        QFile file(folder.filePath(QStringLiteral("rootfs.bin")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("the file could not be written");
            break;
        }
        for (int index = 0; index < Steps; ++index) {
            if (cover && index % 8 == 0) {
                cover->setText(QStringLiteral("Writing %1 MiB").arg(index));
            }
            if (file.write(step) != StepBytes || !file.flush()) {
                state.SkipWithError("the write failed");
                return;
            }
            if (cover) {
                cover->setProgress(quint64(index + 1), Steps);
            }
        }
        file.close();
        benchmark::DoNotOptimize(file.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Steps * StepBytes);
    if (withCover) {
        state.counters["barPaintsPerSecond"] =
            benchmark::Counter(double(counter.counts[bar]), benchmark::Counter::kIsRate);
    }
}

void reloadWriteWithCover(benchmark::State &state)
{
    writeInSteps(state, true);
}
void reloadWriteWithoutInterface(benchmark::State &state)
{
    writeInSteps(state, false);
}

} // namespace

BENCHMARK(reloadWriteWithCover)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(reloadWriteWithoutInterface)->UseRealTime()->Unit(benchmark::kMillisecond);

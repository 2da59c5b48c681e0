// The preset editor's gate and the video snapshot's GUI-thread cost.
//
//  - a slider dragged at 120 calls per second for one second, for each gate interval (100 ms:
//    colour replace strength, 250 ms: red gain, 500 ms: low end boost), with the commands per
//    second and the longest edit-to-command latency as counters, beside one commit built and
//    handed to the executor directly;
//  - the GUI thread's encoding of a 3840 x 2160 snapshot as JPEG and as 16-bit TIFF, beside one
//    16 ms frame;
//  - the compression of the TIFF snapshot off the GUI thread, with the GUI thread's longest stall
//    between two of its timer ticks as a counter (goal: no stall over 16 ms).

#include "appengine/snapshots/VideoSnapshotHandler.h"
#include "appengine/tools/PresetEditor.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUndoCommand>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// Takes every command and notes when it came.
class CountingExecutor : public CommandExecutor
{
public:
    CountingExecutor() { CommandExecutor::setInstance(this); }
    ~CountingExecutor() override { CommandExecutor::setInstance(nullptr); }

    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        command.reset();
        arrived();
        return true;
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override
    {
        command.reset();
        arrived();
        return true;
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override { return {}; }

    void arrived()
    {
        ++commands;
        if (firstPendingEditMs >= 0)
            longestLatencyMs = std::max(longestLatencyMs, clock.elapsed() - firstPendingEditMs);
        firstPendingEditMs = -1;
    }

    QElapsedTimer clock;
    qint64 firstPendingEditMs = -1;
    qint64 longestLatencyMs = 0;
    int commands = 0;
};

void BM_SliderDragAt120Hz(benchmark::State &state)
{
    const int interval = int(state.range(0));
    CountingExecutor executor;
    PresetEditor editor;
    int commands = 0;
    qint64 latency = 0;
    for (auto _ : state) {
        executor.commands = 0;
        executor.longestLatencyMs = 0;
        executor.clock.start();
        for (int call = 0; call < 120; ++call) {
            const qint64 due = call * 1000 / 120;
            while (executor.clock.elapsed() < due)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(due - executor.clock.elapsed()));
            if (executor.firstPendingEditMs < 0)
                executor.firstPendingEditMs = executor.clock.elapsed();
            const auto value = quint16(call * 100);
            if (interval == 100)
                editor.setColourReplaceStrength(qint16(call));
            else if (interval == 250)
                editor.setRedGain(value);
            else
                editor.setLowEndBoost(value);
        }
        while (editor.commitPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        commands = executor.commands;
        latency = executor.longestLatencyMs;
    }
    state.counters["commandsPerSecond"] = commands;
    state.counters["longestLatencyMs"] = double(latency);
}
BENCHMARK(BM_SliderDragAt120Hz)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_DirectGainCommit(benchmark::State &state)
{
    CountingExecutor executor;
    PresetEditor editor;
    quint32 sequence = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.commitChanges(PresetEditor::RedGain, ++sequence));
}
BENCHMARK(BM_DirectGainCommit);

VideoSnapshotState snapshot(quint32 format)
{
    VideoSnapshotState state;
    QImage image(3840, 2160, format == VideoSnapshotState::JpegFormat ? QImage::Format_RGB32 : QImage::Format_RGBX64);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x / 15) % 256, (y / 8) % 256, (x + y) % 256));
    state.requestArea(QRect(0, 0, 3840, 2160));
    state.complete(image, format);
    return state;
}

void BM_SnapshotEncode4k(benchmark::State &state)
{
    const VideoSnapshotState captured = snapshot(quint32(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> encoded = captured.encodedImage();
        if (!encoded) {
            state.SkipWithError("no encoder for the format");
            return;
        }
        bytes = encoded->size();
    }
    state.counters["encodedMB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SnapshotEncode4k)->ArgName("jpeg1_tiff0")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotCompressionOffTheGuiThread(benchmark::State &state)
{
    const std::optional<QByteArray> encoded = snapshot(0).encodedImage();
    if (!encoded) {
        state.SkipWithError("no TIFF encoder");
        return;
    }
    qint64 longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        ticker.start(1);
        benchmark::DoNotOptimize(VideoSnapshotHandler::runAsyncProcessingEvents(
            [](const QByteArray &bytes) { return compressFrameImage(bytes).value_or(QByteArray()); }, *encoded));
    }
    state.counters["longestStallMs"] = double(longestStall);
}
BENCHMARK(BM_SnapshotCompressionOffTheGuiThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

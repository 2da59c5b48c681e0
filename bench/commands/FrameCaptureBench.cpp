// Storing a frame captured from the live video: CaptureFrameCommand of a 3840 x 2160 frame from
// construction to commit (prepare, the first redo with the snapshot reset, the commit), the
// compressed image bytes handed over without a copy, beside the 40 ms engine tick in the same
// report. Goal: under one tick. Also the heap and RSS after 100 and after 1,000 capture-and-replace
// cycles on a 12-frame store with the undo history kept within its byte limit: the 1,000 cycles
// keep no more than the 100.
#include "command_helpers/FrameStoreDirectory.h"
#include "commands/CommandExecutor.h"
#include "commands/FrameStoreCommands.h"
#include "commands/UndoHistoryLimit.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FallbackFrame.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/VideoSnapshotState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Width = 3840;
constexpr int Height = 2160;

// A 3840 x 2160 RGBA gradient with noise in the low bits, compressed once.
const FrameImageData &capturedBytes()
{
    static const FrameImageData data = [] {
        QByteArray pixels(Width * Height * 4, Qt::Uninitialized);
        quint32 noise = 1;
        for (int i = 0; i < pixels.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            pixels[i] = char((i / 4 % Width) * 255 / Width + (noise >> 29));
        }
        FrameImageData result;
        result.compressedImageData = *compressFrameImage(pixels);
        result.originalSize = pixels.size();
        return result;
    }();
    return data;
}

// With own set, the frame gets bytes of its own, as every real capture has; otherwise it shares
// the compressed bytes.
FrameImage capturedFrame(unsigned int number, bool own = false)
{
    auto metadata = std::make_unique<FrameImageMetadata>();
    metadata->name = quint32(number);
    metadata->imageSize = QSize(Width, Height);
    auto data = std::make_unique<FrameImageData>(capturedBytes());
    if (own)
        data->compressedImageData.detach();
    return FrameImage(std::move(metadata), std::move(data), number);
}

struct FrameStoreProject
{
    FrameStoreProject()
    {
        database.add(MISC_ARRAY_ID, std::make_unique<FrameStoreDirectory>(), frameStoreDirectoryRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<FallbackFrame>(), fallbackFrameRef.objectId);
        database.add(MISC_ARRAY_ID, std::make_unique<ProjectProperties>(), projectPropertiesRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoSnapshotState>(), videoSnapshotStateRef.objectId);
        executor.setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(&executor);
    }
    ~FrameStoreProject() { CommandExecutor::setInstance(nullptr); }

    object_test::ProjectTestDatabase database{
        {{FRAME_STORE_METADATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store"), 24},
         {FRAME_STORE_DATA_ARRAY_ID, 0x80000000u, QStringLiteral("frame_store_data"), 24}}};
    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
};

// The engine's part, outside the timing: a captured image waits in the snapshot state.
void deliverSnapshot()
{
    Archive::EditTransaction transaction;
    auto *state = Archive::editObject(videoSnapshotStateRef).as<VideoSnapshotState>();
    state->requestAreaWithTarget(QRect(0, 0, Width, Height), 1, 1);
    transaction.commit();
}

void BM_CaptureFrame4k(benchmark::State &state)
{
    FrameStoreProject project;
    capturedBytes();
    for (auto _ : state) {
        state.PauseTiming();
        project.stack.clear();
        deliverSnapshot();
        state.ResumeTiming();
        benchmark::DoNotOptimize(executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(capturedFrame(1))));
        state.PauseTiming();
        project.stack.undo();
        state.ResumeTiming();
    }
    state.counters["tick_ms"] = 40;
    state.counters["compressed_MB"] = capturedBytes().compressedImageData.size() / 1e6;
}
BENCHMARK(BM_CaptureFrame4k)->Unit(benchmark::kMillisecond);

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024;
        }
    }
    return 0;
}

// Heap in use, the mapped blocks of the large allocations included.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Cycles of replacing one frame of a full 12-frame store by a new capture (the removal and the
// capture, two undo steps each), each capture with bytes of its own, the history kept by the
// executor within its byte limit (every replaced frame's compressed bytes stay until the limit
// drops them).
void BM_CaptureReplaceHistoryMemory(benchmark::State &state)
{
    const int cycles = int(state.range(0));
    for (auto _ : state) {
        FrameStoreProject project;
        for (unsigned int number = 1; number <= 12; ++number)
            executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(capturedFrame(number, true)));
        project.stack.clear();
        const double heapBefore = heapBytes();
        const double rssBefore = residentMegabytes();
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const unsigned int number = cycle % 12 + 1;
            Archive::ConstObjectPtr holder;
            const Archive::ObjectId id = committedFrameStoreDirectory(holder)->objectIdOf(number);
            executeCommandAndDispose(std::make_unique<RemoveStoredFrameCommand>(
                id, [] { return true; }, [] { return true; }));
            deliverSnapshot();
            executeCommandAndDispose(std::make_unique<CaptureFrameCommand>(capturedFrame(number, true)));
        }
        state.counters["entries"] = project.stack.count();
        state.counters["history_MB"] = double(undoHistoryBytes(project.stack)) / 1e6;
        state.counters["limit_MB"] = double(DefaultUndoHistoryByteLimit) / 1e6;
        state.counters["heap_MB"] = (heapBytes() - heapBefore) / 1e6;
        state.counters["rss_MB"] = residentMegabytes() - rssBefore;
    }
}
BENCHMARK(BM_CaptureReplaceHistoryMemory)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

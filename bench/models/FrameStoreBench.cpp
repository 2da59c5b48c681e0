// The frame store's import and export of large pictures:
// - the import of one 4K (3840 x 2160) and one 8K (7680 x 4320) PNG through the model's Browse
//   handler, to the stored frame with its thumbnail, beside the 60 s watchdog override that a long
//   decode may use; the interface thread's longest gap between event-loop passes meanwhile (goal:
//   none over 100 ms, every picture stored), beside decoding the same file alone, which the import
//   now leaves to another thread;
// - the export of both frames to a folder, beside `cp` of the same two files in the same run
//   (goal: within 2x), and beside `cp` with the copies flushed to the disk (the export's save
//   files are flushed when they commit).

#include "../EventLoopGaps.h"
#include "models/FrameStoreModel.h"

#include "appengine/dialogs/Dialogs.h"
#include "commands/CommandExecutor.h"
#include "commands/tests/FrameStoreProject.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/FrameImageData.h"

#include "archive/ArrayTransponder.h"
#include "archive/ObjectTransponder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using ItemModels::FrameStoreModel;

class BenchDialogs : public Dialogs
{
public:
    QStringList getOpenImageFileNames(QWidget *) override { return files; }
    QString getExistingDirectory(const QString &, const QString &, QWidget *) override { return folder; }

    QStringList files;
    QString folder;
};

// A picture with detail everywhere, so that its PNG is of a realistic size.
QImage showPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29);
            line[x] =
                qRgb((x * 255 / width + grain) & 0xFF, (y * 255 / height + grain) & 0xFF, ((x ^ y) & 0x3F) + grain * 8);
        }
    }
    return image;
}

// The project, executor and model of one run, with the two image files.
struct Store
{
    Store()
    {
        stack = std::make_unique<QUndoStack>();
        executor = std::make_unique<UndoStackCommandExecutor>(stack.get());
        executor->setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
        CommandExecutor::setInstance(executor.get());
        Dialogs::install(&dialogs);
        frames = std::make_unique<Archive::ArrayTransponder>(FRAME_STORE_METADATA_ARRAY_ID);
        QObject::connect(frames.get(), &Archive::ArrayTransponder::arrayChanged, &model,
                         &FrameStoreModel::onFramesChanged);
        model.load(false);
        files[0] = folder.filePath(QStringLiteral("uhd.png"));
        files[1] = folder.filePath(QStringLiteral("8k.png"));
        showPicture(3840, 2160).save(files[0], "png");
        showPicture(7680, 4320).save(files[1], "png");
    }
    ~Store()
    {
        Dialogs::install(nullptr);
        CommandExecutor::setInstance(nullptr);
        stack->clear();
        frames.reset();
    }

    static Store &instance()
    {
        static Store store;
        return store;
    }

    QTemporaryDir folder;
    QString files[2];
    command_test::FrameStoreProject project;
    std::unique_ptr<QUndoStack> stack;
    std::unique_ptr<UndoStackCommandExecutor> executor;
    BenchDialogs dialogs;
    std::unique_ptr<Archive::ArrayTransponder> frames;
    FrameStoreModel model{false};
};

void BM_FrameImport(benchmark::State &state)
{
    Store &store = Store::instance();
    const QString file = store.files[state.range(0)];
    qint64 longest = 0;
    for (auto _ : state) {
        EventLoopGaps gaps;
        store.dialogs.files = QStringList{file};
        store.model.importImages();
        longest = std::max(longest, gaps.longestMs());
        state.PauseTiming();
        if (store.model.rowCount() != 1)
            state.SkipWithError("the frame was not stored");
        store.stack->undo();
        store.stack->clear();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = double(longest);
    state.counters["fileMB"] = double(QFile(file).size()) / 1e6;
}
BENCHMARK(BM_FrameImport)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the store must do on the main thread in any case: decode the file once.
void BM_DecodeAlone(benchmark::State &state)
{
    Store &store = Store::instance();
    QFile file(store.files[state.range(0)]);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(QImage::fromData(bytes));
        longest = std::max(longest, timer.elapsed());
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_DecodeAlone)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The budget that the watchdog override gives a long decode.
void BM_WatchdogOverride60s(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(60.0);
}
BENCHMARK(BM_WatchdogOverride60s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_FrameExport(benchmark::State &state)
{
    Store &store = Store::instance();
    store.dialogs.files = QStringList{store.files[0], store.files[1]};
    store.model.importImages();
    const qint64 bytes = QFile(store.files[0]).size() + QFile(store.files[1]).size();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        store.dialogs.folder = target.path();
        state.ResumeTiming();
        store.model.exportAll();
        state.PauseTiming();
        if (QDir(target.path()).entryList(QDir::Files).size() != 2)
            state.SkipWithError("the frames were not written");
        state.ResumeTiming();
    }
    state.counters["MBps"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    store.stack->undo();
    store.stack->clear();
}
BENCHMARK(BM_FrameExport)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpSameFiles(benchmark::State &state)
{
    Store &store = Store::instance();
    const qint64 bytes = QFile(store.files[0]).size() + QFile(store.files[1]).size();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("cp"), {store.files[0], store.files[1], target.path()}) != 0)
            state.SkipWithError("cp failed");
    }
    state.counters["MBps"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CpSameFiles)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the export cannot avoid: inflating the two stored frames to their files' bytes.
void BM_InflateStoredFrames(benchmark::State &state)
{
    Store &store = Store::instance();
    std::vector<FrameImageData> frames;
    for (const QString &path : store.files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        FrameImageData data;
        data.originalSize = qint32(bytes.size());
        data.compressedImageData = compressFrameImage(bytes).value_or(QByteArray());
        frames.push_back(data);
    }
    for (auto _ : state) {
        for (const FrameImageData &data : frames)
            benchmark::DoNotOptimize(data.uncompressedImage());
    }
}
BENCHMARK(BM_InflateStoredFrames)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the copies flushed to the disk, as the export's save files are when they commit.
void BM_CpAndSyncSameFiles(benchmark::State &state)
{
    Store &store = Store::instance();
    const qint64 bytes = QFile(store.files[0]).size() + QFile(store.files[1]).size();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        const QStringList copies = {target.filePath(QStringLiteral("uhd.png")),
                                    target.filePath(QStringLiteral("8k.png"))};
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("cp"), {store.files[0], store.files[1], target.path()}) != 0 ||
            QProcess::execute(QStringLiteral("sync"), copies) != 0)
            state.SkipWithError("cp or sync failed");
    }
    state.counters["MBps"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CpAndSyncSameFiles)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

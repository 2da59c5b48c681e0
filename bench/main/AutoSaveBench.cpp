// The auto-save of a working folder of 120 MB (100 MB of it incompressible) into the project
// file, beside an uncompressed `tar -cf` of the same folder and a sync (the same work: the file
// stores its folder uncompressed, durably); and the main thread while an auto-save of
// that folder runs: its longest gap between two event-loop passes, and the wait of a database
// write that meets the compression (it waits only while the database files are read), beside a
// 16 ms frame. Goals: within 20 % of the tools; no gap and no wait over 16 ms.
#include "bench/ManualTimes.h"
#include "bench/main/BenchManagementApp.h"

#include "../ToolRun.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "main/tests/TestPlatform.h"
#include "main/tests/UnitFileSystem.h"
#include "testing/LogCapture.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace auto_save_bench {

constexpr qint64 Megabyte = 1024 * 1024;
constexpr int IncompressibleMegabytes = 100;
constexpr int CompressibleMegabytes = 20;
constexpr double FrameSeconds = 0.016;

BenchManagementApp &benchApp()
{
    return *static_cast<BenchManagementApp *>(ManagementApp::instance());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

void addLayer()
{
    Archive::EditTransaction transaction;
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(LAYER_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<Layer>()));
    transaction.commit();
}

// An open project whose working folder holds, beside the database, 100 files of 1 MB of random
// bytes and 20 of 1 MB of repeated text in its resources.
struct BigProject
{
    BigProject() : unit(benchApp())
    {
        benchApp().platform = PlatformInfo{false, false, std::make_shared<TestPlatform>(0)};
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/big.zvb");
        if (!unit.isValid() || !benchApp().newProject(data))
            std::abort();
        folder = benchApp().currentProject()->workingFolder();
        const QString resources = folder + QStringLiteral("/resources");
        QDir().mkpath(resources);
        std::mt19937_64 random(81);
        QByteArray noise(Megabyte, Qt::Uninitialized);
        for (int i = 0; i < IncompressibleMegabytes; ++i) {
            auto *words = reinterpret_cast<quint64 *>(noise.data());
            for (qint64 w = 0; w < Megabyte / 8; ++w)
                words[w] = random();
            writeFile(resources + QStringLiteral("/noise%1.bin").arg(i), noise);
        }
        QByteArray text;
        while (text.size() < Megabyte)
            text += "fixture 17 on port 3 of root node 2, panel column 41 row 9\n";
        text.truncate(Megabyte);
        for (int i = 0; i < CompressibleMegabytes; ++i)
            writeFile(resources + QStringLiteral("/log%1.txt").arg(i), text);
    }

    UnitFileSystem unit;
    QString folder;
    QTemporaryDir tarTarget;
};

BigProject &bigProject()
{
    static BigProject project;
    return project;
}

void BM_AutoSave120MB(benchmark::State &state)
{
    bigProject();
    const QString path = benchApp().currentProject()->projectFilePath;
    for (auto _ : state)
        benchApp().autoSave();
    state.counters["file_MB"] = double(QFileInfo(path).size()) / double(Megabyte);
}
BENCHMARK(BM_AutoSave120MB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same work done by the tools: the project file stores its folder in gzip framing without
// compression (gzip level 0) and saves it durably, so the anchor is an uncompressed tar of the
// same files followed by a sync of its file, less the tools' start on an empty folder.
void BM_TarCfThenSync120MB(benchmark::State &state)
{
    BigProject &project = bigProject();
    const QString archive = project.tarTarget.filePath(QStringLiteral("big.tar"));
    const QString empty = project.tarTarget.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const auto quoted = [](const QString &path) { return "'" + path.toStdString() + "'"; };
    const std::string work = "tar -cf " + quoted(archive) + " -C " + quoted(project.folder) +
        " archive.zvb resources && sync -d " + quoted(archive);
    const std::string startOnly = "tar -cf " + quoted(archive + QStringLiteral(".empty")) + " -C " + quoted(empty) +
        " . && sync --version > /dev/null";
    for (auto _ : state) {
        if (!timeToolLessItsStart(state, work, startOnly))
            return;
    }
}
BENCHMARK(BM_TarCfThenSync120MB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int lineCount(const testing_support::LogCapture &log, const char *text)
{
    int count = 0;
    for (const std::string &line : log.lines())
        count += line.find(text) != std::string::npos;
    return count;
}

// The wait of a database write for a running compression, as the write logs it; 0 when it did not
// wait.
double loggedWriteWaitSeconds(const testing_support::LogCapture &log)
{
    static const char prefix[] = "The database write waited ";
    for (const std::string &line : log.lines()) {
        const size_t at = line.find(prefix);
        if (at != std::string::npos)
            return std::atof(line.c_str() + at + sizeof prefix - 1) / 1000.0;
    }
    return 0;
}

struct AutoSaveGaps
{
    double longestGap = 0; // between two event-loop passes, the write's wait and write excluded
    double writeWait = 0; // the write's logged wait for the compression
    double write = 0; // the whole write that met the compression, its wait included
    double writeAlone = 0; // the same write with no compression running, just before
};

// One auto-save requested as after a database write; the main thread keeps processing events
// until it has finished. With writeMeetsCompression, a second write comes once the compression
// holds the project mutex, beside the same write made just before with no compression running.
AutoSaveGaps longestGapDuringAutoSave(bool writeMeetsCompression)
{
    using Clock = std::chrono::steady_clock;
    const testing_support::LogCapture log;
    AutoSaveGaps gaps;
    if (writeMeetsCompression) {
        addLayer();
        const Clock::time_point start = Clock::now();
        Archive::saveDatabase(true);
        gaps.writeAlone = std::chrono::duration<double>(Clock::now() - start).count();
    }
    benchApp().setAutoSaveEnabled(true);
    addLayer();
    Archive::saveDatabase(true);
    if (writeMeetsCompression) {
        // The write comes once the compression holds the project mutex.
        std::recursive_timed_mutex &mutex = *benchApp().projectMutex();
        while (mutex.try_lock()) {
            mutex.unlock();
            std::this_thread::yield();
        }
        addLayer();
        const Clock::time_point start = Clock::now();
        Archive::saveDatabase(true);
        gaps.write = std::chrono::duration<double>(Clock::now() - start).count();
        gaps.writeWait = loggedWriteWaitSeconds(log);
    }
    benchApp().setAutoSaveEnabled(false);
    // Every request made above ends with its log line; the passes go on until all have.
    const int expected = writeMeetsCompression ? 2 : 1;
    Clock::time_point last = Clock::now();
    while (lineCount(log, "Auto Save operation succeeded") < expected) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const Clock::time_point now = Clock::now();
        gaps.longestGap = std::max(gaps.longestGap, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    benchApp().waitForAutoSaveIdle();
    return gaps;
}

void BM_MainThreadLongestGapDuringAutoSave(benchmark::State &state)
{
    bigProject();
    ManualTimes times(state);
    for (auto _ : state)
        times.add(longestGapDuringAutoSave(false).longestGap);
}
BENCHMARK(BM_MainThreadLongestGapDuringAutoSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The iteration time is the write's logged wait; beside it the whole write and the same write
// alone (its own durable writes on the main thread, which no compression makes longer).
void BM_WriteWaitingForAutoSave(benchmark::State &state)
{
    bigProject();
    double longestOther = 0;
    std::vector<double> writes, alone;
    ManualTimes times(state);
    for (auto _ : state) {
        const AutoSaveGaps gaps = longestGapDuringAutoSave(true);
        longestOther = std::max(longestOther, gaps.longestGap);
        writes.push_back(gaps.write * 1000);
        alone.push_back(gaps.writeAlone * 1000);
        times.add(gaps.writeWait);
    }
    std::sort(writes.begin(), writes.end());
    std::sort(alone.begin(), alone.end());
    state.counters["longest_other_gap_ms"] = longestOther * 1000;
    state.counters["whole_write_median_ms"] = writes[writes.size() / 2];
    state.counters["write_alone_median_ms"] = alone[alone.size() / 2];
}
BENCHMARK(BM_WriteWaitingForAutoSave)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The anchor of the main thread: one frame of the interface.
void BM_InterfaceFrame(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(FrameSeconds);
}
BENCHMARK(BM_InterfaceFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace auto_save_bench

int main(int argc, char **argv)
{
    return runBenchmarksOnApplication(argc, argv);
}

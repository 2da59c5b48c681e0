// The export of a library project by the unit's user, beside a plain file copy of the same file in
// the same run: the export copies on a task of its own while the main thread turns the event loop
// (with the interface state machine in its exporting state and the watchdog override around it),
// so its cost over the plain copy is that wait and the bookkeeping around it.
#include "bench/management_app_local/BenchLocalApp.h"

#include "main/UserInterface.h"
#include "zentavo_session_data/ProjectLibrary.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// A large show project: tens of megabytes of fixtures, frames and media references.
constexpr qint64 ProjectBytes = 48ll << 20;
const QString ProjectName = QStringLiteral("Export Bench.zvb");

// The project file in the library, made once: random bytes, so that nothing on the way can
// shortcut the copy.
QString libraryProject()
{
    static const QString path = [] {
        ProjectLibrary *library = ProjectLibrary::instance();
        const QString filePath = library->filePath(ProjectName);
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < ProjectBytes; written += chunk.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                                  chunk.size() / int(sizeof(quint32)));
            if (file.write(chunk) != chunk.size())
                return QString();
        }
        file.close();
        library->addFile(filePath);
        return filePath;
    }();
    return path;
}

QTemporaryDir &exportFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void BM_ExportProject(benchmark::State &state)
{
    if (libraryProject().isEmpty()) {
        state.SkipWithError("the library project could not be written");
        return;
    }
    auto &ui = static_cast<HeadlessUserInterface &>(UserInterface::instance());
    const QString destination = exportFolder().filePath(QStringLiteral("exported.zvb"));
    for (auto _ : state) {
        QFile::remove(destination);
        UserInterface::FileChoice choice;
        choice.path = destination;
        choice.status = 0;
        ui.scriptFileChoice(choice);
        const auto start = std::chrono::steady_clock::now();
        LocalManagementApp::instance()->exportProject(ProjectName);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (QFileInfo(destination).size() != ProjectBytes) {
            state.SkipWithError("the export did not write the whole project");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * ProjectBytes);
}
BENCHMARK(BM_ExportProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainFileCopy(benchmark::State &state)
{
    const QString source = libraryProject();
    if (source.isEmpty()) {
        state.SkipWithError("the library project could not be written");
        return;
    }
    const QString destination = exportFolder().filePath(QStringLiteral("copied.zvb"));
    for (auto _ : state) {
        QFile::remove(destination);
        const auto start = std::chrono::steady_clock::now();
        const bool copied = QFile::copy(source, destination);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!copied) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * ProjectBytes);
}
BENCHMARK(BM_PlainFileCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    BenchUnitRun run(argc, argv, true);
    // The back end makes the project library at the end of the launch.
    if (!pumpUntil([] { return ProjectLibrary::instance() != nullptr; }, 120000)) {
        fprintf(stderr, "the launch made no project library\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

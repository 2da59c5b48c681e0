// Saving a project of a 50 MB working folder (ZentavoProject::saveToFile: header, stored gzip of a
// GNU tar, atomic replacement, sync), measured in the same run against GNU tar piped into
// gzip -1 and followed by sync, on the same folder. The folder: a database of 192 array files of
// 256 KiB, half repeated records and half noise, and 8 resource files of 256 KiB.
#include "hardware/UnitSeams.h"
#include "zentavo_session_data/ZentavoProject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int DatabaseFiles = 192;
constexpr int ResourceFiles = 8;
constexpr int FileBytes = 256 * 1024;
constexpr int64_t FolderBytes = int64_t(DatabaseFiles + ResourceFiles) * FileBytes;

class BenchProject : public ZentavoProject
{
protected:
    QUuid projectUuid() const override { return QUuid("{5d1c3a7e-0b2f-4e8a-9c6d-1f2e3d4c5b6a}"); }
};

struct SaveFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    std::unique_ptr<BenchProject> project;
    QString file;

    SaveFixture()
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(dir.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        project = std::make_unique<BenchProject>();
        file = unit.roots.path("/mnt/projects/bench.zvb");
        QDir().mkpath(unit.roots.path("/mnt/projects"));
        project->createWorkingFolder(QUuid("{5d1c3a7e-0b2f-4e8a-9c6d-1f2e3d4c5b6a}"), file);
        std::mt19937 rng(11);
        const auto writeFile = [&rng](const QString &path, bool noise) {
            QByteArray data(FileBytes, '\0');
            for (int b = 0; b < FileBytes; ++b)
                data[b] = noise ? char(rng()) : char("fixture 0042 x=17.5 y=3.25;\n"[b % 28]);
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(data);
        };
        const QString folder = project->workingFolder();
        for (int i = 0; i < DatabaseFiles; ++i) {
            const QString arrayFolder = QString("%1/archive.zvb/array%2").arg(folder).arg(i % 12);
            QDir().mkpath(arrayFolder);
            writeFile(QString("%1/%2.dat").arg(arrayFolder).arg(i), i % 2);
        }
        writeFile(folder + "/archive.zvb/.corvane_project", false);
        QDir().mkpath(folder + "/resources");
        for (int i = 0; i < ResourceFiles; ++i)
            writeFile(QString("%1/resources/image%2.png").arg(folder).arg(i), true);
    }
};

SaveFixture &saveFixture()
{
    static SaveFixture f;
    return f;
}

std::string shellQuoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

void saveProjectFile(benchmark::State &state)
{
    SaveFixture &f = saveFixture();
    for (auto _ : state) {
        if (!f.project->saveToFile(f.file))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * FolderBytes);
}

// The anchor: the same folder through GNU tar and gzip at its fastest level, then one sync.
void tarGzipThenSync(benchmark::State &state)
{
    SaveFixture &f = saveFixture();
    const std::string command = "tar -c -C " + shellQuoted(f.project->workingFolder()) +
        " archive.zvb resources | gzip -1 > " + shellQuoted(f.file + ".tar.gz") + " && sync";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("tar | gzip failed");
    }
    state.SetBytesProcessed(state.iterations() * FolderBytes);
}

} // namespace

BENCHMARK(saveProjectFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(tarGzipThenSync)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();

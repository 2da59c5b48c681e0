// FileArchive packing and unpacking a project-sized tree as gzip-compressed tar, measured in the
// same run against GNU tar (`tar czf` / `tar xzf`) on the same tree. The tree: 96 files of 256 KiB
// in four folders, half of them compressible (repeated records) and half noise, 24 MiB in all.
#include "vortan_core/FileArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int FileCount = 96;
constexpr int FileBytes = 256 * 1024;
constexpr int64_t TreeBytes = int64_t(FileCount) * FileBytes;

struct Fixture
{
    QTemporaryDir dir;
    QString tree;
    QString archive;

    Fixture()
    {
        tree = dir.filePath("tree");
        archive = dir.filePath("tree.tar.gz");
        std::mt19937 rng(7);
        for (int i = 0; i < FileCount; ++i) {
            const QString folder = QString("%1/folder%2").arg(tree).arg(i % 4);
            QDir().mkpath(folder);
            QByteArray data(FileBytes, '\0');
            for (int b = 0; b < FileBytes; ++b)
                data[b] = i % 2 ? char(rng()) : char("fixture 0042 x=17.5 y=3.25;\n"[b % 28]);
            QFile file(QString("%1/file%2.bin").arg(folder).arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(data);
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

bool packWithFileArchive(const QString &tree, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    FileArchive archive;
    return archive.open(FileArchive::Write, &file, FileArchive::TarGzip) && archive.addPathAs(tree, "tree") &&
        archive.close();
}

bool run(const std::string &command)
{
    return std::system(command.c_str()) == 0;
}

std::string quoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

void packFileArchive(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        if (!packWithFileArchive(f.tree, f.archive))
            state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(state.iterations() * TreeBytes);
}

void packGnuTar(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string command =
        "tar czf " + quoted(f.dir.filePath("gnu.tar.gz")) + " -C " + quoted(f.dir.path()) + " tree";
    for (auto _ : state) {
        if (!run(command))
            state.SkipWithError("tar czf failed");
    }
    state.SetBytesProcessed(state.iterations() * TreeBytes);
}

void unpackFileArchive(benchmark::State &state)
{
    Fixture &f = fixture();
    packWithFileArchive(f.tree, f.archive);
    const QString target = f.dir.filePath("ours");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        if (!FileArchive::extractArchive(target, f.archive, FileArchive::TarGzip))
            state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(state.iterations() * TreeBytes);
}

void unpackGnuTar(benchmark::State &state)
{
    Fixture &f = fixture();
    packWithFileArchive(f.tree, f.archive);
    const QString target = f.dir.filePath("gnu");
    const std::string command = "tar xzf " + quoted(f.archive) + " -C " + quoted(target);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        if (!run(command))
            state.SkipWithError("tar xzf failed");
    }
    state.SetBytesProcessed(state.iterations() * TreeBytes);
}

// GNU tar does not fsync what it extracts; FileArchive syncs every file. This runs tar followed
// by one sync of the file system, the nearest like-for-like measure.
void unpackGnuTarThenSync(benchmark::State &state)
{
    Fixture &f = fixture();
    packWithFileArchive(f.tree, f.archive);
    const QString target = f.dir.filePath("gnusync");
    const std::string command =
        "tar xzf " + quoted(f.archive) + " -C " + quoted(target) + " && sync -f " + quoted(target);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        state.ResumeTiming();
        if (!run(command))
            state.SkipWithError("tar xzf failed");
    }
    state.SetBytesProcessed(state.iterations() * TreeBytes);
}

} // namespace

BENCHMARK(packFileArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(packGnuTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(unpackFileArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(unpackGnuTar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(unpackGnuTarThenSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

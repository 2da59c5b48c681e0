// FileArchive packing and unpacking as gzip-compressed tar, measured in the same run against GNU
// tar (`tar czf` / `tar xzf`, then one `sync` for the unpacking: FileArchive syncs what it
// extracts) on the same tree, the tools' start on an empty tree subtracted in the same loop. Two
// trees: a project's, 96 files of 256 KiB in four folders, half of them compressible (repeated
// records) and half noise, 24 MiB in all; and many small files, 1,536 of 16 KiB in 48 folders.
#include "vortan_core/FileArchive.h"

#include "../ToolRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

namespace {

struct Shape
{
    int files;
    int fileBytes;
    int folders;
};
constexpr Shape Shapes[] = {{96, 256 * 1024, 4}, {1536, 16 * 1024, 48}};

int64_t treeBytes(const Shape &shape)
{
    return int64_t(shape.files) * shape.fileBytes;
}

std::string quoted(const QString &path)
{
    return "'" + path.toStdString() + "'";
}

struct Fixture
{
    QTemporaryDir dir;
    QString tree;
    QString archive;
    QString empty;

    explicit Fixture(const Shape &shape)
    {
        tree = dir.filePath("tree");
        archive = dir.filePath("tree.tar.gz");
        QDir().mkpath(dir.filePath("empty/tree"));
        empty = dir.filePath("empty.tar.gz");
        std::mt19937 rng(7);
        for (int i = 0; i < shape.files; ++i) {
            const QString folder = QString("%1/folder%2").arg(tree).arg(i % shape.folders);
            QDir().mkpath(folder);
            QByteArray data(shape.fileBytes, '\0');
            for (int b = 0; b < shape.fileBytes; ++b)
                data[b] = i % 2 ? char(rng()) : char("fixture 0042 x=17.5 y=3.25;\n"[b % 28]);
            QFile file(QString("%1/file%2.bin").arg(folder).arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(data);
        }
        pack(tree, archive);
        pack(dir.filePath("empty/tree"), empty);
    }

    static bool pack(const QString &tree, const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        FileArchive archive;
        return archive.open(FileArchive::Write, &file, FileArchive::TarGzip) && archive.addPathAs(tree, "tree") &&
            archive.close();
    }
};

Fixture &fixture(int shape)
{
    static Fixture project(Shapes[0]);
    static Fixture small(Shapes[1]);
    return shape == 0 ? project : small;
}

template<typename Work> void timed(benchmark::State &state, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!done)
        state.SkipWithError("FileArchive failed");
}

void packFileArchive(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString path = f.dir.filePath("ours.tar.gz");
    for (auto _ : state)
        timed(state, [&] { return Fixture::pack(f.tree, path); });
    state.SetBytesProcessed(state.iterations() * treeBytes(Shapes[state.range(0)]));
}

void packGnuTar(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const std::string into = "tar czf " + quoted(f.dir.filePath("gnu.tar.gz")) + " -C ";
    const std::string work = into + quoted(f.dir.path()) + " tree";
    const std::string startOnly = into + quoted(f.dir.filePath("empty")) + " tree";
    for (auto _ : state) {
        if (!timeToolLessItsStart(state, work, startOnly))
            return;
    }
    state.SetBytesProcessed(state.iterations() * treeBytes(Shapes[state.range(0)]));
}

void unpackFileArchive(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString target = f.dir.filePath("ours");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        timed(state, [&] { return FileArchive::extractArchive(target, f.archive, FileArchive::TarGzip); });
    }
    state.SetBytesProcessed(state.iterations() * treeBytes(Shapes[state.range(0)]));
}

// GNU tar does not sync what it extracts; this runs it followed by one sync of the file system,
// the nearest like-for-like measure of FileArchive's extraction.
void unpackGnuTarThenSync(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QString target = f.dir.filePath("gnu");
    const QString emptyTarget = f.dir.filePath("gnuempty");
    const std::string work = "tar xzf " + quoted(f.archive) + " -C " + quoted(target) + " && sync -f " + quoted(target);
    const std::string startOnly =
        "tar xzf " + quoted(f.empty) + " -C " + quoted(emptyTarget) + " && sync --version > /dev/null";
    for (auto _ : state) {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        QDir(emptyTarget).removeRecursively();
        QDir().mkpath(emptyTarget);
        if (!timeToolLessItsStart(state, work, startOnly))
            return;
    }
    state.SetBytesProcessed(state.iterations() * treeBytes(Shapes[state.range(0)]));
}

} // namespace

BENCHMARK(packFileArchive)
    ->ArgName("small")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(packGnuTar)->ArgName("small")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(unpackFileArchive)
    ->ArgName("small")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(unpackGnuTarThenSync)
    ->ArgName("small")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

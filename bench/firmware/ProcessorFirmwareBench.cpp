// Processor firmware packages of 200 MB: validation as indexing runs it (no entry test), with the
// manifest first and last in the archive, beside "tar -tzf" of the same file; and an import (the
// validation with the entry test, the copy and the sync) beside "cp" and "sync" of the same file.
// The import must stay well inside the 60 s watchdog override.

#include "firmware/ProcessorFirmwareLibrary.h"

#include "hardware/UnitSeams.h"
#include "zentavo_session_data/StorageLocations.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Builds two gzip archives from the same three files and times the firmware library's validation
// and import of them against the external programs tar, cp and sync. Every benchmark gets the
// archives from packages(), whose first call does the building ahead of the timed loop. That call
// also installs the storage roots and the model id provider, so it has to come before any use of
// the library or of processorFirmwareDirectory(). Byte rates are worked out from the compressed
// archive's size, not from PackageBytes, which is the size of the two images before compression.
constexpr qint64 PackageBytes = qint64(200) << 20;

// Members are destroyed in reverse order, so the seams go before the temporary folder that their
// roots point into.
struct Packages
{
    QTemporaryDir dir;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    QString manifestFirst;
    QString manifestLast;
    bool ok = false;
};

// True only if the program started, ended by itself within ten minutes and returned 0; a crash or
// a time-out counts as failure.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Image data that compresses about as well as firmware does: blocks of noise with runs of zeros.
bool writeImage(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fixed seed gives the same bytes on every run, so archive sizes stay comparable between
    // runs.
    QRandomGenerator generator(47);
    QByteArray block(1 << 16, '\0');
    // Only whole blocks are written, so a size that is no multiple of 64 KiB would be rounded up.
    // The callers' 8 MiB and 192 MiB make exactly 128 and 3,072 blocks.
    for (qint64 written = 0; written < bytes; written += block.size()) {
        block.fill('\0');
        // The count is in 32-bit words: 65,536 / 8 = 8,192 words fill 32,768 bytes, half the
        // block. The other half stays zero, so gzip brings a block down to little more than half.
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 8);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

Packages &packages()
{
    static const std::unique_ptr<Packages> made = [] {
        auto p = std::make_unique<Packages>();
        Hardware::UnitSeams seams;
        seams.roots = Hardware::StorageRoots(p->dir.path() + "/unit");
        p->seams = std::make_unique<Hardware::ScopedUnitSeams>(seams);
        const QString staging = p->dir.path() + "/staging";
        QDir().mkpath(staging);
        QFile manifest(staging + "/manifest.xml");
        p->ok = manifest.open(QIODevice::WriteOnly) &&
            manifest.write("<manifest><version>3.1.0</version></manifest>\n") > 0;
        // Closing flushes QFile's buffer; tar, a separate process, could otherwise read an empty
        // manifest.
        manifest.close();
        p->ok = p->ok && writeImage(staging + "/kernel.bin", 8 << 20) &&
            writeImage(staging + "/rootfs.bin", PackageBytes - (8 << 20));
        p->manifestFirst = p->dir.path() + "/first/update.fw";
        p->manifestLast = p->dir.path() + "/last/update.fw";
        QDir().mkpath(p->dir.path() + "/first");
        QDir().mkpath(p->dir.path() + "/last");
        // tar stores entries in the order of its arguments, so the archives differ only in where
        // the manifest lies. With it last, a reader must decompress 200 MiB of images to reach it.
        p->ok = p->ok &&
            run("tar", {"czf", p->manifestFirst, "-C", staging, "manifest.xml", "kernel.bin", "rootfs.bin"}) &&
            run("tar", {"czf", p->manifestLast, "-C", staging, "kernel.bin", "rootfs.bin", "manifest.xml"});
        ProcessorFirmwareLibrary::setModelIdProvider([] { return 6; });
        return p;
    }();
    return *made;
}

void validate(benchmark::State &state, bool manifestFirst)
{
    Packages &p = packages();
    if (!p.ok) {
        state.SkipWithError("packages could not be built");
        return;
    }
    const QFileInfo package(manifestFirst ? p.manifestFirst : p.manifestLast);
    for (auto _ : state) {
        SoftwareVersion version;
        if (!ProcessorFirmwareLibrary::validatePackage(package, false, &version, nullptr))
            state.SkipWithError("validation failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * package.size());
}

void BM_IndexPackageManifestFirst(benchmark::State &state)
{
    validate(state, true);
}
void BM_IndexPackageManifestLast(benchmark::State &state)
{
    validate(state, false);
}

// The anchor: listing the whole archive with GNU tar.
void BM_TarListPackage(benchmark::State &state)
{
    Packages &p = packages();
    for (auto _ : state) {
        if (!run("tar", {"-tzf", p.manifestLast}))
            state.SkipWithError("tar failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(p.manifestLast).size());
}

void BM_ImportPackage(benchmark::State &state)
{
    Packages &p = packages();
    // Created and destroyed outside the loop, so only importFile is timed.
    ProcessorFirmwareLibrary *library = ProcessorFirmwareLibrary::createInstance();
    for (auto _ : state) {
        QString error;
        if (!library->importFile(p.manifestFirst, &error))
            state.SkipWithError(qPrintable(error));
    }
    ProcessorFirmwareLibrary::destroyInstance();
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(p.manifestFirst).size());
}

// The anchor: a plain copy made durable.
void BM_CpAndSyncPackage(benchmark::State &state)
{
    Packages &p = packages();
    const QString target = processorFirmwareDirectory() + "/copy.fw";
    // cp does not create missing folders, so the target's folder must exist before the first pass.
    QDir().mkpath(processorFirmwareDirectory());
    for (auto _ : state) {
        if (!run("cp", {p.manifestFirst, target}) || !run("sync", {}))
            state.SkipWithError("cp failed");
    }
    QFile::remove(target);
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(p.manifestFirst).size());
}

BENCHMARK(BM_IndexPackageManifestFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexPackageManifestLast)->Unit(benchmark::kMillisecond)->Iterations(3);
// Rates here use wall-clock time: the work of tar, cp and sync runs in child processes, and
// waiting for the disk uses no CPU time, so this process's own CPU time would make them look far
// too fast.
BENCHMARK(BM_TarListPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImportPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CpAndSyncPackage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

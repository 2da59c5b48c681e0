// The processor firmware reload of a 200 MB package on the simulated unit's boot storage: the
// validation, the extraction and the install up to the reboot request, which must stay well inside
// the 60 s watchdog override; beside "tar -xzf" of the same package into the same folder.

#include "management_app_local/LocalManagementApp.h"

#include "hardware_simulation/Unit.h"
#include "vortan_core/FileArchive.h"
#include "zentavo_session_data/StorageLocations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>

// The simulated unit of the benchmark program (its main).
Simulation::Unit &benchUnit();

namespace {

constexpr qint64 KernelBytes = qint64(8) << 20;
constexpr qint64 RootfsBytes = qint64(192) << 20;

// Images that compress about as firmware does: noise with zero-filled stretches.
QByteArray imageBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), '\0');
    QRandomGenerator generator(seed);
    constexpr int Stretch = 1 << 15;
    for (int at = 0; at + Stretch <= bytes.size(); at += 2 * Stretch)
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data() + at), Stretch / 4);
    return bytes;
}

bool buildPackage(const QString &path)
{
    QFile file(path);
    FileArchive archive;
    return file.open(QIODevice::WriteOnly) && archive.open(FileArchive::Write, &file, FileArchive::TarGzip) &&
        archive.addData("<firmware><version>3.5.0</version></firmware>\n", QStringLiteral("manifest.xml")) &&
        archive.addData(imageBytes(KernelBytes, 3), QStringLiteral("kernel.bin")) &&
        archive.addData(imageBytes(RootfsBytes, 5), QStringLiteral("rootfs.bin")) && archive.close();
}

// The package, built once.
const QString &package()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("update.fw"));
        return buildPackage(file) ? file : QString();
    }();
    return path;
}

// The reboot at the end of a reload unmounts the system partition; the next run needs it.
void remountSystemPartition(const QString &device)
{
    if (benchUnit().mounts().mountedDevice(QStringLiteral("/data")).isEmpty()) {
        const QByteArray type = benchUnit().mounts().deviceType(device).toLatin1();
        benchUnit().mounts().mount(device.toLatin1().constData(), "/data", type.constData(), 0, nullptr);
    }
}

void BM_FirmwareReload(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    for (int waited = 0; !app->isBackendStarted() && waited < 120000; waited += 10)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QDir().mkpath(benchUnit().path(QStringLiteral("/boot/boot")));
    const QString packagePath = package();
    if (packagePath.isEmpty()) {
        state.SkipWithError("the package could not be built");
        return;
    }
    const QString device = benchUnit().mounts().mountedDevice(QStringLiteral("/data"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool installed = app->reloadProcessorFirmwarePrivate(packagePath, true);
        const auto end = std::chrono::steady_clock::now();
        remountSystemPartition(device);
        if (!installed) {
            state.SkipWithError("the reload failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(packagePath).size());
}
BENCHMARK(BM_FirmwareReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: GNU tar unpacking the same package into the reload's folder.
void BM_TarExtractPackage(benchmark::State &state)
{
    const QString packagePath = package();
    const QString folder = temporaryDirectory() + QStringLiteral("/expanded_firmware");
    for (auto _ : state) {
        QDir().mkpath(folder);
        QProcess tar;
        const auto start = std::chrono::steady_clock::now();
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), packagePath, QStringLiteral("-C"), folder});
        const bool ok = tar.waitForFinished(600000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
        const auto end = std::chrono::steady_clock::now();
        QDir(folder).removeRecursively();
        if (!ok) {
            state.SkipWithError("tar failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(packagePath).size());
}
BENCHMARK(BM_TarExtractPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

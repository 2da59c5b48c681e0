// The processor firmware reload of a 200 MB package on the simulated unit's boot storage: the
// validation, the extraction and the install up to the reboot request, which must stay well inside
// the 60 s watchdog override; beside "tar -xzf" of the same package into the same folder.

#include "management_app_local/LocalManagementApp.h"

#include "hardware/UnitSeams.h"
#include "hardware/simulation/Unit.h"
#include "vortan_core/FileArchive.h"
#include "zentavo_session_data/StorageLocations.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 KernelBytes = qint64(8) << 20;
constexpr qint64 RootfsBytes = qint64(192) << 20;

class BenchReloadApp : public LocalManagementApp
{
public:
    BenchReloadApp(int &argc, char **argv) : LocalManagementApp(argc, argv) { registerInstance(this); }
};

Simulation::Unit *s_unit = nullptr;
QString s_package;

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

// The reboot at the end of a reload unmounts the system partition; the next run needs it.
void remountSystemPartition(const QString &device)
{
    if (s_unit->mounts().mountedDevice(QStringLiteral("/data")).isEmpty()) {
        const QByteArray type = s_unit->mounts().deviceType(device).toLatin1();
        s_unit->mounts().mount(device.toLatin1().constData(), "/data", type.constData(), 0, nullptr);
    }
}

void BM_FirmwareReload(benchmark::State &state)
{
    auto *app = LocalManagementApp::instance();
    const QString device = s_unit->mounts().mountedDevice(QStringLiteral("/data"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool installed = app->reloadProcessorFirmwarePrivate(s_package, true);
        const auto end = std::chrono::steady_clock::now();
        remountSystemPartition(device);
        if (!installed) {
            state.SkipWithError("the reload failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(s_package).size());
}
BENCHMARK(BM_FirmwareReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: GNU tar unpacking the same package into the reload's folder.
void BM_TarExtractPackage(benchmark::State &state)
{
    const QString folder = temporaryDirectory() + QStringLiteral("/expanded_firmware");
    for (auto _ : state) {
        QDir().mkpath(folder);
        QProcess tar;
        const auto start = std::chrono::steady_clock::now();
        tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), s_package, QStringLiteral("-C"), folder});
        const bool ok = tar.waitForFinished(600000) && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
        const auto end = std::chrono::steady_clock::now();
        QDir(folder).removeRecursively();
        if (!ok) {
            state.SkipWithError("tar failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(s_package).size());
}
BENCHMARK(BM_TarExtractPackage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", qPrintable(config.path()), 1);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir root;
    Simulation::UnitOptions options;
    options.root = root.path();
    options.coldStart = true;
    s_unit = new Simulation::Unit(options);
    // The reboot that ends each reload ends nothing here.
    s_unit->setProgramEnd([](int) {});
    Hardware::installUnitSeams(s_unit->seams());
    auto *app = new BenchReloadApp(argc, argv);
    QElapsedTimer launch;
    launch.start();
    while (!app->isBackendStarted() && launch.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QDir().mkpath(s_unit->path(QStringLiteral("/boot/boot")));
    QTemporaryDir packages;
    s_package = packages.filePath(QStringLiteral("update.fw"));
    if (app->isBackendStarted() && buildPackage(s_package))
        benchmark::RunSpecifiedBenchmarks();
    else
        std::fprintf(stderr, "The unit did not start or the package could not be built\n");
    benchmark::Shutdown();
    ManagementApp::destroyInstance();
    return 0;
}

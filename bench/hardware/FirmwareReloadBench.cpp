// The firmware reload of a 300 MB root file system and a 10 MB kernel onto an ext4 file system on
// a loop device of its own (root only), beside the same installation done by "cp", "sync" and
// "mv" on the same files in the same run. Each iteration installs both files again and flushes
// them to the loop device's backing file; the watchdog is off, so no coprocessor is asked.

#include "hardware/BoardState.h"
#include "hardware/FirmwareReload.h"
#include "hardware/UnitSeams.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr qint64 kernelBytes = 10 * 1000 * 1000;
constexpr qint64 rootfsBytes = 300 * 1000 * 1000;
constexpr qint64 imageBytes = qint64(1024) * 1024 * 1024;

bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return true;
}

bool writeChunks(const QString &path, qint64 size, const QByteArray &chunk)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 written = 0; written < size; written += chunk.size()) {
        const qint64 length = std::min<qint64>(chunk.size(), size - written);
        if (file.write(chunk.constData(), length) != length)
            return false;
    }
    return true;
}

bool writePattern(const QString &path, qint64 size)
{
    QByteArray chunk(1 << 20, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 131 + (i >> 11));
    return writeChunks(path, size, chunk);
}

bool writeZeros(const QString &path, qint64 size)
{
    return writeChunks(path, size, QByteArray(1 << 20, '\0'));
}

// A 1 GiB image formatted as ext4, on a loop device, mounted on a folder of its own that
// holds "/boot/boot" with an old kernel and the firmware folder; made on first use, removed at
// exit.
class LoopFileSystem
{
public:
    static LoopFileSystem &instance()
    {
        static LoopFileSystem fileSystem;
        return fileSystem;
    }
    ~LoopFileSystem()
    {
        if (m_mounted)
            run("umount", {m_mountPoint.path()});
        if (!m_device.isEmpty())
            run("losetup", {"-d", QString::fromUtf8(m_device)});
    }
    // Empty when ready, else why not.
    const QString &failure() const { return m_failure; }
    QString root() const { return m_mountPoint.path(); }
    QString firmware() const { return root() + "/firmware"; }
    QString boot() const { return root() + "/boot/boot"; }
    // The installation as shell commands: the anchor.
    QString installScript() const
    {
        return QStringLiteral("cd '%1' && rm -f bzImage.next rootfs.next && cp '%2/kernel.bin' bzImage.next && "
                              "cp '%2/rootfs.bin' rootfs.next && sync && mv bzImage.next bzImage && sync")
            .arg(boot(), firmware());
    }

private:
    LoopFileSystem()
    {
        if (::geteuid() != 0) {
            m_failure = "a loop device needs root";
            return;
        }
        // Written whole, not sparse: the host allocates the image's blocks now, not under whichever
        // benchmark first writes to them.
        const QString image = m_work.filePath("boot.img");
        if (!writeZeros(image, imageBytes)) {
            m_failure = "the image file could not be made";
            return;
        }
        // Inode tables and journal written now: the kernel's lazy initialisation would otherwise
        // write behind whichever benchmark runs first.
        if (!run("mkfs.ext4", {"-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", image})) {
            m_failure = "mkfs.ext4 failed";
            return;
        }
        if (!run("losetup", {"-f", "--show", image}, &m_device) || m_device.isEmpty()) {
            m_failure = "losetup found no free loop device";
            return;
        }
        if (!run("mount", {"-t", "ext4", QString::fromUtf8(m_device), root()})) {
            m_failure = "the loop device did not mount";
            return;
        }
        m_mounted = true;
        if (!QDir().mkpath(firmware()) || !QDir().mkpath(boot()) ||
            !writePattern(firmware() + "/kernel.bin", kernelBytes) ||
            !writePattern(firmware() + "/rootfs.bin", rootfsBytes) || !writePattern(boot() + "/bzImage", 1000)) {
            m_failure = "the firmware files could not be written";
            return;
        }
        // Both benchmarks start with the files in place from an earlier install.
        if (!run("sh", {"-c", installScript()})) {
            m_failure = "cp or sync failed";
            return;
        }
    }

    QTemporaryDir m_work{QDir::tempPath() + "/corvane-reload-bench-XXXXXX"};
    QTemporaryDir m_mountPoint{QDir::tempPath() + "/corvane-reload-mnt-XXXXXX"};
    QByteArray m_device;
    bool m_mounted = false;
    QString m_failure;
};

void reportBytes(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * (kernelBytes + rootfsBytes));
}

// The anchor: the same steps as shell commands.
void BM_CpAndSync(benchmark::State &state)
{
    LoopFileSystem &fs = LoopFileSystem::instance();
    if (!fs.failure().isEmpty()) {
        state.SkipWithError(fs.failure().toUtf8().constData());
        return;
    }
    const QString script =
        QStringLiteral("cd '%1' && rm -f bzImage.next rootfs.next && cp '%2/kernel.bin' bzImage.next "
                       "&& cp '%2/rootfs.bin' rootfs.next && sync && mv bzImage.next bzImage && sync")
            .arg(fs.boot(), fs.firmware());
    for (auto _ : state) {
        if (!run("sh", {"-c", script})) {
            state.SkipWithError("cp or sync failed");
            return;
        }
    }
    reportBytes(state);
}
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ReloadFirmware(benchmark::State &state)
{
    LoopFileSystem &fs = LoopFileSystem::instance();
    if (!fs.failure().isEmpty()) {
        state.SkipWithError(fs.failure().toUtf8().constData());
        return;
    }
    Hardware::UnitSeams seams;
    seams.roots = Hardware::StorageRoots(fs.root());
    const Hardware::ScopedUnitSeams installed(seams);
    Hardware::boardState().watchdogEnabled = false;
    for (auto _ : state) {
        QString error;
        if (!Hardware::reloadFirmware(fs.firmware(), error)) {
            state.SkipWithError("the reload failed");
            return;
        }
    }
    Hardware::boardState().watchdogEnabled = true;
    reportBytes(state);
}
BENCHMARK(BM_ReloadFirmware)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

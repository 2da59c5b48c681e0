// The firmware reload on a simulated unit whose "/boot" is a folder under its root: the files it
// installs, the order of its file operations, the watchdog override as the coprocessor receives
// it, the log lines and the progress of each failure and of a reload that succeeds; and the
// unit's own file operations beneath it.

#include "hardware/FirmwareReload.h"
#include "FakeBoardControllers.h"
#include "hardware/KernelSystemFiles.h"
#include "hardware/UnitSeams.h"
#include "hardware_simulation/Unit.h"
#include "testing/Files.h"
#include "vortan_core/ProgressReporter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using testing_support::FakeBoardControllers;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

const QString kernelNext = QStringLiteral("/boot/boot/bzImage.next");
const QString kernel = QStringLiteral("/boot/boot/bzImage");
const QString rootfsNext = QStringLiteral("/boot/boot/rootfs.next");

QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 + (i >> 9));
    return bytes;
}

class FirmwareReloadTest : public ::testing::Test
{
public:
    FirmwareReloadTest()
        : unit(options()), installed(unit.seams()), reporter([this](uint64_t done, uint64_t total, void *) {
              reports.push_back({done, total});
          })
    {
        newKernel = pattern(70000, 'k');
        newRootfs = pattern(300000, 'r');
        EXPECT_TRUE(writeFileBytes(firmware.filePath("kernel.bin"), newKernel));
        EXPECT_TRUE(writeFileBytes(firmware.filePath("rootfs.bin"), newRootfs));
        EXPECT_TRUE(QDir().mkpath(unit.path("/boot/boot")));
        EXPECT_TRUE(writeFileBytes(unit.path(kernel), oldKernel));
        Hardware::setWatchdogEnabled(true);
        controllers.watchdogRequests.clear();
    }
    Simulation::UnitOptions options()
    {
        Simulation::UnitOptions o;
        o.root = root.path();
        return o;
    }

    bool reload(const QString &directory)
    {
        ::testing::internal::CaptureStderr();
        const bool result = Hardware::reloadFirmware(directory, errorText, &reporter);
        log = QString::fromStdString(::testing::internal::GetCapturedStderr());
        return result;
    }
    bool reload() { return reload(firmware.path()); }
    bool exists(const QString &unitPath) const { return QFileInfo::exists(unit.path(unitPath)); }
    QByteArray contents(const QString &unitPath) const { return readFileBytes(unit.path(unitPath)); }
    // The log without the durations: "Kernel copy took %dms" becomes "Kernel copy took".
    QStringList logLines() const
    {
        QStringList lines;
        for (QString line : log.split('\n', Qt::SkipEmptyParts)) {
            if (line.endsWith(QLatin1String("ms")) && line.contains(QLatin1String(" took ")))
                line = line.left(line.lastIndexOf(' '));
            lines << line;
        }
        return lines;
    }
    QString source(const char *name) const { return QDir(firmware.path()).absoluteFilePath(name); }

    QTemporaryDir root;
    QTemporaryDir firmware;
    Simulation::Unit unit;
    FakeBoardControllers controllers;
    Hardware::ScopedUnitSeams installed;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    ProgressReporter reporter;
    const QByteArray oldKernel = QByteArray("old kernel");
    QByteArray newKernel;
    QByteArray newRootfs;
    QString errorText;
    QString log;
};

TEST_F(FirmwareReloadTest, InstallsTheKernelAndTheRootFileSystem)
{
    // A leftover from an earlier attempt goes first.
    ASSERT_TRUE(writeFileBytes(unit.path(rootfsNext), "half a root file system"));
    ASSERT_TRUE(reload());
    EXPECT_EQ(contents(kernel), newKernel);
    EXPECT_EQ(contents(rootfsNext), newRootfs);
    EXPECT_FALSE(exists(kernelNext));
    EXPECT_TRUE(errorText.isEmpty());

    // The kernel is renamed into place after both copies reached the disk, and its new entry is
    // on disk before the caller resets the board.
    EXPECT_EQ(unit.files().history(),
              QStringList({"remove " + kernelNext, "copy " + source("kernel.bin") + ' ' + kernelNext,
                           "remove " + rootfsNext, "copy " + source("rootfs.bin") + ' ' + rootfsNext, "sync",
                           "rename " + kernelNext + ' ' + kernel, "sync"}));
    EXPECT_EQ(logLines(),
              QStringList({"Reloading firmware from " + firmware.path(), "Kernel copy took", "Rootfs copy took",
                           "Disk flush took", "Kernel rename took"}));
    // 60 s while the copies run, then the default 10 s again.
    EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({60000, 10000}));
    const std::vector<std::pair<uint64_t, uint64_t>> stages = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(reports, stages);
}

TEST_F(FirmwareReloadTest, MissingFilesTouchNothing)
{
    for (const char *missing : {"kernel.bin", "rootfs.bin"}) {
        QTemporaryDir partial;
        for (const char *name : {"kernel.bin", "rootfs.bin"}) {
            if (std::strcmp(name, missing) != 0) {
                ASSERT_TRUE(writeFileBytes(QDir(partial.path()).filePath(name), "image"));
            }
        }
        errorText.clear();
        EXPECT_FALSE(reload(partial.path())) << missing;
        EXPECT_EQ(errorText, "Firmware image is invalid") << missing;
        EXPECT_EQ(logLines(), QStringList({"Reloading firmware from " + partial.path(), "Firmware files missing"}));
    }
    EXPECT_TRUE(unit.files().history().isEmpty());
    EXPECT_TRUE(controllers.watchdogRequests.empty());
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(contents(kernel), oldKernel);
    EXPECT_EQ(QDir(unit.path("/boot/boot")).entryList(QDir::Files), QStringList({"bzImage"}));
}

// Each failure: its log line, false, the old kernel in place, no ".next" file left, the override
// cleared, the progress stage closed.
TEST_F(FirmwareReloadTest, FailuresLeaveThePreviousSystem)
{
    const struct
    {
        const char *name;
        std::function<void(FirmwareReloadTest &)> plan;
        const char *line;
        uint64_t stagesDone;
    } cases[] = {
        {"kernel removal",
         [](FirmwareReloadTest &t) {
             ASSERT_TRUE(writeFileBytes(t.unit.path(kernelNext), "old attempt"));
             t.unit.faults().inject("file.remove", EIO);
         },
         "Failed to remove existing kernel file", 0},
        {"kernel copy", [](FirmwareReloadTest &t) { t.unit.faults().inject("file.copy", ENOSPC); },
         "Failed to copy kernel image", 0},
        {"rootfs removal",
         [](FirmwareReloadTest &t) {
             ASSERT_TRUE(writeFileBytes(t.unit.path(rootfsNext), "old attempt"));
             // The first removal is the kernel's.
             t.unit.faults().injectAfter("file.remove", 1, EACCES);
         },
         "Failed to remove existing rootfs file", 1},
        {"rootfs copy",
         [](FirmwareReloadTest &t) {
             // The kernel's copy goes through, the root file system's is cut off halfway.
             t.unit.faults().injectAfter("file.copy", 1, ENOSPC);
         },
         "Failed to copy rootfs", 1},
        {"kernel rename", [](FirmwareReloadTest &t) { t.unit.faults().inject("file.rename", EXDEV); },
         "Kernal rename failed: 18", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        unit.files().clearHistory();
        unit.faults().clearAll();
        controllers.watchdogRequests.clear();
        reports.clear();
        c.plan(*this);
        EXPECT_FALSE(reload());
        EXPECT_TRUE(errorText.isEmpty());
        EXPECT_TRUE(logLines().contains(c.line)) << log.toStdString();
        EXPECT_EQ(contents(kernel), oldKernel);
        EXPECT_FALSE(exists(kernelNext));
        EXPECT_FALSE(exists(rootfsNext));
        EXPECT_EQ(unit.files().history().mid(unit.files().history().size() - 3),
                  QStringList({"remove " + kernelNext, "remove " + rootfsNext, "sync"}))
            << "the leftovers removed and flushed";
        EXPECT_EQ(controllers.watchdogRequests, std::vector<uint16_t>({60000, 10000}));
        EXPECT_EQ(reporter.stageCount(), 0u);
        // The stages done, then the closing of the stage.
        ASSERT_EQ(reports.size(), c.stagesDone + 2) << "no stage reported past the failure";
        for (uint64_t i = 0; i <= c.stagesDone; ++i)
            EXPECT_EQ(reports[i], std::make_pair(i, uint64_t(4)));
        EXPECT_EQ(reports.back(), std::make_pair(uint64_t(4), uint64_t(4)));
    }
}

TEST_F(FirmwareReloadTest, WithoutAReporterOrAWatchdog)
{
    Hardware::setWatchdogEnabled(false);
    controllers.watchdogRequests.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(Hardware::reloadFirmware(firmware.path(), errorText));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(contents(kernel), newKernel);
    EXPECT_TRUE(controllers.watchdogRequests.empty()) << "a disabled watchdog stays off";
}

} // namespace

namespace {

// The unit's own file operations on the host's files.
TEST(KernelSystemFiles, CopyRemoveRename)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source");
    const QString target = folder.filePath("target");
    // More than one chunk of the copy, and not a multiple of it.
    const QByteArray contents = pattern((3 << 20) + 12345, 's');
    ASSERT_TRUE(writeFileBytes(source, contents));
    Hardware::KernelSystemFiles files;

    EXPECT_EQ(files.copy(source, target), 0);
    EXPECT_EQ(readFileBytes(target), contents);
    EXPECT_EQ(QFileInfo(target).permissions() & QFileDevice::ReadOwner, QFileDevice::ReadOwner);
    EXPECT_EQ(files.copy(source, target), EEXIST) << "an existing target is never written over";

    // A link left at the target is not followed.
    const QString elsewhere = folder.filePath("elsewhere");
    ASSERT_TRUE(QFile::link(elsewhere, folder.filePath("link")));
    EXPECT_EQ(files.copy(source, folder.filePath("link")), EEXIST);
    EXPECT_FALSE(QFileInfo::exists(elsewhere));

    EXPECT_EQ(files.copy(folder.filePath("missing"), folder.filePath("new")), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("new")));

    EXPECT_EQ(files.rename(target, folder.filePath("renamed")), 0);
    EXPECT_EQ(readFileBytes(folder.filePath("renamed")), contents);
    EXPECT_EQ(files.rename(target, folder.filePath("renamed")), ENOENT);

    EXPECT_EQ(files.remove(folder.filePath("renamed")), 0);
    EXPECT_EQ(files.remove(folder.filePath("renamed")), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("renamed")));

    // An empty source gives an empty file.
    ASSERT_TRUE(writeFileBytes(folder.filePath("empty"), QByteArray()));
    EXPECT_EQ(files.copy(folder.filePath("empty"), folder.filePath("empty copy")), 0);
    EXPECT_EQ(QFileInfo(folder.filePath("empty copy")).size(), 0);
}

} // namespace

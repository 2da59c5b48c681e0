#include "hardware/BringUp.h"

#include "hardware/BoardControllers.h"
#include "hardware/BoardServices.h"
#include "hardware/BoardState.h"
#include "hardware/CommandRunner.h"
#include "hardware/ConsoleClaim.h"
#include "hardware/PanelVlans.h"
#include "hardware/RegisterHandle.h"
#include "hardware/StorageFormatting.h"
#include "hardware/StoragePaths.h"
#include "hardware/SystemMounts.h"
#include "hardware/UnitSeams.h"
#include "os/drives/Drive.h"
#include "os/files/DurableFile.h"
#include "os/files/FileSystem.h"
#include "os/net/NetworkInterfaces.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace Hardware {

namespace {

constexpr LogPriority kRecoveryPriority = 0x84;
constexpr uint32_t kBringUpReplyTimeoutMs = 1000;
constexpr uint32_t kFpgaDownloadTimeoutMs = 800000;
constexpr int kModprobeWaitMs = 2000;
constexpr int kDeviceNodeWaitMs = 2500;
constexpr int kCalibrationWaitMs = 500;
constexpr int kNetworkDeviceWaitMs = 2000;
constexpr int kUsbKeyWaitMs = 3000;
constexpr int kUsbKeyPauseMs = 500;
constexpr unsigned long kKeyboardLeds = 0x22;
constexpr int kBootCodeBytes = 440;
// The sectors between the MBR and the first partition (which starts at sector 256).
constexpr int kGrubSectors = 255;

constexpr uint16_t kRecordMagic = 0x39C5;
constexpr uint16_t kOstrelLayout = 0xFA;
constexpr uint16_t kBrisalLayout = 0xFB;
constexpr int kHeaderBytes = 32;

constexpr uint32_t kIdentRegion = 4;
constexpr uint64_t kIdentOffset = 0x100;
constexpr uint32_t kIdentBytes = 0x10;
constexpr uint32_t kFpgaMagic = 0xAABBCCDD;
constexpr uint32_t kEmifA = 8;
constexpr uint32_t kEmifB = 12;

const char *const kSsdPaths[] = {"devices/pci0000:00/0000:00:11.0/ata1/host0",
                                 "devices/pci0000:00/0000:00:08.2/0000:05:00.0/ata1/host0"};

// Where the fields of the two record layouts lie.
struct RecordLayout
{
    int bytes;
    int macEntries;
    int productTypeOffset;
    int serialOffset;
};
constexpr RecordLayout kOstrelRecord{100, 4, 68, 70};
constexpr RecordLayout kBrisalRecord{124, 8, 92, 94};

uint16_t littleEndian16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

QString unitPath(const char *path)
{
    return storageRoots().path(path);
}

bool calibrated(uint32_t value)
{
    return (value & 3) == 1;
}

// The button callback and the last bytes, written before the handler is registered.
ButtonCallback registeredButtonCallback = nullptr;
uint8_t lastButtonBytes[2] = {0, 0};

// SIGTERM reaches the main thread through a pipe watched by the event loop.
int terminatePipe[2] = {-1, -1};

void onTerminateSignalRaised(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (terminatePipe[1] >= 0)
        (void)!::write(terminatePipe[1], &byte, 1);
    errno = savedErrno;
}

void installTerminateHandler()
{
    if (terminatePipe[0] < 0) {
        if (::pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            terminatePipe[0] = terminatePipe[1] = -1;
            return;
        }
        if (QCoreApplication::instance()) {
            auto *notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(notifier, &QSocketNotifier::activated, [] {
                unsigned char byte = 0;
                while (::read(terminatePipe[0], &byte, 1) == 1)
                    onTerminateSignal(byte);
            });
        }
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onTerminateSignalRaised;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
}

// Copies through a temporary file beside the target that is renamed over it once whole and on
// the disk: a failed copy leaves the target as it was. The boot images carry no signature, so
// what is copied is not checked.
bool copyWhole(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    DurableFile output(target);
    if (!output.open())
        return false;
    QByteArray chunk;
    while (!(chunk = input.read(1 << 20)).isEmpty()) {
        if (output.device().write(chunk) != chunk.size())
            return false;
    }
    if (input.error() != QFileDevice::NoError)
        return false;
    return isWritten(output.commit());
}

bool mountPartition(const char *device, const char *target, const char *type)
{
    return systemMounts().mount(device, target, type, MS_NOATIME, "") == 0;
}

// Mounts the boot partition; a busy mount point is one mounted already.
void mountBootPartition()
{
    if (!mountPartition("/dev/sda1", "/boot", "vfat") && errno != EBUSY)
        debugPrintf("Failed to mount /dev/sda1 to /boot: %d\n", errno);
}

class BringUpRun
{
public:
    BringUpRun(const std::vector<uint32_t> &allowedTypes, ProgressReporter *progress, ButtonCallback callback)
        : m_allowedTypes(allowedTypes), m_progress(progress), m_callback(callback)
    { }

    uint32_t run();

private:
    uint32_t fail(uint32_t value)
    {
        if (m_progress)
            m_progress->endStage();
        return value;
    }
    void setPosition(uint64_t position)
    {
        if (m_progress)
            m_progress->setPosition(position);
    }
    int restartStopwatch() { return int(bootStopwatch().restart()); }

    bool coprocessorStage(uint32_t &failure);
    bool identityStage(uint32_t &failure);
    void readResetReason();
    bool ssdPresent();
    void storageStage(BootOptions options);
    void recoverDisk();
    void recoverFiles(const BootOptions &options);
    void makeUsbKeyNonBootable();
    void userPartitionStage(bool formatData);
    bool programFpga(uint32_t &failure);
    bool checkFpga(uint32_t &failure);
    bool bringUpNetwork(uint32_t &failure);

    const std::vector<uint32_t> &m_allowedTypes;
    ProgressReporter *m_progress;
    ButtonCallback m_callback;
    uint32_t m_result = 0;
    uint32_t m_noted = 0;
};

bool BringUpRun::coprocessorStage(uint32_t &failure)
{
    bool usable = false;
    bool hdmiUsable = false;
    boardControllers().versionReply(usable, hdmiUsable);
    setPosition(0);
    if (!usable) {
        failure = InitResult::Coprocessor;
        return false;
    }
    m_result = hdmiUsable ? 0 : InitResult::HdmiCoprocessor;
    uint8_t revision = 0;
    if (!boardControllers().requestBoardRevision(revision, kBringUpReplyTimeoutMs)) {
        debugPrintf("Failed to send board rev request\n");
        failure = m_result | InitResult::Coprocessor;
        return false;
    }
    boardState().boardRevision = revision;
    return true;
}

bool BringUpRun::identityStage(uint32_t &failure)
{
    failure = InitResult::IncorrectHardwareType;
    uint8_t header[kHeaderBytes];
    if (!boardControllers().readEeprom(0, header, kHeaderBytes, kBringUpReplyTimeoutMs)) {
        debugPrintf("Failed to read settings header\n");
        return false;
    }
    if (littleEndian16(header) != kRecordMagic) {
        debugPrintf("Manu settings magic did not match\n");
        return false;
    }
    const uint16_t layout = littleEndian16(header + 2);
    if (layout == kOstrelLayout) {
        if (!readManufacturingSettings(layout)) {
            debugPrintf("Manu settings for Nerin Ostrel could not be read\n");
            return false;
        }
    } else if (layout == kBrisalLayout) {
        if (!readManufacturingSettings(layout)) {
            debugPrintf("Manu settings for Nerin Brisal could not be read\n");
            return false;
        }
    } else {
        debugPrintf("Unknown card type %d\n", layout);
        return false;
    }
    const uint32_t productType = boardState().manufacturing.productType;
    if (std::find(m_allowedTypes.begin(), m_allowedTypes.end(), productType) == m_allowedTypes.end()) {
        debugPrintf("Product type not in allowed list\n");
        return false;
    }
    return true;
}

void BringUpRun::readResetReason()
{
    CoprocessorResetCause cause;
    if (!boardControllers().requestResetReason(cause, kBringUpReplyTimeoutMs))
        return;
    static constexpr int reasons[] = {0, 3, 1, 13}; // power up, front panel, MCU and CPU watchdog
    BoardState &state = boardState();
    if (cause.reason < 4)
        state.bootReason = reasons[cause.reason];
    if (cause.held == 1)
        state.bootReason = int(BootReason::FrontPanelResetHeld);
}

bool BringUpRun::ssdPresent()
{
    char link[128];
    const ssize_t length = ::readlink(unitPath("/sys/block/sda").toLocal8Bit().constData(), link, sizeof(link));
    if (length < 1)
        return false;
    const std::string text(link, size_t(length));
    return std::any_of(std::begin(kSsdPaths), std::end(kSsdPaths),
                       [&](const char *path) { return text.find(path) != std::string::npos; });
}

void BringUpRun::recoverDisk()
{
    debugPrintf("Performing USB recovery\n");
    logMessage(kRecoveryPriority, "Performing USB recovery\n");
    int descriptor = -1;
    uint32_t sectors = 0;
    uint8_t heads = 0;
    uint8_t sectorsPerTrack = 0;
    const std::string disk = storageRoots().path(std::string("/dev/sda"));
    if (!openDrive(disk, descriptor, sectors, heads, sectorsPerTrack, driveGeometry())) {
        debugPrintf("Failed opening disk\n");
    } else {
        PartitionLayout layout;
        layout.sizes[0] = PartitionLayout::kib(448 * 1024);
        layout.sizes[1] = PartitionLayout::kib(64 * 1024);
        layout.sizes[2] = PartitionLayout::percent(100);
        layout.types[1] = 0x83;
        layout.types[2] = 0x83;
        if (!writePartitionTable(descriptor, sectors, heads, sectorsPerTrack, layout)) {
            debugPrintf("Failed partitioning disk\n");
        } else if (commandRunner().execute(QStringLiteral("hdparm"),
                                           {QStringLiteral("-z"), QStringLiteral("/dev/sda")}) != 0 ||
                   !formatFatPartition(descriptor, sectors, heads, sectorsPerTrack, 0, 0, 0, std::string(), nullptr)) {
            debugPrintf("Failed to format boot partition\n");
        }
    }

    QFile bootImage(unitPath("/usr/local/zentavo/boot.img"));
    QFile grubImage(unitPath("/usr/local/zentavo/grub.img"));
    const QByteArray bootCode = bootImage.open(QIODevice::ReadOnly) ? bootImage.readAll() : QByteArray();
    QByteArray grub = grubImage.open(QIODevice::ReadOnly) ? grubImage.readAll() : QByteArray();
    const qint64 grubSectorCount = (qint64(grub.size()) + driveSectorBytes - 1) / driveSectorBytes;
    if (bootCode.isEmpty() || grub.isEmpty()) {
        debugPrintf("Failed open grub files\n");
    } else if (grubSectorCount > kGrubSectors) {
        // Grub goes into sectors 1 to 255, before the first partition: a longer image would
        // overwrite the boot partition, and boot code without its grub would not start.
        debugPrintf("grub.img is %lld sectors, more than the %d before the boot partition: not written\n",
                    static_cast<long long>(grubSectorCount), kGrubSectors);
    } else {
        DriveSector sector{};
        // Without the old sector the partition table is unknown: writing the boot code into a
        // zeroed sector would erase it.
        if (!readDriveSector(descriptor, 0, sector.data())) {
            debugPrintf("Failed to read sector 0");
        } else {
            std::memcpy(sector.data(), bootCode.constData(), size_t(std::min<int>(bootCode.size(), kBootCodeBytes)));
            if (!writeDriveSector(descriptor, 0, sector.data()))
                debugPrintf("Failed to write sector 0");
        }
        grub.append(QByteArray((driveSectorBytes - grub.size() % driveSectorBytes) % driveSectorBytes, '\0'));
        const uint32_t grubSectors = uint32_t(grub.size()) / driveSectorBytes;
        for (uint32_t index = 0; index < grubSectors; ++index) {
            const auto *bytes = reinterpret_cast<const uint8_t *>(grub.constData()) + index * driveSectorBytes;
            if (!writeDriveSector(descriptor, index + 1, bytes))
                debugPrintf("Failed to write sector %i", int(index + 1));
        }
    }
    if (descriptor >= 0)
        closeDrive(descriptor);
    debugPrintf("Recovery disk section took %dms\n", restartStopwatch());
    sleepMs(50);
    mountBootPartition();
}

void BringUpRun::makeUsbKeyNonBootable()
{
    debugPrintf("Making USB key non-bootable\n");
    int descriptor = -1;
    uint32_t sectors = 0;
    uint8_t heads = 0;
    uint8_t sectorsPerTrack = 0;
    if (!openDrive(storageRoots().path(std::string("/dev/sdb")), descriptor, sectors, heads, sectorsPerTrack,
                   driveGeometry())) {
        debugPrintf("Failed opening usb key\n");
        return;
    }
    DriveSector sector{};
    if (!readDriveSector(descriptor, 0, sector.data())) {
        debugPrintf("Failed to read sector 0");
    } else {
        std::fill(sector.begin(), sector.begin() + kBootCodeBytes, 0);
        if (!writeDriveSector(descriptor, 0, sector.data()))
            debugPrintf("Failed to write sector 0");
    }
    closeDrive(descriptor);
}

void BringUpRun::recoverFiles(const BootOptions &options)
{
    QDir().mkpath(unitPath("/boot/boot/grub"));
    QFile::copy(unitPath("/usr/local/zentavo/grub.cfg"), unitPath("/boot/boot/grub/grub.cfg"));

    auto copyImages = [](const char *kernel, const char *rootFileSystem) {
        bool copied = true;
        if (!copyWhole(unitPath(kernel), unitPath("/boot/boot/bzImage"))) {
            debugPrintf("Failed to copy bzImage\n");
            copied = false;
        }
        if (!copyWhole(unitPath(rootFileSystem), unitPath("/boot/boot/rootfs.squashfs"))) {
            debugPrintf("Failed to copy rootfs.squashfs\n");
            copied = false;
        }
        return copied;
    };

    bool copied = false;
    if (!options.netboot) {
        const uint64_t start = elapsedMs();
        QString device;
        for (;;) {
            if (QFileInfo::exists(unitPath("/dev/sdb"))) {
                sleepMs(kUsbKeyPauseMs);
                device =
                    QFileInfo::exists(unitPath("/dev/sdb1")) ? QStringLiteral("/dev/sdb1") : QStringLiteral("/dev/sdb");
                sleepMs(kUsbKeyPauseMs);
                break;
            }
            sleepMs(kUsbKeyPauseMs);
            if (elapsedMs() - start >= uint64_t(kUsbKeyWaitMs)) {
                debugPrintf("No usb disk found\n");
                break;
            }
        }
        if (!device.isEmpty()) {
            const QByteArray source = device.toLocal8Bit();
            if (systemMounts().mount(source.constData(), "/mnt", "vfat", usbStorageMountFlags(), "") == 0) {
                debugPrintf("copying bzImage\n");
                copied = copyImages("/mnt/boot/bzImage", "/mnt/boot/rootfs.squashfs");
                // The stick keeps its images until they are safely on the unit.
                if (copied && !options.keepUsbBoot) {
                    deletePath(unitPath("/mnt/boot"));
                    logMessage(kRecoveryPriority, "Disabling boot from USB\n");
                }
                if (systemMounts().unmount("/mnt") != 0)
                    debugPrintf("Failed to unmount usb\n");
            } else {
                debugPrintf("Failed to mount %s\n", source.constData());
            }
        }
    } else {
        debugPrintf("copying bzImage (netboot)\n");
        copied = copyImages("/root/bzImage", "/root/rootfs.squashfs");
    }

    std::fflush(nullptr);
    ::sync();
    if (!options.keepUsbBoot && !options.netboot && copied)
        makeUsbKeyNonBootable();
    debugPrintf("Recovery file copy took %dms\n", restartStopwatch());
}

void BringUpRun::userPartitionStage(bool formatData)
{
    bool mounted = false;
    auto formatAndMount = [&mounted](const char *what) {
        if (!formatUserPartition())
            return;
        debugPrintf("%s /dev/sda3 as part of recovery\n", what);
        mounted = mountPartition("/dev/sda3", "/mnt", "ext4");
        if (!mounted)
            debugPrintf("Failed to mount /dev/sda3 to /mnt: %d\n", errno);
    };
    if (formatData) {
        formatAndMount("Formatted");
    } else {
        debugPrintf("Mounting user data partition\n");
        mounted = mountPartition("/dev/sda3", "/mnt", "ext4") || errno == EBUSY;
        if (!mounted) {
            const int error = errno;
            debugPrintf("Failed to mount /dev/sda3 to /mnt: %d\n", error);
            // Only a partition without an ext4 file system is formatted: any other failure (a
            // read error, a damaged journal) keeps the user's projects for a repair.
            if (error == EINVAL)
                formatAndMount("Repaired");
            else
                debugPrintf("User partition kept unformatted\n");
        }
    }
    if (!mounted)
        m_noted |= InitResult::UserStorageMissing;
}

void BringUpRun::storageStage(BootOptions options)
{
    BoardState &state = boardState();
    state.bootSource = options.netboot ? int(BootSource::Network)
        : options.usbRecovery          ? int(BootSource::Usb)
                                       : int(BootSource::Ssd);
    const bool recovery = options.usbRecovery;
    if (state.bootReason == int(BootReason::FrontPanelResetHeld) && !options.usbRecovery) {
        debugPrintf("Front panel reset held so performing storage format\n");
        options.formatData = true;
    }
    if (recovery) {
        recoverDisk();
        recoverFiles(options);
    } else {
        mountBootPartition();
        debugPrintf("Initial disk setup took %dms\n", restartStopwatch());
    }

    const bool formatSystem = options.formatData || options.resetDefaults;
    if (!formatSystem || !formatSystemPartition()) {
        if (!mountPartition("/dev/sda2", "/data", "ext4") && errno != EBUSY) {
            debugPrintf("Failed to mount /dev/sda2 to /data: %d\n", errno);
            m_noted |= InitResult::PersistentStorage;
        }
    }
    debugPrintf("System partition took %dms\n", restartStopwatch());

    userPartitionStage(options.formatData);
    debugPrintf("User partition took %dms\n", restartStopwatch());
    if (recovery)
        logMessage(kRecoveryPriority, "Performing USB recovery complete\n");
}

bool BringUpRun::programFpga(uint32_t &failure)
{
    failure = InitResult::MainFpga;
    const int productType = boardState().manufacturing.productType;
    const char *image = productType == 8 ? "pnerin_brisal.fpga"
        : productType == 9               ? "nerin_brisal.fpga"
        : productType == 7               ? "nerin_ostrel.fpga"
                                         : nullptr;
    if (!image) {
        debugPrintf("Unsupported product type %d, unable to determine FPGA image to load\n", productType);
        return false;
    }
    const QString path = storageRoots().path(QStringLiteral("/usr/local/zentavo/fpga/") + image);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugPrintf("Failed to open fpga config %s\n", path.toLocal8Bit().constData());
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    if (!boardControllers().sendFpgaConfiguration(reinterpret_cast<const uint8_t *>(data.constData()),
                                                  uint32_t(data.size()), kFpgaDownloadTimeoutMs)) {
        debugPrintf("Failed to send fpga config\n");
        return false;
    }
    setPosition(2);
    debugPrintf("Program FPGA took %dms\n", restartStopwatch());
    commandRunner().run(QStringLiteral("modprobe"), {QStringLiteral("nerin_pcie")}, kModprobeWaitMs);
    if (!waitForFile(unitPath("/dev/nerin_pcie"), kDeviceNodeWaitMs)) {
        debugPrintf("Nerin module did not create device file in allowed time\n");
        return false;
    }
    return true;
}

bool BringUpRun::checkFpga(uint32_t &failure)
{
    failure = InitResult::MainFpga;
    {
        RegisterHandle ident;
        if (!ident.open(kIdentRegion, kIdentOffset, kIdentBytes)) {
            debugPrintf("Failed to open ident register handle\n");
            return false;
        }
        uint32_t magic = 0;
        if (!ident.read(0, magic)) {
            debugPrintf("Failed to read FPGA magic\n");
            return false;
        }
        if (magic != kFpgaMagic) {
            debugPrintf("FPGA magic did not match, got 0x%x expecting 0x%x\n", magic, kFpgaMagic);
            return false;
        }
    }

    failure = InitResult::DdrCalibration;
    RegisterHandle ident;
    if (!ident.open(kIdentRegion, kIdentOffset, kIdentBytes)) {
        debugPrintf("Failed to open ident register handle\n");
        failure = InitResult::MainFpga;
        return false;
    }
    const uint64_t deadline = monotonicMs() + kCalibrationWaitMs;
    uint32_t emifA = 0;
    uint32_t emifB = 0;
    for (;;) {
        if (monotonicMs() >= deadline) {
            debugPrintf(calibrated(emifA) ? "EMIF B failed to calibrate\n" : "EMIF A failed to calibrate\n");
            return false;
        }
        ident.read(kEmifA, emifA);
        ident.read(kEmifB, emifB);
        if (calibrated(emifA) && calibrated(emifB))
            break;
    }
    ident.close();
    setPosition(3);
    debugPrintf("Setup PCIE took %dms\n", restartStopwatch());
    return true;
}

bool BringUpRun::bringUpNetwork(uint32_t &failure)
{
    failure = InitResult::EthernetIoCard;
    if (!waitForFile(unitPath("/sys/class/net/nerin0"), kNetworkDeviceWaitMs)) {
        debugPrintf("nerin0 file not created in allowed time\n");
        return false;
    }
    if (commandRunner().execute(QStringLiteral("ifconfig"), {QStringLiteral("nerin0"), QStringLiteral("up")}) != 0) {
        debugPrintf("Failed to bring nerin0 up\n");
        return false;
    }
    const ManufacturingSettings &settings = boardState().manufacturing;
    const std::vector<MacAddress> macTable(settings.macTable.begin(), settings.macTable.end());
    setPanelProductType(settings.productType);
    if (!createPanelVlans(settings.productType, macTable))
        return false;
    if (!networkInterfacesInit())
        return false;
    setPosition(4);
    if (!boardControllers().detectIoCard(settings.macTable, 2))
        return false;
    failure = 0;
    return true;
}

uint32_t BringUpRun::run()
{
    bootStopwatch().start();
    installTerminateHandler();
    if (m_progress)
        m_progress->beginStage(6, 0);
    if (consoleClaim().setKeyboardLeds(0, kKeyboardLeds) != 0)
        qDebug() << "ioctl KDSETLED failed";

    uint32_t failure = 0;
    if (!coprocessorStage(failure) || !identityStage(failure))
        return fail(failure);
    if (m_callback) {
        registeredButtonCallback = m_callback;
        boardControllers().setButtonHandler(onCoprocessorButtons);
    }
    if (!readDipSwitches()) {
        debugPrintf("Failed to get dip switch values from Trevok");
        m_result |= InitResult::Dip;
    }
    readResetReason();
    debugPrintf("Coprocessor init took %dms\n", restartStopwatch());

    if (ssdPresent()) {
        storageStage(readBootOptions());
    } else {
        debugPrintf("No SSD detected\n");
        m_noted |= InitResult::SsdStorage;
    }

    m_result |= m_noted;
    setPosition(1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, systemPartitionPath() + "/.config");
    if (m_result != 0)
        return fail(m_result);

    if (!programFpga(failure) || !checkFpga(failure) || !bringUpNetwork(failure))
        return fail(failure);
    m_result =
        boardControllers().ioCardType() != 0 || boardControllers().checkSfpIdentity() ? 0 : InitResult::SfpIdentity;
    setPosition(5);
    debugPrintf("Remaining init took %dms\n", restartStopwatch());
    boardState().nextSensorReadMs = 0;
    return fail(m_result);
}

} // namespace

uint32_t bringUp(const std::vector<uint32_t> &allowedTypes, int, ProgressReporter *progress, ButtonCallback callback)
{
    return BringUpRun(allowedTypes, progress, callback).run();
}

BootOptions parseBootOptions(const QString &commandLine)
{
    BootOptions options;
    for (const QString &word : commandLine.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        options.usbRecovery |= word == QLatin1String("usbrecovery");
        options.formatData |= word == QLatin1String("formatdata");
        options.resetDefaults |= word == QLatin1String("resetdefaults");
        options.netboot |= word == QLatin1String("boot_method=tftp");
        options.keepUsbBoot |= word == QLatin1String("keepusbboot");
    }
    return options;
}

BootOptions readBootOptions()
{
    BootOptions options;
    QFile file(unitPath("/proc/cmdline"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        options = parseBootOptions(QString::fromLocal8Bit(file.readLine()).trimmed());
    else
        debugPrintf("Failed to read kernel command line\n");
    debugPrintf("Parsed command line options: usbRecovery:%d formatData:%d resetDefaults:%d keepUsbBoot:%d "
                "netboot:%d\n",
                options.usbRecovery, options.formatData, options.resetDefaults, options.keepUsbBoot, options.netboot);
    return options;
}

bool waitForFile(const QString &path, int timeoutMs)
{
    const uint64_t start = monotonicMs();
    for (;;) {
        if (monotonicMs() - start > uint64_t(timeoutMs))
            return false;
        if (QFileInfo::exists(path))
            return true;
        sleepMs(1);
    }
}

bool readManufacturingSettings(int layout)
{
    const RecordLayout &record = layout == kBrisalLayout ? kBrisalRecord : kOstrelRecord;
    uint8_t bytes[kBrisalRecord.bytes];
    if (!boardControllers().readEeprom(0, bytes, record.bytes, kBringUpReplyTimeoutMs)) {
        debugPrintf("Failed to read settings\n");
        return false;
    }
    ManufacturingSettings &settings = boardState().manufacturing;
    std::memcpy(settings.header.data(), bytes, settings.header.size());
    std::memcpy(settings.firstMac.data(), bytes + 32, 6);
    std::memcpy(settings.secondMac.data(), bytes + 38, 6);
    settings.macTable = {};
    for (int entry = 0; entry < record.macEntries; ++entry)
        std::memcpy(settings.macTable[size_t(entry)].data(), bytes + 44 + 6 * entry, 6);
    settings.productType = littleEndian16(bytes + record.productTypeOffset);
    {
        std::lock_guard<std::mutex> lock(serialNumberMutex());
        std::memcpy(settings.serialNumber.data(), bytes + record.serialOffset, settings.serialNumber.size());
        boardState().serialNumberText.clear();
    }
    return true;
}

void onCoprocessorButtons(uint8_t first, uint8_t second)
{
    if (!registeredButtonCallback)
        return;
    if (first != lastButtonBytes[0]) {
        lastButtonBytes[0] = first;
        registeredButtonCallback(2);
    }
    if (second != lastButtonBytes[1]) {
        lastButtonBytes[1] = second;
        registeredButtonCallback(1);
    }
}

void onTerminateSignal(int)
{
    setWatchdogEnabled(false);
    debugPrintf("TERMINATE\n");
    QCoreApplication::quit();
}

QElapsedTimer &bootStopwatch()
{
    static QElapsedTimer stopwatch;
    return stopwatch;
}

} // namespace Hardware

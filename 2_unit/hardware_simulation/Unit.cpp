/*
 * Builds a complete simulated unit inside the process: a folder as its file system, the FPGA
 * board, the chips, the I/O card and the answers to external commands, joined by callbacks. The
 * constructor makes the parts, connects them and prepares the folder; the PCIe node is present
 * only while the driver is loaded and the FPGA configured. Chip flash and reset lines, seen
 * through the SWD node, decide what the coprocessor and the HDMI controller show. The last
 * functions create one unit from environment variables and install pointers to its parts as the
 * hardware seams.
 */
#include "hardware_simulation/Unit.h"

#include "hardware/StorageRoots.h"
#include "hardware_simulation/blocks/ComponentWindow.h"
#include "hardware_simulation/blocks/MdioMaster.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "hardware_simulation/blocks/StandardBlocks.h"
#include "os/threads/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace Simulation {

namespace {

const char SsdLink[] = "../devices/pci0000:00/0000:00:11.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
// A USB stick's disk behind the USB host controller; the disk's name follows.
const char UsbDiskLink[] = "../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/";
const char NodeMarker[] = "/dev/nerin_pcie";
const char NetworkDeviceMarker[] = "/sys/class/net/nerin0";
constexpr int FpgaImageBytes = 4096;

// A relative root is made absolute at once, so a later change of the working directory does not
// move the unit.
QString rootFor(const UnitOptions &options)
{
    return QDir::cleanPath(options.root.isEmpty() ? Unit::defaultRoot() : QDir(options.root).absolutePath());
}

// An unknown product type falls back to the default one here; installSimulatedUnitFromEnvironment
// refuses it before it gets this far.
UnitProfile profileFor(const UnitOptions &options)
{
    std::optional<UnitProfile> profile = UnitProfile::forProductType(options.productType);
    UnitProfile chosen = profile ? *profile : *UnitProfile::forProductType(UnitProfile::DefaultProductType);
    if (!options.serialNumber.isEmpty()) {
        // The serial number lives in the manufacturing record of the coprocessor's EEPROM too.
        chosen.serialNumber = options.serialNumber;
        // Built only after the serial number is set, since the record contains it. It overwrites
        // the start of the EEPROM and leaves the rest as the profile has it, so the EEPROM must be
        // at least as long as the record.
        const std::vector<uint8_t> record = chosen.manufacturingRecord();
        std::copy(record.begin(), record.end(), chosen.coprocessor.eeprom.begin());
    }
    return chosen;
}

// An existing file counts as success and keeps its content, so what an earlier start or a test put
// there survives. False means that the file could not be created or written completely.
bool writeIfMissing(const QString &path, const QByteArray &content)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The simulated FPGA image: only its identity matters to the simulation.
QByteArray fpgaImage(const QString &name)
{
    QByteArray image = "CORVANE SIMULATED FPGA IMAGE " + name.toLatin1() + "\n";
    image.reserve(FpgaImageBytes);
    // Fills up to 4096 bytes with a fixed pattern, each byte seven times its position modulo 256,
    // so the same name gives the same image at every start.
    for (int i = image.size(); i < FpgaImageBytes; i++)
        image.append(char(i * 7));
    return image;
}

// The last argument that names a device ("mkfs.ext4 -F -q /dev/sda2").
QString deviceArgument(const QStringList &arguments)
{
    // Searched from the end because options come first; without a device the result is an empty
    // string.
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        if (argument->startsWith("/dev/"))
            return *argument;
    }
    return QString();
}

// The version in the build-identification section at offset of a chip's flash: major, minor and
// the build byte; false when the section's magic words are not there.
bool firmwareVersion(const std::vector<uint8_t> &flash, size_t offset, uint8_t (&version)[3])
{
    // The last magic word starts at 152 and is four bytes long, so the section needs 156 bytes
    // after offset.
    if (flash.size() < offset + 156)
        return false;
    const auto word = [&](size_t at) {
        // Least significant byte first: the bytes 55 AA FF 00 make 0x00FFAA55.
        return uint32_t(flash[offset + at]) | uint32_t(flash[offset + at + 1]) << 8 |
            uint32_t(flash[offset + at + 2]) << 16 | uint32_t(flash[offset + at + 3]) << 24;
    };
    // All six words have to match before version is touched, so erased or half-written flash
    // leaves the caller's array as it was.
    if (word(0) != 0x00FFAA55 || word(4) != 0x55AAFF00 || word(136) != 0x55AAFF00 || word(140) != 0x00FFAA55 ||
        word(148) != 0xA55A0FF0 || word(152) != 0x0FF0A55A)
        return false;
    version[0] = flash[offset + 144];
    version[1] = flash[offset + 145];
    version[2] = flash[offset + 146];
    return true;
}

} // namespace

// The latest tables of the decoder written to the file on a thread of its own: tables announced
// while a write runs are merged into the next, which takes the newest. Each write replaces the
// file whole, so that a reader never sees half of them.
class DescriptorFileWriter
{
public:
    DescriptorFileWriter(const QString &path, PanelDescriptorDecoder &decoder)
        : m_path(path), m_thread([this] { run(); })
    {
        decoder.setListener([this](const PanelDescriptorDecoder::Tables &tables) {
            {
                // The listener only copies the tables and returns, so the decoder does not wait
                // for the disk. Tables not yet written are overwritten by newer ones.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_latest = tables;
            }
            m_wake.notify_one();
        });
    }
    // The tables announced last are written before the thread ends.
    ~DescriptorFileWriter()
    {
        {
            // Set under the mutex so that the change cannot fall between the thread's check of the
            // condition and its going to sleep, which would lose the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    DescriptorFileWriter(const DescriptorFileWriter &) = delete;
    DescriptorFileWriter &operator=(const DescriptorFileWriter &) = delete;

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_latest; });
            // Waiting tables come before stopping: the thread returns only when nothing is left to
            // write, which gives the last tables their file.
            if (!m_latest)
                return;
            // The text is made while the lock is held, as the listener may replace m_latest at any
            // moment. Clearing it afterwards lets tables that arrive during the write start
            // another round.
            const std::string text = describedTables(*m_latest);
            m_latest.reset();
            // The file is written without the lock, or the listener would be held up by a slow
            // disk.
            lock.unlock();
            QSaveFile file(m_path);
            // After a failure these tables are dropped and the file keeps its former content; the
            // next announcement tries again.
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
                std::fprintf(stderr, "Simulated unit: panel descriptors not written to %s\n", qPrintable(m_path));
            lock.lock();
        }
    }

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<PanelDescriptorDecoder::Tables> m_latest;
    bool m_stopping = false;
    // Declared last so that the mutex, the condition and the flags are constructed before the
    // thread starts using them.
    std::thread m_thread;
};

QString Unit::defaultRoot()
{
    // The runtime folder belongs to one user already. In the shared temporary folder the user
    // number keeps users apart: user 1000 gets a name ending in "-1000".
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + "/corvane-simulated-unit";
    return QDir::tempPath() + QString("/corvane-simulated-unit-%1").arg(getuid());
}

Unit::Unit(const UnitOptions &options) : m_profile(profileFor(options)), m_root(rootFor(options))
{
    QDir().mkpath(m_root);
    // The node reads its control files only when asked, so it can be made before prepareRoot
    // creates them.
    m_swd = std::make_unique<SwdNode>(path("/run/kinetis_gpios").toStdString(), m_faults);
    m_board = std::make_unique<Board>(m_profile.board);
    // The blocks have to be attached before the decoder and the MDIO masters are looked up on the
    // board.
    attachStandardBlocks(*m_board);
    if (!options.descriptorFile.isEmpty())
        m_descriptorFile = std::make_unique<DescriptorFileWriter>(
            options.descriptorFile, *m_board->dma().decoderAt<PanelDescriptorDecoder>(PanelDescriptorDecoder::Base));
    m_node = std::make_unique<DeviceNode>(*m_board, m_faults);
    m_coprocessor = std::make_unique<Coprocessor>(m_profile.coprocessor, m_faults);
    m_idExpander = std::make_shared<GpioExpander>(m_profile.ioCardId);
    m_resetExpander = std::make_shared<GpioExpander>();
    m_coprocessor->attachI2c(IoCardBus, IdExpanderAddress, m_idExpander);
    m_coprocessor->attachI2c(IoCardBus, ResetExpanderAddress, m_resetExpander);
    m_hdmi = std::make_unique<HdmiController>(m_faults);
    m_copperPhys = std::make_unique<Phy88X3220>(m_faults);
    m_fiberPhys = std::make_unique<Phy88X2222>(m_faults);
    m_switch = std::make_unique<Switch88E6390X>(m_faults);
    // Needs the board, the coprocessor, the PHYs, the switch and the reset expander, so it stands
    // after all of them.
    connectIoCard();
    m_console = std::make_unique<Console>(m_faults);
    m_mounts = std::make_unique<Mounts>(m_root, m_faults);
    m_commands = std::make_unique<CommandRunner>(m_faults);
    m_files = std::make_unique<Files>(m_root, m_faults);
    m_programEnd = [powerRequest = path(QString::fromLatin1(PowerRequestFile))](int exitCode) {
        // What asked the unit to go: for the one that starts the unit's programs again, since
        // the program that asked need not be its own child (the crash reporter is detached).
        QFile request(powerRequest);
        if (request.open(QIODevice::WriteOnly | QIODevice::Truncate))
            request.write(exitCode == RebootExitCode ? "reboot\n" : "shutdown\n");
        // Closed by hand because _exit runs no destructors and flushes no buffers; the same goes
        // for the fflush of the standard streams below.
        request.close();
        std::fflush(nullptr);
        _exit(exitCode);
    };
    // Uses m_mounts on a cold start, so it has to follow the creation of the mounts.
    prepareRoot(options.coldStart);
    keepBootInstant(options.coldStart);
    QFile reset(path(QString::fromLatin1(CoprocessorResetFile)));
    if (reset.open(QIODevice::ReadOnly)) {
        // Written by keepResetReason before the previous program ended. A missing or shorter file
        // leaves the reset reason of the profile in place.
        const QByteArray kept = reset.read(3);
        if (kept.size() == 3) {
            CoprocessorProfile profile = m_coprocessor->profile();
            profile.resetReason = {uint8_t(kept[0]), uint8_t(kept[1]), uint8_t(kept[2])};
            m_coprocessor->setProfile(profile);
        }
    }
    // Set before the callback below is registered; the node is brought into line explicitly at the
    // end, by loadDriver or updateNode. A warm start takes the FPGA as configured already, a cold
    // one waits for it.
    m_coprocessor->setFpgaConfigured(!options.coldStart);
    m_coprocessor->onFpgaConfigured([this] { updateNode(); });
    m_coprocessor->onBoardReset([this] {
        // Stored first, because with the default program end the next call does not return.
        keepResetReason(HostResetReason);
        endProgram(RebootExitCode);
    });
    m_swd->setRunHandler([this](unsigned chip, bool running) { onChipRunning(chip, running); });
    // A reset line changes by a mere write to a file, which nobody announces. Refreshing at each
    // scan and each version query lets a chip just released from reset appear in time.
    m_coprocessor->onScan([this] { m_swd->refreshLines(); });
    m_hdmi->onQuery([this] { m_swd->refreshLines(); });
    answerCommands();
    // A warm start finds the driver loaded. After a cold start the node stays away until modprobe
    // has run and the FPGA is configured, in either order.
    if (!options.coldStart)
        loadDriver();
    else
        updateNode();
    if (!options.usbDrive.isEmpty())
        plugUsbDrive(options.usbDrive);
}

// Defined here because DescriptorFileWriter, which a unique_ptr member deletes, is a complete type
// only in this file.
Unit::~Unit() = default;

void Unit::connectIoCard()
{
    // The cleaners and the reclocker must exist before the first followResetPins, which goes
    // through all of them.
    for (size_t i = 0; i < m_clockCleaners.size(); i++) {
        m_clockCleaners[i] = std::make_shared<ClockCleaner>();
        m_coprocessor->attachI2c(IoCardBus, ClockCleanerAddresses[i], m_clockCleaners[i]);
    }
    m_reclocker = std::make_shared<SerdesReclocker>();
    m_coprocessor->attachI2c(IoCardBus, ReclockerAddress, m_reclocker);
    // The devices run while the reset expander drives their pins high.
    followResetPins(m_resetExpander->drivenHigh());
    m_resetExpander->onDrivenHigh([this](uint8_t pins) { followResetPins(pins); });

    auto copper = m_board->blockAt<MdioMaster>(MdioMaster::Bar, MdioMaster::CopperOffset);
    auto fiber = m_board->blockAt<MdioMaster>(MdioMaster::Bar, MdioMaster::FiberOffset);
    auto switchBus = m_board->blockAt<MdioMaster>(MdioMaster::Bar, MdioMaster::SwitchOffset);
    // A board without this block gives a null pointer, and the bus then stays unconnected; the
    // same holds for the other two masters.
    if (copper) {
        copper->connect({[this](uint16_t port, uint16_t device, uint16_t reg) {
                             // Starts as all ones, so a read that leaves it untouched returns what
                             // an undriven bus would.
                             uint16_t value = 0xFFFF;
                             m_copperPhys->mdioRead(port, device, reg, value);
                             return value;
                         },
                         [this](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
                             m_copperPhys->mdioWrite(port, device, reg, value);
                         },
                         {},
                         {}});
    }
    if (fiber) {
        fiber->connect({[this](uint16_t port, uint16_t device, uint16_t reg) {
                            uint16_t value = 0xFFFF;
                            m_fiberPhys->mdioRead(port, device, reg, value);
                            return value;
                        },
                        [this](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
                            m_fiberPhys->mdioWrite(port, device, reg, value);
                        },
                        {},
                        {}});
    }
    // The FPGA side of the Brisal card's XAUI link (components 1 and 4) is up: aligned, no fault.
    if (auto components = m_board->blockAt<ComponentWindow>(ComponentWindow::Bar, ComponentWindow::Offset)) {
        components->registers().set(0x20002, 0x0004);
        components->registers().set(0x20014, 0x0001);
        components->registers().set(0x80002, 0x0004);
        components->registers().set(0x80030, 0x1000);
    }
    if (switchBus) {
        // The first two functions take port, device and register, the last two address and
        // register. The PHY masters fill the first pair, the switch the second.
        switchBus->connect(
            {{},
             {},
             [this](uint8_t address, uint8_t reg) { return m_switch->smiRead(address, reg); },
             [this](uint8_t address, uint8_t reg, uint16_t value) { m_switch->smiWrite(address, reg, value); }});
    }
}

// The pins are active low: with drivenHigh 0 the switch is in reset and the cleaners and the
// reclocker are without power.
void Unit::followResetPins(uint8_t drivenHigh)
{
    m_switch->setInReset(!(drivenHigh & SwitchResetPin));
    // Every pin in ClockCleanerResetPins has to be high; a single low one takes all the cleaners
    // down together.
    for (const auto &cleaner : m_clockCleaners)
        cleaner->setPowered((drivenHigh & ClockCleanerResetPins) == ClockCleanerResetPins);
    m_reclocker->setPowered(drivenHigh & ReclockerResetPin);
}

QString Unit::path(const QString &unitPath) const
{
    return Hardware::StorageRoots(m_root).path(unitPath);
}

void Unit::prepareRoot(bool coldStart)
{
    writeIfMissing(path("/proc/cmdline"), "\n");
    // Linux gives these temperatures in thousandths of a degree, so 45500 is 45.5 degrees Celsius.
    writeIfMissing(path("/sys/class/hwmon/hwmon0/temp1_input"), "45500\n");
    writeIfMissing(path("/sys/class/hwmon/hwmon1/temp1_input"), "47000\n");
    writeIfMissing(path("/usr/local/zentavo/fpga/" + m_profile.fpgaImage), fpgaImage(m_profile.fpgaImage));
    for (const char *folder : {"/usr/local/fw", "/run/kinetis_gpios", "/dev", "/sys/class/net"})
        QDir().mkpath(path(folder));
    // Unlike the files above, these are rewritten at each start, warm or cold: a "1" left by an
    // earlier program would hold a chip in reset or keep its debug line connected.
    for (const char *control :
         {"main_swd_en", "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset", "k66_init_config_0"}) {
        QFile file(path(QString("/run/kinetis_gpios/") + control));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("0");
    }
    const QString ssd = path("/sys/block/sda");
    // Asks for the link itself, since its target need not exist under the root and exists() would
    // follow it.
    if (!QFileInfo(ssd).isSymLink()) {
        QDir().mkpath(QFileInfo(ssd).absolutePath());
        QFile::link(SsdLink, ssd);
    }
    if (coldStart) {
        // What an earlier run mounted or created is gone after power-up; updateNode puts the two
        // markers back once the node is present.
        m_mounts->unmountAll();
        QFile::remove(path(NodeMarker));
        QFile::remove(path(NetworkDeviceMarker));
    }
}

void Unit::keepBootInstant(bool coldStart)
{
    const QString file = path(QString::fromLatin1(BootInstantFile));
    m_bootInstantMs = monotonicMs();
    // A warm start is a new program on a unit that has been running, so it takes over the instant
    // that the cold start wrote and leaves the file alone.
    if (!coldStart) {
        QFile kept(file);
        bool number = false;
        // number stays false for a missing or unreadable file, and the present instant is then
        // kept. With now at 90000, a stored 5000 is taken over and a stored 900000 is not.
        const uint64_t instant = kept.open(QIODevice::ReadOnly) ? kept.readLine().trimmed().toULongLong(&number) : 0;
        // A boot of an earlier start of the host is later than now: the start itself then.
        if (number && instant <= m_bootInstantMs)
            m_bootInstantMs = instant;
        return;
    }
    // A failure costs only the next warm start its boot instant; this program already has its own
    // in m_bootInstantMs.
    QSaveFile kept(file);
    if (!kept.open(QIODevice::WriteOnly) || kept.write(QByteArray::number(qulonglong(m_bootInstantMs)) + '\n') < 0 ||
        !kept.commit())
        std::fprintf(stderr, "Simulated unit: the boot instant is not kept in %s\n", qPrintable(file));
}

void Unit::keepResetReason(uint8_t reason)
{
    const QString file = path(QString::fromLatin1(CoprocessorResetFile));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile kept(file);
    // Three bytes, as the constructor expects them: the reason first, the other two zero.
    const char record[3] = {char(reason), 0, 0};
    if (!kept.open(QIODevice::WriteOnly) || kept.write(record, 3) != 3 || !kept.commit())
        std::fprintf(stderr, "Simulated unit: the reset reason is not kept in %s\n", qPrintable(file));
}

void Unit::answerCommands()
{
    // These end with success and change nothing in the unit.
    for (const char *program : {"ip", "tc", "ifconfig", "hdparm", "date", "hwclock", "find"})
        m_commands->answer(program, 0);
    // The image's system log daemon, which the management interface restarts at each start.
    for (const char *program : {"killall", "syslogd"})
        m_commands->answer(program, 0);
    // The driver is loaded before the command reports its end, so the caller can look for the node
    // right afterwards if the FPGA is configured.
    m_commands->answer("modprobe", {"nerin_pcie"}, [this](const CommandRunner::CommandLine &) {
        loadDriver();
        return CommandRunner::exited(0);
    });
    for (const char *program : {"mkfs.ext4", "mkfs.vfat", "mkfs.fat"}) {
        // Both mkfs.vfat and mkfs.fat make "vfat", the type plugUsbDrive gives a stick.
        const QString type = QString(program) == "mkfs.ext4" ? "ext4" : "vfat";
        m_commands->answer(program, {}, [this, type](const CommandRunner::CommandLine &line) {
            return CommandRunner::exited(m_mounts->format(deviceArgument(line.arguments), type) ? 0 : 1);
        });
    }
    // mount(8) and umount(8) end with 32 when the mount fails.
    m_commands->answer("mount", {"-t", "debugfs"}, [this](const CommandRunner::CommandLine &line) {
        // The target follows "-t debugfs" and the source, as in "-t debugfs none
        // /sys/kernel/debug", hence index 3; umount has no source and uses index 2. value() gives
        // an empty string where the argument is absent.
        const QByteArray target = line.arguments.value(3).toLocal8Bit();
        return CommandRunner::exited(m_mounts->mount("none", target.constData(), "debugfs", 0, nullptr) == 0 ? 0 : 32);
    });
    m_commands->answer("umount", {"-t", "debugfs"}, [this](const CommandRunner::CommandLine &line) {
        const QByteArray target = line.arguments.value(2).toLocal8Bit();
        return CommandRunner::exited(m_mounts->unmount(target.constData()) == 0 ? 0 : 32);
    });
    m_commands->answer("reboot", {}, [this](const CommandRunner::CommandLine &) {
        endProgram(RebootExitCode);
        // Reached only when setProgramEnd has put in a function that returns; the default one ends
        // the process.
        return CommandRunner::exited(0);
    });
    for (const char *program : {"shutdown", "poweroff", "halt"}) {
        m_commands->answer(program, {}, [this](const CommandRunner::CommandLine &) {
            endProgram(ShutdownExitCode);
            return CommandRunner::exited(0);
        });
    }
}

// Called with the SWD node's lock held: only chip(), which takes no lock, may be used here.
// refreshLines or ioctl would wait for the same mutex for ever.
void Unit::onChipRunning(unsigned chip, bool running)
{
    uint8_t version[3] = {};
    // The flash is looked at only for a running chip, and the section lies at a different offset
    // in each of the two chips.
    const bool valid = running && firmwareVersion(m_swd->chip(chip).flash(), chip == 0 ? 0x410 : 0x100, version);
    if (chip == 0) {
        // A stopped chip and one whose flash has no valid section look the same from outside: the
        // coprocessor is gone from USB.
        if (!valid) {
            m_coprocessor->unplug();
            return;
        }
        // Set before plugging in, so that whoever finds the coprocessor reads the new version.
        m_coprocessor->setFirmwareVersion(version[0], version[1], version[2]);
        m_coprocessor->plug();
        return;
    }
    // The third byte carries two things: 0x85 gives the number 5 and a set top bit, passed on
    // separately.
    if (valid)
        m_hdmi->setVersion(version[0], version[1], version[2] & 0x7F, version[2] & 0x80);
    else
        m_hdmi->setAnswer(std::string());
}

bool Unit::isUsbDriveName(const QString &name)
{
    // Takes "sdb1" to "sdz15" and refuses "sda1", the name of the built-in disk, as well as "sdb",
    // "sdb0" and "sdb16". The anchors \A and \z cover the whole name, so a slash or a trailing
    // newline cannot get into the paths built from it.
    static const QRegularExpression partition(QStringLiteral("\\Asd[b-z]([1-9]|1[0-5])\\z"));
    return partition.match(name).hasMatch();
}

bool Unit::plugUsbDrive(const QString &name)
{
    if (!isUsbDriveName(name))
        return false;
    m_mounts->addRemovableDevice("/dev/" + name, "vfat");
    // The first three letters name the whole disk: "sdb1" lies on "sdb". Several partitions of a
    // disk share this link.
    const QString disk = path("/sys/block/" + name.left(3));
    if (!QFileInfo(disk).isSymLink()) {
        QDir().mkpath(QFileInfo(disk).absolutePath());
        QFile::link(UsbDiskLink + name.left(3), disk);
    }
    // The node last: the drive watcher hears of it once the rest is in place.
    return writeIfMissing(path("/dev/" + name), QByteArray());
}

void Unit::unplugUsbDrive(const QString &name)
{
    if (isUsbDriveName(name))
        QFile::remove(path("/dev/" + name));
}

void Unit::loadDriver()
{
    {
        // The block ends the lock before updateNode, which takes it again through isDriverLoaded;
        // std::mutex does not allow that while it is held.
        std::lock_guard<std::mutex> lock(m_lock);
        m_driverLoaded = true;
    }
    updateNode();
}

bool Unit::isDriverLoaded() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_driverLoaded;
}

void Unit::updateNode()
{
    // Both conditions are needed, and either may come last, so loading the driver and configuring
    // the FPGA both end up here.
    const bool present = isDriverLoaded() && m_coprocessor->isFpgaConfigured();
    // Changed before the marker files, so a program that reacts to a new marker finds the node
    // ready to answer.
    m_node->setPresent(present);
    for (const char *marker : {NodeMarker, NetworkDeviceMarker}) {
        if (present)
            writeIfMissing(path(marker), QByteArray());
        else
            QFile::remove(path(marker));
    }
}

void Unit::setProgramEnd(std::function<void(int exitCode)> end)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_programEnd = std::move(end);
}

void Unit::endProgram(int exitCode)
{
    std::function<void(int)> end;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied out and called without the lock: the function may not return, and one that calls
        // setProgramEnd or isDriverLoaded would otherwise block itself.
        end = m_programEnd;
    }
    end(exitCode);
}

// The pointers are borrowed from the unit, which must outlive every use of the seams. The port
// name is decided at the time of this call.
Hardware::UnitSeams Unit::seams()
{
    Hardware::UnitSeams seams;
    seams.fpga = m_node.get();
    seams.coprocessor = m_coprocessor.get();
    // Without a pseudo-terminal the port must not fall back to the host's serial port.
    seams.hdmiControllerPort = m_hdmi->isRunning() ? m_hdmi->portName() : path("/dev/ttyS1-unavailable");
    seams.swd = m_swd.get();
    seams.copperPhyKit = m_copperPhys.get();
    seams.fiberPhyKit = m_fiberPhys.get();
    seams.switchKit = m_switch.get();
    seams.console = m_console.get();
    seams.roots = Hardware::StorageRoots(m_root);
    seams.mounts = m_mounts.get();
    seams.commands = m_commands.get();
    seams.files = m_files.get();
    return seams;
}

namespace {

// Returns a reference so that the installing function can assign through it; the pointer is null
// until then.
Unit *&installed()
{
    static Unit *unit = nullptr;
    return unit;
}

} // namespace

// Without the variable nothing is created. Set but empty, it selects the default product type;
// text that is no number, or a number without a profile, gives Invalid. message may be null.
Selection installSimulatedUnitFromEnvironment(QString *message, Start start)
{
    if (!qEnvironmentVariableIsSet("CORVANE_SIMULATED_UNIT"))
        return Selection::NotSelected;
    const QString text = qEnvironmentVariable("CORVANE_SIMULATED_UNIT").trimmed();
    // Starts as true because empty text skips toUInt, which would otherwise set it.
    bool number = true;
    const unsigned productType = text.isEmpty() ? UnitProfile::DefaultProductType : text.toUInt(&number);
    if (!number || !UnitProfile::forProductType(productType)) {
        if (message)
            *message = QString("CORVANE_SIMULATED_UNIT: unknown product type \"%1\" (7 or 9)").arg(text);
        return Selection::Invalid;
    }
    UnitOptions options;
    options.productType = productType;
    options.root = qEnvironmentVariable("CORVANE_SIMULATED_ROOT");
    options.serialNumber = qEnvironmentVariable("CORVANE_SIMULATED_SERIAL");
    options.descriptorFile = qEnvironmentVariable("CORVANE_E2E_DESCRIPTOR_FILE");
    options.usbDrive = qEnvironmentVariable("CORVANE_SIMULATED_USB_DRIVE").trimmed();
    // Checked here because the constructor ignores the result of plugUsbDrive; a mistyped name
    // would otherwise start a unit without its stick.
    if (!options.usbDrive.isEmpty() && !Unit::isUsbDriveName(options.usbDrive)) {
        if (message)
            *message = QString("CORVANE_SIMULATED_USB_DRIVE: \"%1\" is no USB drive's partition (sdb1 to sdz15)")
                           .arg(options.usbDrive);
        return Selection::Invalid;
    }
    options.coldStart = start == Start::Boot;
    // The unit lives as long as the process: threads may use its seams until the very end.
    Unit *unit = new Unit(options);
    installed() = unit;
    // The boot instant is set before the seams are installed, so code that reaches the unit
    // through them finds it in place.
    setBootInstantMs(unit->bootInstantMs());
    Hardware::installUnitSeams(unit->seams());
    if (message)
        *message = QString("Simulated unit of product type %1 in %2").arg(productType).arg(unit->root());
    return Selection::Installed;
}

Unit *installedSimulatedUnit()
{
    // Null when no unit was installed.
    return installed();
}

} // namespace Simulation

#pragma once
// A whole simulated unit: the FPGA board behind its device node, the coprocessor with the I/O
// card's expanders on its I2C bus 1, the HDMI microcontroller on a pseudo-terminal, the PHYs and
// the switch of the I/O cards, the console, the storage and its mounts, and the programs of the
// appliance image, with the seams (Hardware::UnitSeams) that lead to them. Its state on disk (the
// partitions' files, "/data", "/mnt", "/usb", "/boot", the processor properties file, the files
// the bring-up reads) lies under one root folder; nothing of the host's devices, mounts, clock or
// network configuration is touched.
//
// The program selects a simulated unit with the environment variable CORVANE_SIMULATED_UNIT (the
// product type: 7, the default when it is empty, or 9) and places it with CORVANE_SIMULATED_ROOT
// (default: "corvane-simulated-unit" in $XDG_RUNTIME_DIR, else "corvane-simulated-unit-<uid>" in
// the temporary folder). CORVANE_SIMULATED_SERIAL, when set, replaces the profile's serial
// number (two simulated units of a redundant pair must differ). CORVANE_SIMULATED_USB_DRIVE, when
// set, names a USB stick's partition ("sdb1") that is plugged in at start (plugUsbDrive).
// CORVANE_E2E_DESCRIPTOR_FILE, a
// hook of the end-to-end tests, names a file into which the board writes the scheduler's panel
// descriptors as decoded (describedTables, PanelDescriptorDecoder.h) after every commit of new
// tables, replacing the file whole.
//
// Settings of the simulation:
// - A cold start (the program's) is a fresh boot: every mount point unmounted, the FPGA not
//   configured, its driver not loaded, so that the bring-up does it all; a warm start (the tests'
//   default) has the FPGA configured and the node present.
// - "modprobe nerin_pcie" loads the driver: once the FPGA is configured, "<root>/dev/nerin_pcie"
//   and "<root>/sys/class/net/nerin0" appear and the node opens.
// - A board reset (asked of the coprocessor) ends the program with the exit code 3, "reboot" too;
//   "shutdown", "poweroff" and "halt" end it with 4. A wrapper can start the program again on 3.
//   Before it ends, the program writes "reboot" or "shutdown" (and a line end) into
//   "<root>/run/power-request", so that a wrapper of programs that did not start it (the crash
//   reporter, which the crash monitor starts detached) learns of it too; the wrapper removes the
//   file before it starts the unit again, as a boot empties "/run".
// - The unit boots with a cold start: the moment (a monotonicMs reading) is written into
//   "<root>/run/boot-instant", and the unit's uptime (uptimeMs) counts from it in every program
//   of that boot (installSimulatedUnitFromEnvironment sets it; a later start of the same boot
//   reads the file).
// - The coprocessor stays powered while the processor reboots, so it remembers why it last reset
//   the board: a board reset that the host asks for (the "kinetis reset", in which the coprocessor
//   restarts itself through its own watchdog and the board with it) is kept as reason 2
//   (coprocessor watchdog) in "<root>/simulation/coprocessor-reset" (three bytes: reason, held,
//   third byte), which later programs answer the reset reason request with. Without the file
//   the profile's reason is answered (0, power up): switching the unit on removes it
//   (scripts/run-unit does at its start).
// - "ip", "tc", "ifconfig", "hdparm", "date", "hwclock" succeed without doing anything;
//   "mkfs.ext4"/"mkfs.vfat"/"mkfs.fat" format the device named last; "mount" and "umount" of the
//   debug file system use the mounts; "find" prints nothing.
// - Files are removed, copied and renamed under the root as on the host (Files.h); a sync writes
//   nothing of the host to disk.
// - Files under the root: "/proc/cmdline" (empty), "/sys/block/sda" (the solid-state disk on its
//   SATA path), "/sys/class/hwmon/hwmon0|1/temp1_input" (45.5 and 47 degrees), the FPGA image of
//   the product in "/usr/local/zentavo/fpga", empty "/usr/local/fw" and "/run/kinetis_gpios".
//
// The I/O card's devices on the coprocessor's I2C bus 1 (the expanders, the clock cleaners and the
// serdes reclockers) and the PHYs and the switch on the FPGA's MDIO masters answer as their own
// comments say; the devices that the reset expander holds in reset follow its pins (clock cleaners
// 0x30, serdes reclockers 0x40, the switch 0x80). The FPGA side of the Brisal card's XAUI link
// (the status words of components 1 and 4 in the component window) reads as up.
//
// The serial-wire debug node (SwdNode.h) reaches the coprocessor's K66 and the HDMI
// microcontroller's KE04 through the control files in "/run/kinetis_gpios" ("main_swd_en",
// "hdmi_swd_en", "trevok_reset", "hdmi_kinetis_reset", and "k66_init_config_0", all "0" at
// first). A chip that stops running its firmware (held in reset or halted) leaves the bus: the
// coprocessor is unplugged, the HDMI microcontroller answers nothing. When it starts again it runs
// what its flash holds: the build-identification section of the image (at 0x410 in the K66's
// flash, at 0x100 in the KE04's; two magic words at 0 and 4, 136 and 140, 148 and 152, the version
// at 144) gives the version it reports, and the coprocessor appears on USB again; a flash without
// a valid section (erased, or a wrong image) keeps the chip silent. Until a chip is reprogrammed
// it runs the profile's version.
//
// Not modelled: the panel-network device "nerin0" and its VLAN interfaces (nothing is created on
// the host; "ip" and "tc" are only recorded), raw sockets on them, the coprocessor's SWD requests, the FPGA blocks
// other than those under blocks/ (each hardware issue adds its own), the time DMA and pushes take, a watchdog that
// resets the unit, EEPROM writes across program runs, the raw sectors of the disks, the contents of the driver's debug
// files, the clock. The parts' own comments say what else they leave out.
//
// Threads: made and destroyed on one thread, while nothing uses its seams; its parts are
// thread-safe.

#include "hardware/UnitSeams.h"
#include "hardware_simulation/Board.h"
#include "hardware_simulation/ClockCleaner.h"
#include "hardware_simulation/CommandRunner.h"
#include "hardware_simulation/Console.h"
#include "hardware_simulation/Coprocessor.h"
#include "hardware_simulation/DeviceNode.h"
#include "hardware_simulation/Faults.h"
#include "hardware_simulation/Files.h"
#include "hardware_simulation/GpioExpander.h"
#include "hardware_simulation/HdmiController.h"
#include "hardware_simulation/Mounts.h"
#include "hardware_simulation/Phy88X2222.h"
#include "hardware_simulation/Phy88X3220.h"
#include "hardware_simulation/SerdesReclocker.h"
#include "hardware_simulation/SwdNode.h"
#include "hardware_simulation/Switch88E6390X.h"
#include "hardware_simulation/UnitProfile.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace Simulation {

struct UnitOptions
{
    unsigned productType = UnitProfile::DefaultProductType;
    QString root; // empty: Unit::defaultRoot()
    bool coldStart = false;
    QString serialNumber; // empty: the profile's
    // Empty: none. Rewritten whole after each announcement of new tables, on a thread of its own
    // (the announcing thread, the engine's, does not wait for the file).
    QString descriptorFile;
    // Empty: none; else a USB stick's partition plugged in at start (plugUsbDrive).
    QString usbDrive;
};

class Unit
{
public:
    static constexpr int RebootExitCode = 3;
    static constexpr int ShutdownExitCode = 4;
    static constexpr const char *PowerRequestFile = "/run/power-request";
    static constexpr const char *BootInstantFile = "/run/boot-instant";
    static constexpr const char *CoprocessorResetFile = "/simulation/coprocessor-reset";
    // The coprocessor's reason for a board reset the host asked for (coprocessor watchdog).
    static constexpr uint8_t HostResetReason = 2;
    static constexpr uint8_t IoCardBus = 1;
    static constexpr uint8_t IdExpanderAddress = 0x26;
    static constexpr uint8_t ResetExpanderAddress = 0x24;
    static constexpr uint8_t SwitchResetPin = 0x80;
    static constexpr uint8_t ClockCleanerAddresses[2] = {0x6C, 0x6D};
    static constexpr uint8_t ClockCleanerResetPins = 0x30;
    static constexpr uint8_t ReclockerAddress = 0x16;
    static constexpr uint8_t ReclockerResetPin = 0x40;

    // A product type the simulation does not know gives the default profile; check with
    // UnitProfile::forProductType first.
    explicit Unit(const UnitOptions &options = UnitOptions());
    ~Unit();
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    // The simulated implementations of every seam.
    Hardware::UnitSeams seams();

    const UnitProfile &profile() const { return m_profile; }
    const QString &root() const { return m_root; }
    // The host path of a unit path.
    QString path(const QString &unitPath) const;

    Faults &faults() { return m_faults; }
    Board &board() { return *m_board; }
    DeviceNode &deviceNode() { return *m_node; }
    Coprocessor &coprocessor() { return *m_coprocessor; }
    GpioExpander &idExpander() { return *m_idExpander; }
    GpioExpander &resetExpander() { return *m_resetExpander; }
    HdmiController &hdmiController() { return *m_hdmi; }
    SwdNode &swdNode() { return *m_swd; }
    Phy88X3220 &copperPhys() { return *m_copperPhys; }
    Phy88X2222 &fiberPhys() { return *m_fiberPhys; }
    Switch88E6390X &trunkSwitch() { return *m_switch; }
    ClockCleaner &clockCleaner(int index) { return *m_clockCleaners[size_t(index)]; }
    SerdesReclocker &reclocker() { return *m_reclocker; }
    Console &console() { return *m_console; }
    Mounts &mounts() { return *m_mounts; }
    CommandRunner &commands() { return *m_commands; }
    Files &files() { return *m_files; }

    // A USB stick plugged in, as the kernel shows one: the partition's node "/dev/<name>" (such as
    // "sdb1"), its disk's "/sys/block" entry leading through a USB host, and a vfat device of that
    // name in the mounts, whose files ("<root>/devices/<name>") stay across runs and unplugging.
    // False for a name that is not a partition of a disk other than the solid-state disk's
    // ("sd[b-z]" and a number 1 to 15).
    bool plugUsbDrive(const QString &name);
    // Pulls it out again: the node goes, its files stay.
    void unplugUsbDrive(const QString &name);
    static bool isUsbDriveName(const QString &name);

    // What "modprobe nerin_pcie" does.
    void loadDriver();
    bool isDriverLoaded() const;
    // How a reboot or shutdown ends the program: by default stdio is flushed and the process ends
    // at once with the code, as the hardware would stop it. Tests replace it.
    void setProgramEnd(std::function<void(int exitCode)> end);
    void endProgram(int exitCode);

    static QString defaultRoot();

    // The host's monotonicMs at this unit's boot: the cold start's own, or the one its boot
    // wrote (the start itself when there is none).
    uint64_t bootInstantMs() const { return m_bootInstantMs; }

private:
    void keepBootInstant(bool coldStart);
    void keepResetReason(uint8_t reason);
    void prepareRoot(bool coldStart);
    void answerCommands();
    void updateNode();
    void connectIoCard();
    void followResetPins(uint8_t drivenHigh);
    void onChipRunning(unsigned chip, bool running);

    const UnitProfile m_profile;
    const QString m_root;
    Faults m_faults;
    std::unique_ptr<SwdNode> m_swd; // before the parts whose threads reach it
    // Writes the descriptor file; before the board, whose announcements reach it.
    std::unique_ptr<class DescriptorFileWriter> m_descriptorFile;
    std::unique_ptr<Board> m_board;
    std::unique_ptr<DeviceNode> m_node;
    std::unique_ptr<Coprocessor> m_coprocessor;
    std::shared_ptr<GpioExpander> m_idExpander;
    std::shared_ptr<GpioExpander> m_resetExpander;
    std::unique_ptr<HdmiController> m_hdmi;
    std::unique_ptr<Phy88X3220> m_copperPhys;
    std::unique_ptr<Phy88X2222> m_fiberPhys;
    std::unique_ptr<Switch88E6390X> m_switch;
    std::array<std::shared_ptr<ClockCleaner>, 2> m_clockCleaners;
    std::shared_ptr<SerdesReclocker> m_reclocker;
    std::unique_ptr<Console> m_console;
    std::unique_ptr<Mounts> m_mounts;
    std::unique_ptr<CommandRunner> m_commands;
    std::unique_ptr<Files> m_files;
    mutable std::mutex m_lock;
    bool m_driverLoaded = false;
    std::function<void(int)> m_programEnd;
    uint64_t m_bootInstantMs = 0;
};

enum class Selection { NotSelected, Installed, Invalid };
// Boot: the program starts with the unit (a cold start). SameBoot: an earlier program of the same
// boot has ended and the unit is as it left it (its mounts, the configured FPGA); the crash
// reporter starts so, after the application's end.
enum class Start { Boot, SameBoot };

// Reads CORVANE_SIMULATED_UNIT, CORVANE_SIMULATED_ROOT, CORVANE_SIMULATED_SERIAL,
// CORVANE_SIMULATED_USB_DRIVE and CORVANE_E2E_DESCRIPTOR_FILE: without the first nothing happens
// and the real seams stay; with a known product type a unit is made (a cold start for Start::Boot)
// and its seams are installed for the rest of the process; an unknown one, or a USB drive name
// that is none, gives Invalid and a message for the user. Called once at start-up, before anything uses the seams.
Selection installSimulatedUnitFromEnvironment(QString *message = nullptr, Start start = Start::Boot);
// The unit installed from the environment, or null.
Unit *installedSimulatedUnit();

} // namespace Simulation

// The 88X3220 copper PHYs: firmware upload, the per-port start-up with its self-test checks, link
// state, LEDs, temperature and statistics.

#include "nerin_ioeth/IoEthCopperPhys.h"

#include "hardware/FpgaEth.h"
#include "hardware/Phy88X3220Kit.h"
#include "hardware/RegisterHandle.h"
#include "hardware/UnitSeams.h"
#include "nerin_ioeth/IoEthCommon.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QFile>

#include <mutex>
#include <vector>

namespace IoEth {

namespace {

using Hardware::Phy88X3220Device;
using Hardware::Phy88X3220Kit;

const char FirmwarePath[] = "/usr/local/fw/88X3220-FW.hdr";
// Indexed by port; setupCopperPort writes the entry to register 0x002A of device 3.
constexpr uint16_t PortValues2A[CopperPortCount] = {0x0322, 0x0B23, 0x0300, 0x0340};

// The public functions that use this state take the lock, and the helpers below expect it to be
// held. The mutex is not recursive, so a helper or a kit callback must not call a locking
// function.
struct CopperPhys
{
    std::mutex lock; // the 88X3220 mutex
    Hardware::RegisterHandle mdio;
    Phy88X3220Device device;
    // Zero until a firmware load has read a version back; it keeps that of the last port read.
    std::array<uint8_t, 4> version{};
};

CopperPhys &copperPhys()
{
    static CopperPhys state;
    return state;
}

// Without a kit this gives -1, so callers that compare with 0 treat a missing kit as a failed
// call.
template<typename Call> int callCopperKit(Call call)
{
    return callKit(Hardware::copperPhyKit(), call);
}

bool copperRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value)
{
    return Hardware::FpgaEth::mdioRead45(copperPhys().mdio, port, device, reg, value);
}

bool copperWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    return Hardware::FpgaEth::mdioWrite45(copperPhys().mdio, port, device, reg, value);
}

void copperUpdate(uint16_t port, uint16_t device, uint16_t reg, uint16_t keep, uint16_t set)
{
    mdio45Update(copperPhys().mdio, port, device, reg, keep, set);
}

// Polls the reset bit (bit 15 of register 0 in device 1) up to ten times, 10 ms apart, and then
// returns without a verdict. Callers learn of a port that did not come back from the self-test or
// responsiveness check that follows.
void waitCopperPortReset(uint16_t port)
{
    for (int read = 0; read < 10; read++) {
        uint16_t control = 0;
        // A failed read counts as still in reset, so the wait goes on.
        if (copperRead(port, 1, 0x0000, control) && !(control & 0x8000))
            break;
        sleepMs(10);
    }
    // One more 10 ms pause follows in either case, before the caller's next access.
    sleepMs(10);
}

// Sets the reset bit, waits for it to clear, then asks the kit for the self-test result. The reset
// passes only if the kit call succeeds and the status is 0.
bool resetCopperPort(uint16_t port)
{
    copperUpdate(port, 1, 0x0000, 0xFFFF, 0x8000);
    waitCopperPortReset(port);
    uint16_t status = 0;
    if (callCopperKit([&](Phy88X3220Kit &kit) { return kit.selfTestStatus(copperPhys().device, port, status); }) != 0) {
        if (DebugLevel)
            debugPrintf("88X3220 couldn't get BIST status for last reset\n");
        return false;
    }
    if (status != 0) {
        if (DebugLevel)
            debugPrintf("88X3220 BIST failed with status 0x%x\n", unsigned(status));
        return false;
    }
    return true;
}

// Applies the port's registers in groups, each of the first three closed by a reset whose
// self-test must pass, then sets speeds, leaves low power and restarts the serdes units. It
// returns at the first failed check, so later settings are not applied.
bool setupCopperPort(uint16_t port, uint32_t flags)
{
    Phy88X3220Device &device = copperPhys().device;
    // The mask ~7 is 0xFFF8, so only the lowest three bits are replaced, by 3.
    copperUpdate(port, 31, 0xF000, uint16_t(~7), 3);
    copperUpdate(port, 31, 0xF001, 0xFFFF, 0x8000);
    if (!resetCopperPort(port))
        return false;
    copperUpdate(port, 31, 0xF001, 0xFFFF, 0x0400);
    copperUpdate(port, 31, 0xF001, 0xFFFF, 0x0200);
    copperUpdate(port, 7, 0x800F, 0xFFFF, 0x0800);
    if (!resetCopperPort(port))
        return false;
    // The port number is also the table index, so it must be below CopperPortCount.
    copperWrite(port, 3, 0x002A, PortValues2A[port]);
    if (!resetCopperPort(port))
        return false;
    // Each flag removes one speed. With No1g alone, only 10G remains.
    const uint16_t speeds = uint16_t((flags & CopperFlag::No10g ? 0 : Hardware::Phy88X3220Speed::Speed10G) |
                                     (flags & CopperFlag::No1g ? 0 : Hardware::Phy88X3220Speed::Speed1G));
    callCopperKit([&](Phy88X3220Kit &kit) { return kit.setSpeeds(device, port, speeds, 1); });
    if (flags & CopperFlag::Pma4000)
        copperUpdate(port, 1, 0xC000, 0xFFFF, 0x4000);
    callCopperKit([&](Phy88X3220Kit &kit) { return kit.removeLowPower(device, port); });
    // The port gets time to come out of low power before its T-unit is asked; the serdes restarts
    // below run only once that unit has answered 1.
    waitCopperPortReset(port);
    uint16_t responsive = 0;
    if (callCopperKit([&](Phy88X3220Kit &kit) { return kit.tUnitResponsive(device, port, responsive); }) != 0 ||
        responsive != 1) {
        if (DebugLevel)
            debugPrintf("88X3220: T-unit not considered responsive after removing low-power\n");
        return false;
    }
    using Hardware::Phy88X3220Unit;
    if (callCopperKit(
            [&](Phy88X3220Kit &kit) { return kit.reinitialiseSerdes(device, port, Phy88X3220Unit::HUnit); }) != 0) {
        if (DebugLevel)
            debugPrintf("88x3220 unable to re-initialize H-unit serdes\n");
        return false;
    }
    if (callCopperKit(
            [&](Phy88X3220Kit &kit) { return kit.reinitialiseSerdes(device, port, Phy88X3220Unit::XUnit); }) != 0) {
        if (DebugLevel)
            debugPrintf("88x3220 unable to re-initialize X-unit serdes\n");
        return false;
    }
    copperUpdate(port, 31, 0xF013, 0xFFFF, 1);
    // Clears bits 4-6 and sets bit 4, which makes that three-bit field 1.
    copperUpdate(port, 31, 0xF027, uint16_t(~0x70), 0x10);
    copperWrite(port, 31, 0xF020, 0x0029);
    // 0x0129 in register 0xF021 is the value setCopperLeds writes for enabled LEDs, so set-up
    // leaves them on.
    copperWrite(port, 31, 0xF021, 0x0129);
    copperWrite(port, 31, 0xF022, 0x0129);
    // Ports 1 and 3 are the ones readCopperPhyTemperature reads. The upper byte of 0xF08A is set
    // to 0x45, and the lower byte, which holds the reading, is kept.
    if (port == 1 || port == 3)
        copperUpdate(port, 31, 0xF08A, 0x00FF, 0x4500);
    if (flags & CopperFlag::EchoCancellation) {
        debugPrintf("Enabling echo cancellation\n");
        copperUpdate(port, 1, 0xC000, 0xFFFF, 0x0014);
    }
    return true;
}

} // namespace

// Prints nothing while DebugLevel is 0.
void printPhyFirmwareError(uint16_t code)
{
    if (!DebugLevel)
        return;
    switch (code) {
    case 0xFFDD:
        debugPrintf("88X3220: App checksum did not match checksum in header\n");
        break;
    case 0xFFDF:
        debugPrintf("88X3220: Image larger than the target device's memory\n");
        break;
    case 0xFFE3:
        debugPrintf("88X3220: App code did not start execution (possible corruption)\n");
        break;
    case 0xFFE5:
        debugPrintf("88X3220: MDIO IO Error\n");
        break;
    case 0xFFE6:
        debugPrintf("88X3220: Firmware size is not an even number of bytes\n");
        break;
    case 0xFFEF:
        debugPrintf("88X3220: RAM checksum register bad checksum\n");
        break;
    case 0xFFFF:
        debugPrintf("88X3220: PHY not in download mode\n");
        break;
    default:
        // Codes below 0xFFDD are reported as unknown; unlisted ones above it, such as 0xFFDE, are
        // passed over silently.
        if (code < 0xFFDD)
            debugPrintf("88X3220: Unknown error code\n");
        break;
    }
}

// Opens the MDIO handle, loads the kit's driver on top of it, uploads the image to all four ports,
// then resets and sets up each port. The lock is held throughout, so link and temperature queries
// from other threads wait until the load ends.
bool loadPhyFirmware(uint32_t flags)
{
    CopperPhys &state = copperPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    if (DebugLevel)
        debugPrintf("88X3220: Initialising 88X3220\n");
    // A repeated load starts from a closed handle and, below, a fresh device record.
    state.mdio.close();
    if (!state.mdio.open(Hardware::FpgaEth::Region, Hardware::FpgaEth::CopperMdioOffset,
                         Hardware::FpgaEth::PhyMdioBytes)) {
        if (DebugLevel)
            debugPrintf("88X3220: Failed to initialise 88X3220 MDIO handle\n");
        return false;
    }
    state.device = Phy88X3220Device();
    state.device.hostContext = 0;
    state.device.hostFlags = 0;
    Hardware::Phy88X3220Mdio mdio;
    // The kit expects 0 for success and 1 for failure, the reverse of the bool from copperRead and
    // copperWrite. These callbacks take no lock, because the function calling the kit already
    // holds it.
    mdio.read = [](uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) {
        return copperRead(port, device, reg, value) ? 0 : 1;
    };
    mdio.write = [](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
        return copperWrite(port, device, reg, value) ? 0 : 1;
    };
    const int loaded = callCopperKit([&](Phy88X3220Kit &kit) { return kit.loadDriver(state.device, mdio, 1); });
    if (DebugLevel)
        debugPrintf("88X3220: Loading 88X3220 driver %s\n", loaded == 0 ? "succeded" : "failed");
    if (loaded != 0)
        return false;

    if (DebugLevel)
        debugPrintf("88X3220: Uploading firmware to all ports\n");
    const QString path = Hardware::storageRoots().path(FirmwarePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        debugPrintf("88X3220: Failed to open firmware %s\n", qPrintable(path));
        return false;
    }
    const QByteArray image = file.readAll();
    file.close();

    const std::vector<uint16_t> ports{0, 1, 2, 3};
    std::array<uint16_t, 4> codes{};
    uint16_t status = 0;
    // One call serves all ports: codes receives a result per port, status one for the whole
    // upload.
    const int uploaded = callCopperKit([&](Phy88X3220Kit &kit) {
        return kit.uploadFirmware(state.device, ports, reinterpret_cast<const uint8_t *>(image.constData()),
                                  uint32_t(image.size()), codes, status);
    });
    if (uploaded != 0) {
        // Only for this status do the per-port codes carry the reason; otherwise status itself is
        // the error code.
        if (status == Hardware::Phy88X3220SomePortsFailed) {
            if (DebugLevel)
                debugPrintf("88X3220: Uploading firmware failed on one or more ports\n");
            for (int port = 0; port < CopperPortCount; port++) {
                if (codes[size_t(port)] != 0) {
                    if (DebugLevel)
                        debugPrintf("88X3220: Port %d firmware upload failed\n", port);
                    printPhyFirmwareError(codes[size_t(port)]);
                } else if (DebugLevel) {
                    debugPrintf("88X3220: Port %d firmware upload ok\n", port);
                }
            }
        } else {
            if (DebugLevel)
                debugPrintf("88X3220: Uploading firmware failed\n");
            printPhyFirmwareError(status);
        }
        return false;
    }
    if (DebugLevel)
        debugPrintf("88X3220: Firmware upload done\n");
    // Unlike the set-up loop further down, this one ends the load at the first port whose reset
    // fails its self-test.
    for (uint16_t port = 0; port < CopperPortCount; port++) {
        waitCopperPortReset(port);
        copperUpdate(port, 4, 0xF081, 0xFFFF, 0x00C0);
        // Keeping 0xEFFF and setting nothing clears bit 12 only.
        copperUpdate(port, 31, 0xF04B, 0xEFFF, 0);
        copperWrite(port, 31, 0xF065, 0x003C);
        copperWrite(port, 31, 0xF066, 0x0028);
        copperWrite(port, 31, 0xF067, 0x000A);
        if (!resetCopperPort(port))
            return false;
        waitCopperPortReset(port);
        if (DebugLevel)
            debugPrintf("88X3220: port %d firmware load succeded\n", port);
        callCopperKit([&](Phy88X3220Kit &kit) { return kit.firmwareVersion(state.device, port, state.version); });
        if (DebugLevel)
            debugPrintf("88X3220: Read back firmware version %d.%d.%d.%d\n", state.version[0], state.version[1],
                        state.version[2], state.version[3]);
    }
    // Every port is set up, whatever the one before it did.
    bool allSetUp = true;
    // setupCopperPort stands left of the &&, so an earlier failure cannot short-circuit the call
    // for a later port.
    for (uint16_t port = 0; port < CopperPortCount; port++)
        allSetUp = setupCopperPort(port, flags) && allSetUp;
    return allSetUp;
}

// Answers 0 for a bad port, a failed kit call or a port without link, and also for a link at a
// speed other than 1G or 10G. The lock lets the link thread and other callers ask at the same
// time.
int copperLinkState(int port)
{
    if (port < 0 || port >= CopperPortCount)
        return 0;
    CopperPhys &state = copperPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    uint16_t speed = 0, linked = 0;
    if (callCopperKit(
            [&](Phy88X3220Kit &kit) { return kit.linkStatus(state.device, uint16_t(port), speed, linked); }) != 0 ||
        linked != 1)
        return 0;
    if (speed == Hardware::Phy88X3220Speed::Speed1G)
        return 1;
    if (speed == Hardware::Phy88X3220Speed::Speed10G)
        return 2;
    return 0;
}

void setCopperLeds(int port, bool disabled)
{
    if (port < 0 || port >= CopperPortCount)
        return;
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    if (DebugLevel)
        debugPrintf("88X3220: Setting port %s LEDs %s\n", qPrintable(portName(port)),
                    disabled ? "disabled" : "enabled");
    // Writes the whole register without a read: 0x001 switches the LEDs off, 0x129 restores the
    // set-up value.
    copperWrite(uint16_t(port), 31, 0xF021, disabled ? 0x001 : 0x129);
}

int16_t readCopperPhyTemperature(int chip)
{
    if (chip < 0 || chip > 1)
        return 0;
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    uint16_t value = 0;
    // Chip 0 is read through port 1 and chip 1 through port 3.
    if (!copperRead(uint16_t(chip == 0 ? 1 : 3), 31, 0xF08A, value))
        return 0;
    // The low byte is the temperature plus 75, so 0x78 (120) gives 45. The range is -75 to 180,
    // which means that 0 can be a real reading as well as the answer to a failure.
    return int16_t((value & 0xFF) - 75);
}

std::array<uint8_t, 4> copperPhyFirmwareVersion()
{
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    return copperPhys().version;
}

// Fills the raw values of registers 0x0085-0x0088, one per wire pair; dumpCopperStats shows how
// they convert to dB. On failure, pairs read earlier are already filled in.
bool readSnrMargins(int port, std::array<uint16_t, 4> &margins)
{
    if (port < 0 || port >= CopperPortCount)
        return false;
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    for (uint16_t pair = 0; pair < 4; pair++) {
        if (!copperRead(uint16_t(port), 1, uint16_t(0x0085 + pair), margins[pair]))
            return false;
    }
    return true;
}

void dumpCopperStats(int port)
{
    if (port < 0 || port >= CopperPortCount)
        return;
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    const auto value = [port](uint16_t device, uint16_t reg) {
        uint16_t read = 0;
        copperRead(uint16_t(port), device, reg, read);
        return read;
    };
    debugPrintf("%s stats:\n", qPrintable(portName(port)));
    // Three fields share this register. 0x6801 gives 3 in bits 13-15 (6 dB), 2 in bits 10-12 (4
    // dB) and short reach mode 1.
    const uint16_t power = value(1, 0x0083);
    debugPrintf("    link partner TX power %ddB\n", (power >> 13) * 2);
    debugPrintf("    our TX power %ddB\n", ((power >> 10) & 7) * 2);
    debugPrintf("    short reach mode %d\n", power & 1);
    static const char pairs[] = "ABCD";
    // Margins are tenths of a dB around 0x8000: 0x8041 is 65 above it and prints as 6.5 dB.
    for (uint16_t pair = 0; pair < 4; pair++)
        debugPrintf("    SNR margin %c %fdB\n", pairs[pair], (int(value(1, uint16_t(0x0085 + pair))) - 0x8000) * 0.1);
    for (uint16_t pair = 0; pair < 4; pair++)
        debugPrintf("    SNR min margin %c %fdB\n", pairs[pair],
                    (int(value(1, uint16_t(0x0089 + pair))) - 0x8000) * 0.1);
    // The counter spans two registers: high word 1 and low word 2 give 65538.
    debugPrintf("    RX error count %d\n", int(uint32_t(value(3, 0x800B)) << 16 | value(3, 0x800A)));
    // Bits 11-15 count the partner's retrains, bits 6-10 the local ones and bit 0 is the enable:
    // 0x1081 gives 2, 2 and 1.
    const uint16_t retrains = value(1, 0x0093);
    debugPrintf("    Fast retrains link partner %d\n", retrains >> 11);
    debugPrintf("    Fast retrains local %d\n", (retrains >> 6) & 0x1F);
    debugPrintf("    Fast retrain enabled %d\n", retrains & 1);
    debugPrintf("    Link drop count %d\n", int(value(1, 0xC056)));
}

// The lock makes this wait for a query in progress. The version read earlier is kept.
void closeCopperPhys()
{
    std::lock_guard<std::mutex> lock(copperPhys().lock);
    copperPhys().mdio.close();
    copperPhys().device = Phy88X3220Device();
}

} // namespace IoEth

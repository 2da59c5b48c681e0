// The Brisal card's switch: its configuration, redundancy entries, port links and diagnostics.

#include "nerin_ioeth/IoEthSwitch.h"

#include "hardware/FpgaEth.h"
#include "hardware/RegisterHandle.h"
#include "hardware/Switch88E6390XKit.h"
#include "hardware/UnitSeams.h"
#include "nerin_ioeth/IoEthCommon.h"
#include "nerin_ioeth/IoEthTransceivers.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace IoEth {

namespace {

using Hardware::Switch88E6390XDevice;
using Hardware::Switch88E6390XKit;

constexpr uint8_t Global1 = 0x1B;
constexpr uint8_t Global2 = 0x1C;
constexpr uint8_t XauiPort = 10;
constexpr int BusyPolls = 128;
constexpr uint8_t SwitchDeviceNumber = 0;
constexpr uint16_t SwitchProductId = 0xA1;

struct SwitchState
{
    std::mutex lock; // the kit and the switch's registers
    Hardware::RegisterHandle mdio;
    Hardware::RegisterHandle components;
    const Switch88E6390XDevice *device = nullptr;
    uint32_t dropEntries = 0;
};

SwitchState &switchState()
{
    static SwitchState state;
    return state;
}

// An error of a configuration attempt: its message is printed where it happens.
struct AttemptFailed
{ };

void sleepUs(int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

template<typename Call> int callSwitchKit(Call call)
{
    return callKit(Hardware::switchKit(), call);
}

const char *statusText(int status)
{
    Switch88E6390XKit *kit = Hardware::switchKit();
    return kit ? kit->statusText(status) : "no driver kit";
}

// The kit's SMI callbacks: registers from 32 up are refused with 1.
int switchRead(uint8_t address, uint8_t reg, uint16_t &value)
{
    if (reg >= 32)
        return 1;
    return Hardware::FpgaEth::mdioRead22(switchState().mdio, address, reg, value);
}

int switchWrite(uint8_t address, uint8_t reg, uint16_t value)
{
    if (reg >= 32)
        return 1;
    return Hardware::FpgaEth::mdioWrite22(switchState().mdio, address, reg, value);
}

uint16_t readOrFail(uint8_t address, uint8_t reg)
{
    uint16_t value = 0;
    if (switchRead(address, reg, value) != 0)
        throw AttemptFailed();
    return value;
}

void writeOrFail(uint8_t address, uint8_t reg, uint16_t value)
{
    if (switchWrite(address, reg, value) != 0)
        throw AttemptFailed();
}

// Polls a register until the bits of mask read as wanted: 128 polls, 1 microsecond apart.
bool pollBits(uint8_t address, uint8_t reg, uint16_t mask, uint16_t wanted)
{
    for (int poll = 0; poll < BusyPolls; poll++) {
        uint16_t value = 0;
        if (switchRead(address, reg, value) == 0 && (value & mask) == wanted)
            return true;
        sleepUs(1);
    }
    return false;
}

// Global 2 register 0x18 runs an indirect access; its busy bit is waited for with a bound.
bool runIndirect(uint16_t command)
{
    if (switchWrite(Global2, 0x18, command) != 0)
        return false;
    if (pollBits(Global2, 0x18, 0x8000, 0))
        return true;
    debugPrintf("88E6390X: indirect register access never stopped being busy\n");
    return false;
}

bool phyWrite(int phy, uint8_t reg, uint16_t value)
{
    return switchWrite(Global2, 0x19, value) == 0 && runIndirect(uint16_t(0x9400 | phy << 5 | reg));
}

bool phyRead(int phy, uint8_t reg, uint16_t &value)
{
    return runIndirect(uint16_t(0x9800 | phy << 5 | reg)) && switchRead(Global2, 0x19, value) == 0;
}

bool phyPage(int phy, uint16_t page)
{
    return phyWrite(phy, 22, page);
}

bool xauiWrite(uint16_t reg, uint16_t value)
{
    return switchWrite(Global2, 0x19, reg) == 0 && runIndirect(0x8144) && switchWrite(Global2, 0x19, value) == 0 &&
        runIndirect(0x8544);
}

bool xauiRead(uint16_t reg, uint16_t &value)
{
    return switchWrite(Global2, 0x19, reg) == 0 && runIndirect(0x8144) && runIndirect(0x8D44) &&
        switchRead(Global2, 0x19, value) == 0;
}

bool switchSoftReset()
{
    uint16_t control = 0;
    if (switchRead(Global1, 4, control) != 0 || switchWrite(Global1, 4, uint16_t(control | 0x8000)) != 0)
        return false;
    if (pollBits(Global1, 4, 0x8000, 0))
        return true;
    debugPrintf("Brisal: 88E6390X sw reset failed to complete\n");
    return false;
}

bool resetXauiPcs()
{
    uint16_t control = 0;
    if (!xauiRead(0x1000, control) || !xauiWrite(0x1000, uint16_t(control | 0x8000)))
        return false;
    bool cleared = false;
    for (int read = 0; read < BusyPolls && !cleared; read++) {
        if (xauiRead(0x1000, control) && !(control & 0x8000))
            cleared = true;
        else
            sleepMs(1);
    }
    if (!cleared) {
        debugPrintf("Switch PCS failed to complete\n");
        return false;
    }
    return xauiWrite(0xF054, 0x400C) && xauiWrite(0xF054, 0x4000) && xauiWrite(0x9000, 0x0100) &&
        xauiWrite(0x9000, 0x0000);
}

// 16 good rounds in a row out of at most 129.
template<typename Round> bool steadyRounds(Round good)
{
    int run = 0;
    for (int round = 0; round < 129; round++) {
        run = good() ? run + 1 : 0;
        if (run == 16)
            return true;
        sleepUs(1);
    }
    return false;
}

bool checkXauiLink()
{
    const bool switchSide = steadyRounds([] {
        uint16_t status = 0, alignment = 0;
        return xauiRead(0x1001, status) && xauiRead(0x1018, alignment) && (status & 0x84) == 0x04 &&
            (alignment & 0x1000);
    });
    if (!switchSide) {
        debugPrintf("Brisal: Switch reports XAUI link did not come up\n");
        return false;
    }
    const Hardware::RegisterHandle &components = switchState().components;
    const bool fpgaSide = steadyRounds([&components] {
        uint32_t status1 = 0, lanes1 = 0, other1 = 0, status4 = 0, lanes4 = 0, other4 = 0;
        const bool read = components.read(0x20002, status1) && components.read(0x20014, lanes1) &&
            components.read(0x20010, other1) && components.read(0x80002, status4) && components.read(0x80030, lanes4) &&
            components.read(0x80010, other4);
        return read && (status1 & 0x84) == 0x04 && (lanes1 & 1) && (status4 & 0x84) == 0x04 && (lanes4 & 0x1000);
    });
    if (!fpgaSide) {
        debugPrintf("Brisal: FPGA reports XAUI link did not come up\n");
        return false;
    }
    const Switch88E6390XDevice &device = *switchState().device;
    bool linked = false;
    if (callSwitchKit([&](Switch88E6390XKit &kit) { return kit.portLinkState(device, XauiPort, linked); }) != 0 ||
        !linked) {
        debugPrintf("Brisal: Switch reports port %d not linked\n", XauiPort);
        return false;
    }
    uint16_t speed = 0;
    callSwitchKit([&](Switch88E6390XKit &kit) { return kit.portSpeed(device, XauiPort, speed); });
    if (speed != Hardware::SwitchXauiSpeed) {
        debugPrintf("Brisal: Switch reports port %d incorrect link speed %d\n", XauiPort, speed);
        return false;
    }
    return true;
}

bool addVtuEntry(uint16_t vid, uint16_t tagged, uint16_t untagged)
{
    Hardware::Switch88E6390XVtuEntry entry;
    entry.vid = vid;
    for (int port = 0; port < Hardware::Switch88E6390XPortCount; port++) {
        using Hardware::SwitchMemberTag;
        entry.members[size_t(port)] = tagged & (1u << port) ? SwitchMemberTag::Tagged
            : untagged & (1u << port)                       ? SwitchMemberTag::Untagged
                                                            : SwitchMemberTag::NotMember;
    }
    if (DebugLevel)
        debugPrintf("Brisal: VID 0x%X tagged 0x%X untagged 0x%X\n", vid, tagged, untagged);
    const int status =
        callSwitchKit([&](Switch88E6390XKit &kit) { return kit.addVtuEntry(*switchState().device, entry); });
    if (status != 0) {
        debugPrintf("88E6390X: Add VTU entry returned %s\n", statusText(status));
        return false;
    }
    return true;
}

constexpr uint8_t ZorvinEthertype[2] = {0x89, 0x44};

void addDropTcamEntry(uint32_t entryNumber, uint8_t type)
{
    if (DebugLevel)
        debugPrintf("Brisal: Add TCAM entry (%d) drop zorvin action packet type 0x%X\n", int(entryNumber), type);
    Hardware::Switch88E6390XTcamEntry entry;
    entry.sourcePorts = 0x1FE; // the copper ports 1-8
    entry.frame[12] = 0x81; // 802.1Q tagged
    entry.mask[12] = 0xFF;
    entry.mask[13] = 0xFF;
    entry.frame[16] = ZorvinEthertype[0];
    entry.frame[17] = ZorvinEthertype[1];
    entry.mask[16] = 0xFF;
    entry.mask[17] = 0xFF;
    entry.frame[19] = type;
    entry.mask[19] = 0x0F;
    entry.replaceDestination = true;
    entry.destinationPorts = 0;
    const int status = callSwitchKit(
        [&](Switch88E6390XKit &kit) { return kit.addTcamEntry(*switchState().device, entryNumber, entry, 0); });
    if (status != 0)
        debugPrintf("88E6390X: Add TCAM entry returned %s\n", statusText(status));
}

void addDuplicateTcamEntry(uint32_t entryNumber, uint8_t basePort, bool matchType, uint8_t type, uint16_t vid,
                           uint8_t pair)
{
    if (DebugLevel) {
        debugPrintf("Brisal: Add duplicate packet TCAM entry (%d) base port %d set vid\n", int(entryNumber), basePort);
        if (matchType)
            debugPrintf("    match type %d egress action %d\n", type, pair);
        else
            debugPrintf("    all types egress action %d\n", pair);
    }
    Hardware::Switch88E6390XTcamEntry entry;
    entry.sourcePorts = 1u << XauiPort;
    entry.frame[14] = 0x00; // VID basePort at priority 0
    entry.frame[15] = basePort;
    entry.mask[14] = 0xFF;
    entry.mask[15] = 0xFF;
    if (matchType) {
        entry.frame[19] = type;
        entry.mask[19] = 0x0F;
    }
    entry.replaceVid = true;
    entry.vid = vid;
    entry.replaceDestination = true;
    entry.destinationPorts = uint16_t(3u << basePort);
    entry.egressAction = pair;
    const int status = callSwitchKit(
        [&](Switch88E6390XKit &kit) { return kit.addTcamEntry(*switchState().device, entryNumber, entry, basePort); });
    if (status != 0)
        debugPrintf("88E6390X: Add TCAM entry returned %s\n", statusText(status));
}

// Disables the ports (remembering their states), runs the hidden-register commands, resets the
// switch and restores the states.
void applyErratum(const std::vector<uint8_t> &ports, const std::vector<uint16_t> &commands, bool dataOnce,
                  const char *busyMessage, const char *failure)
{
    std::vector<uint16_t> states(ports.size(), 0);
    for (size_t i = 0; i < ports.size(); i++) {
        const uint16_t control = readOrFail(ports[i], 4);
        states[i] = control & 3;
        if (states[i])
            writeOrFail(ports[i], 4, uint16_t(control & ~3));
    }
    if (dataOnce)
        writeOrFail(5, 0x1A, 0x01C0);
    for (uint16_t command : commands) {
        if (!dataOnce)
            writeOrFail(5, 0x1A, 0x01C0);
        writeOrFail(4, 0x1A, command);
        if (!pollBits(4, 0x1A, 0x8000, 0)) {
            debugPrintf("%s", busyMessage);
            debugPrintf("%s", failure);
            throw AttemptFailed();
        }
    }
    if (!switchSoftReset()) {
        debugPrintf("%s", failure);
        throw AttemptFailed();
    }
    for (size_t i = 0; i < ports.size(); i++) {
        if (states[i]) {
            const uint16_t control = readOrFail(ports[i], 4);
            writeOrFail(ports[i], 4, uint16_t((control & ~3) | states[i]));
        }
    }
}

void failPort(int port)
{
    debugPrintf("Brisal: Failed to configure port %d\n", port);
    throw AttemptFailed();
}

void configureAttempt(const std::vector<MacAddress> &macAddresses, uint8_t portState)
{
    SwitchState &state = switchState();
    i2cWriteBytes(CardI2cBus, ResetExpanderAddress, {0x01, 0x80});
    if (!pollBits(Global1, 0, 0x0800, 0x0800))
        debugPrintf("Brisal: 88E6390X init did not complete\n");
    else if (!pollBits(Global1, 0, 0x8000, 0x8000))
        debugPrintf("Brisal: 88E6390X PPU init did not complete\n");

    Hardware::Switch88E6390XLoad load;
    load.deviceNumber = SwitchDeviceNumber;
    load.smi.read = switchRead;
    load.smi.write = switchWrite;
    const int loaded = callSwitchKit([&](Switch88E6390XKit &kit) { return kit.loadDriver(load); });
    const bool loadedOk = loaded == 0 || loaded == Hardware::Switch88E6390XAlreadyLoaded;
    if (DebugLevel)
        debugPrintf("Brisal: Loading 88E6390X driver %s\n", loadedOk ? "succeeded" : "failed");
    if (!loadedOk)
        throw AttemptFailed();
    Switch88E6390XKit *kit = Hardware::switchKit();
    state.device = kit ? kit->findDevice(SwitchDeviceNumber) : nullptr;
    if (!state.device) {
        debugPrintf("Brisal: Got NULL device\n");
        throw AttemptFailed();
    }
    if (state.device->deviceId != SwitchProductId) {
        debugPrintf("Brisal: Got incorrect device ID 0x%x (expected 0x%x)\n", unsigned(state.device->deviceId),
                    unsigned(SwitchProductId));
        throw AttemptFailed();
    }
    const Switch88E6390XDevice &device = *state.device;

    // The copper PHYs, each phase on all eight before the next.
    const auto allPhys = [](const std::function<bool(int)> &step) {
        for (int phy = 1; phy <= 8; phy++) {
            if (!step(phy))
                throw AttemptFailed();
        }
    };
    allPhys([](int phy) { return phyPage(phy, 0); });
    allPhys([](int phy) { return phyWrite(phy, 0, 0x1140); });
    sleepMs(1);
    allPhys([](int phy) { return phyPage(phy, 0xF8); });
    allPhys([](int phy) { return phyWrite(phy, 8, 0x0036); });
    allPhys([](int phy) { return phyPage(phy, 0); });
    allPhys([](int phy) { return phyWrite(phy, 0, 0x9140); });

    applyErratum({9, 10}, {0xFD20, 0xFD40}, false, "88E6390X: magic register never stopped being busy\n",
                 "Brisal: failed to apply 88E6390X errata 3.3\n");
    std::vector<uint8_t> lowPorts;
    std::vector<uint16_t> lowCommands;
    for (uint8_t port = 0; port <= 8; port++) {
        lowPorts.push_back(port);
        lowCommands.push_back(uint16_t(0xFC00 + 0x20 * port));
    }
    applyErratum(lowPorts, lowCommands, true, "88E6390X: magic register never stopped being busy",
                 "Brisal: failed to apply 88E6390X errata 3.4\n");

    for (uint8_t port : {0, 9, 10})
        writeOrFail(port, 1, uint16_t((readOrFail(port, 1) & 0xFDFF) | 0x0100));
    if (!xauiWrite(0xF054, 0x400C) || !xauiWrite(0xF054, 0x4000) || !xauiWrite(0x9000, 0x0100) ||
        !xauiWrite(0x9000, 0x0000))
        throw AttemptFailed();

    for (uint16_t port = 1; port <= 8; port++) {
        if (!addVtuEntry(port, 1u << XauiPort, uint16_t(1u << port)))
            throw AttemptFailed();
    }
    for (uint16_t pair = 0; pair < 4; pair++)
        addVtuEntry(uint16_t(11 + pair), 0, uint16_t(3u << (2 * pair + 1)));

    static const uint8_t macPointers[4] = {0x2E, 0x34, 0x3A, 0x00};
    for (uint8_t k = 1; k <= 4; k++) {
        const uint8_t port = uint8_t(2 * k);
        if (DebugLevel)
            logTrace(0, "Brisal: Add mac override egress TCAM entry (%d) port %d SA mode 0x%x\n", k, port, k);
        Hardware::Switch88E6390XEgressEntry egress;
        egress.sourceAddressMode = k;
        const int status =
            callSwitchKit([&](Switch88E6390XKit &kit) { return kit.addEgressTcamEntry(device, port, k, egress); });
        if (status != 0) {
            debugPrintf("88E6390X: Add egress TCAM entry returned %s\n", statusText(status));
            throw AttemptFailed();
        }
        if (size_t(2 * k - 1) >= macAddresses.size()) {
            debugPrintf("Brisal: No MAC address for switch port %d\n", port);
            throw AttemptFailed();
        }
        const MacAddress &mac = macAddresses[size_t(2 * k - 1)];
        if (DebugLevel)
            logTrace(0, "Brisal: Setting mac entry 0x%x to %02x:%02x:%02x:%02x:%02x:%02x\n", macPointers[k - 1], mac[0],
                     mac[1], mac[2], mac[3], mac[4], mac[5]);
        for (int i = 0; i < 6; i++)
            writeOrFail(Global2, 0x0D, uint16_t(0x8000 | (macPointers[k - 1] + i) << 8 | mac[size_t(i)]));
    }

    addDropTcamEntry(0, 2);
    addDropTcamEntry(1, 10);
    state.dropEntries = 2;

    for (uint8_t port = 1; port <= 8; port++) {
        if (callSwitchKit([&](Switch88E6390XKit &k) { return k.setPortPowerDown(device, port, false); }) != 0) {
            debugPrintf("Brisal: failed to remove power down from 1G port\n");
            failPort(port);
        }
        if (callSwitchKit([&](Switch88E6390XKit &k) { return k.setAutonegAllowance(device, port, 6); }) != 0) {
            debugPrintf("Brisal: failed to set 1G AN allowances\n");
            failPort(port);
        }
        if (callSwitchKit([&](Switch88E6390XKit &k) { return k.setEee(device, port, false); }) != 0) {
            debugPrintf("Brisal: failed to disable 1G EEE\n");
            failPort(port);
        }
        if (switchWrite(port, 0x16, 0x8058) != 0 ||
            callSwitchKit([&](Switch88E6390XKit &k) { return k.setPortSettings(device, port, 2, 1, 0); }) != 0)
            failPort(port);
        if (callSwitchKit([&](Switch88E6390XKit &k) { return k.setPortState(device, port, portState); }) != 0) {
            debugPrintf("Brisal: failed to set 1G forwarding state\n");
            failPort(port);
        }
    }

    uint16_t control = 0;
    if (!xauiRead(0x1000, control) || !xauiWrite(0x1000, uint16_t(control & ~0x0800)) || !resetXauiPcs())
        throw AttemptFailed();
    // Each recovery is tried in turn until the link comes up.
    const std::function<bool()> recoveries[] = {
        [] { return true; },
        [&state] { return Hardware::FpgaEth::resetComponent(state.components, 4); },
        [] { return resetXauiPcs(); },
        [&state] { return Hardware::FpgaEth::resetComponent(state.components, 1); },
    };
    bool linked = false;
    for (const auto &recover : recoveries) {
        if (!recover())
            throw AttemptFailed();
        sleepMs(100);
        if ((linked = checkXauiLink()))
            break;
    }
    if (!linked)
        throw AttemptFailed();

    if (switchWrite(XauiPort, 0x16, 0x8058) != 0 ||
        callSwitchKit([&](Switch88E6390XKit &k) { return k.setPortSettings(device, XauiPort, 2, 1, 0); }) != 0 ||
        callSwitchKit([&](Switch88E6390XKit &k) { return k.setPortState(device, XauiPort, portState); }) != 0) {
        debugPrintf("Brisal: Failed to set SERDES port %u forwarding state\n", unsigned(XauiPort));
        throw AttemptFailed();
    }
    writeOrFail(Global2, 0x1A, 0xE3FD);
    writeOrFail(Global2, 0x1A, 0xE502);
}

} // namespace

bool configureSwitch(const std::vector<MacAddress> &macAddresses, uint32_t flags)
{
    SwitchState &state = switchState();
    std::lock_guard<std::mutex> lock(state.lock);
    configureTransceivers(0, CardVariant::Brisal);
    state.mdio.close();
    state.components.close();
    state.device = nullptr;
    state.dropEntries = 0;
    if (!state.mdio.open(Hardware::FpgaEth::Region, Hardware::FpgaEth::SwitchMdioOffset,
                         Hardware::FpgaEth::SwitchMdioBytes)) {
        debugPrintf("Brisal: Failed to initialise mdio handle\n");
        return false;
    }
    if (!state.components.open(Hardware::FpgaEth::Region, Hardware::FpgaEth::ComponentWindowOffset,
                               Hardware::FpgaEth::ComponentWindowBytes)) {
        debugPrintf("Brisal: Failed to initialise PMA/PCS handle\n");
        return false;
    }
    const uint8_t portState =
        flags & SwitchFlag::PortsDisabled ? Hardware::SwitchPortState::Disabled : Hardware::SwitchPortState::Forwarding;
    for (int attempt = 0; attempt < 3; attempt++) {
        try {
            configureAttempt(macAddresses, portState);
            return true;
        } catch (const AttemptFailed &) {
            debugPrintf("Switch init encountered error, retrying %d\n", attempt);
            i2cWriteBytes(CardI2cBus, ResetExpanderAddress, {0x01, 0x00});
            state.device = nullptr;
            sleepMs(10);
        }
    }
    return false;
}

bool setSwitchRedundancy(uint8_t mask)
{
    SwitchState &state = switchState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.device)
        return true;
    for (uint8_t pair = 0; pair < 4; pair++) {
        const uint32_t first = state.dropEntries + 2u * pair;
        const uint8_t basePort = uint8_t(2 * pair + 1);
        const uint16_t vid = uint16_t(11 + pair);
        const uint8_t pairNumber = uint8_t(pair + 1);
        for (uint32_t entry : {first, first + 1})
            callSwitchKit([&](Switch88E6390XKit &kit) { return kit.deleteTcamEntry(*state.device, entry); });
        const bool enabled = mask & (1u << pair);
        if (DebugLevel)
            logTrace(0, "IoEth: Setting pair %d redundancy %s\n", pair, enabled ? "enabled" : "disabled");
        if (enabled) {
            addDuplicateTcamEntry(first, basePort, false, 0, vid, pairNumber);
        } else {
            addDuplicateTcamEntry(first, basePort, true, 2, vid, pairNumber);
            addDuplicateTcamEntry(first + 1, basePort, true, 10, vid, pairNumber);
        }
    }
    return true;
}

bool switchPortLinked(int n)
{
    if (n < 0 || n > 7)
        return false;
    SwitchState &state = switchState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.device)
        return false;
    bool linked = false;
    const int status =
        callSwitchKit([&](Switch88E6390XKit &kit) { return kit.portLinkState(*state.device, uint8_t(n + 1), linked); });
    return status == 0 && linked;
}

void dumpSwitchPortCounters(int port)
{
    SwitchState &state = switchState();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.device || port < 0 || port >= Hardware::Switch88E6390XPortCount)
        return;
    debugPrintf("Port %u\n", unsigned(port));
    struct Line
    {
        const char *format;
        std::vector<uint32_t> counters;
    };
    const Line lines[] = {
        {"    In Good:%u %u Bad:%u\n", {0, 1, 2}},
        {"    Deferred:%u In Unicast:%u Broadcast:%u Multicast:%u\n", {5, 4, 6, 7}},
        {"    Out Unicast:%u Broadcast:%u\n", {16, 19}},
        {"    Out Pause:%u In Pause:%u\n", {21, 22}},
        {"    In RX:%u FCS:%u Under:%u Over:%u Frag:%u Jabber:%u\n", {28, 29, 24, 26, 25, 27}},
        {"    In Discards:%u Filtered:%u Accepted:%u BadAccepted:%u DaUnknown:%u\n", {1024, 1025, 1026, 1027, 1038}},
        {"    Out Q 0:%u 1:%u 2:%u 3:%u 4:%u 5:%u 6:%u 7:%u\n", {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047}},
        {"    Out Hist %u %u %u %u %u %u\n", {8, 9, 10, 11, 12, 13}},
        {"    Out FCS err:%u Yel:%u Dropped Yel:%u Discards:%u\n", {3, 1052, 1053, 1054}},
        {"    TCAM 0:%u 1:%u 2:%u 3:%u\n", {1032, 1033, 1034, 1035}},
    };
    for (const Line &line : lines) {
        uint32_t values[8] = {};
        for (size_t i = 0; i < line.counters.size(); i++) {
            const int status = callSwitchKit([&](Switch88E6390XKit &kit) {
                return kit.portCounter(*state.device, uint8_t(port), line.counters[i], values[i]);
            });
            if (status != 0) {
                debugPrintf("88E6390X: msdStatsPortCounterGet returned %s\n", statusText(status));
                return;
            }
        }
        debugPrintf(line.format, values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                    values[7]);
    }
}

void setXauiLoopback(bool on)
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    uint16_t value = 0;
    if (!xauiRead(0xF066, value)) {
        debugPrintf("Failed to read serdes reg\n");
        return;
    }
    value = uint16_t(on ? value | 1 : value & ~1);
    if (!xauiWrite(0xF066, value)) {
        debugPrintf("Failed to write serdes reg\n");
        return;
    }
    if (!xauiRead(0xF066, value)) {
        debugPrintf("Failed to read serdes reg (2)\n");
        return;
    }
    if (bool(value & 1) != on)
        debugPrintf("Failed to set loopback, 10BASE-X4 reg val is 0x%x\n", unsigned(value));
}

bool xauiLinkUp()
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    uint16_t status = 0;
    if (!xauiRead(0x1001, status)) {
        debugPrintf("Failed to read back link state register\n");
        return false;
    }
    return status & 0x04;
}

namespace {

uint16_t readXauiCounter(uint16_t reg)
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    uint16_t count = 0;
    if (!xauiRead(reg, count))
        debugPrintf("Failed to read back packet count register\n");
    return count;
}

uint16_t readPage6Register(int phy, uint8_t reg)
{
    uint16_t value = 0;
    if (phyPage(phy, 6))
        phyRead(phy, reg, value);
    return value;
}

} // namespace

uint16_t readXauiPacketCountA()
{
    return readXauiCounter(0xF021);
}

uint16_t readXauiPacketCountB()
{
    return readXauiCounter(0xF027);
}

void writePhyPage6Control(uint8_t value)
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    for (int phy = 1; phy <= 8; phy++) {
        if (!phyPage(phy, 6))
            continue;
        phyWrite(phy, 16, 0);
        phyWrite(phy, 16, uint16_t(value << 8 | 0x12));
        phyWrite(phy, 16, uint16_t(value << 8 | 0x1A));
    }
}

uint8_t readPhyPage6CounterHigh(int phy)
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    return uint8_t(readPage6Register(phy, 17) >> 8);
}

uint8_t readPhyPage6CounterLow(int phy)
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    return uint8_t(readPage6Register(phy, 17));
}

bool anyPhyPage6Bit3()
{
    std::lock_guard<std::mutex> lock(switchState().lock);
    for (int phy = 1; phy <= 8; phy++) {
        if (readPage6Register(phy, 16) & 0x08)
            return true;
    }
    return false;
}

void closeSwitch()
{
    SwitchState &state = switchState();
    std::lock_guard<std::mutex> lock(state.lock);
    state.mdio.close();
    state.components.close();
    state.device = nullptr;
}

} // namespace IoEth

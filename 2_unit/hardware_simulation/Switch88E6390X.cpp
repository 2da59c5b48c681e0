/*
 * Models an Ethernet switch behind two entrances to one shared state: raw SMI register accesses,
 * and kit calls made on a loaded device. SMI writes are stored, and some run a command first;
 * reads lay computed port and status bits over the stored value, then the bits a test has stuck.
 * Kit calls that take a device go through check, which gives the lock back before the call takes
 * it again for its own work, so loadDriver has to succeed first. The Locked functions and
 * runIndirectCommand expect the caller to hold the lock.
 */
#include "hardware_simulation/Switch88E6390X.h"

#include <string>

namespace Simulation {

namespace {

constexpr int KitOk = 0;
constexpr int SwitchKitFailed = 1;
constexpr int KitBadParameter = 2;

constexpr uint8_t PortStatus = 0x0;
constexpr uint8_t PortIdentifier = 0x3;
constexpr uint8_t PortControl = 0x4;
constexpr uint8_t HiddenCommand = 0x1A;
constexpr uint8_t HiddenCommandPort = 4;
constexpr uint16_t Busy = 0x8000;
// The product sits above a four-bit revision: 0xA1 << 4 | 1 is 0x0A11, and loadDriver shifts right
// by 4 to get 0xA1 back.
constexpr uint16_t SwitchIdentifier = Switch88E6390X::ProductId << 4 | 1;

constexpr uint8_t Global1Status = 0x0;
constexpr uint16_t InitDone = 0x0800;
constexpr uint16_t PpuDone = 0x8000;
constexpr uint8_t Global1Control = 0x4;
constexpr uint8_t Global2MacWrite = 0x0D;
constexpr uint8_t Global2SmiCommand = 0x18;
constexpr uint8_t Global2SmiData = 0x19;
constexpr uint8_t PhyPageRegister = 22;

constexpr uint8_t XauiDevice = 4;
constexpr uint16_t XauiControl = 0x1000;
constexpr uint16_t XauiStatus = 0x1001;
constexpr uint16_t XauiLanes = 0x1018;

} // namespace

Switch88E6390X::Switch88E6390X(Faults &faults) : m_faults(faults)
{
    // Ports 1 to 8 start powered down; ports 0, 9 and 10 do not.
    for (uint8_t port = 0; port < Hardware::Switch88E6390XPortCount; port++)
        m_ports[port].powerDown = port >= 1 && port <= 8;
    m_ports[XauiPort].linked = true;
    m_ports[XauiPort].speed = Hardware::SwitchXauiSpeed;
}

// The order decides which status a caller sees: an injected fault first, then reset or an unloaded
// device, then the port range. The lock ends with this function because callers lock the same
// non-recursive mutex right after it. Calls without a port use the default 0, which passes the
// range check.
int Switch88E6390X::check(const char *call, const Hardware::Switch88E6390XDevice &device, int port) const
{
    if (const int status = m_faults.take(std::string("kit.88E6390X.") + call))
        return status;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_inReset || !m_devices.count(device.deviceNumber))
        return SwitchKitFailed;
    return port >= 0 && port < Hardware::Switch88E6390XPortCount ? KitOk : KitBadParameter;
}

uint16_t Switch88E6390X::xauiReadLocked(uint16_t reg) const
{
    // Computed from the link, so a value written to this register is stored but not read back.
    if (reg == XauiStatus)
        return m_xauiLink ? 0x0004 : 0x0080;
    if (reg == XauiLanes)
        return m_xauiLink ? 0x1000 : 0;
    auto found = m_clause45.find({XauiPort, XauiDevice, reg});
    return found == m_clause45.end() ? 0 : found->second;
}

uint16_t Switch88E6390X::readLocked(uint8_t address, uint8_t reg) const
{
    uint16_t value = 0;
    auto stored = m_smi.find({address, reg});
    if (stored != m_smi.end())
        value = stored->second;
    if (address < Hardware::Switch88E6390XPortCount) {
        const Port &port = m_ports[address];
        // A linked port at speed 2 reads 0x0800 | 0x0200 = 0x0A00 from the status register;
        // powered down, it reads 0x0200. The control register takes its low two bits from the
        // port, so that a state set through the kit shows here too: stored 0x007F with state 1
        // reads 0x007D.
        if (reg == PortIdentifier)
            value = SwitchIdentifier;
        else if (reg == PortStatus)
            value = uint16_t((port.linked && !port.powerDown ? 0x0800 : 0) | (port.speed & 3) << 8);
        else if (reg == PortControl)
            value = uint16_t((value & ~3) | port.state);
    } else if (address == Global1 && reg == Global1Status) {
        // Laid over whatever was stored, so code that polls for the end of initialisation finishes
        // at its first read unless a bit is stuck.
        value |= InitDone | PpuDone;
    }
    auto stuck = m_stuck.find({address, reg});
    // Applied last so that stuck bits win over computed ones: mask 0x0800 with value 0 turns a
    // port status of 0x0A00 into 0x0200, a link that looks down.
    if (stuck != m_stuck.end())
        value = uint16_t((value & ~stuck->second.first) | (stuck->second.second & stuck->second.first));
    return value;
}

uint16_t Switch88E6390X::smiRead(uint8_t address, uint8_t reg)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // In reset even stuck bits are left out; all ones is what an MDIO bus pulled high reads with
    // nobody driving it.
    return m_inReset ? 0xFFFF : readLocked(address, reg);
}

// Takes the command apart: bits 4-0 register or device, 9-5 target, 11-10 operation, bit 12 clause
// 22. For example 0x9429 is busy, clause 22, operation 1, PHY 1, register 9. The caller holds the
// lock.
void Switch88E6390X::runIndirectCommand(uint16_t command)
{
    // The data register has to be written before the command, since its value is taken here; if it
    // was never written, it counts as 0.
    const uint16_t data = m_smi[{Global2, Global2SmiData}];
    const uint8_t target = uint8_t((command >> 5) & 0x1F);
    const uint8_t reg = uint8_t(command & 0x1F);
    const unsigned operation = (command >> 10) & 3;
    if (command & 0x1000) {
        // Clause 22 to a copper PHY: 01 writes, 10 reads; register 22 selects the page.
        if (target < 1 || target > 8)
            return;
        // The range check above keeps target inside the nine entries of m_phyPage. A selected page
        // holds for later accesses to that PHY only: after writing 2 to register 22, a write to
        // register 16 lands under page 2.
        if (operation == 1 && reg == PhyPageRegister)
            m_phyPage[target] = uint8_t(data);
        else if (operation == 1)
            m_phys[{target, m_phyPage[target], reg}] = data;
        else if (operation == 2)
            m_smi[{Global2, Global2SmiData}] =
                reg == PhyPageRegister ? m_phyPage[target] : m_phys[{target, m_phyPage[target], reg}];
        return;
    }
    // Clause 45: 00 sets the address, 01 writes, 11 reads.
    if (operation == 0) {
        // One address is kept for all targets and devices, so the address command must come before
        // the read or write it is meant for. It does not advance after an access.
        m_clause45Address = data;
    } else if (operation == 1) {
        // The reset bit 15 is dropped on the way in, so the reset looks finished at the next read:
        // 0xA040 is stored as 0x2040.
        const uint16_t value =
            target == XauiPort && reg == XauiDevice && m_clause45Address == XauiControl ? data & 0x7FFF : data;
        m_clause45[{target, reg, m_clause45Address}] = value;
    } else if (operation == 3) {
        // Device 4 of port 10 goes through the computed registers; anything else reads what was
        // written, or 0. The result is left in the data register for a later SMI read.
        auto found = m_clause45.find({target, reg, m_clause45Address});
        m_smi[{Global2, Global2SmiData}] = target == XauiPort && reg == XauiDevice
            ? xauiReadLocked(m_clause45Address)
            : (found == m_clause45.end() ? 0 : found->second);
    }
}

void Switch88E6390X::smiWrite(uint8_t address, uint8_t reg, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_inReset)
        return;
    // Mirrored into the port so that port() and the kit side agree with the register; the whole
    // value is stored below as well.
    if (address < Hardware::Switch88E6390XPortCount && reg == PortControl)
        m_ports[address].state = uint8_t(value & 3);
    if (address == Global2 && reg == Global2SmiCommand && (value & Busy)) {
        // The command runs to its end inside this write, so the busy bit can be cleared before the
        // value is stored and the first poll finds it done.
        runIndirectCommand(value);
        value &= uint16_t(~Busy);
    } else if (address == Global2 && reg == Global2MacWrite && (value & Busy)) {
        // Bits 13-8 are the pointer and the low byte the data: 0x8355 puts 0x55 at pointer 3.
        m_macBytes[(value >> 8) & 0x3F] = uint8_t(value);
        value &= uint16_t(~Busy);
    } else if ((address == Global1 && reg == Global1Control) ||
               (address == HiddenCommandPort && reg == HiddenCommand)) {
        // No action is simulated for these two; clearing the busy bit is enough to let a waiting
        // caller go on.
        value &= uint16_t(~Busy);
    }
    m_smi[{address, reg}] = value;
}

void Switch88E6390X::stickSmiBits(uint8_t address, uint8_t reg, uint16_t mask, uint16_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Writes still reach the stored register underneath, so unsticking brings out the latest
    // value. A second call for the same register replaces the first mask and does not add to it.
    m_stuck[{address, reg}] = {mask, value};
}

void Switch88E6390X::unstickSmiBits(uint8_t address, uint8_t reg)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stuck.erase({address, reg});
}

void Switch88E6390X::setInReset(bool inReset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the flag changes: registers, tables and loaded devices keep their contents through a
    // reset.
    m_inReset = inReset;
}

bool Switch88E6390X::isInReset() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_inReset;
}

int Switch88E6390X::loadDriver(const Hardware::Switch88E6390XLoad &load)
{
    if (const int status = m_faults.take("kit.88E6390X.loadDriver"))
        return status;
    if (!load.smi.read || !load.smi.write)
        return SwitchKitFailed;
    {
        // The lock is given up before the read below, because the SMI access handed in may lead
        // back to smiRead, which takes the same mutex.
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_devices.count(load.deviceNumber))
            return Hardware::Switch88E6390XAlreadyLoaded;
    }
    // The kit identifies the switch through the SMI access it is given.
    uint16_t identifier = 0;
    // In reset the identifier would read 0xFFFF, whose upper bits are 0xFFF and not 0xA1, so
    // loading fails then.
    if (load.smi.read(0, PortIdentifier, identifier) != 0 || identifier >> 4 != ProductId)
        return SwitchKitFailed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[load.deviceNumber] = Hardware::Switch88E6390XDevice{ProductId, load.deviceNumber};
    return KitOk;
}

// The pointer stays valid after the lock is released: std::map does not move its elements, and no
// function here erases a device. It also works while the switch is in reset.
const Hardware::Switch88E6390XDevice *Switch88E6390X::findDevice(uint8_t deviceNumber)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_devices.find(deviceNumber);
    return found == m_devices.end() ? nullptr : &found->second;
}

int Switch88E6390X::addVtuEntry(const Hardware::Switch88E6390XDevice &device,
                                const Hardware::Switch88E6390XVtuEntry &entry)
{
    if (const int failed = check("addVtuEntry", device))
        return failed;
    // VLAN identifiers have 12 bits; 0 is refused, leaving 1 to 4095. An entry for a known
    // identifier replaces the old one.
    if (entry.vid == 0 || entry.vid > 4095)
        return KitBadParameter;
    std::lock_guard<std::mutex> lock(m_lock);
    m_vtu[entry.vid] = entry;
    return KitOk;
}

int Switch88E6390X::addTcamEntry(const Hardware::Switch88E6390XDevice &device, uint32_t entryNumber,
                                 const Hardware::Switch88E6390XTcamEntry &entry, uint8_t basePort)
{
    // basePort is only checked for its range; the entry is kept under its number alone.
    if (const int failed = check("addTcamEntry", device, basePort))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_tcam[entryNumber] = entry;
    return KitOk;
}

int Switch88E6390X::addEgressTcamEntry(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint32_t entryNumber,
                                       const Hardware::Switch88E6390XEgressEntry &entry)
{
    if (const int failed = check("addEgressTcamEntry", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // Keyed by port and number, so two ports may each have an entry with the same number.
    m_egress[{port, entryNumber}] = entry;
    return KitOk;
}

int Switch88E6390X::deleteTcamEntry(const Hardware::Switch88E6390XDevice &device, uint32_t entryNumber)
{
    if (const int failed = check("deleteTcamEntry", device))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // Deleting an entry that does not exist succeeds as well.
    m_tcam.erase(entryNumber);
    return KitOk;
}

int Switch88E6390X::setPortPowerDown(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool powerDown)
{
    if (const int failed = check("setPortPowerDown", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // Takes effect at once in the link bit of the port status register and, for ports other than
    // 10, in portLinkState.
    m_ports[port].powerDown = powerDown;
    return KitOk;
}

int Switch88E6390X::setAutonegAllowance(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint16_t allowance)
{
    if (const int failed = check("setAutonegAllowance", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // Nothing in the model acts on this value, nor on the EEE flag and the settings below; port()
    // hands them back for a test to compare.
    m_ports[port].autonegAllowance = allowance;
    return KitOk;
}

int Switch88E6390X::setEee(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool enabled)
{
    if (const int failed = check("setEee", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports[port].eee = enabled;
    return KitOk;
}

int Switch88E6390X::setPortSettings(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint8_t first,
                                    uint8_t second, uint8_t third)
{
    if (const int failed = check("setPortSettings", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports[port].settings = {first, second, third};
    return KitOk;
}

int Switch88E6390X::setPortState(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint8_t state)
{
    if (const int failed = check("setPortState", device, port))
        return failed;
    // Comes after check, so an unloaded device or a bad port is reported first. The SMI way in
    // cuts the state to two bits where this one refuses it.
    if (state > Hardware::SwitchPortState::Forwarding)
        return KitBadParameter;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports[port].state = state;
    return KitOk;
}

int Switch88E6390X::portLinkState(const Hardware::Switch88E6390XDevice &device, uint8_t port, bool &linked)
{
    if (const int failed = check("portLinkState", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // The XAUI port answers from its own link flag and does not look at powerDown.
    linked = port == XauiPort ? m_xauiLink : m_ports[port].linked && !m_ports[port].powerDown;
    return KitOk;
}

int Switch88E6390X::portSpeed(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint16_t &speed)
{
    if (const int failed = check("portSpeed", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    speed = m_ports[port].speed;
    return KitOk;
}

int Switch88E6390X::portCounter(const Hardware::Switch88E6390XDevice &device, uint8_t port, uint32_t counterId,
                                uint32_t &value)
{
    if (const int failed = check("portCounter", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // Looked up with find, so asking for a counter that was never set gives 0 without creating it.
    auto found = m_counters.find({port, counterId});
    value = found == m_counters.end() ? 0 : found->second;
    return KitOk;
}

const char *Switch88E6390X::statusText(int status) const
{
    switch (status) {
    case KitOk:
        return "succeeded";
    case SwitchKitFailed:
        return "failed";
    case KitBadParameter:
        return "bad parameter";
    case Hardware::Switch88E6390XAlreadyLoaded:
        return "already loaded";
    // An injected status may be any number, so those without a text of their own end here.
    default:
        return "unknown status";
    }
}

void Switch88E6390X::setPortLink(uint8_t port, bool linked, uint16_t speed)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // at() throws std::out_of_range for a port that does not exist, where the kit calls return a
    // status. A port without link has speed 0, whatever speed was passed.
    m_ports.at(port).linked = linked;
    m_ports.at(port).speed = linked ? speed : 0;
}

void Switch88E6390X::setXauiLink(bool up)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The link is held twice: m_xauiLink feeds the XAUI registers and portLinkState, the port
    // entry feeds the port status register and portSpeed. Both have to change together.
    m_xauiLink = up;
    m_ports[XauiPort].linked = up;
    m_ports[XauiPort].speed = up ? Hardware::SwitchXauiSpeed : 0;
}

void Switch88E6390X::setPortCounter(uint8_t port, uint32_t counterId, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_counters[{port, counterId}] = value;
}

Switch88E6390X::Port Switch88E6390X::port(uint8_t port) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy made under the lock, so the test can look at it while other threads go on changing
    // the port.
    return m_ports.at(port);
}

std::optional<Hardware::Switch88E6390XVtuEntry> Switch88E6390X::vtuEntry(uint16_t vid) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_vtu.find(vid);
    if (found == m_vtu.end())
        return std::nullopt;
    return found->second;
}

std::map<uint32_t, Hardware::Switch88E6390XTcamEntry> Switch88E6390X::tcamEntries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Copied whole for the same reason; later changes do not show in the returned map.
    return m_tcam;
}

std::map<std::pair<uint8_t, uint32_t>, Hardware::Switch88E6390XEgressEntry> Switch88E6390X::egressEntries() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_egress;
}

std::array<uint8_t, 6> Switch88E6390X::macBytes(uint8_t firstPointer) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::array<uint8_t, 6> bytes{};
    // Pointers wrap at 64: starting at 62 the bytes come from 62, 63, 0, 1, 2 and 3.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = m_macBytes[(firstPointer + i) & 0x3F];
    return bytes;
}

uint16_t Switch88E6390X::phyRegister(uint8_t phy, uint8_t page, uint8_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The page is given by the caller, so looking does not disturb the page the card code has
    // selected.
    auto found = m_phys.find({phy, page, reg});
    return found == m_phys.end() ? 0 : found->second;
}

uint16_t Switch88E6390X::xauiRegister(uint16_t reg) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Gives the same value as an indirect clause 45 read of device 4 on port 10, also while the
    // switch is in reset.
    return xauiReadLocked(reg);
}

} // namespace Simulation

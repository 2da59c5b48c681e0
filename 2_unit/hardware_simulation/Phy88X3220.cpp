#include "hardware_simulation/Phy88X3220.h"

#include <string>

namespace Simulation {

namespace {

constexpr int Kit3220Failed = 1;
constexpr uint16_t TemperatureDevice = 31;
constexpr uint16_t TemperatureRegister = 0xF08A;
constexpr int TemperatureOffset = 75;
constexpr uint16_t OddImageSize = 0xFFE6;
constexpr uint16_t MdioError = 0xFFE5;
constexpr uint16_t ResetDevice = 1;
constexpr uint16_t ResetRegister = 0x0000;
constexpr uint16_t ResetBit = 0x8000;

// The ports whose 31.0xF08A carries their chip's temperature sensor in its low byte.
bool hasTemperatureSensor(uint16_t port)
{
    return port == 1 || port == 3;
}

} // namespace

Phy88X3220::Phy88X3220(Faults &faults) : m_faults(faults)
{
    for (uint16_t port = 0; port < PortCount; port++) {
        m_registers.set(port, 1, 2, IdentifierHigh);
        m_registers.set(port, 1, 3, IdentifierLow);
    }
    setTemperature(0, 50);
    setTemperature(1, 50);
}

int Phy88X3220::check(const char *call, const Hardware::Phy88X3220Device &device, uint16_t port) const
{
    if (const int status = m_faults.take(std::string("kit.88X3220.") + call))
        return status;
    return device.loaded && port < PortCount ? 0 : Kit3220Failed;
}

bool Phy88X3220::mdioRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) const
{
    if (port >= PortCount) {
        value = 0xFFFF;
        return false;
    }
    value = m_registers.read(port, device, reg);
    return true;
}

bool Phy88X3220::mdioWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    if (port >= PortCount)
        return false;
    if (device == TemperatureDevice && reg == TemperatureRegister && hasTemperatureSensor(port))
        value = uint16_t((value & 0xFF00) | (m_registers.read(port, device, reg) & 0x00FF));
    m_registers.write(port, device, reg, value);
    if (device == ResetDevice && reg == ResetRegister && (value & ResetBit) != 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        Port &state = m_ports[port];
        ++state.resets;
        state.lastSelfTest = 0;
        if (!state.plannedSelfTests.empty()) {
            state.lastSelfTest = state.plannedSelfTests.front();
            state.plannedSelfTests.pop_front();
        }
    }
    return true;
}

int Phy88X3220::loadDriver(Hardware::Phy88X3220Device &device, const Hardware::Phy88X3220Mdio &mdio, uint16_t loadMode)
{
    (void)loadMode;
    if (const int status = m_faults.take("kit.88X3220.loadDriver"))
        return status;
    if (!mdio.read || !mdio.write)
        return Kit3220Failed;
    // The kit finds its PHYs through the MDIO it is given: every port must answer with the id.
    for (uint16_t port = 0; port < PortCount; port++) {
        uint16_t high = 0;
        uint16_t low = 0;
        if (mdio.read(port, 1, 2, high) != 0 || mdio.read(port, 1, 3, low) != 0 || high != IdentifierHigh ||
            low != IdentifierLow)
            return Kit3220Failed;
    }
    device.loaded = true;
    return 0;
}

int Phy88X3220::uploadFirmware(Hardware::Phy88X3220Device &device, const std::vector<uint16_t> &ports,
                               const uint8_t *image, uint32_t imageBytes, std::array<uint16_t, 4> &portCodes,
                               uint16_t &status)
{
    portCodes.fill(0);
    status = 0;
    if (const int failed = m_faults.take("kit.88X3220.uploadFirmware"))
        return failed;
    if (!device.loaded || ports.empty() || ports.size() > portCodes.size() || !image)
        return Kit3220Failed;
    std::lock_guard<std::mutex> lock(m_lock);
    const bool odd = imageBytes % 2 != 0;
    bool failed = false;
    for (size_t i = 0; i < ports.size(); i++) {
        if (odd)
            portCodes[i] = OddImageSize;
        else if (ports[i] >= PortCount)
            portCodes[i] = MdioError; // nobody answers at that port address
        else
            portCodes[i] = m_ports[ports[i]].uploadCode;
        failed = failed || portCodes[i] != 0;
        if (ports[i] < PortCount)
            m_ports[ports[i]].firmware = portCodes[i] == 0; // a failed upload leaves no firmware running
    }
    if (failed) {
        status = Hardware::Phy88X3220SomePortsFailed;
        return Kit3220Failed;
    }
    m_image.assign(image, image + imageBytes);
    return 0;
}

int Phy88X3220::selfTestStatus(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &status)
{
    if (const int failed = check("selfTestStatus", device, port))
        return failed;
    if ((m_registers.read(port, ResetDevice, ResetRegister) & ResetBit) != 0)
        return Kit3220Failed; // the reset has not completed: no result yet
    std::lock_guard<std::mutex> lock(m_lock);
    status = m_ports[port].lastSelfTest;
    return 0;
}

int Phy88X3220::firmwareVersion(Hardware::Phy88X3220Device &device, uint16_t port, std::array<uint8_t, 4> &version)
{
    if (const int failed = check("firmwareVersion", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_ports[port].firmware)
        return Kit3220Failed;
    version = m_version;
    return 0;
}

int Phy88X3220::setSpeeds(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t speedMask, uint16_t restart)
{
    (void)restart;
    if (const int failed = check("setSpeeds", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports[port].speeds = speedMask;
    return 0;
}

int Phy88X3220::removeLowPower(Hardware::Phy88X3220Device &device, uint16_t port)
{
    if (const int failed = check("removeLowPower", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports[port].lowPowerRemoved = true;
    return 0;
}

int Phy88X3220::tUnitResponsive(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &responsive)
{
    if (const int failed = check("tUnitResponsive", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    const Port &state = m_ports[port];
    responsive = state.firmware && state.lowPowerRemoved && state.tUnit ? 1 : 0;
    return 0;
}

int Phy88X3220::reinitialiseSerdes(Hardware::Phy88X3220Device &device, uint16_t port, Hardware::Phy88X3220Unit unit)
{
    if (const int failed = check("reinitialiseSerdes", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_ports[port].serdesInits[uint16_t(unit)];
    return 0;
}

int Phy88X3220::linkStatus(Hardware::Phy88X3220Device &device, uint16_t port, uint16_t &speed, uint16_t &linked)
{
    if (const int failed = check("linkStatus", device, port))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    // A link comes up only on a running port, at a speed it was set up for.
    const Port &state = m_ports[port];
    const bool up =
        state.linkSpeed != 0 && (state.speeds & state.linkSpeed) != 0 && state.firmware && state.lowPowerRemoved;
    speed = up ? state.linkSpeed : 0;
    linked = up ? 1 : 0;
    return 0;
}

void Phy88X3220::setLink(uint16_t port, uint16_t speed)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports.at(port).linkSpeed = speed;
}

void Phy88X3220::planSelfTests(uint16_t port, const std::vector<uint16_t> &statuses)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports.at(port).plannedSelfTests.assign(statuses.begin(), statuses.end());
}

void Phy88X3220::setTUnitResponsive(uint16_t port, bool responsive)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports.at(port).tUnit = responsive;
}

void Phy88X3220::setFirmwareVersion(const std::array<uint8_t, 4> &version)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_version = version;
}

void Phy88X3220::setTemperature(unsigned chip, int degrees)
{
    const uint16_t port = chip == 0 ? 1 : 3;
    const uint16_t old = m_registers.read(port, TemperatureDevice, TemperatureRegister);
    m_registers.set(port, TemperatureDevice, TemperatureRegister,
                    uint16_t((old & 0xFF00) | ((degrees + TemperatureOffset) & 0xFF)));
}

std::vector<uint8_t> Phy88X3220::uploadedImage() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_image;
}

uint16_t Phy88X3220::speedMask(uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ports.at(port).speeds;
}

void Phy88X3220::setUploadCode(uint16_t port, uint16_t code)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_ports.at(port).uploadCode = code;
}

int Phy88X3220::resets(uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ports.at(port).resets;
}

bool Phy88X3220::lowPowerRemoved(uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ports.at(port).lowPowerRemoved;
}

int Phy88X3220::serdesInitialisations(uint16_t port, Hardware::Phy88X3220Unit unit) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_ports.at(port).serdesInits.find(uint16_t(unit));
    return found == m_ports.at(port).serdesInits.end() ? 0 : found->second;
}

} // namespace Simulation

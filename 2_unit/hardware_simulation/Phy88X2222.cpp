#include "hardware_simulation/Phy88X2222.h"

#include <string>

namespace Simulation {

namespace {

constexpr int Kit2222Failed = 1;
constexpr uint8_t TwsiFailed = 0;

} // namespace

Phy88X2222::Phy88X2222(Faults &faults) : m_faults(faults)
{
    for (uint16_t base : BaseAddresses) {
        for (uint16_t port = 0; port < 4; port++) {
            m_registers.set(base + port, 1, 2, IdentifierHigh);
            m_registers.set(base + port, 1, 3, IdentifierLow);
        }
    }
    for (Cage &cage : m_cages)
        cage.module = std::make_shared<SfpModule>();
}

int Phy88X2222::deviceIndex(uint16_t baseAddress)
{
    return baseAddress == BaseAddresses[0] ? 0 : baseAddress == BaseAddresses[1] ? 1 : -1;
}

int Phy88X2222::cageOf(const char *call, const Hardware::Phy88X2222Device &device, uint16_t port, int &cage) const
{
    if (const int status = m_faults.take(std::string("kit.88X2222.") + call))
        return status;
    const int index = deviceIndex(device.baseAddress);
    if (!device.loaded || index < 0 || (port != 0 && port != 2))
        return Kit2222Failed;
    cage = index * 2 + port / 2;
    return 0;
}

bool Phy88X2222::mdioRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) const
{
    if (deviceIndex(uint16_t(port & ~3)) < 0) {
        value = 0xFFFF;
        return false;
    }
    value = m_registers.read(port, device, reg);
    return true;
}

bool Phy88X2222::mdioWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    if (deviceIndex(uint16_t(port & ~3)) < 0)
        return false;
    m_registers.write(port, device, reg, value);
    return true;
}

int Phy88X2222::loadDriver(Hardware::Phy88X2222Device &device, uint16_t baseAddress, uint16_t loadMode,
                           const Hardware::Phy88X2222Mdio &mdio)
{
    (void)loadMode;
    if (const int status = m_faults.take("kit.88X2222.loadDriver"))
        return status;
    if (!mdio.read || !mdio.write)
        return Kit2222Failed;
    // The kit reads the identifier of its first port through the callbacks (kit port 0, which
    // the card's callback moves to the base address).
    uint16_t high = 0;
    uint16_t low = 0;
    if (mdio.read(0, 1, 2, high) != 1 || mdio.read(0, 1, 3, low) != 1 || high != IdentifierHigh || low != IdentifierLow)
        return Kit2222Failed;
    device.baseAddress = baseAddress;
    device.deviceId = low;
    device.loaded = true;
    return 0;
}

int Phy88X2222::setPortMode10g(Hardware::Phy88X2222Device &device, uint16_t port)
{
    int cage = 0;
    if (const int failed = cageOf("setPortMode10g", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages[cage].mode10g = true;
    return 0;
}

int Phy88X2222::setXfiPower(Hardware::Phy88X2222Device &device, uint16_t port, bool powerDown)
{
    int cage = 0;
    if (const int failed = cageOf("setXfiPower", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages[cage].xfiDown = powerDown;
    return 0;
}

int Phy88X2222::setTransmitTaps(Hardware::Phy88X2222Device &device, uint16_t port, Hardware::Phy88X2222Side side,
                                const Hardware::Phy88X2222Taps &taps)
{
    int cage = 0;
    if (const int failed = cageOf("setTransmitTaps", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages[cage].taps[side] = taps;
    return 0;
}

int Phy88X2222::configureLed(Hardware::Phy88X2222Device &device, uint16_t port, const Hardware::Phy88X2222Led &led)
{
    int cage = 0;
    if (const int failed = cageOf("configureLed", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages[cage].leds.push_back(led);
    return 0;
}

int Phy88X2222::twsiStatus(Hardware::Phy88X2222Device &device, uint16_t port, std::array<uint8_t, 2> &status)
{
    int cage = 0;
    if (const int failed = cageOf("twsiStatus", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    status = {uint8_t(m_cages[cage].module ? 0 : Hardware::Phy88X2222TwsiNoModule), 0};
    return 0;
}

int Phy88X2222::twsiRead(Hardware::Phy88X2222Device &device, uint16_t port,
                         const Hardware::Phy88X2222TwsiRequest &request, uint8_t &data, uint8_t &status)
{
    int cage = 0;
    if (const int failed = cageOf("twsiRead", device, port, cage))
        return failed;
    std::shared_ptr<SfpModule> module = this->module(cage);
    status =
        module && module->read(request.deviceAddress, request.reg, data) ? Hardware::Phy88X2222TwsiSuccess : TwsiFailed;
    return 0;
}

int Phy88X2222::twsiWrite(Hardware::Phy88X2222Device &device, uint16_t port,
                          const Hardware::Phy88X2222TwsiRequest &request, uint8_t value, uint8_t &status)
{
    int cage = 0;
    if (const int failed = cageOf("twsiWrite", device, port, cage))
        return failed;
    std::shared_ptr<SfpModule> module = this->module(cage);
    status = module && module->write(request.deviceAddress, request.reg, value) ? Hardware::Phy88X2222TwsiSuccess
                                                                                : TwsiFailed;
    return 0;
}

int Phy88X2222::linkStatus(Hardware::Phy88X2222Device &device, uint16_t port, std::array<uint16_t, 4> &flags)
{
    int cage = 0;
    if (const int failed = cageOf("linkStatus", device, port, cage))
        return failed;
    std::lock_guard<std::mutex> lock(m_lock);
    const uint16_t up = m_cages[cage].module && m_cages[cage].link && m_cages[cage].mode10g ? 1 : 0;
    flags = {up, up, up, up};
    return 0;
}

int Phy88X2222::softwareReset(Hardware::Phy88X2222Device &device, uint16_t port)
{
    if (const int status = m_faults.take("kit.88X2222.softwareReset"))
        return status;
    const int index = deviceIndex(device.baseAddress);
    if (!device.loaded || index < 0 || port > 3)
        return Kit2222Failed;
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_resets[{index, port}];
    return 0;
}

int Phy88X2222::configureLanes(Hardware::Phy88X2222Device &device, const Hardware::Phy88X2222Lanes &first,
                               const Hardware::Phy88X2222Lanes &second)
{
    (void)first;
    (void)second;
    if (const int status = m_faults.take("kit.88X2222.configureLanes"))
        return status;
    return device.loaded && deviceIndex(device.baseAddress) >= 0 ? 0 : Kit2222Failed;
}

void Phy88X2222::setModule(int cage, std::shared_ptr<SfpModule> module)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages.at(cage).module = std::move(module);
}

std::shared_ptr<SfpModule> Phy88X2222::module(int cage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cages.at(cage).module;
}

void Phy88X2222::setLink(int cage, bool up)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_cages.at(cage).link = up;
}

bool Phy88X2222::xfiPoweredDown(int cage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cages.at(cage).xfiDown;
}

bool Phy88X2222::portMode10g(int cage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cages.at(cage).mode10g;
}

Hardware::Phy88X2222Taps Phy88X2222::taps(int cage, Hardware::Phy88X2222Side side) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_cages.at(cage).taps.find(side);
    return found == m_cages.at(cage).taps.end() ? Hardware::Phy88X2222Taps() : found->second;
}

std::vector<Hardware::Phy88X2222Led> Phy88X2222::leds(int cage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cages.at(cage).leds;
}

int Phy88X2222::softwareResets(int device, uint16_t port) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_resets.find({device, port});
    return found == m_resets.end() ? 0 : found->second;
}

} // namespace Simulation

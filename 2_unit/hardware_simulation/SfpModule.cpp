#include "hardware_simulation/SfpModule.h"

#include "hardware/SfpIdentity.h"

#include <cstring>

namespace Simulation {

namespace {

constexpr uint8_t ConnectorLc = 0x07;
constexpr uint8_t Compliance10GSr = 0x10; // byte 3: 10G Ethernet compliance
constexpr int VendorNameOffset = 20;
constexpr int VendorNameBytes = 16;
constexpr uint8_t UserAreaEnd = 0xF7;
constexpr uint16_t HalfMilliwatt = 5000; // in 0.1 microwatt

} // namespace

SfpModule::SfpModule()
{
    m_identity[Sfp::IdentifierRegister] = Sfp::IdentifierSfp;
    m_identity[1] = 0x04;
    m_identity[2] = ConnectorLc;
    m_identity[3] = Compliance10GSr;
    const char vendor[] = "CORVANE SIM     ";
    std::memcpy(&m_identity[VendorNameOffset], vendor, VendorNameBytes);
    for (uint8_t reg : {Sfp::TxPowerRegister, Sfp::RxPowerRegister}) {
        m_diagnostics[reg] = uint8_t(HalfMilliwatt >> 8);
        m_diagnostics[reg + 1] = uint8_t(HalfMilliwatt);
    }
    std::memcpy(&m_diagnostics[Sfp::UserDataRegister], Sfp::ProgrammedMarker, sizeof(Sfp::ProgrammedMarker));
    setTemperature(35);
}

bool SfpModule::read(uint8_t deviceAddress, uint8_t reg, uint8_t &value) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (deviceAddress == Sfp::IdentityDevice)
        value = m_identity[reg];
    else if (deviceAddress == Sfp::DiagnosticsDevice)
        value = m_diagnostics[reg];
    else
        return false;
    return true;
}

bool SfpModule::write(uint8_t deviceAddress, uint8_t reg, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (deviceAddress != Sfp::DiagnosticsDevice || reg < Sfp::UserDataRegister || reg > UserAreaEnd)
        return false;
    m_diagnostics[reg] = value;
    return true;
}

void SfpModule::setByte(uint8_t deviceAddress, uint8_t reg, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    (deviceAddress == Sfp::IdentityDevice ? m_identity : m_diagnostics)[reg] = value;
}

void SfpModule::setTemperature(int degrees)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_diagnostics[Sfp::TemperatureRegister] = uint8_t(int8_t(degrees));
    m_diagnostics[Sfp::TemperatureRegister + 1] = 0;
}

} // namespace Simulation

#include "hardware/VideoSwitch.h"

namespace Nerin {

namespace {

constexpr unsigned switchOutputSourceRegister = 4;
constexpr unsigned switchSettingsRegister = 16;
// Control and switchSettings values the FPGA image expects.
constexpr uint32_t switchRunControl = 3;
constexpr uint32_t switchSettings = 3;

} // namespace

void VideoSwitch::initialise()
{
    writeRegister(ControlRegister, switchRunControl);
    writeRegister(switchSettingsRegister, switchSettings);
}

void VideoSwitch::route(uint32_t source) const
{
    writeRegister(switchOutputSourceRegister, source);
    writeRegister(CommitRegister, 1);
    writeRegister(ControlRegister, switchRunControl);
}

bool VideoSwitch::takeDone() const
{
    const uint32_t pending = readRegister(InterruptRegister);
    if (pending != 0)
        writeRegister(InterruptRegister, 0);
    return pending != 0;
}

} // namespace Nerin

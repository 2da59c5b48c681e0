/*
 * Decodes the HDMI input's size, lock and gate registers, reading the hardware on each call, so
 * two readouts can belong to different moments. Both widths pass through widthScale; the
 * split-frame byte is the only state kept here.
 */
#include "hardware/HdmiGatedVideoInput.h"

namespace Nerin {

namespace {

constexpr unsigned hdmiWidthRegister = 0;
constexpr unsigned hdmiField0Register = 1;
constexpr unsigned hdmiField1Register = 2;
constexpr unsigned hdmiStatusRegister = 3;
constexpr unsigned hdmiGateRegister = 7;
constexpr uint32_t hdmiLockMask = 3;
constexpr uint32_t hdmiLocked = 2;
constexpr uint32_t hdmiInterlacedBit = 1u << 2;
constexpr uint8_t hdmiPixelEncoding420 = 3;

} // namespace

uint32_t HdmiGatedVideoInput::widthScale() const
{
    // A 4:2:0 picture 3840 pixels wide is measured as 1920 and doubled; other encodings are taken
    // as measured.
    return hdmiPixelEncoding() == hdmiPixelEncoding420 ? 2 : 1;
}

uint32_t HdmiGatedVideoInput::activeWidth() const
{
    return (readRegister(hdmiWidthRegister) & 0xFFFF) * widthScale();
}

uint32_t HdmiGatedVideoInput::totalWidth() const
{
    return (readRegister(hdmiWidthRegister) >> 16) * widthScale();
}

uint32_t HdmiGatedVideoInput::activeLinesField0() const
{
    return readRegister(hdmiField0Register) & 0xFFFF;
}

uint32_t HdmiGatedVideoInput::activeLinesField1() const
{
    return readRegister(hdmiField1Register) & 0xFFFF;
}

uint32_t HdmiGatedVideoInput::totalLinesField0() const
{
    return readRegister(hdmiField0Register) >> 16;
}

uint32_t HdmiGatedVideoInput::totalLinesField1() const
{
    return readRegister(hdmiField1Register) >> 16;
}

bool HdmiGatedVideoInput::isInterlaced() const
{
    return readRegister(hdmiStatusRegister) & hdmiInterlacedBit;
}

bool HdmiGatedVideoInput::isLocked() const
{
    // Both low bits must match: only the value 2 is a lock, while 0, 1 and 3 are not.
    return (readRegister(hdmiStatusRegister) & hdmiLockMask) == hdmiLocked;
}

bool HdmiGatedVideoInput::isGateOpen() const
{
    return readRegister(hdmiGateRegister) & 1;
}

void HdmiGatedVideoInput::setSplitFrameMode(uint8_t mode)
{
    // Reading register 0 gives the widths, so the mode is remembered for splitFrameMode to answer
    // from.
    m_splitFrameMode = mode;
    writeRegister(hdmiWidthRegister, mode);
}

void HdmiGatedVideoInput::closeGate()
{
    writeRegister(hdmiGateRegister, 0);
}

void HdmiGatedVideoInput::openGate()
{
    writeRegister(hdmiGateRegister, 1);
}

} // namespace Nerin

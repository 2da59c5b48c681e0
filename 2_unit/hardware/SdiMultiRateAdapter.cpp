#include "hardware/SdiMultiRateAdapter.h"

namespace Nerin {

namespace {

constexpr unsigned mraStatusRegister = 0;
constexpr unsigned mraMeasurementRegister = 1;
constexpr unsigned mraGateRegister = 7;
constexpr uint32_t mraLockedBit = 1u << 0;
constexpr uint32_t mraInferredInterlaceBit = 1u << 1;
constexpr uint32_t mraSplitFrameBit = 1u << 2;
constexpr uint32_t mraGateBit = 1u << 0;
constexpr uint32_t mraSelectBits = 7u << 29;

} // namespace

uint32_t SdiMultiRateAdapter::measurement(uint32_t select) const
{
    uint32_t value = 0;
    if (!readRegister(mraMeasurementRegister, value) ||
        !writeRegister(mraMeasurementRegister, (value & ~mraSelectBits) | select << 29) ||
        !readRegister(mraMeasurementRegister, value))
        return 0;
    return value;
}

void SdiMultiRateAdapter::setBits(unsigned index, uint32_t mask, bool set) const
{
    uint32_t value = 0;
    if (readRegister(index, value))
        writeRegister(index, set ? value | mask : value & ~mask);
}

bool SdiMultiRateAdapter::isInterlaced() const
{
    const uint32_t status = readRegister(mraStatusRegister);
    const bool locked = status & mraLockedBit;
    const bool valid = locked && isVpidValid();
    return sdiInterlaced(locked, valid, valid ? vpidFields() : VpidFields(), status & mraInferredInterlaceBit);
}

bool SdiMultiRateAdapter::isLocked() const
{
    return readRegister(mraStatusRegister) & mraLockedBit;
}

bool SdiMultiRateAdapter::isGateOpen() const
{
    return readRegister(mraGateRegister) & mraGateBit;
}

void SdiMultiRateAdapter::setSplitFrameMode(uint8_t mode)
{
    setBits(mraStatusRegister, mraSplitFrameBit, mode != 0);
}

bool SdiMultiRateAdapter::splitFrameMode() const
{
    return readRegister(mraStatusRegister) & mraSplitFrameBit;
}

void SdiMultiRateAdapter::closeGate()
{
    setBits(mraGateRegister, mraGateBit, false);
}

void SdiMultiRateAdapter::openGate()
{
    setBits(mraGateRegister, mraGateBit, true);
}

} // namespace Nerin

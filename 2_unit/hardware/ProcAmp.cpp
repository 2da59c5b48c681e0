#include "hardware/ProcAmp.h"

namespace Nerin {

namespace {

uint32_t ampPair(int32_t low, int32_t high)
{
    return uint32_t(high) << 16 | (uint32_t(low) & 0xFFFF);
}

} // namespace

void ProcAmp::write(const Hardware::ProcAmpSettings::Coefficients &coefficients) const
{
    const auto &c = coefficients.matrix;
    writeRegister(1, ampPair(c[0], c[1]));
    writeRegister(2, ampPair(c[2], c[3]));
    writeRegister(3, ampPair(c[4], c[5]));
    writeRegister(4, ampPair(c[6], c[7]));
    writeRegister(5, uint32_t(c[8]));
    for (unsigned i = 0; i < 3; ++i)
        writeRegister(6 + i, uint32_t(coefficients.offsets[i]));
}

} // namespace Nerin

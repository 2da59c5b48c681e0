#include "hardware/HistogramGenerator.h"

namespace Nerin {

void HistogramGenerator::initialise()
{
    // The set-up the FPGA image's histogram block expects; its meaning is the image's.
    static constexpr uint32_t setup[] = {0x0B710367, 0x128, 4096, 0, 0x10000000, 0, 0, 4096};
    for (unsigned i = 0; i < sizeof setup / sizeof setup[0]; ++i)
        writeRegister(1 + i, setup[i]);
    writeRegister(9, 1);
}

} // namespace Nerin

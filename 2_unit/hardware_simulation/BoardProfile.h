#pragma once
// What the simulated FPGA board is, as the driver finds it at probe. These are settings of the
// simulation: the PCI device id of the FPGA image (0xE005 for the Ostrel image of the Varro,
// 0xE305 for the Brisal image of the Orlen; 0xE008 and 0xE308 are the images without DMA), the
// mapped length of each BAR (0 for a BAR the board does not have; the lengths are those of the
// driver's own test board), whether the three push engines came up, and the host processor that
// the CPU information request reports (AMD family 22 model 0, a COM module of type 0).

#include "nerin_pcie/uapi/nerin_pcie.h"

#include <array>
#include <cstdint>

namespace Simulation {

struct BoardProfile
{
    uint16_t pciDevice = 0xE005;
    std::array<uint64_t, NERIN_BAR_COUNT> barBytes{{16u << 20, 0, 256u << 20, 256u << 20, 16u << 20, 64u << 10}};
    bool pushAvailable = true;
    nerin_cpu_info cpu{2, 22, 0};

    // The FPGA images with DMA engines, as the driver's identity table says.
    bool hasDma() const
    {
        return pciDevice == 0xE005 || pciDevice == 0xE105 || pciDevice == 0xE205 || pciDevice == 0xE305;
    }
};

} // namespace Simulation

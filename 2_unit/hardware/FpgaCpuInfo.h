#pragma once
// The boot processor as the FPGA board's driver reports it: vendor in the kernel's numbering
// (2 AMD), family and model.

#include <cstdint>

namespace Hardware {

struct FpgaCpuInfo
{
    uint8_t vendor = 0;
    uint8_t family = 0;
    uint8_t model = 0;

    // Family and model equal; the caller tests the vendor.
    bool matches(uint8_t otherFamily, uint8_t otherModel) const { return family == otherFamily && model == otherModel; }
};

// Asks the driver on a descriptor of its own (no resource needed); any thread. True only when the
// driver answered; then all three fields are written, otherwise none.
bool readFpgaCpuInfo(FpgaCpuInfo &info);

} // namespace Hardware

#pragma once
// The FPGA's identity window (BAR 4 at 0x100, 16 bytes): the magic 0xAABBCCDD at 0x0, read-only,
// and the calibration status of the two external memory interfaces, EMIF A at 0x8 and EMIF B at
// 0xC, whose low two bits read 1 once the interface has calibrated (0 while it calibrates). The
// word at 0x4 keeps what is written.
//
// Settings of the simulation: both interfaces are calibrated from the start; a test can make an
// interface calibrate only from its n-th status read on, or never (its bits stay 0).

#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <mutex>

namespace Simulation {

class IdentWindow : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 4;
    static constexpr uint64_t Offset = 0x100;
    static constexpr uint64_t Bytes = 0x10;
    static constexpr uint32_t Magic = 0xAABBCCDD;
    static constexpr uint64_t MagicRegister = 0x0;
    static constexpr uint64_t EmifAStatus = 0x8;
    static constexpr uint64_t EmifBStatus = 0xC;
    static constexpr uint32_t Calibrated = 1; // low two bits of a status register

    enum class Interface { A, B };
    static constexpr int Never = -1;

    // The interface reads calibrated from its reads-th status read on: 0 or 1 at once, Never never.
    void setCalibrationReads(Interface interface, int reads);

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    std::mutex m_lock;
    std::array<int, 2> m_readsUntilCalibrated{{0, 0}};
    std::array<int, 2> m_reads{{0, 0}};
};

} // namespace Simulation

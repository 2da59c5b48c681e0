#pragma once
// The control window of the FPGA's panel-output scheduler (BAR 0 at 0x0, 128 bytes).
//
// Register 0x7C: a read shows 1 while the scheduler can take new descriptor and output tables and
// 0 while tables it was told of (a write of 1) are still waiting for it; a write of 0 tells it of
// none. Reads 0x24, 0x28, 0x2C and 0x30 are the period maxima of ports 0 to 3 (nanoseconds),
// which the scheduler measures: writes to those offsets set the bit depth, the scale factor, the
// output enable and a port flag, and never show in the reads. Every other register keeps what is
// written.
//
// Each write to 0x7C is told to the panel descriptor decoder given (PanelDescriptorDecoder.h),
// which then holds the tables the scheduler shows.
//
// Settings of the simulation: the scheduler takes announced tables at the second read of 0x7C
// after the announcement (a test can change the count); port period maxima 0 until a test sets
// them.

#include "hardware_simulation/RegisterBlock.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"

#include <array>
#include <memory>
#include <mutex>

namespace Simulation {

class SchedulerControl : public StoredRegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t Offset = 0x0;
    static constexpr uint64_t Bytes = 0x80;
    static constexpr uint64_t TablesRegister = 0x7C;
    static constexpr uint64_t FirstPeriodRegister = 0x24;

    explicit SchedulerControl(std::shared_ptr<PanelDescriptorDecoder> tables = nullptr);

    void setAcceptReads(int reads);
    void setPortPeriodMax(unsigned port, uint32_t nanoseconds);
    // Announcements of new tables (writes of 1 to 0x7C) so far.
    int announcements() const;
    // What was last written to a register (the settings behind the period reads too).
    uint32_t written(uint64_t offset);

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    const std::shared_ptr<PanelDescriptorDecoder> m_tables;
    mutable std::mutex m_lock;
    int m_acceptReads = 2;
    int m_readsUntilAccepted = 0; // 0: nothing waiting
    int m_announcements = 0;
    std::array<uint32_t, 4> m_periodMax{};
};

} // namespace Simulation

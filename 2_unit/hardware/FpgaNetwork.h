#pragma once
// The FPGA's panel-output scheduler and SID controller, reached through their register windows of
// region 0 and two DMA buffers: the control window (0x0, 128 bytes), the timing window (0x60000,
// 28 bytes), the table window (0xA0000, 2048 bytes), the panel descriptor buffer (32 KiB, four
// 32-bit words per descriptor) and the output table buffer (one page; 40 entries of two words).
// Each accessor is a register access or two; none keeps state beyond its handles. Accessors return
// true when every driver call succeeded. The engine thread owns it; DMA transfers are serialised
// with every other transfer of the process (dmaTransferMutex).
//
// The SID controller's window (0x4A600, 8 bytes) belongs to the panel processor; its accessors are
// the static ones below.

#include "hardware/DmaHandle.h"
#include "hardware/RegisterHandle.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace Hardware {

class FpgaNetwork
{
public:
    static constexpr uint32_t Region = 0;
    static constexpr uint64_t ControlOffset = 0x000000;
    static constexpr uint32_t ControlBytes = 128;
    static constexpr uint64_t TimingOffset = 0x060000;
    static constexpr uint32_t TimingBytes = 28;
    static constexpr uint64_t TableOffset = 0x0A0000;
    static constexpr uint32_t TableBytes = 2048;
    static constexpr uint64_t SidOffset = 0x04A600;
    static constexpr uint32_t SidBytes = 8;
    static constexpr uint32_t DescriptorBytes = 16;
    static constexpr uint32_t DescriptorBufferBytes = 32768;
    static constexpr uint32_t OutputTableBytes = 320;
    static constexpr uint64_t DescriptorDeviceAddress = 0x100000000ull;
    static constexpr uint64_t OutputTableDeviceAddress = 0x100008000ull;
    static constexpr size_t TableWords = 354;
    static constexpr uint32_t OverlayEntries = 10;
    // The scheduler's ready bit is waited for at most SchedulerReadyWaitMs and at least
    // SchedulerReadyMinReads reads, so that a thread held up by the load still reads it.
    static constexpr uint64_t SchedulerReadyWaitMs = 50;
    static constexpr int SchedulerReadyMinReads = 64;

    // Control window registers.
    static constexpr uint32_t PortAddressRegister = 0x00; // + 4 × port
    static constexpr uint32_t BitDepthRegister = 0x24; // written
    static constexpr uint32_t PortPeriodMaxRegister = 0x24; // + 4 × port, read
    static constexpr uint32_t ScaleFactorRegister = 0x28;
    static constexpr uint32_t OutputEnableRegister = 0x2C;
    static constexpr uint32_t PortFlagARegister = 0x34; // + 4 × port
    static constexpr uint32_t OverlayRegister = 0x44;
    static constexpr uint32_t TriggerRegister = 0x48;
    static constexpr uint32_t PortFlagBRegister = 0x4C; // + 4 × port
    static constexpr uint32_t DescriptorTablesRegister = 0x7C;

    // Overlay entries (bits 27-0 of the overlay word; the index goes to bits 31-28).
    static uint32_t overlayOffEntry() { return 0; }
    // x and y: the low 13 bits of each signed coordinate.
    static uint32_t overlayPositionEntry(int16_t x, int16_t y);
    static uint32_t overlayColourEntry(uint8_t red, uint8_t green, uint8_t blue);

    FpgaNetwork() = default;
    ~FpgaNetwork();
    FpgaNetwork(const FpgaNetwork &) = delete;
    FpgaNetwork &operator=(const FpgaNetwork &) = delete;

    // Opens the control, timing and table windows, then the descriptor and output table buffers;
    // stops at the first failure (what is open stays open until close).
    bool initScheduler();
    void close();

    uint8_t *descriptorBuffer() const { return m_descriptors.buffer(); }
    uint8_t *outputTableBuffer() const { return m_outputTable.buffer(); }

    // Waits up to 50 ms for the scheduler to accept new tables (a message when it does not, and
    // goes on), then transfers count descriptors and the output table and announces them, or
    // announces that there are none (count 0). More descriptors than the buffer holds are refused.
    // waited, when given, receives how long the wait for the scheduler took (not the transfer).
    bool waitSchedulerReady(uint32_t count, std::chrono::nanoseconds *waited = nullptr);

    bool setPortAddress(uint32_t port, uint32_t value);
    // 8, 10 or 12 bits; anything else writes nothing and is refused.
    bool setBitDepth(uint32_t bits);
    // Signed fixed point with 17 fractional bits, rounded to nearest.
    bool setScaleFactor(double value);
    bool setOutputEnabled(bool enabled);
    bool setPortFlagA(uint32_t port, bool flag);
    bool setPortFlagB(uint32_t port, bool flag);
    // Index 0 to 9; a larger index writes nothing and is refused.
    bool setOverlayEntry(uint32_t index, uint32_t entry);
    bool triggerUpdate();
    bool setTimingWord(uint32_t value);
    bool setTimingByte(uint8_t value);
    // Writes the 354 words and commits the table.
    bool loadTable(const std::array<uint32_t, TableWords> &words);
    bool setTableByte(uint8_t value);

    // 0 when the read fails.
    uint32_t portPeriodMax(uint32_t port) const;
    // The timing count of 125 MHz ticks in nanoseconds; -1 when the read fails.
    int64_t timingNanoseconds() const;
    bool readTimingStatus(uint32_t &a, uint32_t &b, uint32_t &c) const;

    static bool initSidController(RegisterHandle &handle);
    static bool setSidMode(const RegisterHandle &handle, uint32_t mode);
    // 0 when the read fails.
    static uint32_t sidMode(const RegisterHandle &handle);
    static uint32_t sidBufferAddress(const RegisterHandle &handle);
    static bool sidBufferDone(const RegisterHandle &handle);

    const RegisterHandle &controlWindow() const { return m_control; }

private:
    RegisterHandle m_control;
    RegisterHandle m_timing;
    RegisterHandle m_table;
    DmaHandle m_descriptors;
    DmaHandle m_outputTable;
};

} // namespace Hardware

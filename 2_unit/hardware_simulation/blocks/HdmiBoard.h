#pragma once
// The HDMI board behind the FPGA: three I2C master blocks and the board's status bits.
//
// I2C master block (BAR 0: A at 0x40040, B at 0x40000, C at 0x40100; 0x40 bytes each):
//   0x00  command (write): bits 0-6 the 7-bit address, bit 7 bytes to send (count in bits 9-16,
//         taken from the data queue), bit 8 bytes to receive (count in bits 17-24); a write of 0
//         empties the queues and clears the status. Status (read): bit 0 done, bits 1-4 the error
//         code (0 success, 2 no acknowledge, 3 fewer bytes queued than the command sends).
//   0x04  data: a write queues one byte to send (bits 0-7); a read takes the next received byte.
//   0x24 to 0x3C  bus timing (registers 9 to 15): keep what is written.
// Devices: on A the receiver chip 0x5E, the transmitter chip 0x5D and the clock synthesiser 0x68;
// on B the device at 0x54; on C the device at 0x31 and the EDID EEPROM at 0x50. Each chip is a
// file of 256 byte registers: a transfer's first byte sent sets the register pointer, the further
// bytes are written from there on, and the bytes received are read from there on. The EEPROM
// holds 256 bytes the same way (its content is not kept across program runs).
//
// Status bits (the low bits of the HDMI receiver's registers at 0x40080, HdmiReceiver.h):
//   0  bit 0 source present (the test's)
//   1  bit 0 receiver locked: the source is present and the receiver chip was reset (0x09 = 0x0A,
//      then 0x09 = 0x02) since it appeared
//   2  bit 0 transmitter locked: the receiver is locked and the synthesiser settled (a source
//      that goes away takes the synthesiser's calibration with it)
//   3  bits 0-1 the transmitter mode value (the test's)
//   4  bit 0 the transmitter's sink ready (the test's)
//   5  bit 0 the synthesiser not yet settled: for 3 reads of this register after register 0x88
//      was written with bit 6 (the calibration start)
//   6  bits 0-23 the measured receiver clock in units of 100 Hz (the test's)
//   7  written by the host for the duration of an EDID rewrite (the values are recorded)
//
// Settings of the simulation: the next n transfers of a master can fail with an error code, the
// next n EEPROM writes can store corrupted bytes, and any status bit can be stuck (Board::stickBits)
// to make every wait on it time out.
//
// Threads: any thread may call.

#include "hardware_simulation/I2cDevice.h"
#include "hardware_simulation/RegisterBlock.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Simulation {

class Board;

// An I2C chip of 256 byte registers.
class RegisterFileChip : public I2cDevice
{
public:
    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override;

    uint8_t reg(uint8_t index) const;
    void setReg(uint8_t index, uint8_t value);
    // Every register write, in order, as (register, value).
    std::vector<std::pair<uint8_t, uint8_t>> writes() const;
    void clearWrites();
    // Resets: a write of 0x02 to register 0x09 right after one of 0x0A.
    int resets() const;

protected:
    // Called with the lock held after a register was written.
    virtual void written(uint8_t index, uint8_t value) { (void)index, (void)value; }
    mutable std::mutex m_lock;

private:
    std::array<uint8_t, 256> m_registers{};
    uint8_t m_pointer = 0;
    std::vector<std::pair<uint8_t, uint8_t>> m_writes;
    int m_resets = 0;
};

class ClockSynthesiserChip : public RegisterFileChip
{
public:
    static constexpr int SettleReads = 3;
    bool calibrationStarted() const;
    // Calibrated: started and no unsettled reads left.
    bool isSettled() const;
    // The reads of status register 5 that still show it unsettled; the board calls it.
    bool takeUnsettled();
    void forget();

protected:
    void written(uint8_t index, uint8_t value) override;

private:
    bool m_started = false;
    int m_readsLeft = 0;
};

class EdidEeprom : public I2cDevice
{
public:
    bool transfer(const std::vector<uint8_t> &written, size_t readLength, std::vector<uint8_t> &read) override;
    std::array<uint8_t, 256> contents() const;
    void setContents(const std::array<uint8_t, 256> &bytes);
    // The next count write transfers store their bytes inverted.
    void corruptWrites(int count);
    int writeTransfers() const;

private:
    mutable std::mutex m_lock;
    std::array<uint8_t, 256> m_bytes{};
    int m_corrupt = 0;
    int m_writes = 0;
};

class I2cMasterBlock : public RegisterBlock
{
public:
    static constexpr unsigned Bar = 0;
    static constexpr uint64_t OffsetA = 0x40040;
    static constexpr uint64_t OffsetB = 0x40000;
    static constexpr uint64_t OffsetC = 0x40100;
    static constexpr uint64_t Bytes = 0x40;

    void connect(uint8_t address, std::shared_ptr<I2cDevice> device);
    // The next count transfers end with the error code (1 to 15) without reaching a device.
    void failTransfers(uint8_t code, int count = 1);
    int transfers() const;

    uint32_t read(uint64_t offset) override;
    void write(uint64_t offset, uint32_t value) override;

private:
    mutable std::mutex m_lock;
    std::map<uint8_t, std::shared_ptr<I2cDevice>> m_devices;
    std::deque<uint8_t> m_send;
    std::deque<uint8_t> m_received;
    uint32_t m_status = 0;
    RegisterStore m_timing;
    uint8_t m_failCode = 0;
    int m_failCount = 0;
    int m_transfers = 0;
};

class HdmiBoard
{
public:
    static constexpr uint8_t Receiver = 0x5E;
    static constexpr uint8_t Transmitter = 0x5D;
    static constexpr uint8_t Synthesiser = 0x68;
    static constexpr uint8_t ModeDevice = 0x54;
    static constexpr uint8_t BoardDevice = 0x31;
    static constexpr uint8_t Eeprom = 0x50;

    HdmiBoard();

    void setSourcePresent(bool present);
    void setSinkReady(bool ready);
    void setTransmitterMode(uint32_t value);
    void setMeasuredClock(uint32_t units100Hz);

    // The status bits of register n (0 to 6) as the host reads them.
    uint32_t statusBits(unsigned n);
    void statusWritten(unsigned n, uint32_t value);
    // The values the host wrote to status register 7.
    std::vector<uint32_t> edidMarks() const;

    const std::shared_ptr<I2cMasterBlock> masterA = std::make_shared<I2cMasterBlock>();
    const std::shared_ptr<I2cMasterBlock> masterB = std::make_shared<I2cMasterBlock>();
    const std::shared_ptr<I2cMasterBlock> masterC = std::make_shared<I2cMasterBlock>();
    const std::shared_ptr<RegisterFileChip> receiver = std::make_shared<RegisterFileChip>();
    const std::shared_ptr<RegisterFileChip> transmitter = std::make_shared<RegisterFileChip>();
    const std::shared_ptr<ClockSynthesiserChip> synthesiser = std::make_shared<ClockSynthesiserChip>();
    const std::shared_ptr<RegisterFileChip> modeDevice = std::make_shared<RegisterFileChip>();
    const std::shared_ptr<RegisterFileChip> boardDevice = std::make_shared<RegisterFileChip>();
    const std::shared_ptr<EdidEeprom> eeprom = std::make_shared<EdidEeprom>();

private:
    bool receiverLocked() const; // m_lock held

    mutable std::mutex m_lock;
    bool m_present = false;
    bool m_sinkReady = false;
    uint32_t m_mode = 0;
    uint32_t m_clock = 0;
    int m_resetsAtPresence = 0;
    std::vector<uint32_t> m_edidMarks;
};

// Attaches the three masters; the receiver's block (HdmiReceiver) carries the status bits.
void attachHdmiBoard(Board &board, const std::shared_ptr<HdmiBoard> &hdmi);

} // namespace Simulation

#pragma once
// A Kinetis microcontroller's serial-wire debug port at the bit level, as the ARM Debug Interface
// (ADIv5, SW-DP) describes it: it starts in JTAG mode and needs a line reset (50 or more ones),
// the switch sequence 0xE79E and a second line reset; after every line reset only an IDCODE read
// is answered. A request is eight bits (start, APnDP, RnW, A2, A3, even parity, stop 0, park 1),
// followed by one turnaround cycle, a three-bit acknowledgement (OK 1, WAIT 2, FAULT 4, least
// significant bit first) and, after OK, 32 data bits and their parity (read: driven by the chip,
// then a turnaround; write: a turnaround, then driven by the host). Anything else (a bad header,
// the host driving while the chip drives, a missing write phase) leaves the port silent until the
// next line reset, so a wrong sequence shows up as no answer.
//
// Debug port: IDCODE, CTRL/STAT (power-up requests and acknowledgements, STICKYERR bit 5,
// WDATAERR bit 7), SELECT, RDBUFF, ABORT. A sticky error answers FAULT to everything but IDCODE
// and CTRL/STAT reads and ABORT writes. Access-port reads are posted: each returns the previous
// access-port read, RDBUFF the last.
// Access port 0 (AHB-AP): CSW (size, increment), TAR (incremented inside its 1 KB block), DRW in
// byte lanes, IDR 0x24770011, over RAM and DHCSR; an access elsewhere or before the debug power-up
// is a sticky error. Access port 1 (MDM-AP): status (0x00), control (0x04), IDR (0xFC) 0x001C0000.
//
// Threads: one caller at a time (the device node locks).

#include <cstdint>
#include <vector>

namespace Simulation {

class KinetisChip
{
public:
    KinetisChip(uint32_t idcode, uint32_t ramBase, uint32_t ramSize);

    // One clock cycle: the host drives bit when hostDrives; returns the level of the data line as
    // the chip sees it (the chip's own bit while it drives, else the host's, else the pull-up 1).
    bool clock(bool hostDrives, bool bit);

    uint32_t idcode() const { return m_idcode; }
    // The next count access-port requests are answered WAIT.
    void answerWait(int count) { m_waitAnswers = count; }
    void setMdmStatus(uint32_t status) { m_mdmStatus = status; }
    uint32_t mdmControl() const { return m_mdmControl; }
    bool halted() const { return m_halted; }
    uint32_t select() const { return m_select; }
    uint32_t ctrlStat() const { return m_ctrlStat; }
    // Requests answered OK, and protocol errors (the port went silent).
    int completedRequests() const { return m_completed; }
    int protocolErrors() const { return m_protocolErrors; }

    bool readMemory(uint32_t address, unsigned size, uint32_t &value) const;
    bool writeMemory(uint32_t address, unsigned size, uint32_t value);

private:
    enum class Mode { Jtag, NeedsReset, NeedsIdcode, Ready };
    enum class Phase { Idle, Header, TurnToAck, Ack, ReadData, TurnAfter, TurnToWrite, WriteData, Silent };

    void protocolError();
    void decodeHeader();
    // The acknowledgement and, for a read, the data of the request just decoded.
    void answer();
    void finishWrite();
    bool apRead(uint32_t &value);
    bool apWrite(uint32_t value);
    bool stickyBlocks() const;

    const uint32_t m_idcode;
    const uint32_t m_ramBase;
    std::vector<uint8_t> m_ram;

    Mode m_mode = Mode::Jtag;
    Phase m_phase = Phase::Idle;
    int m_ones = 0;
    bool m_capturing = false;
    uint32_t m_capture = 0;
    int m_captureBits = 0;
    uint32_t m_shift = 0;
    uint64_t m_data = 0;
    int m_bits = 0;
    bool m_ap = false, m_read = false;
    uint8_t m_address = 0;
    uint32_t m_ack = 0;

    uint32_t m_ctrlStat = 0;
    uint32_t m_select = 0;
    uint32_t m_readBuffer = 0;
    uint32_t m_csw = 0, m_tar = 0;
    uint32_t m_mdmStatus = 0x2; // flash ready
    uint32_t m_mdmControl = 0;
    uint32_t m_dhcsr = 0;
    bool m_halted = false;
    int m_waitAnswers = 0;
    int m_completed = 0;
    int m_protocolErrors = 0;
};

} // namespace Simulation

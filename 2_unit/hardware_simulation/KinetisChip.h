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
// byte lanes, IDR 0x24770011, over flash (read-only, from 0), RAM, DHCSR, DCRSR and DCRDR; an
// access elsewhere or before the debug power-up is a sticky error. Access port 1 (MDM-AP): status
// (0x00: bit 0 mass erase acknowledge, 1 flash ready, 2 secure, 3 out of reset, 5 mass erase
// enabled, 16 halted), control (0x04: bit 3 system reset request; bit 0 mass erase, which erases the flash and clears
// secure when the chip is not secured or allows it and otherwise stays pending; bit 2 debug request, which halts the
// core), IDR (0xFC) 0x001C0000. The flash controller's registers (KinetisFlashController.h) answer at 0x40020000, the
// K66's FlexRAM at 0x14000000; holding the reset line resets the controller.
//
// The RAM application: when the core runs from the entry of an image in RAM whose header is the
// flash loader's (magic 0x7239FFC0, the load address its own), each parameter block written with
// the request 0xAB2318FE and last word 1 programs the chunk from the data buffer into flash and
// writes back the result, the CRC-32 (0x04C11DB7, most significant bit first, initial 0) of the
// chunk as programmed and the done marker 0x28AFC72E. RamAppBehaviour makes it fail.
//
// Threads: one caller at a time (the device node locks).

#include "hardware_simulation/KinetisFlashController.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Simulation {

class KinetisChip
{
public:
    KinetisChip(uint32_t idcode, uint32_t ramBase, uint32_t ramSize, uint32_t flashSize,
                KinetisFlashController::Kind controller);
    KinetisChip(const KinetisChip &) = delete;
    KinetisChip &operator=(const KinetisChip &) = delete;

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

    struct RamAppBehaviour
    {
        uint32_t result = 0; // written back instead of 0 when non-zero
        bool wrongCrc = false;
        bool stuck = false; // never writes the done marker
        bool corruptFcf = false; // programs the byte at 0x40C inverted
    };
    void setRamAppBehaviour(const RamAppBehaviour &behaviour) { m_ramApp = behaviour; }
    // Reset line: held (true) or released.
    // Holding it also stops a running RAM application: the core restarts from flash.
    void setInReset(bool held);
    bool inReset() const { return m_inReset; }
    // Out of reset, not halted and not in a RAM application: the firmware in flash runs.
    bool runsFirmware() const { return !m_inReset && !m_halted && m_ramAppHeader == 0; }
    KinetisFlashController &flashController() { return m_controller; }
    // A mass erase that never completes: the request stays pending, unacknowledged.
    void setMassEraseStuck(bool stuck) { m_massEraseStuck = stuck; }
    uint32_t mdmStatus() const;
    const std::vector<uint8_t> &flash() const { return m_flash; }
    std::vector<uint8_t> &flash() { return m_flash; }
    int massErases() const { return m_massErases; }
    // Chunk sizes the RAM application was asked to program, in order.
    const std::vector<uint32_t> &chunks() const { return m_chunks; }
    bool ramAppRunning() const { return m_ramAppHeader != 0; }
    uint32_t coreRegister(unsigned index) const { return m_registers[index % 21]; }
    void setCoreRegister(unsigned index, uint32_t value) { m_registers[index % 21] = value; }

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
    void startRamApp();
    void runRamApp(uint32_t written);

    const uint32_t m_idcode;
    const uint32_t m_ramBase;
    std::vector<uint8_t> m_ram;
    std::vector<uint8_t> m_flash;
    KinetisFlashController m_controller;
    uint32_t m_registers[21] = {};
    uint32_t m_dcrdr = 0;
    bool m_inReset = false;
    bool m_massEraseStuck = false;
    int m_massErases = 0;
    uint32_t m_ramAppHeader = 0; // address of the running RAM application's header, 0 when none
    RamAppBehaviour m_ramApp;
    std::vector<uint32_t> m_chunks;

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

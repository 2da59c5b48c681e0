#pragma once
// The transceivers between the FPGA's MACs and the cables: the analog settings of the FPGA's own
// serial transceivers (region 3, one 4096-byte window each, opened only while they are set), the
// two 88X2222 dual PHYs in front of the Ostrel card's SFP+ cages, reached through the maker's kit
// (Hardware::Phy88X2222Kit) and the FPGA's 88X2222 MDIO master, and the SFP+ modules behind them.
//
// Fiber ports: id 8 = PHY A port 0, 9 = PHY A port 2, 10 = PHY B port 0, 11 = PHY B port 2; the
// SFP+ modules 0-3 follow the same order.
//
// Threads: the transceiver settings are applied once at bring-up, on the bring-up's thread. Every
// 88X2222 and SFP+ operation takes the 88X2222 mutex for its whole duration, so the link-state
// thread, the temperature readings and the bring-up never interleave MDIO or TWSI transactions.

#include "hardware/Phy88X2222Kit.h"

#include <array>
#include <cstdint>

namespace Hardware {
class RegisterHandle;
}

namespace IoEth {

enum class CardVariant : int { Ostrel = 0, Brisal = 1 };

// One transceiver's settings. The first six fields are common; the DFE taps are the Ostrel
// card's, the transmit taps (first post, second post, first pre, second pre) and the output swing
// the Brisal card's.
struct TransceiverSettings
{
    int32_t dc_gain = 0; // 12 bits
    uint8_t ac_gain_s4 = 0; // at most 28
    uint8_t vga = 0;
    int32_t vga_bw = 0; // 2 bits
    uint8_t ctle_stage = 0; // bit 3
    int32_t eq_bw_s4 = 0; // 2 bits
    std::array<int8_t, 11> dfe_taps{};
    std::array<int8_t, 4> tx_taps{};
    uint8_t tx_swing = 0;
};

// The window offsets of transceiver k (0-3) of a variant.
uint64_t transceiverWindowOffset(CardVariant variant, int k);
constexpr uint32_t TransceiverRegion = 3;
constexpr uint32_t TransceiverWindowBytes = 4096;

// Sets the four transceivers of the variant from their constant tables (revision: the card's).
void configureTransceivers(uint8_t revision, CardVariant variant);
// The CTLE part of the settings; an AC gain above 28 is a programming error that ends the program.
void applyCtleSettings(const Hardware::RegisterHandle &window, const TransceiverSettings &ctle);
// Whether the transmitter accepts the four taps (signed; their magnitudes count) at output swing
// swing.
bool txEqualisationValid(int swing, int firstPost, int secondPost, int firstPre, int secondPre);

// The register write of DFE tap t (1-11) with value v: offset, field value and field mask.
struct DfeTapWrite
{
    uint32_t offset = 0;
    uint32_t value = 0;
    uint32_t mask = 0;
};
DfeTapWrite dfeTapWrite(int tap, int value);

// Opens the 88X2222 MDIO window, loads and sets up PHY A, then PHY B. False when the window does
// not open or a kit load fails; the set-up's other steps only log.
bool initFiberPhys();
// Fiber ids 8-11; other ids do nothing.
void setFiberXfiPower(int fiberId, bool powerDown);
// 2 when the fiber port is linked at 10 Gbit/s, else 0 (also for ids outside 8-11).
int fiberLinkState(int fiberId);
// Whole degrees Celsius of module 0-3 (A2h byte 96); 0 for any other module or when no module
// answers.
uint8_t readSfpTemperature(int module);
// One byte of module 0-3's A2h page; out stays as it was when no module is present.
void readSfpByte(int module, uint8_t reg, uint8_t &out);
// Checks the module in the PHY's port (0 or 2): sets its programmed flag when its user data holds
// the maker's marker, warns on standard error otherwise; an empty cage is no error.
void checkSfpModule(Hardware::Phy88X2222Device &phy, int phyIndex, uint16_t port);
// Set by checkSfpModule, cleared when the PHYs are set up again.
bool sfpProgrammed(int module);

// Diagnostics on standard error.
void dumpFiberStats(int fiberId);
// deviceAddress: the 8-bit TWSI address (0xA0 or 0xA2).
bool sfpTwsiRead(int fiberId, uint8_t deviceAddress, uint8_t reg, uint8_t &out);
bool sfpTwsiWrite(int fiberId, uint8_t deviceAddress, uint8_t reg, uint8_t value);

// Closes the 88X2222 MDIO window (process exit, or a test's end).
void closeFiberPhys();

} // namespace IoEth

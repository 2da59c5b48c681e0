#pragma once
// The Ostrel card's copper ports: two dual-port 88X3220 10GBASE-T PHYs (ports 0-3, which are also
// their MDIO port addresses) reached through the maker's kit (Hardware::Phy88X3220Kit) and the
// FPGA's 88X3220 MDIO master. Their firmware is uploaded at every start from
// "/usr/local/fw/88X3220-FW.hdr" (under the unit's storage root).
//
// Threads: every operation takes the 88X3220 mutex, so the link-state thread's link and LED calls
// never interleave with the temperature reads or the bring-up.

#include <array>
#include <cstdint>

namespace IoEth {

constexpr int CopperPortCount = 4;
// Set-up flags that the card passes on.
namespace CopperFlag {
constexpr uint32_t No10g = 0x01;
constexpr uint32_t No1g = 0x02;
constexpr uint32_t Pma4000 = 0x04;
constexpr uint32_t EchoCancellation = 0x10;
} // namespace CopperFlag

// Opens the MDIO window, loads the kit, uploads the firmware to the four ports, checks their self
// tests and sets every port up; false when any of it failed.
bool loadPhyFirmware(uint32_t flags);
// 0 not linked, 1 linked at 1 Gbit/s, 2 at 10 Gbit/s; 0 for other ports.
int copperLinkState(int port);
void setCopperLeds(int port, bool disabled);
// Degrees Celsius of chip 0 (ports 0-1) or 1 (ports 2-3); 0 for other chips.
int16_t readCopperPhyTemperature(int chip);
// Major, minor, increment, test of the firmware last loaded.
std::array<uint8_t, 4> copperPhyFirmwareVersion();
// The text of a kit firmware-download code on standard error (with the trace switch on).
void printPhyFirmwareError(uint16_t code);

// Diagnostics on standard error.
void dumpCopperStats(int port);
// The SNR margins of pairs A-D (raw register values); false when a read failed.
bool readSnrMargins(int port, std::array<uint16_t, 4> &margins);

// Closes the 88X3220 MDIO window (process exit, or a test's end).
void closeCopperPhys();

} // namespace IoEth

#pragma once
// The Brisal card's 88E6390X switch (copper ports 1-8, ports 0 and 9, the FPGA on port 10 over
// XAUI), configured through the maker's kit (Hardware::Switch88E6390XKit) and direct SMI accesses
// on the FPGA's switch MDIO master: three attempts, two hidden-register errata, VLANs, TCAM
// entries for redundancy and a XAUI bring-up that resets FPGA components when the link does not
// come up.
//
// Threads: configuration runs on the bring-up's thread; setSwitchRedundancy on the engine thread
// and switchPortLinked on the hardware state thread. One mutex serialises every use of the kit and
// of the switch's registers. Waits on the switch's busy bits are bounded.

#include "os/net/MacAddress.h"

#include <cstdint>
#include <vector>

namespace IoEth {

namespace SwitchFlag {
constexpr uint32_t PortsDisabled = 0x40; // every switch port ends disabled
} // namespace SwitchFlag

// macAddresses: the unit's table; entries 1, 3, 5 and 7 become the addresses of switch ports 2,
// 4, 6 and 8.
bool configureSwitch(const std::vector<MacAddress> &macAddresses, uint32_t flags);
// Redundancy of pairs n = 0-3 (bit n: ports 2n+1 and 2n+2 carry the same frames). True.
bool setSwitchRedundancy(uint8_t mask);
// Switch port n + 1 (n 0-7); false above 7.
bool switchPortLinked(int n);

// Diagnostics.
void dumpSwitchPortCounters(int port);
void setXauiLoopback(bool on);
bool xauiLinkUp();
uint16_t readXauiPacketCountA();
uint16_t readXauiPacketCountB();
void writePhyPage6Control(uint8_t value);
uint8_t readPhyPage6CounterHigh(int phy);
uint8_t readPhyPage6CounterLow(int phy);
bool anyPhyPage6Bit3();

// Closes the switch's windows (process exit, or a test's end).
void closeSwitch();

} // namespace IoEth

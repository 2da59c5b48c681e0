#pragma once
// The Ethernet I/O card through which the panel network leaves the unit, one of two variants told
// apart at start-up by its ID GPIO expander:
// - Ostrel (board type 0): four channels A-D, each with a copper port (88X3220) and a fiber port
//   (SFP+ behind an 88X2222), four FPGA MACs with tag handling, a shared transmit buffer and two
//   redundancy pairs (channels 0-1 and 2-3); a link-state thread picks copper or fiber per channel
//   every 40 ms;
// - Brisal (board type 1): an 88E6390X switch with eight copper ports (IoEthSwitch.h).
// The card's devices sit on I2C bus 1 of the coprocessor; the reset expander at 0x24 holds them in
// reset, the ID expander at 0x26 tells the card.
//
// Threads: detectBoard and shutdown run on the bring-up's thread; setRedundancy and
// setTrunkDistributionMode on the engine thread; channelLinked on the hardware state thread; the
// temperature readers on the temperature service's. The PHY code serialises its own accesses;
// queries on the wrong variant answer 0, false or empty.

#include "hardware/FpgaEth.h"
#include "os/net/MacAddress.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace IoEth {

constexpr uint8_t UnknownBoard = 15;
constexpr uint8_t OstrelBoard = 0;
constexpr uint8_t BrisalBoard = 1;

// Configuration flags (the bring-up passes CopperNo1g).
namespace CardFlag {
constexpr uint32_t CopperNo1g = 0x02; // this and the next two go to the 88X3220 set-up
constexpr uint32_t CopperPma4000 = 0x04;
constexpr uint32_t CopperEchoCancellation = 0x10;
constexpr uint32_t CopperAlwaysWins = 0x08; // fiber no longer preferred
constexpr uint32_t NoLinkThread = 0x20;
constexpr uint32_t SwitchPortsDisabled = 0x40;
} // namespace CardFlag

// Detects and configures the card; false when it is unknown, unreachable or its configuration
// failed (every device is then held in reset again). macAddresses: the unit's table (Brisal only).
bool detectBoard(const std::vector<MacAddress> &macAddresses, uint32_t flags);
// Stops the link-state thread (Ostrel) and holds every device in reset.
void shutdown();

uint8_t boardType();
uint8_t boardRevision();
uint8_t boardBuild();

// Ostrel: copper ids 0-3 give the 88X3220 state (0, 1, 2), fiber ids 8-11 give 2 when linked;
// Brisal: 1 when switch port id + 1 is linked (ids 0-7); otherwise 0.
int portLinkState(int portId);
// Ostrel: channel 0-3 linked on copper or on fiber; Brisal: switch port channel + 1 linked.
bool channelLinked(int channel);
// Ostrel: every SFP+ module carries the maker's marker; false on other cards.
bool allSfpProgrammed();
bool readMacCounters(int channel, Hardware::MacCounters &counters);
// Bit 0: pair 0 (Ostrel) or pairs 0-3 (Brisal, bits 0-3).
void setRedundancy(uint8_t mask);
// Trunk 0-3 (Ostrel): mode 0 802.1Q tagged, mode 1 untagged; other modes change nothing.
void setTrunkDistributionMode(int trunk, int mode);
// Ostrel only.
std::optional<int16_t> copperPhyTemperature(int chip);
std::optional<uint8_t> sfpTemperature(int module);

// Parts of the Ostrel configuration.
bool configureMacs(uint32_t flags);
bool probeClockCleaner(uint8_t address);
bool configureClockCleaner(uint8_t address);
void setPairRedundancy(int pair, bool enable);
void selectChannelMedium(int channel, bool copperActive);
void stopLinkThread();

// Stops the thread and closes every handle of the card (process exit, or a test's end).
void closeCardHandles();

} // namespace IoEth

#pragma once
// The FPGA's Ethernet blocks of region 2, each reached through its own register window: the MAC
// of each channel with its counters, the 802.1ad tagger, inspector and stripper, the transmit
// buffer shared by the channels, the redundancy multiplexers, the snoopers, the MDIO masters of
// the PHYs and the switch, and the component window of the second card variant. Every accessor
// takes the block's handle first and returns true when every driver call succeeded; a
// read-modify-write changes only its bits and writes nothing when its read failed. Range-checked
// setters write nothing for an argument out of range.
//
// Threads: the MAC control accessors (eth_mac 0x7C, written by the link-state thread and the
// engine thread) share one lock; the others take none, and the MDIO users serialise their own
// transactions. MDIO waits are bounded (MdioWaitMs) and report on standard error.

#include "hardware/RegisterHandle.h"

#include <cstdint>

namespace Hardware {

// A multiplexer window and how many inputs it selects between.
struct MuxHandle
{
    RegisterHandle handle;
    uint32_t inputCount = 2;
};

struct MacCounters
{
    uint64_t rx_start = 0, rx_err = 0, rx_term = 0;
    uint64_t tx_start = 0, tx_err = 0, tx_term = 0;
    uint32_t lf_local = 0, lf_remote = 0, lf_linkintr = 0;
    uint64_t dbg_rx0 = 0, dbg_rx1 = 0, dbg_rx2 = 0, dbg_rx3 = 0;
    uint64_t dbg_tx0 = 0, dbg_tx1 = 0, dbg_tx2 = 0;
    uint32_t lockStatus = 0;
    uint32_t macStatus = 0;
};

class FpgaEth
{
public:
    static constexpr uint32_t Region = 2;
    // Windows (offset, bytes) of region 2; channels n = 1 to 4.
    static constexpr uint64_t TxbufOffset = 0x000000;
    static constexpr uint32_t TxbufBytes = 16;
    static constexpr uint64_t snooperOffset(uint32_t pair) { return 0x001000 + 0x40 * uint64_t(pair); }
    static constexpr uint32_t SnooperBytes = 28;
    static constexpr uint64_t muxOffset(uint32_t pair) { return 0x001100 + 0x20 * uint64_t(pair); }
    static constexpr uint32_t MuxBytes = 9;
    static constexpr uint64_t macOffset(uint32_t channel) { return uint64_t(channel) * 0x100000; }
    static constexpr uint32_t MacBytes = 128;
    static constexpr uint64_t inspectorOffset(uint32_t channel) { return macOffset(channel) + 0x1000; }
    static constexpr uint32_t InspectorBytes = 128;
    static constexpr uint64_t taggerOffset(uint32_t channel) { return macOffset(channel) + 0x1080; }
    static constexpr uint32_t TaggerBytes = 16;
    static constexpr uint64_t stripperOffset(uint32_t channel) { return macOffset(channel) + 0x1090; }
    static constexpr uint32_t StripperBytes = 16;
    static constexpr uint64_t CopperMdioOffset = 0x900000; // 88X3220 PHYs
    static constexpr uint64_t FiberMdioOffset = 0x900100; // 88X2222 PHYs
    static constexpr uint32_t PhyMdioBytes = 255;
    static constexpr uint64_t SwitchMdioOffset = 0x900800; // 88E6390X switch
    static constexpr uint32_t SwitchMdioBytes = 140;
    static constexpr uint64_t ComponentWindowOffset = 0x1400000;
    static constexpr uint32_t ComponentWindowBytes = 0x13F0000;

    static constexpr uint32_t MacControlRegister = 0x7C;
    static constexpr uint32_t MacMode1g = 1u << 0;
    static constexpr uint32_t MacForceGood = 1u << 1;
    static constexpr uint32_t MacRxUseStatus = 1u << 2;
    static constexpr uint32_t MdioGo = 1u << 0; // also busy
    static constexpr uint32_t ComponentReset = 1u << 15;
    static constexpr uint64_t MdioWaitMs = 20;
    static constexpr int ComponentResetReads = 128;

    // MAC control (eth_mac 0x7C), under the MAC control lock.
    static bool setMacSpeed10g(const RegisterHandle &mac, bool tenGig);
    static bool setMacForceGood(const RegisterHandle &mac, bool on);
    static bool setMacRxUseStatus(const RegisterHandle &mac, bool on);
    // All counters, or none when a read fails.
    static bool readMacCounters(const RegisterHandle &mac, MacCounters &counters);

    // Channel 1 to 7 (above 7 refused); ORs the channel and the trunk-tag bit into ctrl0.
    static bool setTaggerTrunkChannel(const RegisterHandle &tagger, uint32_t channel);
    static bool setTaggerInsert8021q(const RegisterHandle &tagger, bool on);
    // The whole tag register: the 802.1ad tag, the 802.1Q half 0.
    static bool setTaggerTags(const RegisterHandle &tagger, uint16_t value);

    // 0 untagged, 1 802.1Q, 2 802.1ad.
    static bool setInspectorExpectedTag(const RegisterHandle &inspector, uint32_t type);
    static bool setInspectorDiscardUnexpected(const RegisterHandle &inspector, bool on);
    static bool setInspectorZorvinOnly(const RegisterHandle &inspector, bool on);

    static bool setStrip8021ad(const RegisterHandle &stripper, bool on);
    static bool setStrip8021q(const RegisterHandle &stripper, bool on);
    static bool setStripTrunkTag(const RegisterHandle &stripper, bool on);

    // Tags 0 to 15 per reader 0 to 3; sources (channels) 0 to 3 per reader.
    static bool setTxbufTagMap(const RegisterHandle &txbuf, uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3);
    static bool setTxbufTag(const RegisterHandle &txbuf, uint32_t reader, uint32_t tag);
    static bool setTxbufSources(const RegisterHandle &txbuf, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3);
    static bool setTxbufSource(const RegisterHandle &txbuf, uint32_t reader, uint32_t source);

    // Writes only an input below the multiplexer's count.
    static bool selectMuxInput(const MuxHandle &mux, uint32_t input);
    // 0 when the read fails.
    static uint32_t muxNextId(const MuxHandle &mux);
    static uint32_t muxCurrentId(const MuxHandle &mux);

    static bool setSnooperEnabled(const RegisterHandle &snooper, bool on);
    // Bit 0 of register 0x0; false when the read fails.
    static bool readControlBit0(const RegisterHandle &handle);

    // Clause-45 transactions (port and device addresses of 5 bits); the value is written only when
    // every step succeeded.
    static bool mdioRead45(const RegisterHandle &master, uint32_t port, uint32_t device, uint32_t reg, uint16_t &value);
    static bool mdioWrite45(const RegisterHandle &master, uint32_t port, uint32_t device, uint32_t reg, uint16_t value);
    // Polls the busy bit for up to MdioWaitMs; false (with a message) when it stays set.
    static bool mdioWaitIdle(const RegisterHandle &master);
    // Clause-22 transactions on the switch's master, low 8 bits of phy and reg: 0 on success and
    // 1 on failure, as the switch driver kit's callbacks answer.
    static int mdioRead22(const RegisterHandle &master, uint32_t phy, uint32_t reg, uint16_t &value);
    static int mdioWrite22(const RegisterHandle &master, uint32_t phy, uint32_t reg, uint16_t value);

    // Resets component n of the component window and waits (1 ms steps, 128 reads) for it to end.
    static bool resetComponent(const RegisterHandle &components, uint32_t n);
};

} // namespace Hardware

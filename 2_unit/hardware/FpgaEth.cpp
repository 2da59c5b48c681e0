#include "hardware/FpgaEth.h"

#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <mutex>

namespace Hardware {

namespace {

// eth_mac 0x7C is changed by the link-state thread (speed) and the engine thread (the other bits).
std::mutex ethMacControlLock;

// Reads the register, replaces the bits of mask with bits, writes it back; nothing is written
// when the read fails (a word of zeros would clear the other bits).
bool updateEthBits(const RegisterHandle &handle, uint32_t offset, uint32_t mask, uint32_t bits)
{
    uint32_t value = 0;
    if (!handle.read(offset, value))
        return false;
    return handle.write(offset, (value & ~mask) | (bits & mask));
}

bool setEthBit(const RegisterHandle &handle, uint32_t offset, uint32_t bit, bool on)
{
    return updateEthBits(handle, offset, bit, on ? bit : 0);
}

bool setMacControlBit(const RegisterHandle &mac, uint32_t bit, bool on)
{
    std::lock_guard<std::mutex> lock(ethMacControlLock);
    return setEthBit(mac, FpgaEth::MacControlRegister, bit, on);
}

bool readEth64(const RegisterHandle &handle, uint32_t offset, uint64_t &value)
{
    uint32_t low = 0, high = 0;
    if (!handle.read(offset, low) || !handle.read(offset + 4, high))
        return false;
    value = uint64_t(high) << 32 | low;
    return true;
}

// Waits for the busy bit to clear, bounded. The bound is the bus's time, so a thread that is
// descheduled past it still reads the bit a few times before it gives up.
bool waitMdioBusyClear(const RegisterHandle &master)
{
    constexpr int minimumPolls = 16;
    const uint64_t start = monotonicMs();
    for (int polls = 1;; ++polls) {
        uint32_t status = 0;
        if (!master.read(0x0, status))
            return false;
        if (!(status & FpgaEth::MdioGo))
            return true;
        if (polls >= minimumPolls && monotonicMs() - start >= FpgaEth::MdioWaitMs) {
            debugPrintf("Error: MDIO master still busy after %u ms\n", unsigned(FpgaEth::MdioWaitMs));
            return false;
        }
        yieldThread();
    }
}

} // namespace

bool FpgaEth::setMacSpeed10g(const RegisterHandle &mac, bool tenGig)
{
    return setMacControlBit(mac, MacMode1g, !tenGig);
}

bool FpgaEth::setMacForceGood(const RegisterHandle &mac, bool on)
{
    return setMacControlBit(mac, MacForceGood, on);
}

bool FpgaEth::setMacRxUseStatus(const RegisterHandle &mac, bool on)
{
    return setMacControlBit(mac, MacRxUseStatus, on);
}

bool FpgaEth::readMacCounters(const RegisterHandle &mac, MacCounters &counters)
{
    MacCounters read;
    const bool ok = readEth64(mac, 0x08, read.rx_start) && readEth64(mac, 0x10, read.rx_err) &&
        readEth64(mac, 0x18, read.rx_term) && readEth64(mac, 0x20, read.tx_start) &&
        readEth64(mac, 0x28, read.tx_err) && readEth64(mac, 0x30, read.tx_term) && mac.read(0x38, read.lf_local) &&
        mac.read(0x3C, read.lf_remote) && mac.read(0x78, read.lf_linkintr) && readEth64(mac, 0x40, read.dbg_rx0) &&
        readEth64(mac, 0x50, read.dbg_rx1) && readEth64(mac, 0x60, read.dbg_rx2) &&
        readEth64(mac, 0x70, read.dbg_rx3) && readEth64(mac, 0x48, read.dbg_tx0) &&
        readEth64(mac, 0x58, read.dbg_tx1) && readEth64(mac, 0x68, read.dbg_tx2) && mac.read(0x00, read.lockStatus) &&
        mac.read(0x04, read.macStatus);
    if (ok)
        counters = read;
    return ok;
}

bool FpgaEth::setTaggerTrunkChannel(const RegisterHandle &tagger, uint32_t channel)
{
    if (channel > 7)
        return false;
    // Earlier channel bits stay: the channel is ORed in.
    uint32_t value = 0;
    if (!tagger.read(0x0, value))
        return false;
    return tagger.write(0x0, value | channel << 4 | 1u << 2);
}

bool FpgaEth::setTaggerInsert8021q(const RegisterHandle &tagger, bool on)
{
    return setEthBit(tagger, 0x0, 1u << 1, on);
}

bool FpgaEth::setTaggerTags(const RegisterHandle &tagger, uint16_t value)
{
    return tagger.write(0x4, value);
}

bool FpgaEth::setInspectorExpectedTag(const RegisterHandle &inspector, uint32_t type)
{
    debugPrintf("set expected tag type %d\n", int(type));
    return updateEthBits(inspector, 0x0, 0x3, type);
}

bool FpgaEth::setInspectorDiscardUnexpected(const RegisterHandle &inspector, bool on)
{
    return setEthBit(inspector, 0x0, 1u << 2, on);
}

bool FpgaEth::setInspectorZorvinOnly(const RegisterHandle &inspector, bool on)
{
    return setEthBit(inspector, 0x0, 1u << 3, on);
}

bool FpgaEth::setStrip8021ad(const RegisterHandle &stripper, bool on)
{
    return setEthBit(stripper, 0x0, 1u << 0, on);
}

bool FpgaEth::setStrip8021q(const RegisterHandle &stripper, bool on)
{
    debugPrintf("set strip 802.1Q tags %s\n", on ? "yes" : "no");
    return setEthBit(stripper, 0x0, 1u << 1, on);
}

bool FpgaEth::setStripTrunkTag(const RegisterHandle &stripper, bool on)
{
    return setEthBit(stripper, 0x0, 1u << 2, on);
}

bool FpgaEth::setTxbufTagMap(const RegisterHandle &txbuf, uint32_t t0, uint32_t t1, uint32_t t2, uint32_t t3)
{
    if (t0 > 15 || t1 > 15 || t2 > 15 || t3 > 15)
        return false;
    return updateEthBits(txbuf, 0x0, 0xFFFF0000, (t0 | t1 << 4 | t2 << 8 | t3 << 12) << 16);
}

bool FpgaEth::setTxbufTag(const RegisterHandle &txbuf, uint32_t reader, uint32_t tag)
{
    if (reader > 3 || tag > 15)
        return false;
    const uint32_t shift = 16 + 4 * reader;
    return updateEthBits(txbuf, 0x0, 0xFu << shift, tag << shift);
}

bool FpgaEth::setTxbufSources(const RegisterHandle &txbuf, uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3)
{
    if (s0 > 3 || s1 > 3 || s2 > 3 || s3 > 3)
        return false;
    return updateEthBits(txbuf, 0x0, 0xFF00, (s0 | s1 << 2 | s2 << 4 | s3 << 6) << 8);
}

bool FpgaEth::setTxbufSource(const RegisterHandle &txbuf, uint32_t reader, uint32_t source)
{
    if (reader > 3 || source > 3)
        return false;
    const uint32_t shift = 8 + 2 * reader;
    return updateEthBits(txbuf, 0x0, 0x3u << shift, source << shift);
}

bool FpgaEth::selectMuxInput(const MuxHandle &mux, uint32_t input)
{
    if (input >= mux.inputCount)
        return false;
    return mux.handle.write(0x0, input);
}

uint32_t FpgaEth::muxNextId(const MuxHandle &mux)
{
    uint32_t id = 0;
    return mux.handle.read(0x0, id) ? id : 0;
}

uint32_t FpgaEth::muxCurrentId(const MuxHandle &mux)
{
    uint32_t id = 0;
    return mux.handle.read(0x4, id) ? id : 0;
}

bool FpgaEth::setSnooperEnabled(const RegisterHandle &snooper, bool on)
{
    return setEthBit(snooper, 0x0, 1u << 0, on);
}

bool FpgaEth::readControlBit0(const RegisterHandle &handle)
{
    uint32_t value = 0;
    return handle.read(0x0, value) && (value & 1);
}

bool FpgaEth::mdioWaitIdle(const RegisterHandle &master)
{
    return waitMdioBusyClear(master);
}

bool FpgaEth::mdioRead45(const RegisterHandle &master, uint32_t port, uint32_t device, uint32_t reg, uint16_t &value)
{
    uint32_t data = 0;
    if (!mdioWaitIdle(master) ||
        !master.write(0x0, (reg & 0xFFFF) << 16 | (port & 0x1F) << 11 | (device & 0x1F) << 6 | 7) ||
        !mdioWaitIdle(master) || !master.read(0x4, data))
        return false;
    value = uint16_t(data);
    return true;
}

bool FpgaEth::mdioWrite45(const RegisterHandle &master, uint32_t port, uint32_t device, uint32_t reg, uint16_t value)
{
    return mdioWaitIdle(master) && master.write(0x4, value) &&
        master.write(0x0, (reg & 0xFFFF) << 16 | (port & 0x1F) << 11 | (device & 0x1F) << 6 | 5) &&
        mdioWaitIdle(master);
}

int FpgaEth::mdioRead22(const RegisterHandle &master, uint32_t phy, uint32_t reg, uint16_t &value)
{
    uint32_t data = 0;
    if (!mdioWaitIdle(master) || !master.write(0x0, (reg & 0xFF) << 16 | (phy & 0xFF) << 6 | 3) ||
        !waitMdioBusyClear(master) || !master.read(0x4, data))
        return 1;
    value = uint16_t(data);
    return 0;
}

int FpgaEth::mdioWrite22(const RegisterHandle &master, uint32_t phy, uint32_t reg, uint16_t value)
{
    const bool done = mdioWaitIdle(master) && master.write(0x4, value) &&
        master.write(0x0, (reg & 0xFF) << 16 | (phy & 0xFF) << 6 | 1) && waitMdioBusyClear(master);
    return done ? 0 : 1;
}

bool FpgaEth::resetComponent(const RegisterHandle &components, uint32_t n)
{
    const uint32_t offset = n << 17;
    uint32_t value = 0;
    if (!components.read(offset, value) || !components.write(offset, (value & 0xFFFF) | ComponentReset))
        return false;
    for (int reads = 0; reads < ComponentResetReads; reads++) {
        if (!components.read(offset, value))
            return false;
        if (!(value & ComponentReset))
            return true;
        sleepMs(1);
    }
    debugPrintf("FPGA component %d reset failed to complete\n", int(n));
    return false;
}

} // namespace Hardware

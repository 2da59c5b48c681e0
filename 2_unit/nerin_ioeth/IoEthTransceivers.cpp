// The FPGA transceivers' analog settings, the 88X2222 fiber PHYs and the SFP+ modules behind them.

#include "nerin_ioeth/IoEthTransceivers.h"

#include "hardware/FpgaEth.h"
#include "hardware/RegisterHandle.h"
#include "hardware/SfpIdentity.h"
#include "hardware/UnitSeams.h"
#include "nerin_ioeth/IoEthCommon.h"
#include "vortan_core/Check.h"
#include "vortan_core/Log.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace IoEth {

namespace {

using Hardware::Phy88X2222Device;
using Hardware::Phy88X2222Kit;

// Reads the register, replaces the bits of mask and writes it back; nothing is written when the
// read failed.
void updateXcvrBits(const Hardware::RegisterHandle &window, uint32_t offset, uint32_t mask, uint32_t bits)
{
    uint32_t value = 0;
    if (!window.read(offset, value))
        return;
    // Bits outside mask are dropped, so callers can pass a wider value: 0xFF8 with mask 0xFF
    // stores 0xF8 and leaves the register's other bits alone.
    window.write(offset, (value & ~mask) | (bits & mask));
}

// Each call is a read and a write of its own, so several bits of one register change one after the
// other, in the order of the calls.
void setXcvrBit(const Hardware::RegisterHandle &window, uint32_t offset, unsigned bit, bool on)
{
    updateXcvrBits(window, offset, 1u << bit, on ? 1u << bit : 0);
}

// Sign-magnitude fields of the transmit taps: magnitude bits, then the sign bit.
uint32_t signMagnitude(int value, unsigned magnitudeBits, unsigned signBit)
{
    // A magnitude too large for its field is cut to its low bits, not clamped. With 5 magnitude
    // bits and the sign in bit 6, -12 becomes 0x40 | 0x0C = 0x4C.
    const uint32_t magnitude = uint32_t(std::abs(value)) & ((1u << magnitudeBits) - 1);
    return (value < 0 ? 1u << signBit : 0) | magnitude;
}

// Inverse of signMagnitude: 0x4C with the sign in bit 6 gives -12 again. Bits between the
// magnitude and the sign are ignored, so a whole register value can be passed in.
int fromSignMagnitude(uint32_t field, unsigned magnitudeBits, unsigned signBit)
{
    const int magnitude = int(field & ((1u << magnitudeBits) - 1));
    return (field >> signBit) & 1 ? -magnitude : magnitude;
}

// Builds one row of the Ostrel tables. CTLE stage 0 and equaliser bandwidth 1 are common to all
// rows; the transmit taps and the swing keep their zero defaults because the Ostrel path does not
// write them.
TransceiverSettings ostrelEntry(int dcGain, uint8_t acGain, uint8_t vga, int32_t vgaBandwidth,
                                std::array<int8_t, 11> taps)
{
    TransceiverSettings settings;
    settings.dc_gain = dcGain;
    settings.ac_gain_s4 = acGain;
    settings.vga = vga;
    settings.vga_bw = vgaBandwidth;
    settings.ctle_stage = 0;
    settings.eq_bw_s4 = 1;
    settings.dfe_taps = taps;
    return settings;
}

// Used for card revision 1 only; the row index is the transceiver number. The DFE taps stay empty
// because configureOstrelTransceivers does not write them for this revision.
const std::array<TransceiverSettings, 4> &ostrelFirstRevisionTable()
{
    static const std::array<TransceiverSettings, 4> table{{
        ostrelEntry(4088, 9, 3, 1, {}),
        ostrelEntry(4095, 6, 4, 1, {}),
        ostrelEntry(4088, 10, 3, 1, {}),
        ostrelEntry(4088, 20, 3, 1, {}),
    }};
    return table;
}

// Used for every revision other than 1. Element 0 of a tap list is DFE tap 1, which must not be
// negative because its register field has no sign bit; it is 0 in all four rows.
const std::array<TransceiverSettings, 4> &ostrelTable()
{
    static const std::array<TransceiverSettings, 4> table{{
        ostrelEntry(4088, 11, 4, 3, {0, 0, 3, 0, 1, 0, 1, 1, -1, 2, 0}),
        ostrelEntry(4095, 22, 4, 3, {0, -2, 6, 0, 2, 0, 1, 1, 0, 0, 1}),
        ostrelEntry(4095, 12, 2, 1, {0, -1, 5, 0, 2, 0, 1, 1, 2, -2, 1}),
        ostrelEntry(4095, 15, 4, 3, {0, 0, 4, -1, 3, 0, 1, 0, 1, -1, 1}),
    }};
    return table;
}

// One entry serves all four Brisal transceivers. The lambda fills it once, on the first call.
const TransceiverSettings &brisalEntry()
{
    static const TransceiverSettings entry = [] {
        TransceiverSettings settings;
        settings.dc_gain = 4095;
        settings.ac_gain_s4 = 16;
        settings.vga = 2;
        settings.vga_bw = 0;
        settings.ctle_stage = 0;
        settings.eq_bw_s4 = 0;
        settings.tx_taps = {-12, 0, 0, 0};
        settings.tx_swing = 29;
        return settings;
    }();
    return entry;
}

// Writes fixed control bits, then the CTLE fields, then the DFE taps, one transceiver after the
// other, each through its own short-lived window.
void configureOstrelTransceivers(uint8_t revision)
{
    if (DebugLevel)
        debugPrintf("Ostrel: Configuring transceivers\n");
    // Revision 0 counts as a later revision here, because only the exact value 1 selects the first
    // table.
    const bool first = revision == 1;
    const auto &table = first ? ostrelFirstRevisionTable() : ostrelTable();
    // The mode matters only through the two comparisons below: 11 sets bits 3 and 2 of 0x48C, 0
    // clears both.
    const int mode = first ? 0 : 11;
    for (int k = 0; k < 4; k++) {
        Hardware::RegisterHandle window;
        window.open(TransceiverRegion, transceiverWindowOffset(CardVariant::Ostrel, k), TransceiverWindowBytes);
        setXcvrBit(window, 0x48C, 0, true);
        setXcvrBit(window, 0x48C, 1, !first);
        setXcvrBit(window, 0x48C, 3, mode >= 4);
        setXcvrBit(window, 0x48C, 2, mode >= 8);
        for (unsigned bit = 0; bit <= 4; bit++)
            setXcvrBit(window, 0x520, bit, false);
        setXcvrBit(window, 0x52C, 7, false);
        setXcvrBit(window, 0x56C, 4, true);
        setXcvrBit(window, 0x56C, 0, true);
        setXcvrBit(window, 0x56C, 2, true);
        // Registers 0x580 and 0x59C also hold the VGA and AC gain fields. applyCtleSettings later
        // writes those with masks 0x0E and 0x3E, which leave bit 0 as it is set here.
        for (uint32_t offset : {0x578u, 0x580u, 0x598u, 0x59Cu})
            setXcvrBit(window, offset, 0, true);
        updateXcvrBits(window, 0x58C, 0xE0, 0);
        updateXcvrBits(window, 0x534, 0x07, 0x07);
        setXcvrBit(window, 0x490, 5, true);
        applyCtleSettings(window, table[size_t(k)]);
        // On revision 1 the DFE tap registers keep whatever they held before.
        if (!first) {
            for (int tap = 1; tap <= 11; tap++) {
                // Taps count from 1 and the array from 0, hence tap - 1.
                const DfeTapWrite write = dfeTapWrite(tap, table[size_t(k)].dfe_taps[size_t(tap - 1)]);
                updateXcvrBits(window, write.offset, write.mask, write.value);
            }
        }
        window.close();
    }
}

// Taps and swing limit each other, so each is checked against what the hardware holds at that
// moment: the new taps against the present swing, then the new swing against the taps read back.
// This order keeps a refused combination from being written halfway.
void configureBrisalTransceivers()
{
    if (DebugLevel)
        debugPrintf("Brisal: Configuring transceivers\n");
    const TransceiverSettings &entry = brisalEntry();
    const auto &taps = entry.tx_taps;
    for (int k = 0; k < 4; k++) {
        Hardware::RegisterHandle window;
        window.open(TransceiverRegion, transceiverWindowOffset(CardVariant::Brisal, k), TransceiverWindowBytes);
        applyCtleSettings(window, entry);
        uint32_t swing = 0;
        // The low 5 bits of 0x424 are the swing now in force. With the table's taps {-12, 0, 0, 0}
        // the check passes at every swing from 0 to 31; other taps could be refused at a low
        // swing.
        if (window.read(0x424, swing) && txEqualisationValid(int(swing & 0x1F), taps[0], taps[1], taps[2], taps[3])) {
            // Each mask covers just the magnitude and the sign bit. Here these are bits 0-4 and
            // bit 6, so bit 5 keeps its value.
            updateXcvrBits(window, 0x414, 0x5F, signMagnitude(taps[0], 5, 6));
            updateXcvrBits(window, 0x418, 0x2F, signMagnitude(taps[1], 4, 5));
            updateXcvrBits(window, 0x41C, 0x3F, signMagnitude(taps[2], 5, 5));
            updateXcvrBits(window, 0x420, 0x17, signMagnitude(taps[3], 3, 4));
        }
        // The swing field is 5 bits wide; a larger value would be cut by the mask, so it is not
        // written at all.
        if (entry.tx_swing <= 31) {
            uint32_t firstPost = 0, secondPost = 0, firstPre = 0, secondPre = 0;
            // Reading the taps back, rather than using the table's, makes the check hold even when
            // the tap writes above were skipped. For swing 29 and first post -12 the last rule of
            // txEqualisationValid applies, and 12 <= 25 passes.
            if (window.read(0x414, firstPost) && window.read(0x418, secondPost) && window.read(0x41C, firstPre) &&
                window.read(0x420, secondPre) &&
                txEqualisationValid(entry.tx_swing, fromSignMagnitude(firstPost, 5, 6),
                                    fromSignMagnitude(secondPost, 4, 5), fromSignMagnitude(firstPre, 5, 5),
                                    fromSignMagnitude(secondPre, 3, 4))) {
                updateXcvrBits(window, 0x424, 0x1F, entry.tx_swing);
            }
        }
        window.close();
    }
}

// The 88X2222 PHYs, their MDIO window and what the bring-up learnt of their modules.
struct FiberPhys
{
    std::mutex lock; // the 88X2222 mutex
    Hardware::RegisterHandle mdio;
    // Index 0 is PHY A at MDIO base address 4, index 1 is PHY B at base address 12.
    std::array<Phy88X2222Device, 2> phys{};
    // Indexed by module 0-3. initFiberPhys clears all four before it opens the window, so after a
    // failed open every module reads as not programmed.
    std::array<bool, 4> programmed{};
    // Running sums per module, added to by each dumpFiberStats call.
    std::array<uint64_t, 4> correctedTotals{};
    std::array<uint64_t, 4> uncorrectedTotals{};
    bool totalsStarted = false;
};

// Hands out the shared state without locking. The mutex is not recursive, so code that already
// holds it must use helpers that do not lock, such as readSfpByteLocked.
FiberPhys &fiberPhys()
{
    static FiberPhys state;
    return state;
}

// Does not lock; the caller holds the 88X2222 mutex. A result of 0 counts as success throughout,
// the opposite of the MDIO callbacks given to the kit.
template<typename Call> int callFiberKit(Call call)
{
    return callKit(Hardware::fiberPhyKit(), call);
}

// Takes the full MDIO address, base included. Kit calls take the port relative to the base
// instead, and fiberMdioFor's callbacks add it.
bool fiberMdioRead(uint16_t port, uint16_t device, uint16_t reg, uint16_t &value)
{
    return Hardware::FpgaEth::mdioRead45(fiberPhys().mdio, port, device, reg, value);
}

bool fiberMdioWrite(uint16_t port, uint16_t device, uint16_t reg, uint16_t value)
{
    return Hardware::FpgaEth::mdioWrite45(fiberPhys().mdio, port, device, reg, value);
}

void fiberMdioUpdate(uint16_t port, uint16_t device, uint16_t reg, uint16_t keep, uint16_t set)
{
    mdio45Update(fiberPhys().mdio, port, device, reg, keep, set);
}

// The kit is given MDIO callbacks that add the device's base port address; 1 on success.
Hardware::Phy88X2222Mdio fiberMdioFor(uint16_t base)
{
    Hardware::Phy88X2222Mdio mdio;
    // The base is captured by value because the callbacks live on after this function has
    // returned.
    mdio.read = [base](uint16_t port, uint16_t device, uint16_t reg, uint16_t &value) {
        return fiberMdioRead(uint16_t(base + port), device, reg, value) ? 1 : 0;
    };
    mdio.write = [base](uint16_t port, uint16_t device, uint16_t reg, uint16_t value) {
        return fiberMdioWrite(uint16_t(base + port), device, reg, value) ? 1 : 0;
    };
    return mdio;
}

// The PHY and its port of a fiber id (8-11) or an SFP+ module (0-3).
struct FiberPort
{
    int phy = 0;
    uint16_t port = 0;
};

// Module 3 gives PHY 1, port 2. The range is not checked here, so callers reject anything but 0-3
// first; the result indexes the two-element PHY array.
FiberPort fiberPortOfModule(int module)
{
    return {module / 2, uint16_t(module % 2 ? 2 : 0)};
}

bool moduleAbsent(Phy88X2222Device &phy, uint16_t port)
{
    std::array<uint8_t, 2> status{};
    const int result = callFiberKit([&](Phy88X2222Kit &kit) { return kit.twsiStatus(phy, port, status); });
    // A failed status query counts as an empty cage, so callers do not go on to address a module
    // whose presence is unknown.
    return result != 0 || (status[0] & Hardware::Phy88X2222TwsiNoModule);
}

// A TWSI read of the module; true when it answered.
bool twsiReadByte(Phy88X2222Device &phy, uint16_t port, uint8_t device, uint8_t reg, uint8_t &data)
{
    uint8_t status = 0;
    const Hardware::Phy88X2222TwsiRequest request{device, reg};
    const int result = callFiberKit([&](Phy88X2222Kit &kit) { return kit.twsiRead(phy, port, request, data, status); });
    // Two things can go wrong separately: the kit call itself and the transfer to the module. Both
    // must succeed.
    return result == 0 && status == Hardware::Phy88X2222TwsiSuccess;
}

// The caller holds the 88X2222 mutex.
void readSfpByteLocked(int module, uint8_t reg, uint8_t &out)
{
    if (module < 0 || module > 3)
        return;
    const FiberPort at = fiberPortOfModule(module);
    Phy88X2222Device &phy = fiberPhys().phys[size_t(at.phy)];
    if (moduleAbsent(phy, at.port))
        return;
    // Reading into a local keeps out unchanged when the transfer fails.
    uint8_t data = 0;
    if (twsiReadByte(phy, at.port, Sfp::DiagnosticsDevice, reg, data))
        out = data;
}

// Runs under the mutex held by initFiberPhys and must not lock it again. Results of the kit calls
// are dropped, so one failed step does not stop the rest or fail the bring-up.
void setupFiberPhy(Phy88X2222Device &phy, int index)
{
    const uint16_t base = phy.baseAddress;
    // The three register changes that follow stay between this write and the one that puts 0xB841
    // back to 0.
    fiberMdioWrite(base, 30, 0xB841, 0xE000);
    fiberMdioUpdate(base, 30, 0xB1E7, 0x3FFF, 0);
    fiberMdioUpdate(base, 30, 0xB1E8, 0x80FF, 0x2000);
    fiberMdioWrite(base, 30, 0xB181, 0x2300);
    fiberMdioWrite(base, 30, 0xB841, 0x0000);
    for (uint16_t port : {0, 2})
        callFiberKit([&](Phy88X2222Kit &kit) { return kit.setPortMode10g(phy, port); });
    fiberMdioWrite(base, 1, 0x8000, 0);
    fiberMdioWrite(uint16_t(base + 2), 1, 0x8000, 0);
    fiberMdioWrite(base, 31, 0xF402, 0x0200);
    // The reset covers all four port addresses, although only ports 0 and 2 serve SFP+ cages. It
    // comes after the 10G mode is chosen and before calibration is polled.
    for (uint16_t port = 0; port < 4; port++)
        callFiberKit([&](Phy88X2222Kit &kit) { return kit.softwareReset(phy, port); });

    // The SERDES calibration shows in bit 6 of both lanes' status while it runs.
    bool calibrating = true;
    // At most ten polls of 100 microseconds, so about 1 ms in all. The sleep follows the reads, so
    // even a finished calibration costs one wait. Running out of polls is logged and the set-up
    // goes on.
    for (int attempt = 0; attempt < 10 && calibrating; attempt++) {
        uint16_t host = 0, line = 0;
        fiberMdioRead(base, 30, 0xB110, host);
        fiberMdioRead(base, 30, 0xB510, line);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        calibrating = (host | line) & 0x40;
    }
    if (calibrating)
        debugPrintf("88X2222: SERDES calibration never became valid\n");

    struct TapRow
    {
        uint8_t hostMain, hostPost, lineMain, linePost;
    };
    // Indexed by PHY, then by p, where p = 1 means port 2. PHY B port 0 therefore takes {28, 0,
    // 22, 0}: main 28 and post 0 on the host side, main 22 and post 0 on the line side.
    static const TapRow taps[2][2] = {{{27, 1, 20, 1}, {24, 0, 21, 0}}, {{28, 0, 22, 0}, {25, 0, 22, 0}}};
    using Hardware::Phy88X2222Side;
    for (int p = 0; p < 2; p++) {
        const TapRow &row = taps[index][p];
        callFiberKit([&](Phy88X2222Kit &kit) {
            return kit.setTransmitTaps(phy, uint16_t(2 * p), Phy88X2222Side::Host, {0, row.hostMain, row.hostPost});
        });
    }
    for (int p = 0; p < 2; p++) {
        const TapRow &row = taps[index][p];
        callFiberKit([&](Phy88X2222Kit &kit) {
            return kit.setTransmitTaps(phy, uint16_t(2 * p), Phy88X2222Side::Line, {0, row.lineMain, row.linePost});
        });
    }
    callFiberKit([&](Phy88X2222Kit &kit) { return kit.configureLanes(phy, {{8, 0, 10, 0}}, {{0, 0, 0, 0}}); });

    for (uint16_t reg : {uint16_t(0xF012), uint16_t(0xF015)}) {
        // One bit is cleared per register: bit 8 of 0xF012 and bit 15 of 0xF015.
        const uint16_t clear = reg == 0xF012 ? 0x0100 : 0x8000;
        uint16_t value = 0;
        // Port 0's value, with the bit cleared, goes to both ports, so port 2 takes over port 0's
        // other bits too. If the read fails, neither port is written.
        if (fiberMdioRead(base, 31, reg, value)) {
            fiberMdioWrite(base, 31, reg, uint16_t(value & ~clear));
            fiberMdioWrite(uint16_t(base + 2), 31, reg, uint16_t(value & ~clear));
        }
    }
    for (uint16_t port : {0, 2}) {
        for (const Hardware::Phy88X2222Led &led :
             {Hardware::Phy88X2222Led{0, {1, 6, 0, 1}}, Hardware::Phy88X2222Led{1, {0, 6, 0, 1}},
              Hardware::Phy88X2222Led{3, {1, 6, 0, 1}}})
            callFiberKit([&](Phy88X2222Kit &kit) { return kit.configureLed(phy, port, led); });
    }
    // Sets the modules' programmed flags. In the power calls that end the set-up, true means power
    // down, as in setFiberXfiPower.
    checkSfpModule(phy, index, 0);
    checkSfpModule(phy, index, 2);
    // The link-state thread powers a port up when its fiber is the channel's active medium.
    for (uint16_t port : {0, 2})
        callFiberKit([&](Phy88X2222Kit &kit) { return kit.setXfiPower(phy, port, true); });
}

} // namespace

uint64_t transceiverWindowOffset(CardVariant variant, int k)
{
    // The four windows of a variant lie end to end: Ostrel's k = 2 is at 0x2000, Brisal's k = 3 at
    // 0x1008000 + 0x3000 = 0x100B000.
    return (variant == CardVariant::Brisal ? 0x1008000 : 0) + uint64_t(k) * 0x1000;
}

void applyCtleSettings(const Hardware::RegisterHandle &window, const TransceiverSettings &ctle)
{
    // The stage is not shifted: the field is bit 3, so a set stage is passed as 8, and a value of
    // 1 would be masked away.
    updateXcvrBits(window, 0x46C, 0x08, ctle.ctle_stage);
    // The 12-bit gain is split over two registers: 4088 = 0xFF8 puts 0xF here and 0xF8 in 0x468.
    updateXcvrBits(window, 0x470, 0x0F, uint32_t(ctle.dc_gain) >> 8);
    updateXcvrBits(window, 0x468, 0xFF, uint32_t(ctle.dc_gain));
    // The field below could hold up to 31, so the mask would not stop a gain of 29-31; this check
    // does.
    VORTAN_FATAL_CHECK(ctle.ac_gain_s4 <= 28);
    updateXcvrBits(window, 0x59C, 0x3E, uint32_t(ctle.ac_gain_s4) << 1);
    // Register 0x47C is shared: the equaliser bandwidth is bits 4-5 and the VGA bandwidth bits
    // 6-7, so each write must keep the other's field.
    updateXcvrBits(window, 0x47C, 0x30, uint32_t(ctle.eq_bw_s4) << 4);
    updateXcvrBits(window, 0x47C, 0xC0, uint32_t(ctle.vga_bw) << 6);
    updateXcvrBits(window, 0x580, 0x0E, uint32_t(ctle.vga) << 1);
}

// The limits depend on the swing: the larger it is, the more taps may be used. Signs are removed
// first, so -12 and 12 are judged alike.
bool txEqualisationValid(int swing, int firstPost, int secondPost, int firstPre, int secondPre)
{
    const int p1 = std::abs(firstPost), p2 = std::abs(secondPost), q1 = std::abs(firstPre), q2 = std::abs(secondPre);
    const int v = swing;
    // Up to swing 11 the taps are not limited at all, not even to the width of their fields.
    if (v <= 11)
        return true;
    // Swings 12-18 allow no second taps. At 12 the first post tap may reach 13 and the first pre
    // tap 9.
    if (v <= 18)
        return q2 == 0 && p2 == 0 && p1 <= v + 1 && q1 < v - 2;
    if (v == 19)
        return q2 == 0 && p2 == 0 && p1 <= v + 1 && q1 <= 16;
    // From 20 on a second post tap is allowed, growing with the swing: up to 1 at 20 and up to 4
    // at 23. The second pre tap must still be 0.
    if (v <= 23)
        return q2 == 0 && p2 < v - 18 && p1 <= v + 1 && q1 <= 16;
    // From 24 on the second pre tap follows the same pattern, starting at 0. At 29 the second post
    // tap may reach 10 and the second pre tap 5.
    return q1 <= 16 && p1 <= 25 && p2 < v - 18 && q2 < v - 23;
}

// Only computes the write, so the caller must apply it with updateXcvrBits and the returned mask.
// Field width and sign position vary with the tap, and too large a magnitude is cut to its field.
DfeTapWrite dfeTapWrite(int tap, int value)
{
    const int index = tap + 29;
    const uint32_t magnitude = uint32_t(std::abs(value));
    const uint32_t sign = value < 0 ? 1 : 0;
    DfeTapWrite write;
    // Tap registers are 4 bytes apart with one gap: tap 1 is at 0x53C, tap 7 at 0x554, tap 8 at
    // 0x55C and tap 11 at 0x568. Offset 0x558 is skipped.
    write.offset = uint32_t(index >= 37 ? 0x4C8 + 4 * index : 0x4C4 + 4 * index);
    if (index == 30) {
        // Tap 1 has a magnitude only, so a negative value would lose its sign.
        write.value = magnitude & 0x7F;
        write.mask = 0x7F;
    } else if (index <= 32) {
        // Taps 2 and 3 have 7 magnitude bits and the sign in bit 7: -2 becomes 0x82.
        write.value = sign << 7 | (magnitude & 0x7F);
        write.mask = 0xFF;
    } else if (index <= 34) {
        // Taps 4 and 5 have 6 magnitude bits and the sign in bit 6: -1 becomes 0x41.
        write.value = sign << 6 | (magnitude & 0x3F);
        write.mask = 0x7F;
    } else if (index <= 36) {
        // Taps 6 and 7 have the narrowest field: magnitudes up to 31, with the sign in bit 5.
        write.value = sign << 5 | (magnitude & 0x1F);
        write.mask = 0x3F;
    } else {
        // Taps 8-11 have the same layout as taps 4 and 5.
        write.value = sign << 6 | (magnitude & 0x3F);
        write.mask = 0x7F;
    }
    return write;
}

void configureTransceivers(uint8_t revision, CardVariant variant)
{
    // The revision matters to the Ostrel card only.
    if (variant == CardVariant::Brisal)
        configureBrisalTransceivers();
    else
        configureOstrelTransceivers(revision);
}

bool initFiberPhys()
{
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    if (DebugLevel)
        debugPrintf("88X2222: Initialising 88X2222\n");
    // Closing the window and clearing the flags first lets the set-up be run again without keeping
    // results from the earlier run.
    state.mdio.close();
    state.programmed = {};
    if (!state.mdio.open(Hardware::FpgaEth::Region, Hardware::FpgaEth::FiberMdioOffset,
                         Hardware::FpgaEth::PhyMdioBytes)) {
        if (DebugLevel)
            debugPrintf("88X2222: Failed to initialise 88X2222 MDIO handle\n");
        return false;
    }
    // With port offsets 0-3 the PHYs take MDIO addresses 4-7 and 12-15.
    static const uint16_t bases[2] = {4, 12};
    static const char *const messages[2] = {"88X2222: Loading 88X2222 driver PHY A %s device id 0x%x\n",
                                            "88X2222: Loading 88X2222 driver PHY B %s device id 0x%x\n"};
    for (int index = 0; index < 2; index++) {
        Phy88X2222Device &phy = state.phys[size_t(index)];
        // The kit gets a fresh device, with nothing left from an earlier load.
        phy = Phy88X2222Device();
        const int result = callFiberKit(
            [&](Phy88X2222Kit &kit) { return kit.loadDriver(phy, bases[index], 1, fiberMdioFor(bases[index])); });
        if (DebugLevel)
            debugPrintf(messages[index], result == 0 ? "succeded" : "failed", unsigned(phy.deviceId));
        // A failure of PHY A leaves PHY B unloaded; a failure of PHY B leaves PHY A set up. The
        // MDIO window stays open in both cases until closeFiberPhys or the next call.
        if (result != 0)
            return false;
        setupFiberPhy(phy, index);
    }
    return true;
}

// Takes no lock although it uses the PHY and writes the shared flags: the caller must hold the
// 88X2222 mutex, as initFiberPhys does.
void checkSfpModule(Hardware::Phy88X2222Device &phy, int phyIndex, uint16_t port)
{
    if (moduleAbsent(phy, port)) {
        if (DebugLevel)
            debugPrintf("88X2222: No SFP+ in port %d\n", port);
        return;
    }
    // The identifier is only logged; the marker alone decides the programmed flag.
    uint8_t identifier = 0;
    const bool answered = twsiReadByte(phy, port, Sfp::IdentityDevice, Sfp::IdentifierRegister, identifier);
    if (DebugLevel)
        debugPrintf("88X2222: Found SFP+ in port %d, comms %s (0x%x) type %s (0x%x)\n", port,
                    answered ? "ok" : "failed", answered ? 1u : 0u, identifier == Sfp::IdentifierSfp ? "ok" : "failed",
                    unsigned(identifier));
    // A byte that cannot be read stays 0 and is compared as such, so a failing module normally
    // ends in the warning.
    char bytes[4] = {};
    for (int i = 0; i < 4; i++) {
        uint8_t data = 0;
        if (twsiReadByte(phy, port, Sfp::DiagnosticsDevice, uint8_t(Sfp::UserDataRegister + i), data))
            bytes[i] = char(data);
    }
    if (std::memcmp(bytes, Sfp::ProgrammedMarker, 4) == 0) {
        // The inverse of fiberPortOfModule: PHY index 1, port 2 gives 1 + 2 = module 3.
        fiberPhys().programmed[size_t(port / 2 + 2 * phyIndex)] = true;
        return;
    }
    debugPrintf("#################################\n");
    debugPrintf("WARNING: SFP+ user data not set. Expected [%.*s] got [%.*s]\n", 4, Sfp::ProgrammedMarker, 4, bytes);
    debugPrintf("WARNING: Unprogrammed SFP+ modules may not function correctly\n");
    debugPrintf("#################################\n");
}

bool sfpProgrammed(int module)
{
    if (module < 0 || module > 3)
        return false;
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    return state.programmed[size_t(module)];
}

void readSfpByte(int module, uint8_t reg, uint8_t &out)
{
    std::lock_guard<std::mutex> lock(fiberPhys().lock);
    readSfpByteLocked(module, reg, out);
}

uint8_t readSfpTemperature(int module)
{
    if (module < 0 || module > 3)
        return 0;
    std::lock_guard<std::mutex> lock(fiberPhys().lock);
    // Both start at 0 and stay so when the module does not answer, so a result of 0 can also be a
    // real reading of 0 degrees.
    uint8_t whole = 0, fraction = 0;
    readSfpByteLocked(module, Sfp::TemperatureRegister, whole);
    readSfpByteLocked(module, Sfp::TemperatureRegister + 1, fraction);
    return whole;
}

void setFiberXfiPower(int fiberId, bool powerDown)
{
    if (fiberId < FirstFiberPort || fiberId >= FirstFiberPort + ChannelCount)
        return;
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    // For example, id 10 is module 2, which is PHY B port 0.
    const FiberPort at = fiberPortOfModule(fiberId - FirstFiberPort);
    if (DebugLevel)
        debugPrintf("88X2222: Setting port %s XFI power %s\n", qPrintable(portName(fiberId)),
                    powerDown ? "down" : "up");
    callFiberKit([&](Phy88X2222Kit &kit) { return kit.setXfiPower(state.phys[size_t(at.phy)], at.port, powerDown); });
}

int fiberLinkState(int fiberId)
{
    if (fiberId < FirstFiberPort || fiberId >= FirstFiberPort + ChannelCount)
        return 0;
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    const FiberPort at = fiberPortOfModule(fiberId - FirstFiberPort);
    std::array<uint16_t, 4> flags{};
    if (callFiberKit([&](Phy88X2222Kit &kit) { return kit.linkStatus(state.phys[size_t(at.phy)], at.port, flags); }) !=
        0)
        return 0;
    // Linked means that all four flags are exactly 1. Any other value, like a failed query above,
    // counts as no link.
    for (uint16_t flag : flags) {
        if (flag != 1)
            return 0;
    }
    return 2;
}

void dumpFiberStats(int fiberId)
{
    if (fiberId < FirstFiberPort || fiberId >= FirstFiberPort + ChannelCount)
        return;
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    const int module = fiberId - FirstFiberPort;
    const FiberPort at = fiberPortOfModule(module);
    // Direct MDIO reads need the full address: for module 3 it is 12 + 2 = 14.
    const uint16_t port = uint16_t(state.phys[size_t(at.phy)].baseAddress + at.port);
    debugPrintf("%s stats:\n", qPrintable(portName(fiberId)));
    // The totals are zeroed once, at the first dump for any port. They then keep growing, even
    // across closeFiberPhys and a new set-up.
    if (!state.totalsStarted) {
        state.correctedTotals = {};
        state.uncorrectedTotals = {};
        state.totalsStarted = true;
    }
    // Joins a 32-bit count from two registers, low half first: low 16 and high 1 give 65552.
    // Standard FEC block counters clear when read, which is why readings are added to a total
    // instead of replacing it.
    const auto counter = [&](uint16_t lowReg) {
        uint16_t low = 0, high = 0;
        fiberMdioRead(port, 1, lowReg, low);
        fiberMdioRead(port, 1, uint16_t(lowReg + 1), high);
        return uint64_t(low) + uint64_t(high) * 65536;
    };
    state.correctedTotals[size_t(module)] += counter(0x00AC);
    debugPrintf("    10G-R FEC corrected blocks %lu\n",
                static_cast<unsigned long>(state.correctedTotals[size_t(module)]));
    state.uncorrectedTotals[size_t(module)] += counter(0x00AE);
    debugPrintf("    10G-R FEC uncorrected blocks %lu\n",
                static_cast<unsigned long>(state.uncorrectedTotals[size_t(module)]));
    // The module reports power in steps of 0.1 microwatt, high byte first: 0x13 and 0x88 make
    // 5000, which is 0.5 mW. The locked reader is needed because this function already holds the
    // mutex; a missing module shows as 0.
    const auto power = [&](uint8_t reg) {
        uint8_t high = 0, low = 0;
        readSfpByteLocked(module, reg, high);
        readSfpByteLocked(module, uint8_t(reg + 1), low);
        return double(uint16_t(high << 8 | low)) / 10000.0;
    };
    debugPrintf("    SFP+ TX power %fmW\n", power(Sfp::TxPowerRegister));
    debugPrintf("    SFP+ RX power %fmW\n", power(Sfp::RxPowerRegister));
}

bool sfpTwsiRead(int fiberId, uint8_t deviceAddress, uint8_t reg, uint8_t &out)
{
    if (fiberId < FirstFiberPort || fiberId >= FirstFiberPort + ChannelCount)
        return false;
    std::lock_guard<std::mutex> lock(fiberPhys().lock);
    const FiberPort at = fiberPortOfModule(fiberId - FirstFiberPort);
    Phy88X2222Device &phy = fiberPhys().phys[size_t(at.phy)];
    if (moduleAbsent(phy, at.port))
        return false;
    // The kit takes the 7-bit address, so the shift drops the read/write bit: 0xA2 becomes 0x51.
    return twsiReadByte(phy, at.port, uint8_t(deviceAddress >> 1), reg, out);
}

bool sfpTwsiWrite(int fiberId, uint8_t deviceAddress, uint8_t reg, uint8_t value)
{
    if (fiberId < FirstFiberPort || fiberId >= FirstFiberPort + ChannelCount)
        return false;
    std::lock_guard<std::mutex> lock(fiberPhys().lock);
    const FiberPort at = fiberPortOfModule(fiberId - FirstFiberPort);
    Phy88X2222Device &phy = fiberPhys().phys[size_t(at.phy)];
    if (moduleAbsent(phy, at.port))
        return false;
    uint8_t status = 0;
    const Hardware::Phy88X2222TwsiRequest request{uint8_t(deviceAddress >> 1), reg};
    const int result =
        callFiberKit([&](Phy88X2222Kit &kit) { return kit.twsiWrite(phy, at.port, request, value, status); });
    debugPrintf("mgdTWSIWrite res 0x%x status 0x%x\n", unsigned(result), unsigned(status));
    uint8_t readBack = 0;
    // The read-back is for the log only: a different value does not make the function return
    // false. The request's address is already shifted, so it is passed on unchanged.
    twsiReadByte(phy, at.port, request.deviceAddress, reg, readBack);
    debugPrintf("mgdTWSIWrite 0x%x read back 0x%x\n", unsigned(value), unsigned(readBack));
    return result == 0 && status == Hardware::Phy88X2222TwsiSuccess;
}

void closeFiberPhys()
{
    FiberPhys &state = fiberPhys();
    std::lock_guard<std::mutex> lock(state.lock);
    state.mdio.close();
    // The devices are dropped with the window, so initFiberPhys must run before the PHYs are used
    // again. The programmed flags and the FEC totals are kept.
    state.phys = {};
}

} // namespace IoEth

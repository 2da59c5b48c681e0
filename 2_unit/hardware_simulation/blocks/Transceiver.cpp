/*
 * Simulates a transceiver channel's receiver diagnostics as a register block: a write stores its
 * value and may start an action, and a read returns the stored value or works one out from the
 * results a test has set. Bus requests and eye counts load a countdown that later status reads use
 * up, so polling, not elapsed time, finishes them. A count uses the phase, offset and mode already
 * stored, so the host must write those before it raises the strobe. One mutex guards this state;
 * the private helpers run with it already held by read or write and must not take it again.
 */
#include "hardware_simulation/blocks/Transceiver.h"

#include "hardware_simulation/Board.h"

#include <algorithm>
#include <memory>

namespace Simulation {

namespace {

constexpr uint64_t BusRequest = 0x000;
constexpr uint64_t TapReadbackSelect = 0x4C0;
constexpr uint64_t OdiVertical = 0x50C;
constexpr uint64_t OdiSetup = 0x510;
constexpr uint64_t OdiPhase = 0x514;
constexpr uint64_t TestBusSelect = 0x530;
constexpr uint64_t ManualTap1 = 0x53C;
constexpr uint64_t ManualTap8 = 0x55C;
constexpr uint64_t AdaptHold = 0x56C;
constexpr uint64_t OdiStrobe = 0x5A4;
constexpr uint64_t ReadbackSelect = 0x5C4;
constexpr uint64_t DfeReadback = 0x5D8;
constexpr uint64_t TestBus = 0x5DC;
constexpr uint64_t BusStatus = 0xA04;

// The instrument's phase codes in the order of their phase steps across the unit interval.
constexpr uint8_t kScanOrder[128] = {
    113, 112, 115, 114, 119, 118, 117, 116, 125, 124, 127, 126, 123, 122, 121, 120, 105, 104, 107, 106, 111, 110,
    109, 108, 101, 100, 103, 102, 99,  98,  97,  96,  64,  65,  66,  67,  70,  71,  68,  69,  76,  77,  78,  79,
    74,  75,  72,  73,  88,  89,  90,  91,  94,  95,  92,  93,  84,  85,  86,  87,  82,  83,  80,  81,  17,  16,
    19,  18,  23,  22,  21,  20,  29,  28,  31,  30,  27,  26,  25,  24,  9,   8,   11,  10,  15,  14,  13,  12,
    5,   4,   7,   6,   3,   2,   1,   0,   32,  33,  34,  35,  38,  39,  36,  37,  44,  45,  46,  47,  42,  43,
    40,  41,  56,  57,  58,  59,  62,  63,  60,  61,  52,  53,  54,  55,  50,  51,  48,  49};

// A code's step is its index in the scan order: 113 comes first and gives 0. A code missing from
// the table would give 128, but count masks to 7 bits and the table holds each of those 128 values
// once.
unsigned phaseStepOf(uint32_t code)
{
    return static_cast<unsigned>(std::find(std::begin(kScanOrder), std::end(kScanOrder), code) -
                                 std::begin(kScanOrder));
}

// The taps lie in two separate runs of registers: tap 3 is at 0x53C + 8 = 0x544, tap 9 at 0x55C +
// 4 = 0x560. Tap 0 would wrap the unsigned subtraction, so tapReadback rules it out first.
uint64_t manualTapRegister(unsigned tap)
{
    return tap <= 7 ? ManualTap1 + 4 * (tap - 1) : ManualTap8 + 4 * (tap - 8);
}

} // namespace

void Transceiver::setEye(const Eye &eye)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_eye = eye;
}

void Transceiver::setBusyPolls(int polls)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Takes effect at the next bus request; a countdown under way keeps its length.
    m_busyPolls = polls;
}

void Transceiver::setCountPolls(int polls)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_countPolls = polls;
}

void Transceiver::setAdapted(uint32_t acGainCode, uint32_t vga, uint32_t vref)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_acGainCode = acGainCode;
    m_vga = vga;
    m_vref = vref;
}

void Transceiver::setAdaptedTap(unsigned tap, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // at() throws for a tap above 11. Slot 0 can be set but is not read back, since tapReadback
    // answers 0 for tap 0.
    m_adaptedTaps.at(tap) = value;
}

unsigned Transceiver::counts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_counts;
}

uint32_t Transceiver::testBus() const
{
    switch (m_registers.get(TestBusSelect)) {
    case 27:
        return (m_acGainCode & 0xF) | (m_vga & 0x7) << 4;
    case 28:
        return m_vref & 0x1F;
    case 41:
        // The default count of 40000 bits, 0x9C40, reads as 0x40 here and as 0x9C through select
        // 42.
        return m_bits & 0xFF;
    case 42:
        return m_bits >> 8;
    case 43:
        return m_errors & 0xFF;
    case 44:
        return m_errors >> 8;
    default:
        return 0;
    }
}

uint32_t Transceiver::tapReadback() const
{
    const uint32_t select = (m_registers.get(ReadbackSelect) >> 1) & 0xF;
    unsigned tap = 0;
    bool applied = true;
    if (select == 0xA) {
        tap = m_registers.get(TapReadbackSelect) & 0xF;
        if (tap > 7)
            return 0;
    } else if (select == 0xB) {
        const uint64_t from = m_tapByReadbackSelect ? TapReadbackSelect : TestBusSelect;
        const uint32_t code = m_registers.get(from) & 0x3F;
        if (code < 30 || code > 40)
            return 0;
        // Codes 30 to 40 become taps 1 to 11, which keeps the index inside m_adaptedTaps.
        tap = code - 29;
        applied = m_tapByReadbackSelect;
    } else {
        return 0;
    }
    if (tap < 1)
        return 0;
    // Both bits are required: with 0x1 or 0x4 alone the adapted value is still returned.
    const bool manual = (m_registers.get(AdaptHold) & 0x5) == 0x5;
    return applied && manual ? m_registers.get(manualTapRegister(tap)) : m_adaptedTaps[tap];
}

void Transceiver::count()
{
    const unsigned step = phaseStepOf(m_registers.get(OdiPhase) & 0x7F);
    const uint32_t vertical = m_registers.get(OdiVertical) & 0xFC;
    const bool upper = m_registers.get(OdiSetup) & (1u << 2);
    // Bits 2-6 are the distance from the eye's centre line (bit 7 the direction); the half bit
    // chooses the comparator above or below it.
    (void)upper;
    const unsigned row = (vertical & 0x7C) >> 2;
    // The interval is half open, so with the default eye step 39 is one step outside, 40 and 87
    // are inside, and 88 is again one step outside. Rows work alike: offset 0xD0 is row 20, a
    // distance of 1, and together with step 39 gives 2 x 1000 errors.
    const unsigned horizontal =
        step < m_eye.openFrom ? m_eye.openFrom - step : (step >= m_eye.openTo ? step - m_eye.openTo + 1 : 0);
    const unsigned verticalDistance = row >= m_eye.openRows ? row - m_eye.openRows + 1 : 0;
    const uint64_t errors = uint64_t(horizontal + verticalDistance) * m_eye.errorsPerStep;
    // Limits the count instead of letting it wrap in 16 bits; the product is formed in 64 bits so
    // that it cannot overflow before the limit applies.
    m_errors = static_cast<uint16_t>(std::min<uint64_t>(errors, 0xFFFF));
    m_bits = m_eye.bitsPerCount;
    m_countLeft = m_countPolls;
    m_countTaken = true;
    m_counts++;
}

uint32_t Transceiver::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == BusStatus) {
        if (m_busyLeft > 0) {
            m_busyLeft--;
            return 1u << 2;
        }
        return 0;
    }
    if (offset == TestBus) {
        if (m_registers.get(TestBusSelect) == 45) {
            if (!m_countTaken)
                return 0;
            if (m_countLeft > 0) {
                m_countLeft--;
                return 0;
            }
            // Stays ready on further reads until another count reloads the countdown.
            return 1u << 1;
        }
        return testBus();
    }
    if (offset == DfeReadback)
        return tapReadback();
    return m_registers.get(offset);
}

void Transceiver::write(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset == BusStatus || offset == TestBus || offset == DfeReadback)
        return;
    // Taken before the store, since a count needs the strobe's change from 0 to 1; writing 1 twice
    // counts once.
    const uint32_t before = m_registers.get(offset);
    m_registers.set(offset, value);
    if (offset == BusRequest && value == 2)
        m_busyLeft = m_busyPolls;
    if (offset == TapReadbackSelect)
        m_tapByReadbackSelect = true;
    // Other selects, such as 45 for the status, leave the source of the tap code as it was.
    if (offset == TestBusSelect && value >= 30 && value <= 40)
        m_tapByReadbackSelect = false;
    const bool measuring = (m_registers.get(OdiVertical) & 0x3) == 2;
    if (offset == OdiStrobe && measuring && !(before & 1) && (value & 1))
        count();
}

void attachTransceivers(Board &board)
{
    for (unsigned channel = 0; channel < Transceiver::Channels; channel++)
        board.attach(Transceiver::Bar, channel * Transceiver::Stride, Transceiver::Stride,
                     std::make_shared<Transceiver>());
}

} // namespace Simulation

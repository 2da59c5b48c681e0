/*
 * Drives the panel scheduler by turning each call into a few register accesses, with no copy of
 * the values kept on the host. For a new set of tables the caller first fills the two host
 * buffers, then waitSchedulerReady waits, copies them to the device and announces them in the
 * descriptor tables register. initScheduler has to open the windows and buffers before any of
 * this. The SID functions stand apart and work on a handle that the caller owns.
 */
#include "hardware/FpgaNetwork.h"

#include "os/threads/WaitClock.h"
#include "vortan_core/Log.h"

#include <cmath>

namespace Hardware {

namespace {

constexpr uint32_t fpgaNetworkPageBytes = 4096;

// Rounds up to a multiple of 4096: the 320 bytes of the output table become 4096, while 32768
// stays as it is.
uint32_t wholePages(uint32_t bytes)
{
    return (bytes + fpgaNetworkPageBytes - 1) / fpgaNetworkPageBytes * fpgaNetworkPageBytes;
}

} // namespace

uint32_t FpgaNetwork::overlayPositionEntry(int16_t x, int16_t y)
{
    // The low two bits mark the kind of entry: 0 off, 1 position, 2 colour. The masks keep a
    // negative coordinate's sign bits out of the neighbouring field: x = -1, y = 2 gives 0x10000 |
    // 0x7FFC | 1 = 0x17FFD.
    return (uint32_t(uint16_t(y)) & 0x1FFF) << 15 | (uint32_t(uint16_t(x)) & 0x1FFF) << 2 | 1;
}

uint32_t FpgaNetwork::overlayColourEntry(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) << 18 | uint32_t(green) << 10 | uint32_t(blue) << 2 | 2;
}

FpgaNetwork::~FpgaNetwork()
{
    close();
}

bool FpgaNetwork::initScheduler()
{
    return m_control.open(Region, ControlOffset, ControlBytes) && m_timing.open(Region, TimingOffset, TimingBytes) &&
        m_table.open(Region, TableOffset, TableBytes) && m_descriptors.open(wholePages(DescriptorBufferBytes)) &&
        m_outputTable.open(wholePages(OutputTableBytes));
}

void FpgaNetwork::close()
{
    // Also runs after a partly failed initScheduler and again from the destructor, so closing a
    // handle that is not open has to be harmless.
    m_outputTable.close();
    m_descriptors.close();
    m_table.close();
    m_timing.close();
    m_control.close();
}

bool FpgaNetwork::waitSchedulerReady(uint32_t count, std::chrono::nanoseconds *waited)
{
    uint32_t free = 0;
    const auto began = std::chrono::steady_clock::now();
    const WaitClock &clock = systemWaitClock();
    const uint64_t start = clock.nowMs();
    for (int reads = 1;; ++reads) {
        if (m_control.read(DescriptorTablesRegister, free) && free != 0)
            break;
        // A failed read counts as not ready, whatever it left in the variable.
        free = 0;
        if (busyWaitBoundReached(clock, start, SchedulerReadyWaitMs, reads, SchedulerReadyMinReads))
            break;
    }
    if (waited)
        *waited = std::chrono::steady_clock::now() - began;
    if (free == 0)
        debugPrintf("Wait for scheduler ready timed out\n");
    if (count == 0)
        return m_control.write(DescriptorTablesRegister, 0);
    // A count beyond the buffer would also wrap the transfer size.
    if (count > DescriptorBufferBytes / DescriptorBytes) {
        debugPrintf("Error: %u panel descriptors do not fit the descriptor buffer\n", count);
        return false;
    }
    // The register write comes last, so the device is told of the tables only once both transfers
    // succeeded. A full buffer of 2048 descriptors ends at 0x100008000, exactly where the output
    // table starts.
    return m_descriptors.writeToDevice(count * DescriptorBytes, 0, DescriptorDeviceAddress) &&
        m_outputTable.writeToDevice(OutputTableBytes, 0, OutputTableDeviceAddress) &&
        m_control.write(DescriptorTablesRegister, 1);
}

bool FpgaNetwork::setPortAddress(uint32_t port, uint32_t value)
{
    return m_control.write(PortAddressRegister + 4 * port, value);
}

bool FpgaNetwork::setBitDepth(uint32_t bits)
{
    uint32_t code;
    switch (bits) {
    case 8:
        code = 0;
        break;
    case 10:
        code = 1;
        break;
    case 12:
        code = 2;
        break;
    default:
        return false;
    }
    return m_control.write(BitDepthRegister, code);
}

bool FpgaNetwork::setScaleFactor(double value)
{
    const double scaled = std::round(value * 131072.0); // halves away from zero
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // Converting a double outside the int32 range would be undefined.
    if (!(scaled >= double(INT32_MIN) && scaled <= double(INT32_MAX)))
        return false;
    // Going through int32_t keeps negative values in two's complement: -0.5 becomes -65536,
    // written as 0xFFFF0000.
    return m_control.write(ScaleFactorRegister, uint32_t(int32_t(scaled)));
}

bool FpgaNetwork::setOutputEnabled(bool enabled)
{
    return m_control.write(OutputEnableRegister, enabled ? 1 : 0);
}

bool FpgaNetwork::setPortFlagA(uint32_t port, bool flag)
{
    return m_control.write(PortFlagARegister + 4 * port, flag ? 1 : 0);
}

bool FpgaNetwork::setPortFlagB(uint32_t port, bool flag)
{
    return m_control.write(PortFlagBRegister + 4 * port, flag ? 1 : 0);
}

bool FpgaNetwork::setOverlayEntry(uint32_t index, uint32_t entry)
{
    if (index >= OverlayEntries)
        return false;
    // The mask stops an entry from altering the index: index 3 with entry 2 gives 0x30000002.
    return m_control.write(OverlayRegister, index << 28 | (entry & 0x0FFFFFFF));
}

bool FpgaNetwork::triggerUpdate()
{
    return m_control.write(TriggerRegister, 1);
}

bool FpgaNetwork::setTimingWord(uint32_t value)
{
    return m_timing.write(0x04, value);
}

bool FpgaNetwork::setTimingByte(uint8_t value)
{
    return m_timing.write(0x08, value);
}

bool FpgaNetwork::loadTable(const std::array<uint32_t, TableWords> &words)
{
    for (size_t i = 0; i < words.size(); i++) {
        if (!m_table.write(uint32_t(4 * i), words[i]))
            return false;
    }
    // Reached only when all words went in, so a table cut short by a failed write is not
    // committed.
    return m_table.write(0x7FC, 1);
}

bool FpgaNetwork::setTableByte(uint8_t value)
{
    return m_table.write(0x7F8, value);
}

uint32_t FpgaNetwork::portPeriodMax(uint32_t port) const
{
    uint32_t value = 0;
    // Port 0 reads the offset that setBitDepth writes, so the bit depth cannot be read back there.
    return m_control.read(PortPeriodMaxRegister + 4 * port, value) ? value : 0;
}

int64_t FpgaNetwork::timingNanoseconds() const
{
    uint32_t ticks = 0;
    if (!m_timing.read(0x18, ticks))
        return -1;
    // Widened before multiplying, as a full 32-bit count is about 34 seconds and its nanoseconds
    // overflow 32 bits.
    return int64_t(ticks) * 8; // 125 MHz
}

bool FpgaNetwork::readTimingStatus(uint32_t &a, uint32_t &b, uint32_t &c) const
{
    // Read into locals so that a failure leaves the caller's three values untouched.
    uint32_t first = 0, second = 0, third = 0;
    if (!m_timing.read(0x0C, first) || !m_timing.read(0x10, second) || !m_timing.read(0x14, third))
        return false;
    a = first;
    b = second;
    c = third;
    return true;
}

bool FpgaNetwork::initSidController(RegisterHandle &handle)
{
    return handle.open(Region, SidOffset, SidBytes);
}

bool FpgaNetwork::setSidMode(const RegisterHandle &handle, uint32_t mode)
{
    return handle.write(0x0, mode);
}

uint32_t FpgaNetwork::sidMode(const RegisterHandle &handle)
{
    uint32_t mode = 0;
    return handle.read(0x0, mode) ? mode : 0;
}

uint32_t FpgaNetwork::sidBufferAddress(const RegisterHandle &handle)
{
    uint32_t address = 0;
    return handle.read(0x4, address) ? address : 0;
}

bool FpgaNetwork::sidBufferDone(const RegisterHandle &handle)
{
    return handle.write(0x4, 1);
}

} // namespace Hardware

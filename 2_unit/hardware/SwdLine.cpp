/*
 * Moves bits over the debug line through a kernel device and switches targets and resets through
 * control files. swdOpenTarget must succeed before bits can move, as it selects the target and
 * opens the descriptor that reads, writes and turnarounds share. Each successful bit step is also
 * recorded in the context's queue. Bit steps return their count, the other operations SwdOk, and
 * failures are negative.
 */
#include "hardware/SwdLine.h"

#include "hardware/SwdErrors.h"
#include "nerin_swd/uapi/nerin_swd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Hardware {

// A Linux request number contains its record's size, 6 in 0xC0066FD0 and 2 in 0xC0026FD1, so a
// changed record or packing stops the build here.
static_assert(NERIN_SWD_IOC_TRANSFER == 0xC0066FD0, "bit transfer request");
static_assert(NERIN_SWD_IOC_TURNAROUND == 0xC0026FD1, "turnaround request");
static_assert(sizeof(nerin_swd_transfer) == 6 && sizeof(nerin_swd_turnaround) == 2, "record sizes");

// Opens nothing. The device is kept by reference and must outlive this object, whose destructor
// still calls it.
SwdLine::SwdLine(SwdDevice &device, std::string controlFolder, std::string devicePath)
    : m_device(device), m_controlFolder(std::move(controlFolder)), m_devicePath(std::move(devicePath))
{ }

// Closes the descriptor but leaves the enable files as they are; swdCloseTarget is what
// disconnects the targets.
SwdLine::~SwdLine()
{
    if (m_descriptor >= 0)
        m_device.close(m_descriptor);
}

std::string SwdLine::controlFile(const char *name) const
{
    return m_controlFolder + "/" + name;
}

int SwdLine::writeGpioFile(const std::string &path, const std::string &text)
{
    // Without O_CREAT a missing control file is an error rather than a new plain file.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        std::printf("Failed to open %s\n", path.c_str());
        return SwdErrorDriver;
    }
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    ::close(descriptor);
    // A short write counts as a failure too.
    if (written != static_cast<ssize_t>(text.size())) {
        std::printf("Failed to write to %s\n", path.c_str());
        return SwdErrorDriver;
    }
    return SwdOk;
}

int SwdLine::swdOpenTarget(unsigned target)
{
    if (target > 1)
        return SwdErrorDriver;
    // Kept even when a later step fails; it also picks the read mode and the reset file.
    m_target = static_cast<int>(target);
    // The main file always first, so that the two targets are never both connected by this call.
    if (writeGpioFile(controlFile("main_swd_en"), target == 0 ? "1" : "0") != SwdOk ||
        writeGpioFile(controlFile("hdmi_swd_en"), target == 1 ? "1" : "0") != SwdOk)
        return SwdErrorDriver;
    if (m_descriptor >= 0)
        m_device.close(m_descriptor);
    // A failed open stores a negative descriptor, so the one just closed can't be closed twice.
    m_descriptor = m_device.open(m_devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (m_descriptor < 0) {
        std::printf("Error: failed to open fd %s\n", m_devicePath.c_str());
        return SwdErrorDriver;
    }
    return SwdOk;
}

// Disables both targets whichever was open, and goes on to the descriptor even if a file can't be
// written. m_target is kept, so swdSetReset still works afterwards.
void SwdLine::swdCloseTarget()
{
    writeGpioFile(controlFile("main_swd_en"), "0");
    writeGpioFile(controlFile("hdmi_swd_en"), "0");
    if (m_descriptor >= 0)
        m_device.close(m_descriptor);
    m_descriptor = -1;
}

int SwdLine::swdSetReset(bool hold)
{
    const char *file = m_target == 0 ? "trevok_reset" : m_target == 1 ? "hdmi_kinetis_reset" : nullptr;
    if (!file)
        return SwdErrorDriver;
    return writeGpioFile(controlFile(file), hold ? "1" : "0");
}

void SwdLine::swdClearCommandQueue()
{
    m_context.queue.clear();
    // clear alone keeps the capacity; this asks for the memory back as well.
    m_context.queue.shrink_to_fit();
}

// Callers must have limited bitCount to 1 to 32, since both copies trust it. They round up to
// whole bytes: 3 bits take 1 byte, 9 bits take 2. failure is a printf format with a single %d.
int SwdLine::transfer(uint8_t bitCount, uint8_t mode, uint8_t *data, const char *failure)
{
    nerin_swd_transfer record{};
    record.bit_count = bitCount;
    record.mode = mode;
    std::memcpy(record.data, data, (bitCount + 7u) / 8u);
    const int result = m_device.ioctl(m_descriptor, NERIN_SWD_IOC_TRANSFER, &record);
    if (result < 0) {
        std::printf(failure, result);
        return SwdErrorDriver;
    }
    std::memcpy(data, record.data, (bitCount + 7u) / 8u);
    return bitCount;
}

int SwdLine::swdWriteBits(const uint8_t *data, int bitCount, bool msbFirst)
{
    if (!data)
        return SwdErrorNullPointer;
    // The record holds 32 bits; anything else would copy past it.
    if (msbFirst || bitCount < 1 || bitCount > NERIN_SWD_MAX_BITS)
        return SwdErrorParameter;
    // A local copy is needed because transfer writes the driver's record back into its buffer.
    // Zeroing it also keeps unused bytes out of the queued value.
    uint8_t bytes[4] = {};
    std::memcpy(bytes, data, (bitCount + 7u) / 8u);
    const int result =
        transfer(static_cast<uint8_t>(bitCount), NERIN_SWD_MODE_WRITE, bytes, "ioctl spi_tx failed %d\n");
    if (result >= 0) {
        uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        m_context.queue.push_back({SwdCommand::Kind::Write, static_cast<uint8_t>(bitCount), value});
    }
    return result;
}

int SwdLine::swdReadBits(uint8_t *data, int bitCount, bool msbFirst)
{
    if (!data)
        return SwdErrorNullPointer;
    if (msbFirst || bitCount < 1 || bitCount > NERIN_SWD_MAX_BITS)
        return SwdErrorParameter;
    uint8_t bytes[4] = {};
    const uint8_t mode = m_target == 0 ? NERIN_SWD_MODE_READ_FIRST : NERIN_SWD_MODE_READ_SECOND;
    const int result = transfer(static_cast<uint8_t>(bitCount), mode, bytes, "ioctl spi_rx failed %d\n");
    // data is written just on success, so a failed read leaves the caller's buffer as it was.
    if (result >= 0) {
        std::memcpy(data, bytes, (bitCount + 7u) / 8u);
        uint32_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        m_context.queue.push_back({SwdCommand::Kind::Read, static_cast<uint8_t>(bitCount), value});
    }
    return result;
}

int SwdLine::turnaround(int clockCount, uint8_t direction)
{
    // The record stores the count in one byte, so 256 would wrap to 0. Zero clocks are accepted.
    if (clockCount < 0 || clockCount > 255)
        return SwdErrorParameter;
    nerin_swd_turnaround record{static_cast<uint8_t>(clockCount), direction};
    const int result = m_device.ioctl(m_descriptor, NERIN_SWD_IOC_TURNAROUND, &record);
    if (result < 0) {
        std::printf("ioctl turn failed %d\n", result);
        return SwdErrorDriver;
    }
    m_context.queue.push_back(
        {direction == NERIN_SWD_TAKE_LINE ? SwdCommand::Kind::TurnaroundToWrite : SwdCommand::Kind::TurnaroundToRead,
         static_cast<uint8_t>(clockCount), 0});
    return clockCount;
}

int SwdLine::swdTurnaroundToWrite(int clockCount)
{
    return turnaround(clockCount, NERIN_SWD_TAKE_LINE);
}

int SwdLine::swdTurnaroundToRead(int clockCount)
{
    return turnaround(clockCount, NERIN_SWD_RELEASE_LINE);
}

int SwdLine::swdLogV(const SwdContext *context, int level, const char *format, va_list arguments)
{
    if (!context)
        return SwdErrorNullContext;
    if (level < SwdLogSilent || level > SwdLogPayload)
        return SwdErrorParameter;
    // A message prints when its level is at or below the context's. SwdLogSilent is a valid level
    // for a context, but a message sent with it prints nothing and still returns SwdOk.
    if (level <= context->logLevel && level != SwdLogSilent) {
        std::vprintf(format, arguments);
        std::fflush(stdout);
    }
    return SwdOk;
}

int SwdLine::swdLog(const SwdContext *context, int level, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = swdLogV(context, level, format, arguments);
    va_end(arguments);
    return result;
}

int SwdLine::swdLogLevelInherit(SwdContext *context, int level)
{
    if (!context)
        return SwdErrorNullContext;
    // Checked before storing, so a refused level leaves the context's old one in force.
    if (level < SwdLogSilent || level > SwdLogPayload)
        return SwdErrorParameter;
    context->logLevel = level;
    return SwdOk;
}

} // namespace Hardware

#pragma once
// The serial-wire debug line driver: selects one of the unit's two Kinetis microcontrollers
// (target 0 the coprocessor, target 1 the HDMI microcontroller) through the control files under
// "/run/kinetis_gpios/", drives its reset line, and clocks SWD bits through "/dev/nerin-swd".
// The SWD protocol above it (Swd.h) builds every transaction from these bit steps.
//
// Results follow the SWD layer's error codes (SwdErrors.h): 0 or a count on success, -2 for a
// missing data address, -5 for a bad parameter, -10 for a missing context, -35 for a failed
// control file, device open or device request. Every failure prints one line on standard output;
// nothing is retried here.
//
// Threads: the loader's thread only; nothing is locked.

#include "hardware/SwdDevice.h"

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace Hardware {

// Log levels of the SWD layer, the most silent first.
enum SwdLogLevel : int {
    SwdLogSilent = 0,
    SwdLogError = 1,
    SwdLogWarning = 2,
    SwdLogNormal = 3,
    SwdLogInfo = 4,
    SwdLogDebug = 5,
    SwdLogPayload = 6,
};

// One bit-level step the SWD layer issued, kept until the queue is cleared.
struct SwdCommand
{
    enum class Kind { Write, Read, TurnaroundToWrite, TurnaroundToRead };
    Kind kind = Kind::Write;
    uint8_t bitCount = 0;
    uint32_t data = 0;
};

// The SWD layer's context: its log level and the queue of the steps issued since the last clear.
struct SwdContext
{
    int logLevel = SwdLogSilent;
    std::vector<SwdCommand> queue;
};

class SwdLine
{
public:
    static constexpr const char *defaultControlFolder = "/run/kinetis_gpios";

    // controlFolder holds the four control files; devicePath is the SWD node.
    explicit SwdLine(SwdDevice &device = kernelSwdDevice(), std::string controlFolder = defaultControlFolder,
                     std::string devicePath = "/dev/nerin-swd");
    ~SwdLine();
    SwdLine(const SwdLine &) = delete;
    SwdLine &operator=(const SwdLine &) = delete;

    // Connects the SWD lines to target 0 or 1 (main enable file first) and opens the device.
    int swdOpenTarget(unsigned target);
    // Disconnects both targets and closes the device.
    void swdCloseTarget();
    // Holds (true) or releases the selected target's reset line.
    int swdSetReset(bool hold);
    // Writes text to a control file: 0, or -35.
    static int writeGpioFile(const std::string &path, const std::string &text);
    // Frees the steps queued since the last clear.
    void swdClearCommandQueue();

    // The driver functions of the SWD layer. Data are bytes, least significant first; the bit
    // count is 1 to 32. They return the bit (or clock) count.
    int swdWriteBits(const uint8_t *data, int bitCount, bool msbFirst);
    int swdReadBits(uint8_t *data, int bitCount, bool msbFirst);
    int swdTurnaroundToWrite(int clockCount);
    int swdTurnaroundToRead(int clockCount);
    // Prints the message when level is at or below the context's log level: 0, -10 without a
    // context, -5 for a level above 6.
    static int swdLog(const SwdContext *context, int level, const char *format, ...)
        __attribute__((format(printf, 3, 4)));
    static int swdLogV(const SwdContext *context, int level, const char *format, va_list arguments);
    // Sets the context's log level: 0, -10 without a context, -5 for a level out of range.
    static int swdLogLevelInherit(SwdContext *context, int level);

    SwdContext &context() { return m_context; }
    int selectedTarget() const { return m_target; }
    bool isOpen() const { return m_descriptor >= 0; }

private:
    std::string controlFile(const char *name) const;
    int transfer(uint8_t bitCount, uint8_t mode, uint8_t *data, const char *failure);
    int turnaround(int clockCount, uint8_t direction);

    SwdDevice &m_device;
    const std::string m_controlFolder;
    const std::string m_devicePath;
    int m_descriptor = -1;
    int m_target = 0;
    SwdContext m_context;
};

} // namespace Hardware

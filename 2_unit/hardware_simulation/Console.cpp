/*
 * Stands in for the console with an eventfd that is created on the first open and kept until
 * destruction. Lock and LED calls pass through failure() first and change the recorded state only
 * when it lets them go on.
 */
#include "hardware_simulation/Console.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Simulation {

Console::Console(Faults &faults) : m_faults(faults) { }

Console::~Console()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int Console::openConsole()
{
    if (const int error = m_faults.take("console.open")) {
        errno = error;
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_descriptor < 0)
        m_descriptor = eventfd(0, EFD_CLOEXEC);
    // Callers get a duplicate, so closing theirs leaves the kept descriptor open for later opens.
    return m_descriptor < 0 ? -1 : ::dup(m_descriptor);
}

int Console::failure(const char *point, int descriptor)
{
    // The fault is taken first, so its errno wins over EBADF for a negative descriptor.
    int error = m_faults.take(point);
    if (!error && descriptor < 0)
        error = EBADF;
    errno = error;
    return error ? -1 : 0;
}

int Console::lockSwitching(int descriptor)
{
    if (failure("console.lock", descriptor))
        return -1;
    std::lock_guard<std::mutex> lock(m_lock);
    m_locked = true;
    return 0;
}

int Console::setKeyboardLeds(int descriptor, unsigned long leds)
{
    if (failure("console.leds", descriptor))
        return -1;
    std::lock_guard<std::mutex> lock(m_lock);
    m_leds = long(leds);
    return 0;
}

bool Console::isSwitchingLocked() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_locked;
}

long Console::keyboardLeds() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_leds;
}

} // namespace Simulation

#include "hardware/KernelConsole.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>

namespace Hardware {

int KernelConsole::openConsole()
{
    return ::open(ConsolePath, O_RDWR | O_CLOEXEC);
}

int KernelConsole::lockSwitching(int descriptor)
{
    return ::ioctl(descriptor, VT_LOCKSWITCH, 1);
}

int KernelConsole::setKeyboardLeds(int descriptor, unsigned long leds)
{
    return ::ioctl(descriptor, KDSETLED, leds);
}

} // namespace Hardware

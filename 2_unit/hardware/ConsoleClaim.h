#pragma once
// The unit's console: "/dev/tty0", whose virtual-terminal switching the program locks at start so
// that nobody switches away from its screen, and the keyboard LEDs that the bring-up sets. Results
// as the system calls: a descriptor or 0, else -1 with errno set. Called on the main thread.

namespace Hardware {

class ConsoleClaim
{
public:
    static constexpr const char *ConsolePath = "/dev/tty0";

    virtual ~ConsoleClaim() = default;

    // Opens the console read-write and close-on-exec.
    virtual int openConsole() = 0;
    // VT_LOCKSWITCH on the console's descriptor.
    virtual int lockSwitching(int descriptor) = 0;
    // KDSETLED with the LED bits on a descriptor of a virtual terminal (the bring-up uses 0).
    virtual int setKeyboardLeds(int descriptor, unsigned long leds) = 0;
};

} // namespace Hardware

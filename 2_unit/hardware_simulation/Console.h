#pragma once
// The simulated unit's console: "/dev/tty0" opens as a descriptor of no device (an eventfd), so
// that the program can hold it as it holds the real one; locking its switching and setting the
// keyboard LEDs are recorded. Nothing reaches the host's terminals.
//
// Fault points: "console.open", "console.lock", "console.leds" (the call fails with the errno).
// Threads: any thread may call.

#include "hardware/ConsoleClaim.h"
#include "hardware_simulation/Faults.h"

#include <mutex>

namespace Simulation {

class Console : public Hardware::ConsoleClaim
{
public:
    explicit Console(Faults &faults);
    ~Console() override;

    int openConsole() override;
    int lockSwitching(int descriptor) override;
    int setKeyboardLeds(int descriptor, unsigned long leds) override;

    bool isSwitchingLocked() const;
    // The LED bits last set, or -1.
    long keyboardLeds() const;

private:
    // -1 with errno set when the call fails: an injected fault, or no descriptor.
    int failure(const char *point, int descriptor);

    Faults &m_faults;
    mutable std::mutex m_lock;
    int m_descriptor = -1;
    bool m_locked = false;
    long m_leds = -1;
};

} // namespace Simulation

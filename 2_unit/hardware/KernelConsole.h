#pragma once
// The console claim as the kernel's virtual-terminal requests.

#include "hardware/ConsoleClaim.h"

namespace Hardware {

class KernelConsole : public ConsoleClaim
{
public:
    int openConsole() override;
    int lockSwitching(int descriptor) override;
    int setKeyboardLeds(int descriptor, unsigned long leds) override;
};

} // namespace Hardware

#pragma once
// The base of the blocks that follow the control conventions of the FPGA vendor's video IP suite:
// register 0 control (bit 0 go: the block runs while set), 1 status (bit 0 busy), 2 interrupt
// (non-zero while an event is pending, written 0 to clear), 3 commit or first settings word.
// Opening the window starts the block. Threads: as VideoComponent.

#include "hardware/VideoComponent.h"

namespace Nerin {

class IntelVipSuiteComponent : public VideoComponent
{
public:
    static constexpr unsigned ControlRegister = 0;
    static constexpr unsigned StatusRegister = 1;
    static constexpr unsigned InterruptRegister = 2;
    static constexpr unsigned CommitRegister = 3;
    static constexpr uint32_t GoBit = 1u << 0;
    static constexpr uint32_t BusyBit = 1u << 0;

protected:
    void initialise() override { setGo(true); }
};

} // namespace Nerin

#pragma once
// The video switch in front of the scaler (region 0, 0x4A180, 0x80 bytes): register 4 the source
// of output 0 (0 none, 1 HDMI input, 2 SDI input), register 3 = 1 commits, register 2 turns
// non-zero when the requested switch is done (written 0 to clear). Opening writes the block's
// settings (control 3, register 16 = 3). Threads: the engine thread.

#include "hardware/IntelVipSuiteComponent.h"

namespace Nerin {

class VideoSwitch : public IntelVipSuiteComponent
{
public:
    static constexpr uint64_t Offset = 0x4A180;
    static constexpr uint32_t Bytes = 0x80;
    enum Source : uint32_t { None = 0, Hdmi = 1, Sdi = 2 };

    void route(uint32_t source) const;
    // Whether the last route is done; clears the event.
    bool takeDone() const;

protected:
    void initialise() override;
};

} // namespace Nerin

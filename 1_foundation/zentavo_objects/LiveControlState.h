#pragma once
// Whether live-control frames come in ("misc_state" array 9, object 5): signalPresent stays true
// while frames arrived within the last 25 engine ticks; secondFlag is a further status flag that
// is stored and copied with it. Written by the engine as the copy of an open transaction.

#include "archive/ObjectBase.h"

class LiveControlState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 133; }

    LiveControlState() = default;
    LiveControlState(const LiveControlState &) = default;
    LiveControlState &operator=(const LiveControlState &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool signalPresent = false;
    bool secondFlag = false;
};

#pragma once
// Run-time state of the seam and module adjustment ("misc_state" array 9, object 7): whether the
// adjustment mode is entered, and whether the engine shows the adjustment image. Written as the
// copy of an open transaction.

#include "archive/ObjectBase.h"

class MirelModeState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 139; }

    MirelModeState() = default;
    MirelModeState(const MirelModeState &) = default;
    MirelModeState &operator=(const MirelModeState &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool modeActive = false;
    bool imageActive = false;
};

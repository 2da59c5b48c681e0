#pragma once
// The user's settings of processor redundancy (array 0, object 10): whether it is on, this unit's
// role, which failover modes are enabled and how long (seconds) the partner or its video may be
// missing before a takeover.
//
// Edit it only as the copy of an open transaction.

#include "zentavo_objects/FailoverRole.h"

#include "archive/ObjectBase.h"

#include <array>

class FailoverProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 183; }
    static constexpr size_t ModeCount = 4;

    FailoverProperties() = default;
    FailoverProperties(const FailoverProperties &) = default;
    FailoverProperties &operator=(const FailoverProperties &) = default;

    // No base block at any version. A mode block with fewer than four flags leaves the others at
    // their defaults; flags beyond four are read and dropped.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    bool mode(FailoverMode failoverMode) const { return modes[size_t(failoverMode)]; }
    void setMode(FailoverMode failoverMode, bool enabled) { modes[size_t(failoverMode)] = enabled; }

    bool enabled = false;
    FailoverRole role = FailoverRole::Primary;
    // Indexed by FailoverMode.
    std::array<bool, ModeCount> modes{true, false, true, false};
    quint16 partnerTimeout = 1;
    quint16 partnerVideoTimeout = 1;
};

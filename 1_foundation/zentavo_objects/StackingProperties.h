#pragma once
// The settings of stacking this unit with others, saved with the project (array 0, object 13):
// the unit's role, the stack's id (the last byte of its multicast group), its name and the groups
// of settings it shares. Edit it only as the copy of an open transaction; main thread.

#include "zentavo_objects/StackingTypes.h"

#include "archive/ObjectBase.h"

#include <QString>

class StackingProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 300; }
    // Streams before this version have no stack name; reading them keeps the name.
    static constexpr uint16_t FirstVersionWithName = 429;

    StackingProperties() = default;
    StackingProperties(const StackingProperties &) = default;
    StackingProperties &operator=(const StackingProperties &) = default;

    // No base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The group is taken as 8 bits.
    bool isStackGroupEnabled(int group) const { return containsStackGroup(enabledGroups, group); }
    void setStackGroupEnabled(int group, bool enabled) { setStackGroup(enabledGroups, group, enabled); }

    StackingMode mode = StackingMode::Disabled;
    quint8 stackingId = 0;
    QString stackingName;
    StackGroupSet enabledGroups;
};

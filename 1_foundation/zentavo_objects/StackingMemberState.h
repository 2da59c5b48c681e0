#pragma once
// What a stack member knows of the leader it follows ("misc_state" array 9, object 16): whether
// it joined one, the leader's processor name and serial and its stack name, and the groups the
// leader currently drives. Written by the stacking server as the copy of an open transaction.

#include "zentavo_objects/StackingTypes.h"

#include "archive/ObjectBase.h"

#include <QString>

class StackingMemberState : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 301; }

    StackingMemberState() = default;
    StackingMemberState(const StackingMemberState &) = default;
    StackingMemberState &operator=(const StackingMemberState &) = default;

    // No base block, no version differences.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The group is taken as 8 bits.
    bool hasStackGroup(int group) const { return containsStackGroup(activeGroups, group); }
    void setStackGroupActive(int group, bool active) { setStackGroup(activeGroups, group, active); }

    bool joinedLeader = false;
    QString leaderName;
    QString leaderSerial;
    QString leaderStackingName;
    StackGroupSet activeGroups;
};

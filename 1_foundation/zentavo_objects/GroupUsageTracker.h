#pragma once
// What the presets do with groups (usage_tracker array 11, object 2): the 64 colour-override slots
// (a group holds one while at least one preset, the edit preset included, overrides its colour
// parameters; the panel processor sends the slot number to the group's panels) and, for every
// group that a recorded preset places, the ids of those presets (the edit preset, id 0, never
// counts there).
//
// Stream form (every version): a map block of uint32 group id to a set block of uint32 preset ids;
// then an array block of uint32 64 and one block of 215 per slot (uint32 group id as its bits,
// uint16 count). A stream stating more than 64 slots has the extra ones read and dropped.
//
// A plain value owned by the project database, used under its rules. addAllPresets and
// removeAllPresets walk the preset array as the calling thread's transaction sees it.

#include "archive/ObjectBase.h"

#include <QtGlobal>

#include <array>
#include <map>
#include <memory>
#include <set>

class InStream;
class OutStream;
class Preset;

// One colour-override slot: the group holding it (-1 free) and how many presets override it.
struct GroupSlot
{
    static constexpr uint32_t staticTypeId() { return 215; }
    uint32_t typeId() const { return staticTypeId(); }

    bool operator==(const GroupSlot &other) const { return groupId == other.groupId && count == other.count; }
    bool operator!=(const GroupSlot &other) const { return !(*this == other); }

    qint32 groupId = -1;
    quint16 count = 0;
};

InStream &operator>>(InStream &in, GroupSlot &slot);
OutStream &operator<<(OutStream &out, const GroupSlot &slot);

class GroupUsageTracker : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 143; }
    static constexpr int SlotCount = 64;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The first slot the group holds, or -1.
    int groupSlot(qint32 groupId) const;
    // Gives the group the first free slot (its count untouched) and returns it; -1 when all are
    // taken.
    int assignSlot(qint32 groupId);
    // -1 does nothing.
    void incrementSlot(int slot);
    // -1 does nothing, a count of 0 stays 0; a count reaching 0 frees the slot.
    void decrementSlot(int slot);
    int usedSlotCount() const;
    // The count of the group's slot, 0 when it holds none.
    quint16 overrideCount(qint32 groupId) const;
    // The group holding the slot; -1 for a free slot and for a number outside 0 to 63.
    qint32 groupAtSlot(int slot) const;

    void addPreset(const Preset &preset);
    void removePreset(const Preset &preset);
    // For every preset of the preset array but the edit preset (id 0).
    void addAllPresets();
    void removeAllPresets();
    bool isGroupPlacedByPresets(quint32 groupId) const { return presetsOfGroup.count(groupId) != 0; }

    // Named groupSlots: "slots" is a Qt keyword.
    std::array<GroupSlot, SlotCount> groupSlots;
    std::map<quint32, std::set<quint32>> presetsOfGroup;
};

/*
 * Keeps two records of how presets use groups: counted colour-override slots, and the set of
 * placing presets per group. Adding a preset claims slots and raises counts, and removing it
 * reverses both, so a preset has to be removed with the same content it was added with. The slot
 * number is a group's position in the array and stays put while its count is above 0. Group -1
 * marks a free slot, so it is kept out of the counting.
 */
#include "zentavo_objects/GroupUsageTracker.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/PositionPreset.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/ValueStreams.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"
#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "vortan_core/Log.h"

namespace {

// The smallest map entry is a group id with an empty set: the id, the block and its count.
constexpr uint64_t GroupEntryBytes = Archive::minimumBytes<quint32, Archive::TypeBlock, quint32>();
constexpr uint64_t SlotBytes = Archive::minimumBytes<Archive::TypeBlock, quint32, quint16>();
constexpr quint32 EditPresetId = 0;
constexpr qint32 FreeSlot = -1;

} // namespace

InStream &operator>>(InStream &in, GroupSlot &slot)
{
    quint32 bits = 0;
    in >> bits >> slot.count;
    // The id travels as its bit pattern, so a free slot's -1 is stored as 4294967295 and converts
    // back to -1.
    slot.groupId = qint32(bits);
    return in;
}

OutStream &operator<<(OutStream &out, const GroupSlot &slot)
{
    return out << quint32(slot.groupId) << slot.count;
}

void GroupUsageTracker::read(InStream &in)
{
    presetsOfGroup.clear();
    Archive::readCountedBlock(in, Archive::TypeCode::Map, GroupEntryBytes, [&] {
        quint32 groupId = 0;
        in >> groupId;
        std::set<quint32> &presets = presetsOfGroup[groupId];
        // Should a stream name the same group twice, the later set replaces the earlier one
        // instead of merging with it.
        presets.clear();
        Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<quint32>(), [&] {
            quint32 presetId = 0;
            in >> presetId;
            presets.insert(presetId);
        });
    });
    const uint32_t stated = Archive::readCountedBlock(in, Archive::TypeCode::Array, SlotBytes, [&](uint32_t index) {
        GroupSlot slot;
        // The slot is read even when its index is beyond the array, because the stream must move
        // past it to reach what follows.
        readValueBlock(in, slot);
        if (index < SlotCount)
            groupSlots[index] = slot;
    });
    if (stated > SlotCount)
        logMessage(LogPriorities::Warning,
                   "Group usage tracker: %u colour-override slots read, the %u beyond %d dropped", unsigned(stated),
                   unsigned(stated - SlotCount), SlotCount);
}

void GroupUsageTracker::write(OutStream &out) const
{
    Archive::writeCountedBlock(out, Archive::TypeCode::Map, presetsOfGroup, [&](const auto &entry) {
        out << entry.first;
        Archive::writeCountedBlock(out, Archive::TypeCode::Set, entry.second, [&](quint32 id) { out << id; });
    });
    Archive::writeCountedBlock(out, Archive::TypeCode::Array, groupSlots,
                               [&](const GroupSlot &slot) { writeValueBlock(out, slot); });
}

std::unique_ptr<Archive::ObjectBase> GroupUsageTracker::clone() const
{
    return copyWithoutId(*this);
}

int GroupUsageTracker::groupSlot(qint32 groupId) const
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (groupSlots[slot].groupId == groupId)
            return slot;
    }
    return -1;
}

int GroupUsageTracker::assignSlot(qint32 groupId)
{
    // Free slots hold -1, so searching for that value finds the first free one.
    const int slot = groupSlot(-1);
    if (slot >= 0)
        groupSlots[slot].groupId = groupId;
    return slot;
}

void GroupUsageTracker::incrementSlot(int slot)
{
    if (slot >= 0 && slot < SlotCount)
        ++groupSlots[slot].count;
}

void GroupUsageTracker::decrementSlot(int slot)
{
    if (slot < 0 || slot >= SlotCount || groupSlots[slot].count == 0)
        return;
    // Freeing happens only on the step from 1 to 0. The slot can then go to another group, while
    // the other groups keep their numbers.
    if (--groupSlots[slot].count == 0)
        groupSlots[slot].groupId = -1;
}

int GroupUsageTracker::usedSlotCount() const
{
    int used = 0;
    for (const GroupSlot &slot : groupSlots)
        used += slot.groupId != -1 ? 1 : 0;
    return used;
}

quint16 GroupUsageTracker::overrideCount(qint32 groupId) const
{
    const int slot = groupSlot(groupId);
    return slot < 0 ? 0 : groupSlots[slot].count;
}

qint32 GroupUsageTracker::groupAtSlot(int slot) const
{
    return slot >= 0 && slot < SlotCount ? groupSlots[slot].groupId : -1;
}

void GroupUsageTracker::addPreset(const Preset &preset)
{
    if (preset.colourPreset) {
        for (const auto &entry : preset.colourPreset->groupParameters) {
            const qint32 groupId = qint32(entry.first);
            // -1 names no group: it would take over the first free slot's count.
            if (groupId == FreeSlot)
                continue;
            int slot = groupSlot(groupId);
            // A group's first override claims a slot, and later ones share it: two presets
            // overriding group 5 leave one slot with count 2. With all 64 slots taken, assignSlot
            // returns -1 and incrementSlot ignores it, so the group goes uncounted.
            if (slot < 0)
                slot = assignSlot(groupId);
            incrementSlot(slot);
        }
    }
    // Placement is a set of preset ids, so adding a preset twice changes nothing here, whereas the
    // colour counts above would rise twice.
    if (preset.id() != EditPresetId && preset.positionPreset) {
        for (quint32 groupId : preset.positionPreset->groupIds())
            presetsOfGroup[groupId].insert(preset.id());
    }
}

void GroupUsageTracker::removePreset(const Preset &preset)
{
    if (preset.colourPreset) {
        for (const auto &entry : preset.colourPreset->groupParameters) {
            // -1 is skipped as in addPreset; a group that holds no slot gives slot -1, which
            // decrementSlot ignores.
            if (qint32(entry.first) != FreeSlot)
                decrementSlot(groupSlot(qint32(entry.first)));
        }
    }
    if (preset.id() != EditPresetId && preset.positionPreset) {
        for (quint32 groupId : preset.positionPreset->groupIds()) {
            const auto entry = presetsOfGroup.find(groupId);
            if (entry == presetsOfGroup.end())
                continue;
            entry->second.erase(preset.id());
            // An emptied set has to go, because isGroupPlacedByPresets tests just whether the
            // group has an entry.
            if (entry->second.empty())
                presetsOfGroup.erase(entry);
        }
    }
}

void GroupUsageTracker::addAllPresets()
{
    Archive::ConstArrayIterator presets = Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID);
    while (presets.next()) {
        const Preset *preset = presets.object().as<Preset>();
        // The edit preset is passed over here, though addPreset would count its colour overrides;
        // a caller who wants them counted adds that preset separately.
        if (preset && presets.id() != EditPresetId)
            addPreset(*preset);
    }
}

void GroupUsageTracker::removeAllPresets()
{
    Archive::ConstArrayIterator presets = Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID);
    while (presets.next()) {
        const Preset *preset = presets.object().as<Preset>();
        // Overrides counted for the edit preset stay in the slots, so this leaves the slots empty
        // only if that preset holds none.
        if (preset && presets.id() != EditPresetId)
            removePreset(*preset);
    }
}

/*
 * Strips the entries of removed groups from the presets and later puts them back from the records
 * it returned. Removal handles one preset at a time: colour entries, then placements, then the
 * preset itself if nothing is left, and last the usage tracker, which works from what the record
 * has collected. Restoring reverses the dependency: a removed preset has to be back in the array
 * before its entries can be added to it. Within one preset, LazyPreset lets the checks read freely
 * and opens an edit only when there is something to take out.
 */
#include "command_helpers/GroupPresetEntries.h"

#include "command_helpers/PresetDirectory.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveDirectory.h"
#include "archive/ConstArrayIterator.h"

#include <vector>

namespace {

constexpr Archive::ObjectRef groupRef(quint32 groupId)
{
    return Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, groupId);
}

// The tracker's uses of the removed groups by one preset: a colour override's slot use, and the
// preset among those that place the group (the edit preset is never listed there).
void releaseTracked(GroupUsageTracker &tracker, quint32 presetId, GroupPresetRecord &record)
{
    // Only colour parameters count as slot uses here; gains and Veridel overrides leave the slots
    // alone. The test for a count above zero keeps a use from being released that was not counted,
    // and only groups that pass it are noted for the restore. A group overridden in two presets
    // loses two uses, one in each preset's call, so a count of 2 drops to 0.
    for (const auto &entry : record.colourParameters) {
        const int slot = tracker.groupSlot(qint32(entry.first));
        if (slot >= 0 && tracker.groupSlots[size_t(slot)].count > 0) {
            tracker.decrementSlot(slot);
            record.trackedOverrides.insert(entry.first);
        }
    }
    for (const auto &entry : record.placements) {
        const auto listed = tracker.presetsOfGroup.find(entry.first);
        // An erase count of 0 means the preset was not listed for this group, so nothing is noted
        // and the restore will not add a listing that was not there.
        if (listed == tracker.presetsOfGroup.end() || listed->second.erase(presetId) == 0)
            continue;
        record.trackedPlacements.insert(entry.first);
        // The group's key goes with its last preset, so no empty set stays behind in the map.
        if (listed->second.empty())
            tracker.presetsOfGroup.erase(listed);
    }
}

void takeBackTracked(GroupUsageTracker &tracker, quint32 presetId, const GroupPresetRecord &record)
{
    for (quint32 groupId : record.trackedOverrides) {
        int slot = tracker.groupSlot(qint32(groupId));
        // The group may have no slot at this point, so it is given one before the use is counted.
        if (slot < 0)
            slot = tracker.assignSlot(qint32(groupId));
        tracker.incrementSlot(slot);
    }
    for (quint32 groupId : record.trackedPlacements)
        tracker.presetsOfGroup[groupId].insert(presetId);
}

// One preset, read as the transaction sees it and edited on the first change only.
class LazyPreset
{
public:
    LazyPreset(Archive::ObjectId id, const Preset *read) : m_id(id), m_read(read) { }

    // Once an edit has begun this returns the edited copy, so later checks see what earlier steps
    // have already taken out. Without that, the emptiness tests would look at the old state.
    const Preset &current() const { return m_edited ? *m_edited : *m_read; }
    Preset &edit()
    {
        if (!m_edited) {
            // The holder is a member because m_edited points into the object it holds and is used
            // for as long as this LazyPreset lives.
            m_holder = Archive::editObject(PRESET_ARRAY_ID, m_id);
            m_edited = m_holder.as<Preset>();
        }
        return *m_edited;
    }
    bool edited() const { return m_edited != nullptr; }

private:
    Archive::ObjectId m_id;
    const Preset *m_read;
    Archive::ObjectPtr m_holder;
    Preset *m_edited = nullptr;
};

} // namespace

GroupPresetEntries removeGroupPresetEntries(const Bitvector &groupIds)
{
    GroupPresetEntries entries;
    // The ids are gathered before anything is edited, because the loop below can remove presets
    // from the array that the iterator walks.
    std::vector<Archive::ObjectId> presetIds;
    for (auto presets = Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID); presets.next();)
        presetIds.push_back(presets.id());
    Archive::ObjectPtr directoryHolder;
    Archive::ObjectPtr trackerHolder;
    for (Archive::ObjectId presetId : presetIds) {
        // This handle must outlive the LazyPreset, which keeps only a plain pointer to the object
        // until the first edit.
        const Archive::ConstObjectPtr object = Archive::getPendingObject(PRESET_ARRAY_ID, presetId);
        const auto *read = object.as<Preset>();
        if (!read)
            continue;
        LazyPreset preset(presetId, read);
        // The record comes into being on its first use, so a preset that mentions none of the
        // groups gets no entry in the result.
        auto record = [&]() -> GroupPresetRecord & { return entries[presetId]; };

        if (preset.current().kinds.testFlag(Preset::Colour) && preset.current().colourPreset) {
            for (uint32_t groupId : groupIds) {
                if (preset.current().colourPreset->groupParameters.count(groupId)) {
                    // edit() may switch current() to the editable copy, so the colour preset is
                    // fetched anew from it. The value is copied into the record before the erase
                    // destroys it.
                    ColourPreset &colour = *preset.edit().colourPreset;
                    record().colourParameters[groupId] = colour.groupParameters.at(groupId);
                    colour.groupParameters.erase(groupId);
                }
                // Gains that reach the group only through a default are not the group's.
                if (preset.current().colourPreset->isGainsOverridden(groupRef(groupId)) == ColourPreset::GroupLevel) {
                    ColourPreset &colour = *preset.edit().colourPreset;
                    record().gains[groupId] = colour.groupGains.at(groupId);
                    colour.removeGains(groupRef(groupId));
                }
                if (preset.current().colourPreset->hasVeridelOverride(groupId)) {
                    ColourPreset &colour = *preset.edit().colourPreset;
                    record().veridel[groupId] = colour.groupVeridel.at(groupId);
                    colour.groupVeridel.erase(groupId);
                }
            }
        }

        if (preset.current().kinds.testFlag(Preset::Position) && preset.current().positionPreset) {
            std::vector<quint32> placed;
            for (uint32_t groupId : groupIds) {
                if (preset.current().positionPreset->placements().count(groupId))
                    placed.push_back(groupId);
            }
            for (quint32 groupId : placed)
                record().placements[groupId] = preset.edit().positionPreset->removeGroupPlacement(groupId);
            // The edit preset keeps its position preset, empty or not.
            if (!placed.empty() && presetId != editPresetRef.objectId && preset.current().positionPreset->isEmpty()) {
                std::unique_ptr<PositionPreset> none;
                preset.edit().setPositionPreset(none);
            }
        }

        if (!preset.edited())
            continue;
        // A recorded preset left without content leaves the project with its number; the edit
        // preset never does.
        if (preset.current().kinds == Preset::Kinds() && presetId != editPresetRef.objectId) {
            PresetDirectory &directory = editedPresetDirectory(directoryHolder);
            // A preset without a number in the directory stays in the array, and its record keeps
            // an empty removedPreset, so the restore does not try to insert it. The number is
            // noted because insertRestored needs it to file the preset again.
            if (const std::optional<decimal> number = directory.numberOf(presetId)) {
                record().userNumber = *number;
                record().removedPreset = directory.removeByNumber(Archive::CURRENT_DATABASE, *number);
            }
        }
        // This comes last because releaseTracked reads the colour parameters and placements
        // gathered above. Without a tracker both tracked sets stay empty, and the restore then
        // leaves the tracker alone as well.
        if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
            releaseTracked(*tracker, presetId, record());
    }
    return entries;
}

void restoreGroupPresetEntries(const GroupPresetEntries &entries)
{
    Archive::ObjectPtr directoryHolder;
    Archive::ObjectPtr trackerHolder;
    for (const auto &[presetId, record] : entries) {
        // The insertion must precede editObject below, which looks the preset up in the array by
        // its id. The preset was taken out after its entries had been stripped, so the steps that
        // follow apply to it as to the others.
        if (record.removedPreset) {
            editedPresetDirectory(directoryHolder)
                .insertRestored(record.removedPreset, Archive::CURRENT_DATABASE, record.userNumber);
        }
        const Archive::ObjectPtr edited = Archive::editObject(PRESET_ARRAY_ID, presetId);
        auto *preset = edited.as<Preset>();
        if (!preset)
            continue;

        if (!record.placements.empty()) {
            // Removal drops a position preset that it has emptied, so there may be none to add to.
            // If group 7 held the only placement, a fresh position preset is made here and group 7
            // is put into it.
            if (!preset->kinds.testFlag(Preset::Position) || !preset->positionPreset) {
                auto fresh = std::make_unique<PositionPreset>();
                preset->setPositionPreset(fresh);
            }
            preset->positionPreset->addGroupPlacements(record.placements);
        }
        // No colour preset is created here: removal only erases entries inside one and does not
        // drop it, even when it ends up empty.
        if (preset->colourPreset) {
            for (const auto &[groupId, parameters] : record.colourParameters)
                preset->colourPreset->setGroupParameters(groupRef(groupId), parameters);
            for (const auto &[groupId, gains] : record.gains)
                preset->colourPreset->setGains(groupRef(groupId), gains);
            for (const auto &[groupId, veridel] : record.veridel)
                preset->colourPreset->groupVeridel[groupId] = veridel;
        }
        if (!record.trackedOverrides.empty() || !record.trackedPlacements.empty()) {
            if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
                takeBackTracked(*tracker, presetId, record);
        }
    }
}

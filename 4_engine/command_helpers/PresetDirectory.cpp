/*
 * Fetches presets, their directory and the usage tracker, either as committed or as writable
 * copies in the open transaction. Pointers and references handed out refer to objects kept by the
 * caller's holder, so the holder must stay in place while they are used. The edit functions first
 * look at the pending object and open it only if it has the expected type; for an absent one, some
 * return null and others throw.
 */
#include "command_helpers/PresetDirectory.h"

#include "zentavo_objects/GroupUsageTracker.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

const Preset *committedCurrentPreset(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(editPresetRef);
    return holder.as<Preset>();
}

Preset *editedCurrentPreset(Archive::ObjectPtr &holder)
{
    // On failure the holder is left as it was, so callers must go by the returned pointer and not
    // by the holder.
    if (!Archive::getPendingObject(editPresetRef).as<Preset>())
        return nullptr;
    holder = Archive::editObject(editPresetRef);
    return holder.as<Preset>();
}

GroupUsageTracker *editedGroupUsageTracker(Archive::ObjectPtr &holder)
{
    if (!Archive::getPendingObject(groupUsageTrackerRef).as<GroupUsageTracker>())
        return nullptr;
    holder = Archive::editObject(groupUsageTrackerRef);
    return holder.as<GroupUsageTracker>();
}

Preset &editedStoredPreset(quint32 id, Archive::ObjectPtr &holder)
{
    if (Archive::getPendingObject(PRESET_ARRAY_ID, id).as<Preset>()) {
        holder = Archive::editObject(PRESET_ARRAY_ID, id);
        if (auto *preset = holder.as<Preset>())
            return *preset;
    }
    // Reached both when the id is missing and when the object there is not a Preset.
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, id);
}

PresetDirectory &editedPresetDirectory(Archive::ObjectPtr &holder)
{
    if (Archive::getPendingObject(presetDirectoryRef).as<PresetDirectory>()) {
        holder = Archive::editObject(presetDirectoryRef);
        if (auto *directory = holder.as<PresetDirectory>())
            return *directory;
    }
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, presetDirectoryRef.arrayId,
                                     presetDirectoryRef.objectId);
}

const PresetDirectory *committedPresetDirectory(Archive::ConstObjectPtr &holder)
{
    holder = Archive::getObject(presetDirectoryRef);
    return holder.as<PresetDirectory>();
}

Archive::ConstObjectPtr committedPresetAt(double userNumber)
{
    // A local holder is enough, because only the id, a plain value, is used beyond the directory.
    Archive::ConstObjectPtr holder;
    const PresetDirectory *directory = committedPresetDirectory(holder);
    if (!directory)
        return {};
    const Archive::ObjectId id = directory->objectIdOf(userNumber);
    if (id == Archive::INVALID_OBJECT)
        return {};
    Archive::ConstObjectPtr preset = Archive::getObject(PRESET_ARRAY_ID, id);
    // An object of another type gives an empty handle, so a handle that is not empty always holds
    // a Preset.
    return preset.as<Preset>() ? preset : Archive::ConstObjectPtr();
}

PresetArrayIterator::PresetArrayIterator(bool pending)
    : m_cursor(pending ? Archive::ConstArrayIterator::pending(PRESET_ARRAY_ID)
                       : Archive::ConstArrayIterator::committed(PRESET_ARRAY_ID))
{ }

bool PresetArrayIterator::next()
{
    // Objects of other types are skipped, so after true preset() is not null.
    while (m_cursor.next()) {
        if (preset())
            return true;
    }
    return false;
}

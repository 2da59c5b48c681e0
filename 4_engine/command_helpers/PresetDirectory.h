#pragma once
// Reading the recorded presets: the project's preset directory (user number <-> preset id), the
// preset filed at a user number and a cursor over the Preset objects of the preset array. The
// directory's own edits (add, removeByNumber, insertRestored) are members of Directory.
//
// Committed reads serve prepare and constructors; the pending forms read what the calling
// thread's open edit transaction sees. Main thread.

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ArchiveDirectory.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectHandle.h"

#include <optional>

class GroupUsageTracker;

using PresetDirectory = ArchiveDirectory<Preset, PRESET_ARRAY_ID>;

// The current preset (preset array, object 0) as committed, null when it is missing or no
// Preset; the handle keeps it alive.
const Preset *committedCurrentPreset(Archive::ConstObjectPtr &holder);
// The same as a writable copy in the calling thread's open edit transaction; null when missing or
// no Preset.
Preset *editedCurrentPreset(Archive::ObjectPtr &holder);

// The group usage tracker as a writable copy in the open edit transaction; null when the project
// has none.
GroupUsageTracker *editedGroupUsageTracker(Archive::ObjectPtr &holder);

// The stored preset of the id, and the directory, as writable copies in the open edit
// transaction; a missing one throws Archive::archive_exception (FindError), failing the step.
Preset &editedStoredPreset(quint32 id, Archive::ObjectPtr &holder);
PresetDirectory &editedPresetDirectory(Archive::ObjectPtr &holder);

// The committed directory, null when the project has none; the handle keeps it alive.
const PresetDirectory *committedPresetDirectory(Archive::ConstObjectPtr &holder);

// The committed preset filed at exactly that user number (no tolerance; a number that is not
// finite finds none), or an empty handle.
Archive::ConstObjectPtr committedPresetAt(double userNumber);

// Walks the objects of the preset array that are Presets (the EditPreset included), in ascending
// id, as committed or as the open transaction sees them.
class PresetArrayIterator
{
public:
    static PresetArrayIterator committed() { return PresetArrayIterator(false); }
    static PresetArrayIterator pending() { return PresetArrayIterator(true); }

    // Moves to the next Preset; false at the end of the array.
    bool next();
    const Preset *preset() const { return m_cursor.object().as<Preset>(); }
    Archive::ObjectId id() const { return m_cursor.id(); }

private:
    explicit PresetArrayIterator(bool pending);

    Archive::ConstArrayIterator m_cursor;
};

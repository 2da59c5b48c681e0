/*
 * Deletes presets and changes single fields of several presets at once, with undo. Deleting moves
 * the preset objects out of the directory into the command's entries, and undo moves them back,
 * with the group usage tracker following. The field commands hold one value per preset id and swap
 * it with the stored one. Targets are chosen from the committed project: in the constructor for
 * the commands given ids or a number, and in prepare for the one that clears the whole directory.
 */
#include "commands/PresetMaintenanceCommands.h"

#include "command_helpers/PresetDirectory.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include <QCoreApplication>

#include <utility>

namespace {

constexpr char DeletePresetsText[] = QT_TRANSLATE_NOOP("QObject", "Delete Presets");
constexpr char ClearAllPresetsText[] = QT_TRANSLATE_NOOP("QObject", "Clear All Presets");
constexpr char RenamePresetText[] = QT_TRANSLATE_NOOP("QObject", "Rename Preset");
constexpr char SetFadeTimeText[] = QT_TRANSLATE_NOOP("QObject", "Set Preset Fade Time");
constexpr char SetTransitionText[] = QT_TRANSLATE_NOOP("QObject", "Set Preset Transition");

// One bit per slot of the preset array.
constexpr size_t PresetIdBits = 129;

// One event covers the whole batch: the ids travel in objectIds, and the single-id field is set to
// INVALID_OBJECT.
void announceRemoval(const Bitvector &presetIds)
{
    ObjectRemovedEvent event(PRESET_ARRAY_ID, Archive::INVALID_OBJECT);
    event.objectIds = presetIds;
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::sendEvent(application, &event);
}

// Removes the entries' presets in list order and keeps them in the entries.
void removeEntries(std::vector<DeletedPresetEntry> &entries, GroupUsageTracker *tracker)
{
    Archive::ObjectPtr directoryHolder;
    PresetDirectory &directory = editedPresetDirectory(directoryHolder);
    for (DeletedPresetEntry &entry : entries) {
        // The entry keeps the removed object for undo. It is empty when the number names no
        // preset, and the tracker is then left alone; a null tracker means the caller does the
        // bookkeeping itself.
        entry.removed = directory.removeByNumber(Archive::CURRENT_DATABASE, entry.userNumber);
        if (tracker && entry.removed)
            tracker->removePreset(*entry.removed.as<Preset>());
    }
}

// Puts the kept presets back under their ids and numbers, in list order.
void restoreEntries(std::vector<DeletedPresetEntry> &entries, GroupUsageTracker *tracker)
{
    Archive::ObjectPtr directoryHolder;
    PresetDirectory &directory = editedPresetDirectory(directoryHolder);
    for (DeletedPresetEntry &entry : entries) {
        directory.insertRestored(entry.removed, Archive::CURRENT_DATABASE, entry.userNumber);
        // The tracker needs the content of the restored preset, which the entry's handle still
        // gives access to.
        if (tracker)
            tracker->addPreset(*entry.removed.as<Preset>());
    }
}

} // namespace

ClearPresetsCommand::ClearPresetsCommand(const Bitvector &presetIds)
    : ArchiveCommand(translatedUndoText<DeletePresetsText>), m_removedIds(PresetIdBits)
{
    Archive::ConstObjectPtr holder;
    const PresetDirectory *directory = committedPresetDirectory(holder);
    if (!directory)
        return;
    for (const uint32_t id : presetIds) {
        // An id without a number in the directory is skipped, so it is neither announced nor
        // removed. m_entries and m_removedIds are filled together and name the same presets.
        if (const auto number = directory->numberOf(id)) {
            m_entries.push_back({*number, id, {}});
            m_removedIds.set(id, true);
        }
    }
}

void ClearPresetsCommand::beforeApply()
{
    // True before the first run and before a redo that follows an undo, so the removal is
    // announced while the presets are still there. Undo announces nothing here.
    if (lastAction() != LastActionRedo)
        announceRemoval(m_removedIds);
}

void ClearPresetsCommand::redoApply()
{
    Archive::ObjectPtr trackerHolder;
    removeEntries(m_entries, editedGroupUsageTracker(trackerHolder));
}

void ClearPresetsCommand::undoApply()
{
    Archive::ObjectPtr trackerHolder;
    restoreEntries(m_entries, editedGroupUsageTracker(trackerHolder));
}

ClearAllPresetsCommand::ClearAllPresetsCommand(std::function<bool()> confirm)
    : ArchiveCommand(translatedUndoText<ClearAllPresetsText>), m_confirm(std::move(confirm))
{ }

bool ClearAllPresetsCommand::prepare()
{
    // A missing callback counts as a refusal. The directory is read after the answer, so the
    // entries match what the project holds at that moment.
    if (!m_confirm || !m_confirm())
        return false;
    Archive::ConstObjectPtr holder;
    const PresetDirectory *directory = committedPresetDirectory(holder);
    if (!directory || directory->byNumber().empty())
        return false;
    // Without this, a second prepare would list the presets twice.
    m_entries.clear();
    for (const auto &[number, id] : directory->byNumber())
        m_entries.push_back({number, id, {}});
    return true;
}

void ClearAllPresetsCommand::beforeApply()
{
    if (lastAction() == LastActionRedo)
        return;
    Bitvector ids(PresetIdBits);
    for (const DeletedPresetEntry &entry : m_entries)
        ids.set(entry.presetId, true);
    announceRemoval(ids);
}

void ClearAllPresetsCommand::redoApply()
{
    // The tracker forgets every preset while they are still there.
    Archive::ObjectPtr trackerHolder;
    if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
        tracker->removeAllPresets();
    // No tracker is passed because it has already dropped the presets in one go; passing it would
    // take them away a second time.
    removeEntries(m_entries, nullptr);
}

void ClearAllPresetsCommand::undoApply()
{
    // The reverse order of redo: the presets have to be back before the tracker can count them in
    // again.
    restoreEntries(m_entries, nullptr);
    Archive::ObjectPtr trackerHolder;
    if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
        tracker->addAllPresets();
}

template<class Value, Value Preset::*Field>
SetPresetFieldCommand<Value, Field>::SetPresetFieldCommand(const TextProvider &text, const Bitvector &presetIds,
                                                           const Value &value)
    : ArchiveCommand(text)
{
    // Ids without a stored preset are passed over.
    for (const uint32_t id : presetIds) {
        const Archive::ConstObjectPtr stored = Archive::getObject(PRESET_ARRAY_ID, id);
        if (const auto *preset = stored.as<Preset>())
            choose(id, *preset, value);
    }
}

// Keeps only presets whose field would change. Setting a fade time of 500 on presets holding 500
// and 800 gives an entry to the second alone, and the first is not opened for editing.
template<class Value, Value Preset::*Field>
void SetPresetFieldCommand<Value, Field>::choose(quint32 presetId, const Preset &preset, const Value &value)
{
    if (preset.*Field != value)
        m_values[presetId] = value;
}

// After a run the map holds the former values: the preset with 800 now stores 500 and its entry
// keeps 800, which the next run swaps back. The holder is local to the loop, so one preset is
// handled at a time.
template<class Value, Value Preset::*Field> void SetPresetFieldCommand<Value, Field>::exchange()
{
    for (auto &[id, value] : m_values) {
        Archive::ObjectPtr holder;
        std::swap(editedStoredPreset(id, holder).*Field, value);
    }
}

SetPresetNameCommand::SetPresetNameCommand(const Bitvector &presetIds, const QString &name)
    : SetPresetFieldCommand(translatedUndoText<RenamePresetText>, presetIds, name)
{ }

// Starts without targets and adds at most one, the preset that has this number in the committed
// project. An unused number or an unchanged name leaves the map empty.
SetPresetNameCommand::SetPresetNameCommand(double userNumber, const QString &name)
    : SetPresetFieldCommand(translatedUndoText<RenamePresetText>)
{
    const Archive::ConstObjectPtr stored = committedPresetAt(userNumber);
    if (const auto *preset = stored.as<Preset>())
        choose(stored.id(), *preset, name);
}

SetPresetFadeTimeCommand::SetPresetFadeTimeCommand(const Bitvector &presetIds, unsigned int fadeTimeMs)
    : SetPresetFieldCommand(translatedUndoText<SetFadeTimeText>, presetIds, quint32(fadeTimeMs))
{ }

SetPresetTransitionCommand::SetPresetTransitionCommand(const Bitvector &presetIds, Preset::Transition transition)
    : SetPresetFieldCommand(translatedUndoText<SetTransitionText>, presetIds, transition)
{ }

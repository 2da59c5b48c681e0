/*
 * Copies preset content between the current preset and a numbered one in undoable steps. prepare
 * finds the target in the committed project and fixes its id and the kinds involved; the first
 * apply then copies the source content into the command, and later steps swap that content with
 * the target's. lastAction() tells the first run from the later ones. A recording that creates its
 * preset works differently: undo takes the whole object out of the directory and redo puts it
 * back. Around a content change the group usage tracker has to drop the preset beforehand and take
 * it in again afterwards.
 */
#include "commands/PresetCommands.h"

#include "command_helpers/PresetDirectory.h"

#include "commands/ArchiveObjectEvent.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr char RecordPresetText[] = QT_TRANSLATE_NOOP("QObject", "Record Preset");
constexpr char ApplyPresetText[] = QT_TRANSLATE_NOOP("QObject", "Apply Preset");

// A deep copy, so later edits of the source do not reach the command. A missing part stays null
// and can be exchanged like a present one.
template<class Part> std::unique_ptr<Part> copyOf(const std::unique_ptr<Part> &part)
{
    return part ? std::make_unique<Part>(*part) : nullptr;
}

// sendEvent does not take ownership, so callers can pass an event from the stack. Without an
// application object nothing is sent.
void sendToApplication(QEvent &event)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        QCoreApplication::sendEvent(application, &event);
}

// Turns a missing current preset into an exception, which stops the apply before it has changed
// the preset.
Preset &editedCurrentPresetOrFail(Archive::ObjectPtr &holder)
{
    if (Preset *preset = editedCurrentPreset(holder))
        return *preset;
    throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, PRESET_ARRAY_ID,
                                     editPresetRef.objectId);
}

// Goes through the preset's setter instead of swapping the field directly. The old key has to be
// read first, because the setter overwrites it.
void exchangeVideoInputKey(VideoInputKey &key, Preset &preset)
{
    const VideoInputKey previous = preset.videoInput;
    preset.setVideoInput(key);
    key = previous;
}

} // namespace

// Alternates between two states when the preset has no entry for the key: the first call files the
// settings and notes the key in m_filedKey, the second takes that entry out again, and a third
// files it once more. When the preset already has an entry, m_filedKey stays unset and the two
// settings simply change places.
void VideoInputSettingsSlot::exchangeWith(Preset &preset)
{
    if (m_filedKey) {
        const auto filed = preset.videoInputPresets.find(*m_filedKey);
        if (filed != preset.videoInputPresets.end()) {
            settings = std::move(filed->second);
            preset.videoInputPresets.erase(filed);
        }
        m_filedKey.reset();
        // The entry was erased from the map directly and not through a setter, so the preset has
        // to bring its video input kind up to date separately.
        preset.updateVideoInputKind();
        return;
    }
    // Nothing is filed and nothing is held, as when the source had no settings for its input.
    if (!settings)
        return;
    // The key is copied and the preset's entry looked up before the settings are handed over,
    // since afterwards the pointer may be null and the entry exists in either case.
    const VideoInputKey key = settings->key;
    const bool filedNew = !preset.videoInputPreset(key);
    preset.setVideoInputPreset(settings);
    if (filedNew)
        m_filedKey = key;
}

RecordPresetCommand::RecordPresetCommand(double userNumber, Preset::Kinds kinds, const std::set<unsigned int> &groupIds)
    : ArchiveCommand(translatedUndoText<RecordPresetText>),
      m_userNumber(userNumber),
      m_kinds(kinds),
      m_groupIds(groupIds)
{ }

bool RecordPresetCommand::prepare()
{
    // Position together with colour but without groups still records the colour; position alone
    // leaves no kind and is refused below.
    if (m_kinds.testFlag(Preset::Position) && m_groupIds.empty())
        m_kinds &= ~Preset::Kinds(Preset::Position);
    if (!m_kinds)
        return false;
    // +infinity asks for the lowest free number; other numbers that are not finite name nothing.
    if (std::isnan(m_userNumber) || m_userNumber == -std::numeric_limits<double>::infinity())
        return false;
    Archive::ConstObjectPtr holder;
    const PresetDirectory *directory = committedPresetDirectory(holder);
    if (!directory)
        return false;
    // An unused number yields INVALID_OBJECT, which marks a recording that creates its preset. The
    // flag is kept separately because the first run gives m_presetId a real id, while undo and
    // redo must still treat the preset as a created one.
    m_presetId = directory->objectIdOf(m_userNumber);
    m_newPreset = m_presetId == Archive::INVALID_OBJECT;
    return true;
}

// Fills only the parts of the recorded kinds; the others stay null.
void RecordPresetCommand::captureContent(const Preset &current)
{
    if (m_kinds.testFlag(Preset::Colour))
        m_colour = copyOf(current.colourPreset);
    if (m_kinds.testFlag(Preset::Position)) {
        // Built group by group instead of copied, so placements of groups that were not asked for
        // stay out of the recording.
        m_position = std::make_unique<PositionPreset>();
        for (const unsigned int groupId : m_groupIds) {
            const GroupPlacement placement =
                current.positionPreset ? current.positionPreset->groupPlacement(groupId) : GroupPlacement();
            m_position->addGroupPlacement(groupId, placement.offset, placement.anchorPos, placement.rotation);
        }
    }
    if (m_kinds.testFlag(Preset::VideoInput)) {
        m_videoInput = current.videoInput;
        // Only the settings of the input in use are taken, not those the current preset keeps for
        // other inputs.
        if (const VideoInputPreset *settings = current.videoInputPreset(m_videoInput))
            m_input.settings = std::make_unique<VideoInputPreset>(*settings);
        m_area = copyOf(current.activeAreaPreset);
    }
    if (m_kinds.testFlag(Preset::SpectrelColourSpace))
        m_spectrel = copyOf(current.spectrelPreset);
}

void RecordPresetCommand::exchangeContent(Preset &preset)
{
    // Stands in for the per-input settings in swapContent, because m_input exchanges those itself
    // and remembers whether it had to file a new entry.
    std::unique_ptr<VideoInputPreset> noSettings;
    preset.swapContent(m_kinds, noSettings, m_area, m_colour, m_position, m_spectrel);
    m_input.exchangeWith(preset);
    // Also when video input is not recorded: the preset then gets the key of no input.
    exchangeVideoInputKey(m_videoInput, preset);
}

void RecordPresetCommand::exchangeExisting()
{
    Archive::ObjectPtr trackerHolder;
    GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder);
    Archive::ObjectPtr presetHolder;
    Preset &preset = editedStoredPreset(m_presetId, presetHolder);
    // The tracker gets the preset with its old content here and with its new content after the
    // exchange. Removing it later would take away the usage of the wrong groups. Without a tracker
    // the exchange still runs.
    if (tracker)
        tracker->removePreset(preset);
    exchangeContent(preset);
    if (tracker)
        tracker->addPreset(preset);
    std::swap(preset.recorded, m_keptApplicable);
}

void RecordPresetCommand::redoApply()
{
    // A later redo captures nothing: it swaps with the existing preset, or puts back the object
    // that undo removed. Recording the current preset again could give another result than the
    // first run.
    if (lastAction() != NoActionYet) {
        if (!m_newPreset)
            return exchangeExisting();
        Archive::ObjectPtr directoryHolder;
        editedPresetDirectory(directoryHolder).insertRestored(m_removedPreset, Archive::CURRENT_DATABASE, m_userNumber);
        Archive::ObjectPtr trackerHolder;
        if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
            tracker->addPreset(*m_removedPreset.as<Preset>());
        // Comes last because the tracker still reads the preset through this handle.
        m_removedPreset.reset();
        return;
    }
    Archive::ConstObjectPtr currentHolder;
    if (const Preset *current = committedCurrentPreset(currentHolder))
        captureContent(*current);
    if (!m_newPreset) {
        // The preset becomes applicable and the command keeps its former flag; the two change
        // places on every later step.
        m_keptApplicable = true;
        return exchangeExisting();
    }
    auto created = std::make_unique<Preset>();
    // The content is moved in before the preset is handed to the directory, as created is empty
    // after the move. What the command gets in exchange is the content of a fresh preset, which
    // undo does not need.
    exchangeContent(*created);
    Archive::ObjectPtr directoryHolder;
    // The directory returns the number it really used, replacing a requested +infinity, so undo
    // can find the preset by it. m_presetId receives the new id in the same call.
    m_userNumber =
        editedPresetDirectory(directoryHolder)
            .add(Archive::ObjectPtr(std::move(created)), m_presetId, Archive::CURRENT_DATABASE, m_userNumber);
    Archive::ObjectPtr trackerHolder;
    if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder))
        tracker->addPreset(*Archive::getPendingObject(PRESET_ARRAY_ID, m_presetId).as<Preset>());
}

void RecordPresetCommand::undoApply()
{
    if (!m_newPreset)
        return exchangeExisting();
    Archive::ObjectPtr directoryHolder;
    // Keeps the whole object, so redo can restore it without building a new one.
    m_removedPreset = editedPresetDirectory(directoryHolder).removeByNumber(Archive::CURRENT_DATABASE, m_userNumber);
    Archive::ObjectPtr trackerHolder;
    if (GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder); tracker && m_removedPreset)
        tracker->removePreset(*m_removedPreset.as<Preset>());
}

void RecordPresetCommand::beforeApply()
{
    // A last action of redo means that an undo is about to run. Listeners hear of the removal
    // while the preset is still in place.
    if (lastAction() == LastActionRedo && m_newPreset) {
        ObjectRemovedEvent event(PRESET_ARRAY_ID, m_presetId);
        sendToApplication(event);
    }
}

void RecordPresetCommand::afterCommit()
{
    // Relies on lastAction() not having moved on yet when this hook runs after the first commit;
    // m_presetId is already valid then, also for a new preset.
    if (lastAction() == NoActionYet) {
        PresetRecordedEvent event(PRESET_ARRAY_ID, m_presetId);
        sendToApplication(event);
    }
}

ApplyPresetCommand::ApplyPresetCommand(double userNumber)
    : ArchiveCommand(translatedUndoText<ApplyPresetText>), m_userNumber(userNumber)
{ }

bool ApplyPresetCommand::prepare()
{
    const Archive::ConstObjectPtr stored = committedPresetAt(m_userNumber);
    const Preset *preset = stored.as<Preset>();
    if (!preset || !preset->recorded)
        return false;
    // The id and kinds are fixed here, so undo touches the same parts as redo even if the stored
    // preset's kinds differ by then.
    m_presetId = stored.id();
    m_kinds = preset->kinds;
    return true;
}

// The other command can be dropped because this one still holds the content from before the first
// apply, so a single undo goes back past the repeats.
bool ApplyPresetCommand::mergeWith(const QUndoCommand *other)
{
    return static_cast<const ApplyPresetCommand *>(other)->m_userNumber == m_userNumber;
}

// Serves redo and undo. If the current colour is A and the stored one B, the first run copies B
// and swaps, leaving A in the command; undo swaps A back in and keeps B for the next redo. The
// stored preset itself is only read.
void ApplyPresetCommand::apply()
{
    const bool first = lastAction() == NoActionYet;
    Archive::ObjectPtr trackerHolder;
    GroupUsageTracker *tracker = editedGroupUsageTracker(trackerHolder);
    // Needed on undo too, because the fade time and transition are read from the stored preset on
    // each run.
    const Archive::ConstObjectPtr storedObject = Archive::getPendingObject(PRESET_ARRAY_ID, m_presetId);
    const Preset *stored = storedObject.as<Preset>();
    if (!stored)
        throw Archive::archive_exception(Archive::FindError, Archive::CURRENT_DATABASE, PRESET_ARRAY_ID, m_presetId);
    Archive::ObjectPtr currentHolder;
    Preset &current = editedCurrentPresetOrFail(currentHolder);

    // Assignments: the undo sets the same values again.
    if (auto *edit = dynamic_cast<EditPreset *>(&current))
        edit->activePresetId = m_presetId;
    current.fadeTimeMs = stored->fadeTimeMs;
    current.transition = stored->transition;

    if (tracker)
        tracker->removePreset(current);
    if (m_kinds.testFlag(Preset::Colour)) {
        if (first)
            m_colour = copyOf(stored->colourPreset);
        current.setColourPreset(m_colour);
    }
    if (m_kinds.testFlag(Preset::Position)) {
        if (first)
            m_position = copyOf(stored->positionPreset);
        current.mergePositionPreset(m_position);
        m_appliedGroups.emplace();
        if (m_position)
            m_appliedGroups->insert(m_position->groupIds().begin(), m_position->groupIds().end());
    }
    if (m_kinds.testFlag(Preset::VideoInput)) {
        if (first) {
            m_videoInput = stored->videoInput;
            if (const VideoInputPreset *settings = stored->videoInputPreset(m_videoInput))
                m_input.settings = std::make_unique<VideoInputPreset>(*settings);
            // m_hasArea is remembered apart from m_area, which becomes null if the current preset
            // had no area. Undo must then still set that null to take the applied area away;
            // testing m_area would skip it.
            m_area = copyOf(stored->activeAreaPreset);
            m_hasArea = bool(m_area);
        }
        m_input.exchangeWith(current);
        // A stored preset without an active area leaves the current one in place.
        if (m_hasArea)
            current.setActiveAreaPreset(m_area);
        // Comes after the settings lookup, which needs the stored preset's key in m_videoInput;
        // from here on that field holds the displaced key.
        exchangeVideoInputKey(m_videoInput, current);
    }
    if (m_kinds.testFlag(Preset::SpectrelColourSpace)) {
        if (first)
            m_spectrel = copyOf(stored->spectrelPreset);
        current.setSpectrelPreset(m_spectrel);
    }
    if (tracker)
        tracker->addPreset(current);
}

void ApplyPresetCommand::afterCommit()
{
    // Only a committed step is announced, so the selection follows what the project holds.
    PresetAppliedEvent event(PRESET_ARRAY_ID, m_presetId);
    // Stays without a value when the preset holds no position, which differs from a position
    // without groups, where the set is present but empty.
    event.groupIds = m_appliedGroups;
    sendToApplication(event);
}

/*
 * Each edit of the current preset's video input works in two stages. prepare() reads the committed
 * preset and refuses an edit that would change nothing or that has no stored record to work on.
 * exchange() then opens the preset for editing and trades values with it, so after each run the
 * command holds what a run in the other direction needs. Whether the scaler takes part is decided
 * in prepare(), which therefore has to run before the first exchange().
 */
#include "commands/VideoInputCommands.h"

#include "command_helpers/PresetDirectory.h"

#include "zentavo_objects/Preset.h"

#include "archive/ObjectHandle.h"

#include <utility>

namespace {

// QT_TRANSLATE_NOOP only marks a text for translation; the lookup is left to translatedUndoText.
// The texts are named arrays because a string literal cannot be a template argument.
constexpr char SetInputSourceText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Source");
constexpr char SetInputPropertiesText[] = QT_TRANSLATE_NOOP("QObject", "Set Input Properties");
constexpr char ResetVideoInputText[] = QT_TRANSLATE_NOOP("QObject", "Reset Video Input To Defaults");

constexpr unsigned int InputEditNeverMerges = ~0u;

// The committed settings the current preset keeps for the input, null when it keeps none.
const VideoInputPreset *committedInputRecord(const VideoInputKey &key, Archive::ConstObjectPtr &holder)
{
    // The record is reached through the preset, so the caller's holder has to outlive the returned
    // pointer.
    const Preset *preset = committedCurrentPreset(holder);
    return preset ? preset->videoInputPreset(key) : nullptr;
}

} // namespace

SetInputSourceCommand::SetInputSourceCommand(const VideoInputKey &key)
    : ArchiveCommand(translatedUndoText<SetInputSourceText>), m_key(key)
{ }

bool SetInputSourceCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    return preset && preset->videoInput != m_key && preset->videoInputPreset(m_key);
}

void SetInputSourceCommand::exchange()
{
    Archive::ObjectPtr holder;
    Preset *preset = editedCurrentPreset(holder);
    if (!preset)
        return;
    preset->fadeTimeMs = 0;
    // The old key is read before the setter overwrites it. Going from input A to B leaves A in
    // m_key, and the next run selects A again.
    const VideoInputKey previous = preset->videoInput;
    preset->setVideoInput(m_key);
    m_key = previous;
}

SetInputPropertiesCommand::SetInputPropertiesCommand(const VideoInputPreset &properties, unsigned int mergeKey)
    : ArchiveCommand(translatedUndoText<SetInputPropertiesText>),
      m_record(std::make_unique<VideoInputPreset>(properties)),
      m_mergeKey(mergeKey)
{ }

bool SetInputPropertiesCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const VideoInputPreset *current = committedInputRecord(m_record->key, holder);
    // Without a record the exchange would leave the command nothing to undo with.
    if (!current || *current == *m_record)
        return false;
    const bool sameArea = current->window == m_record->window && current->colourSpace == m_record->colourSpace;
    const Preset *preset = holder.as<Preset>();
    if (!sameArea && preset->activeAreaPreset && !preset->activeAreaPreset->flag) {
        // The held true is the value to swap in: the first exchange puts it in the preset and
        // takes back false, which the undo returns.
        m_changesScaler = true;
        m_scalerEnabled = true;
    }
    return true;
}

bool SetInputPropertiesCommand::mergeWith(const QUndoCommand *other)
{
    const auto *command = static_cast<const SetInputPropertiesCommand *>(other);
    // QUndoStack asks only commands with an equal id(), so the cast holds. Nothing is copied from
    // the other command: its settings are already in the preset, and this command still holds the
    // older record.
    return m_mergeKey != InputEditNeverMerges && command->m_mergeKey == m_mergeKey;
}

void SetInputPropertiesCommand::exchange()
{
    Archive::ObjectPtr holder;
    Preset *preset = editedCurrentPreset(holder);
    if (!preset)
        return;
    preset->fadeTimeMs = 0;
    // The preset gives back the record it kept for that input.
    preset->setVideoInputPreset(m_record);
    if (m_changesScaler && preset->activeAreaPreset)
        std::swap(m_scalerEnabled, preset->activeAreaPreset->flag);
}

ResetVideoInputPropertiesToDefaultsCommand::ResetVideoInputPropertiesToDefaultsCommand(const VideoInputKey &key)
    : ArchiveCommand(translatedUndoText<ResetVideoInputText>), m_record(std::make_unique<VideoInputPreset>(key))
{ }

bool ResetVideoInputPropertiesToDefaultsCommand::prepare()
{
    Archive::ConstObjectPtr holder;
    const VideoInputPreset *current = committedInputRecord(m_record->key, holder);
    return current && *current != *m_record;
}

void ResetVideoInputPropertiesToDefaultsCommand::exchange()
{
    Archive::ObjectPtr holder;
    Preset *preset = editedCurrentPreset(holder);
    if (!preset)
        return;
    preset->fadeTimeMs = 0;
    // The preset gives back the record it kept for that input.
    preset->setVideoInputPreset(m_record);
}

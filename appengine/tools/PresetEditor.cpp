/*
 * Keeps the input lock and the platform definition in members, but reads the colour settings from
 * the archive again on each call. Closing the project goes through the lock's setter, so listeners
 * are told only if the lock was on.
 */
#include "appengine/tools/PresetEditor.h"

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <utility>

PresetEditor::PresetEditor(QObject *parent) : CurrentInputLockSource(parent) { }

PresetEditor::~PresetEditor() = default;

void PresetEditor::setCurrentInputLocked(bool locked)
{
    if (locked == m_inputLocked)
        return;
    // Stored before the signal goes out, so a directly connected slot that asks
    // isCurrentInputLocked() already gets the new value.
    m_inputLocked = locked;
    emit currentInputLockChanged(locked);
}

void PresetEditor::setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
{
    m_platformDefinition = std::move(definition);
}

void PresetEditor::projectClosed()
{
    setCurrentInputLocked(false);
}

ColourPreset PresetEditor::colourSettings() const
{
    try {
        const Archive::ConstObjectPtr object = Archive::getObject(editPresetRef);
        if (const Preset *preset = object.as<Preset>(); preset && preset->colourPreset)
            return *preset->colourPreset;
    } catch (const Archive::archive_exception &) {
        // No project: the defaults.
    }
    return ColourPreset();
}

#include "appengine/tools/PresetEditor.h"

#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

PresetEditor::PresetEditor(QObject *parent) : CurrentInputLockSource(parent) { }

PresetEditor::~PresetEditor() = default;

void PresetEditor::setCurrentInputLocked(bool locked)
{
    if (locked == m_inputLocked)
        return;
    m_inputLocked = locked;
    emit currentInputLockChanged(locked);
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

#include "appengine/tools/PresetEditor.h"

PresetEditor::PresetEditor(QObject *parent) : CurrentInputLockSource(parent) { }

PresetEditor::~PresetEditor() = default;

void PresetEditor::setCurrentInputLocked(bool locked)
{
    if (locked == m_inputLocked)
        return;
    m_inputLocked = locked;
    emit currentInputLockChanged(locked);
}

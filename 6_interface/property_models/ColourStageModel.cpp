/*
 * Gives the stage models their view of the edited preset and their link to the editor. A colour
 * part is a raw pointer into the preset, so the handle from committedEditPreset must outlive its
 * use.
 */
#include "property_models/ColourStageModel.h"

#include "appengine/tools/PresetEditor.h"
#include "commands/CommandExecutor.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

namespace ColourStage {

Archive::ConstObjectPtr committedEditPreset()
{
    try {
        return Archive::getObject(editPresetRef);
    } catch (const Archive::archive_exception &) {
        // No database is open.
        return {};
    }
}

const ColourPreset *colourPresetOf(const Archive::ConstObjectPtr &holder)
{
    const auto *preset = holder.as<Preset>();
    return preset ? preset->colourPreset.get() : nullptr;
}

void followEditor(PresetEditor *editor, QObject *model, quint32 part, const std::function<void()> &refresh)
{
    if (!editor)
        return;
    // This refresh runs directly, so the model is current before the first signal arrives.
    refresh();
    stopFollowing(editor, model);
    // The lambda copies part and refresh because it outlives this call. With the model as context,
    // Qt drops the connection when the model is destroyed.
    QObject::connect(editor, &PresetEditor::changed, model, [part, refresh](PresetEditor::ChangeFlags flags) {
        if (flags & part)
            refresh();
    });
}

void stopFollowing(PresetEditor *editor, QObject *model)
{
    if (editor)
        QObject::disconnect(editor, nullptr, model, nullptr);
}

bool execute(std::unique_ptr<ArchiveCommand> command)
{
    return executeCommand(command);
}

} // namespace ColourStage

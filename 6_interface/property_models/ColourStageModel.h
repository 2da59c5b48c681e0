#pragma once
// The base of the colour stage models that follow their stack group (colour replace, colour
// correction, colour curves): the stage's role with the configuration's stacking changes taken
// into the stacking base; and the reading of the edited preset's colour part that the stage
// models share. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "archive/ObjectHandle.h"

#include <functional>
#include <memory>

class ArchiveCommand;
class PresetEditor;
struct ColourPreset;

template<class Role> class ColourStageModel : public Role
{
public:
    ColourStageModel(StackGroup group, QObject *parent) : Role(group, parent) { }

    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override
    {
        this->onStackingPropertiesChanged(change);
    }
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override
    {
        this->onStackingMemberStateChanged(change);
    }
};

namespace ColourStage {

// The committed edited preset (preset 0 of the preset array); empty without a project.
Archive::ConstObjectPtr committedEditPreset();
// The colour part of the preset the holder holds; null for another class or a preset without one.
const ColourPreset *colourPresetOf(const Archive::ConstObjectPtr &holder);

// Runs the refresh, then again on every change of the editor whose flags include `part` (the
// model's earlier connections from the editor are dropped first); nothing without an editor.
void followEditor(PresetEditor *editor, QObject *model, quint32 part, const std::function<void()> &refresh);
// Drops every connection from the editor to the model.
void stopFollowing(PresetEditor *editor, QObject *model);
// Hands the command to the executor; whether it was pushed.
bool execute(std::unique_ptr<ArchiveCommand> command);

} // namespace ColourStage

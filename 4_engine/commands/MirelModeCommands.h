#pragma once
// The undoable switches of the seam and module adjustment mode, stored in the project's
// MirelModeData: seam brightness correction, module colour management, hidden adjustments and
// fine adjustment steps. Each command writes its value and holds the one it replaced; a value the
// switch has already is refused silently. The undo text is the same for either value. Main
// thread only.

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/MirelModeData.h"

class EnableSeamCorrectionCommand : public SettingsFieldCommand<MirelModeData, bool>
{
public:
    explicit EnableSeamCorrectionCommand(bool enabled, QUndoCommand *parent = nullptr);
};

class EnableModuleCMSCommand : public SettingsFieldCommand<MirelModeData, bool>
{
public:
    explicit EnableModuleCMSCommand(bool enabled, QUndoCommand *parent = nullptr);
};

class HideAdjustmentsCommand : public SettingsFieldCommand<MirelModeData, bool>
{
public:
    explicit HideAdjustmentsCommand(bool hidden, QUndoCommand *parent = nullptr);
};

class MirelFineControlsCommand : public SettingsFieldCommand<MirelModeData, bool>
{
public:
    explicit MirelFineControlsCommand(bool enabled, QUndoCommand *parent = nullptr);
};

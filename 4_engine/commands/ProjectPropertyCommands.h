#pragma once
// The undoable edits of the project-wide settings in ProjectProperties: whether the front-panel
// buttons work, what the freeze button does and which stored frame it shows, which network loops
// run with cable redundancy, and the blackout fade time. Each command exchanges its value with
// the stored one. The buttons and freeze button commands are pushed also when nothing changes.
//
// Changing the redundant loops asks the caller's check first (stored loops, new loops, the undo
// text); a false answer, or no check, refuses silently. Fade times are stored in tenths of a
// second in 8 bits: times that are not finite or lie outside 0 to 25.5 s are refused silently.
// Main thread only.

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/ProjectProperties.h"

#include <QString>

#include <functional>
#include <optional>

class SetButtonsEnabledCommand : public SettingsFieldCommand<ProjectProperties, bool>
{
public:
    explicit SetButtonsEnabledCommand(bool enabled);
    bool prepare() override { return settingsExist(); }
};

class SetFreezeButtonBehaviourCommand
    : public SettingsFieldCommand<ProjectProperties, ProjectProperties::FreezeButtonBehaviour>
{
public:
    explicit SetFreezeButtonBehaviourCommand(ProjectProperties::FreezeButtonBehaviour behaviour);
    bool prepare() override { return settingsExist(); }
};

// Empty: the freeze button shows no stored frame.
class SetFreezeButtonFrameCommand : public SettingsFieldCommand<ProjectProperties, std::optional<quint32>>
{
public:
    explicit SetFreezeButtonFrameCommand(std::optional<unsigned int> frameId);
    bool prepare() override { return settingsExist(); }
};

class SetRedundantNetworkLoopsCommand : public SettingsFieldCommand<ProjectProperties, quint32>
{
public:
    // The check's arguments: the stored loop bit set, the new one and the command's undo text; it
    // returns true to go on.
    using Check = std::function<bool(unsigned int, unsigned int, const QString &)>;

    SetRedundantNetworkLoopsCommand(unsigned int loops, Check check);
    bool prepare() override;

private:
    Check m_check;
};

class SetBlackoutFadeTimeCommand : public ArchiveCommand
{
public:
    explicit SetBlackoutFadeTimeCommand(float seconds);
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    float m_seconds;
};

#pragma once
// The undoable edits of IP control (IpControlProfile: whether the remote-control servers run) and
// of stacking this unit with others (StackingProperties: its mode, the stack id, the stack name
// and which stack groups follow the stack). Each command exchanges its value with the stored one
// and is refused silently when nothing would change; a stack group is switched only while the
// unit leads the stack. Nothing is range-checked: every byte is a stack id, every text a name
// (compared exactly, so a change of letter case is a change). Main thread only.

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/IpControlProfile.h"
#include "zentavo_objects/StackingProperties.h"
#include "zentavo_objects/StackingTypes.h"

#include <QString>

class SetIpControlEnabledCommand : public SettingsFieldCommand<IpControlProfile, bool>
{
public:
    explicit SetIpControlEnabledCommand(bool enabled, QUndoCommand *parent = nullptr);
};

class SetStackingModeCommand : public SettingsFieldCommand<StackingProperties, StackingMode>
{
public:
    explicit SetStackingModeCommand(StackingMode mode, QUndoCommand *parent = nullptr);
};

class SetStackIdCommand : public SettingsFieldCommand<StackingProperties, quint8>
{
public:
    explicit SetStackIdCommand(unsigned char stackId, QUndoCommand *parent = nullptr);
};

class SetStackingNameCommand : public SettingsFieldCommand<StackingProperties, QString>
{
public:
    explicit SetStackingNameCommand(const QString &name, QUndoCommand *parent = nullptr);
};

// Refused unless the unit is the stack's Leader and the group's state differs.
class SetStackGroupEnabledCommand : public ArchiveCommand
{
public:
    SetStackGroupEnabledCommand(StackGroup group, bool enabled, QUndoCommand *parent = nullptr);
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    StackGroup m_group;
    bool m_enabled;
};

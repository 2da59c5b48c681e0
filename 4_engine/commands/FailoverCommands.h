#pragma once
// The undoable edits of processor redundancy (FailoverProperties): switching it on and off, this
// unit's role, the four failover modes, the two partner timeouts, and the reset of all of them to
// their defaults.
//
// Switching failover off while the partner is present (heard 0 s ago) asks the caller's check
// first; a false answer, or no check at all, refuses the command silently. Timeouts are whole
// seconds stored in 16 bits: values outside 0 to 65535 are refused, and a run of edits of one
// timeout merges into one step. Main thread only.

#include "commands/SettingsFieldCommand.h"

#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/FailoverRole.h"

#include "archive/ObjectHandle.h"

#include <chrono>
#include <functional>

class SetFailoverEnabled : public SettingsFieldCommand<FailoverProperties, bool>
{
public:
    // The check returns true to go on.
    SetFailoverEnabled(bool enabled, std::function<bool()> check);
    bool prepare() override;

private:
    std::function<bool()> m_check;
};

class SetFailoverRole : public SettingsFieldCommand<FailoverProperties, FailoverRole>
{
public:
    explicit SetFailoverRole(FailoverRole role);
};

// Refused for a mode beyond the four.
class SetFailoverModeEnabled : public ArchiveCommand
{
public:
    SetFailoverModeEnabled(FailoverMode mode, bool enabled);
    bool prepare() override;

protected:
    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    FailoverMode m_mode;
    bool m_enabled;
};

class FailoverTimeoutCommand : public SettingsFieldCommand<FailoverProperties, quint16>
{
public:
    bool prepare() override { return m_fits && SettingsFieldCommand::prepare(); }
    bool mergeWith(const QUndoCommand *) override { return true; }

protected:
    FailoverTimeoutCommand(const TextProvider &textProvider, Field field, std::chrono::seconds timeout);

private:
    bool m_fits;
};

class SetFailoverPartnerTimeout : public FailoverTimeoutCommand
{
public:
    explicit SetFailoverPartnerTimeout(std::chrono::seconds timeout);
    int id() const override { return mergeIdOf<SetFailoverPartnerTimeout>(); }
};

class SetFailoverPartnerVideoTimeout : public FailoverTimeoutCommand
{
public:
    explicit SetFailoverPartnerVideoTimeout(std::chrono::seconds timeout);
    int id() const override { return mergeIdOf<SetFailoverPartnerVideoTimeout>(); }
};

// Sets every failover setting to its default; refused when they all have it. Undo puts back the
// very object that was there before, so fields the reset does not write return too.
class ResetFailoverToDefaultsCommand : public ArchiveCommand
{
public:
    ResetFailoverToDefaultsCommand();
    bool prepare() override;

protected:
    void redoApply() override { apply(); }
    void undoApply() override { apply(); }

private:
    void apply();

    Archive::ConstObjectPtr m_kept;
};

#pragma once
// The undoable upkeep of the recorded presets, leaving their looks alone: deleting chosen
// presets or all of them, renaming them and setting the fade time and transition an apply hands
// to the current preset. Deleted presets come back under their ids and user numbers; either all
// of a command's presets come back or none (a number taken meanwhile fails the whole undo).
// ObjectRemovedEvent goes to the application object before every deleting step, not before its
// undo. Refusals are silent; none of these commands merges. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/Preset.h"

#include "archive/ObjectHandle.h"
#include "os/util/Bitvector.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

// One deleted preset.
struct DeletedPresetEntry
{
    double userNumber = 0;
    quint32 presetId = 0;
    // Empty until the deletion has run.
    Archive::ConstObjectPtr removed;
};

// Deletes the filed presets among the ids (the current preset, id 0, is never filed).
class ClearPresetsCommand : public ArchiveCommand
{
public:
    explicit ClearPresetsCommand(const Bitvector &presetIds);

    bool prepare() override { return !m_entries.empty(); }

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;

private:
    Bitvector m_removedIds;
    std::vector<DeletedPresetEntry> m_entries;
};

// Asks first (also when there is nothing to delete); a declined question or an empty directory
// refuses the command.
class ClearAllPresetsCommand : public ArchiveCommand
{
public:
    explicit ClearAllPresetsCommand(std::function<bool()> confirm);

    bool prepare() override;

protected:
    void redoApply() override;
    void undoApply() override;
    void beforeApply() override;

private:
    std::function<bool()> m_confirm;
    std::vector<DeletedPresetEntry> m_entries;
};

// One field of the chosen presets; only presets whose value differs are changed, and a command
// that would change none is refused.
template<class Value, Value Preset::*Field> class SetPresetFieldCommand : public ArchiveCommand
{
public:
    bool prepare() override { return !m_values.empty(); }

protected:
    SetPresetFieldCommand(const TextProvider &text, const Bitvector &presetIds, const Value &value);
    explicit SetPresetFieldCommand(const TextProvider &text) : ArchiveCommand(text) { }

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }
    // Enters the preset when its committed value differs.
    void choose(quint32 presetId, const Preset &preset, const Value &value);

private:
    void exchange();

    std::map<quint32, Value> m_values;
};

class SetPresetNameCommand : public SetPresetFieldCommand<QString, &Preset::name>
{
public:
    SetPresetNameCommand(const Bitvector &presetIds, const QString &name);
    // The preset filed at exactly that user number; none for a number that is not finite.
    SetPresetNameCommand(double userNumber, const QString &name);
};

// The command stores the time it is given; callers clamp it.
class SetPresetFadeTimeCommand : public SetPresetFieldCommand<quint32, &Preset::fadeTimeMs>
{
public:
    SetPresetFadeTimeCommand(const Bitvector &presetIds, unsigned int fadeTimeMs);
};

class SetPresetTransitionCommand : public SetPresetFieldCommand<Preset::Transition, &Preset::transition>
{
public:
    SetPresetTransitionCommand(const Bitvector &presetIds, Preset::Transition transition);
};

#pragma once
// The undoable switches of the colour overrides of the current preset: a group's own colour
// parameters (SetColourOverriddenCommand, groups only) and a group's or a fixture's own gains
// (SetColourGainsOverriddenCommand). Once a target is overridden, the colour parameter commands
// edit its values.
//
// prepare drops the targets already in the requested state and keeps, for each of the others, the
// values an override starts from (those that apply now); an apply creates or removes the
// overrides and inverts the requested state, so one function serves redo and undo, and a removed
// override comes back with the values it had.
//
// A group holds one of the 64 colour-override slots of the GroupUsageTracker while its usage count
// is above 0; each parameter override counts one use. Overriding more groups than there are free
// slots is refused with a message; gains have no limit. A project without the tracker or the edit
// preset's colour part refuses silently. Neither command merges. Main thread only.

#include "commands/ExchangeCommand.h"

#include "zentavo_objects/ColourGains.h"
#include "zentavo_objects/ColourParameters.h"

#include "archive/ArchiveTypes.h"
#include "os/util/Bitvector.h"

#include <QString>

#include <map>

namespace ColourOverrideCapacity {
// "There is insufficient capacity to override the colour of %n groups.\nYou can only override %1
// more.", translated in "QObject" with neededSlots as the plural number and freeSlots for %1.
QString message(int neededSlots, int freeSlots);
} // namespace ColourOverrideCapacity

// Switches the ColourParameters overrides of groups (array id 3) on or off.
class SetColourOverriddenCommand : public ExchangeCommand
{
public:
    SetColourOverriddenCommand(Archive::ArrayId arrayId, const Bitvector &targetIds, bool overridden);

    bool prepare() override;

protected:
    void exchange() override;

private:
    Archive::ArrayId m_arrayId;
    Bitvector m_targetIds;
    bool m_overridden;
    std::map<qint32, ColourParameters> m_saved;
};

// Switches the own gains entries of fixtures (array id 2) or groups (array id 3) on or off.
class SetColourGainsOverriddenCommand : public ExchangeCommand
{
public:
    SetColourGainsOverriddenCommand(Archive::ArrayId arrayId, const Bitvector &targetIds, bool overridden);

    bool prepare() override;

protected:
    void exchange() override;

private:
    Archive::ArrayId m_arrayId;
    Bitvector m_targetIds;
    bool m_overridden;
    std::map<qint32, ColourGains> m_saved;
};

#pragma once
// The undoable edits of the distribution units' settings (DorskConfiguration, one DorskProperties
// record per unit position): name, screen brightness, show-ID and blackout timeouts, and whether
// the link LEDs black out with the screen, for every selected unit at once.
//
// A command holds per unit to change the record to write, a unit without a record starting from
// the new-record values; units that hold the value already are left out, and a command left with
// no unit is refused. After a redo it holds what each unit had, an empty slot for a unit that had
// no record, so undo clears the records that redo created (and the empty places the configuration
// grew to hold them). Values above 255 (the fields are 8
// bits) and positions with an output or chain place above 255 (far beyond any wall; the
// configuration would grow to reach them) are refused silently. Consecutive brightness edits of
// the same units merge into one step. Main thread only.

#include "commands/ArchiveCommand.h"

#include "zentavo_objects/DorskPosition.h"
#include "zentavo_objects/DorskProperties.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

class SetDorskPropertiesCommand : public ArchiveCommand
{
public:
    using Positions = std::set<DorskPosition>;
    using Records = std::map<DorskPosition, std::optional<DorskProperties>>;

    bool prepare() override;
    const Records &records() const { return m_records; }

protected:
    // holdsValue tells whether a record has the value already; setValue writes it into one.
    SetDorskPropertiesCommand(const TextProvider &textProvider, const Positions &positions,
                              const std::function<bool(const DorskProperties &)> &holdsValue,
                              const std::function<void(DorskProperties &)> &setValue, bool valueFits = true);

    void redoApply() override { exchange(); }
    void undoApply() override { exchange(); }

private:
    void exchange();

    Records m_records;
    bool m_usable;
};

class SetDorskNameCommand : public SetDorskPropertiesCommand
{
public:
    SetDorskNameCommand(const Positions &positions, const QString &name);
};

class SetDorskScreenBrightnessCommand : public SetDorskPropertiesCommand
{
public:
    SetDorskScreenBrightnessCommand(const Positions &positions, unsigned int brightness);
    int id() const override { return mergeIdOf<SetDorskScreenBrightnessCommand>(); }
    // Only over the same units, which needed the change in both.
    bool mergeWith(const QUndoCommand *other) override;
};

class SetDorskShowIdTimeoutCommand : public SetDorskPropertiesCommand
{
public:
    SetDorskShowIdTimeoutCommand(const Positions &positions, unsigned int minutes);
};

class SetDorskBlackoutTimeoutCommand : public SetDorskPropertiesCommand
{
public:
    SetDorskBlackoutTimeoutCommand(const Positions &positions, unsigned int minutes);
};

class SetDorskLinkLedBlackoutCommand : public SetDorskPropertiesCommand
{
public:
    SetDorskLinkLedBlackoutCommand(const Positions &positions, bool linked);
};

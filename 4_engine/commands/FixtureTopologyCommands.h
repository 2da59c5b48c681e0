#pragma once
// The undoable edits of the fixtures' wiring: wiring a list into one chain, reversing a chain,
// applying the topology tool's corrections and cutting wires. Each holds a set of link changes,
// one per (fixture, link point), and swaps it with the fixtures, so redo and undo are one routine.
// A command whose set stays empty is refused silently. Main thread only.

#include "commands/ArchiveCommand.h"

#include <QtGlobal>

#include <list>
#include <set>

class CommittedFixtureLinks;

// One wire: the fixture feeds the target at the link point; target INVALID_OBJECT: no wire.
struct FixtureLinkDef
{
    bool operator<(const FixtureLinkDef &other) const
    {
        return fixtureId != other.fixtureId ? fixtureId < other.fixtureId : linkPoint < other.linkPoint;
    }

    quint32 fixtureId = 0;
    quint8 linkPoint = 0;
    // Swapped with the fixture's link; not part of the order.
    mutable quint32 targetId = 0;
};

// Ordered by fixture, then link point; a second change of a (fixture, link point) is dropped.
using FixtureLinkChanges = std::set<FixtureLinkDef>;

// Sets every change's link and keeps the link it replaced in the change.
void swapFixtureLinks(const FixtureLinkChanges &changes);

// The changes that wire the fixtures (f0 first) into one chain, f0 feeding f1 at the link point
// and every later one the next at 255: cuts wires that fed a member from elsewhere, and the
// last's wire back into the list. f0 INVALID_OBJECT: the first only loses its upstream wire; a
// last id INVALID_OBJECT ends the chain at the fixture before it.
void addChainChanges(const std::list<quint32> &fixtureIds, quint8 linkPoint, const CommittedFixtureLinks &topology,
                     FixtureLinkChanges &changes);

class LinkChangeCommand : public ArchiveCommand
{
public:
    bool prepare() override { return !m_changes.empty(); }
    const FixtureLinkChanges &changes() const { return m_changes; }

protected:
    using ArchiveCommand::ArchiveCommand;

    void redoApply() override { swapFixtureLinks(m_changes); }
    void undoApply() override { swapFixtureLinks(m_changes); }

    FixtureLinkChanges m_changes;
};

class AbstractSetFixtureTopologyCommand : public LinkChangeCommand
{
protected:
    using LinkChangeCommand::LinkChangeCommand;
};

class SetFixtureTopologyCommand : public AbstractSetFixtureTopologyCommand
{
public:
    SetFixtureTopologyCommand(const std::list<quint32> &fixtureIds, quint8 linkPoint, QUndoCommand *parent = nullptr);
};

class CorrectTopologyCommand : public AbstractSetFixtureTopologyCommand
{
public:
    // The wires to remove (their targets ignored) and to make; a removal of a wire that is also
    // made is dropped.
    CorrectTopologyCommand(const FixtureLinkChanges &removals, const FixtureLinkChanges &additions,
                           QUndoCommand *parent = nullptr);
};

// Turns the chain from first to last around: what fed first feeds last, the chain runs back, and
// first feeds what last fed. Refused when last is not downstream of first.
class ReverseTopologyCommand : public LinkChangeCommand
{
public:
    ReverseTopologyCommand(quint32 firstId, quint32 lastId, QUndoCommand *parent = nullptr);
};

// Cuts the wires added with addUnlink, each by fixture and link point (two ports of one root
// node are two wires).
class UnlinkFixturesCommand : public LinkChangeCommand
{
public:
    explicit UnlinkFixturesCommand(QUndoCommand *parent = nullptr);
    void addUnlink(quint32 fixtureId, quint8 linkPoint);
};

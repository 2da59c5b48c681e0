/*
 * Works out wiring edits as sets of link changes and applies them by exchange. Where the present
 * wiring matters, it is read through CommittedFixtureLinks while the command is constructed, so
 * later changes in a set do not see earlier ones. The first change entered for a fixture and link
 * point wins, which makes the order of the inserts matter; swapFixtureLinks then serves both redo
 * and undo.
 */
#include "commands/FixtureTopologyCommands.h"

#include "commands/CommittedFixtureLinks.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "os/util/Bitvector.h"

namespace {

constexpr quint32 Unlinked = Archive::INVALID_OBJECT;

const char SetTopologyText[] = QT_TRANSLATE_NOOP("QObject", "Set Fixture Topology");
const char CorrectTopologyText[] = QT_TRANSLATE_NOOP("QObject", "Correct Fixture Topology");
const char ReverseTopologyText[] = QT_TRANSLATE_NOOP("QObject", "Reverse Fixture Topology");
const char UnlinkText[] = QT_TRANSLATE_NOOP("QObject", "Remove Fixture Topology");

} // namespace

void swapFixtureLinks(const FixtureLinkChanges &changes)
{
    for (const FixtureLinkDef &change : changes) {
        const Archive::ObjectPtr object = Archive::editObject(FIXTURE_ARRAY_ID, change.fixtureId);
        auto *fixture = object.as<Fixture>();
        if (!fixture)
            continue;
        const quint32 old = fixture->linkTarget(change.linkPoint);
        fixture->setLinkTarget(change.targetId, change.linkPoint);
        change.targetId = old;
    }
}

void addChainChanges(const std::list<quint32> &fixtureIds, quint8 linkPoint, const CommittedFixtureLinks &topology,
                     FixtureLinkChanges &changes)
{
    if (fixtureIds.size() < 2)
        return;
    Bitvector members(2200);
    for (const quint32 id : fixtureIds) {
        if (id != Unlinked)
            members.set(id, true);
    }
    quint32 feeder = fixtureIds.front();
    quint8 point = linkPoint;
    for (auto next = std::next(fixtureIds.begin()); next != fixtureIds.end(); ++next) {
        const quint32 id = *next;
        // A pair that is already wired adds no change, so a list that is fully in place can leave
        // the set empty.
        if (id != topology.downstreamFixture(feeder, point)) {
            // Take the list 1, 2, 3 at link point 0, where 1 now feeds 3 there. For 2, the change
            // (1, 0) to 2 is entered. For 3, the cut of (1, 0) is then dropped because that slot
            // is taken, and 2 is set to feed 3.
            if (const auto upstream = topology.upstreamLink(id); upstream &&
                (!members.test(upstream->fixture) || upstream->linkPoint != CommittedFixtureLinks::ChainLinkPoint))
                changes.insert({upstream->fixture, upstream->linkPoint, Unlinked});
            if (feeder != Unlinked)
                changes.insert({feeder, point, id});
        }
        feeder = id;
        point = CommittedFixtureLinks::ChainLinkPoint;
    }
    const quint32 last = fixtureIds.back();
    // In a list 1, 2, 3 where 3 feeds 1, this wire would close the chain into a loop. A wire from
    // 3 to a fixture outside the list stays.
    if (last != Unlinked && members.test(topology.downstreamFixture(last, CommittedFixtureLinks::ChainLinkPoint)))
        changes.insert({last, CommittedFixtureLinks::ChainLinkPoint, Unlinked});
}

SetFixtureTopologyCommand::SetFixtureTopologyCommand(const std::list<quint32> &fixtureIds, quint8 linkPoint,
                                                     QUndoCommand *parent)
    : AbstractSetFixtureTopologyCommand(translatedUndoText<SetTopologyText>, parent)
{
    addChainChanges(fixtureIds, linkPoint, CommittedFixtureLinks(), m_changes);
}

CorrectTopologyCommand::CorrectTopologyCommand(const FixtureLinkChanges &removals, const FixtureLinkChanges &additions,
                                               QUndoCommand *parent)
    : AbstractSetFixtureTopologyCommand(translatedUndoText<CorrectTopologyText>, parent)
{
    // Additions go in first: inserting a removal for the same slot then has no effect. The other
    // way round, the new wire would be lost.
    m_changes = additions;
    for (const FixtureLinkDef &removal : removals)
        m_changes.insert({removal.fixtureId, removal.linkPoint, Unlinked});
}

ReverseTopologyCommand::ReverseTopologyCommand(quint32 firstId, quint32 lastId, QUndoCommand *parent)
    : LinkChangeCommand(translatedUndoText<ReverseTopologyText>, parent)
{
    const CommittedFixtureLinks topology;
    const std::vector<quint32> chain = topology.chainBetween(firstId, lastId);
    // A last fixture that is not downstream of the first leaves no chain to turn.
    if (chain.size() < 2 || chain.back() != lastId)
        return;
    // With 5 feeding 1, 2, 3 and then 9, the changes are 5 to 3, 3 to 2, 2 to 1 and 1 to 9.
    if (const auto upstream = topology.upstreamLink(firstId))
        m_changes.insert({upstream->fixture, upstream->linkPoint, lastId});
    for (size_t n = chain.size() - 1; n > 0; --n)
        m_changes.insert({chain[n], CommittedFixtureLinks::ChainLinkPoint, chain[n - 1]});
    m_changes.insert({firstId, CommittedFixtureLinks::ChainLinkPoint,
                      topology.downstreamFixture(lastId, CommittedFixtureLinks::ChainLinkPoint)});
}

UnlinkFixturesCommand::UnlinkFixturesCommand(QUndoCommand *parent)
    : LinkChangeCommand(translatedUndoText<UnlinkText>, parent)
{ }

void UnlinkFixturesCommand::addUnlink(quint32 fixtureId, quint8 linkPoint)
{
    // Adding the same wire twice leaves one change. Redo exchanges Unlinked for the real target,
    // which undo puts back.
    m_changes.insert({fixtureId, linkPoint, Unlinked});
}

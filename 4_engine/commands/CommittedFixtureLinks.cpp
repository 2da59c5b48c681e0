/*
 * Walks the committed fixtures once and indexes their links in both directions, so that later
 * queries are plain map lookups. The result is a snapshot: links committed afterwards appear only
 * in a newly built object.
 */
#include "commands/CommittedFixtureLinks.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/ConstArrayIterator.h"

#include <set>

namespace { } // namespace

CommittedFixtureLinks::CommittedFixtureLinks()
{
    for (auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID); fixtures.next();) {
        const auto *fixture = fixtures.object().as<Fixture>();
        if (!fixture)
            continue;
        for (const auto &[linkPoint, target] : fixture->links) {
            if (target == Archive::INVALID_OBJECT)
                continue;
            m_downstream[fixtures.id()][linkPoint] = target;
            // emplace keeps the first entry: if fixtures 4 and 7 both feed 9, upstreamLink(9)
            // names whichever the iteration met first, while the downstream map holds both links.
            m_upstream.emplace(target, Link{fixtures.id(), linkPoint});
        }
    }
}

std::optional<CommittedFixtureLinks::Link> CommittedFixtureLinks::upstreamLink(quint32 fixtureId) const
{
    const auto found = m_upstream.find(fixtureId);
    if (found == m_upstream.end())
        return std::nullopt;
    return found->second;
}

quint32 CommittedFixtureLinks::downstreamFixture(quint32 fixtureId, quint8 linkPoint) const
{
    const auto fixture = m_downstream.find(fixtureId);
    if (fixture == m_downstream.end())
        return Archive::INVALID_OBJECT;
    const auto link = fixture->second.find(linkPoint);
    return link == fixture->second.end() ? Archive::INVALID_OBJECT : link->second;
}

std::vector<quint32> CommittedFixtureLinks::chainBetween(quint32 first, quint32 last) const
{
    std::vector<quint32> chain;
    std::set<quint32> seen;
    // The insert fails on a fixture already visited, which ends a loop: with 1 to 2 to 3 to 1 and
    // a last of 9 the chain is 1, 2, 3.
    for (quint32 id = first; id != Archive::INVALID_OBJECT && seen.insert(id).second;
         id = downstreamFixture(id, ChainLinkPoint)) {
        chain.push_back(id);
        if (id == last)
            break;
    }
    return chain;
}

/*
 * Follows the wires between fixtures and answers where a fixture sits: what feeds it, what it
 * feeds, and which string and port it belongs to. Archive changes enter through
 * applyFixtureChanges or rebuild, which fill two tables: the links, and an info record for each
 * fixture. New links are gathered in a pending list first and inserted last. The queries then walk
 * the links, downstream by link point and upstream by the feeding link, and stop when a fixture
 * comes round twice. The list from strings() is cached and built anew only while m_dirty is set.
 */
#include "topology/FixtureTopology.h"

#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectIterator.h"
#include "vortan_core/Log.h"

#include <algorithm>
#include <set>

namespace {

using namespace FixtureLinkViews;

// The string walk hands each fixture it reaches to a builder, at the downstream or upstream end.
class IdStringBuilder
{
public:
    virtual ~IdStringBuilder() = default;
    virtual void append(quint32 fixtureId) = 0;
    virtual void prepend(quint32 fixtureId) = 0;
};

// Keeps the order of the string: with appends going downstream and prepends upstream, the list
// reads from the feeding end to the last fixture.
class IdListStringBuilder : public IdStringBuilder
{
public:
    void append(quint32 fixtureId) override { ids.push_back(fixtureId); }
    void prepend(quint32 fixtureId) override { ids.push_front(fixtureId); }

    std::list<quint32> ids;
};

// Keeps membership only, so both ends do the same thing and the order is lost.
class BitvectorStringBuilder : public IdStringBuilder
{
public:
    void append(quint32 fixtureId) override { set(fixtureId); }
    void prepend(quint32 fixtureId) override { set(fixtureId); }

    boost::dynamic_bitset<> bits{FixtureTopology::FixtureBits};

private:
    void set(quint32 fixtureId)
    {
        // An id at or beyond the bitset's size is left out silently; boost's set() requires a
        // position inside the set.
        if (fixtureId < bits.size())
            bits.set(fixtureId);
    }
};

// The fixtures a walk has passed: coming back to one means the links close a loop.
class Visited
{
public:
    // True on the first visit, false when the fixture was already passed. Walks enter their
    // starting fixture too, so a loop back to the start is noticed.
    bool enter(quint32 fixtureId) { return m_ids.insert(fixtureId).second; }

private:
    std::set<quint32> m_ids;
};

// The port count of a template as link points: 255 is the main link, so at most 255 ports.
quint32 linkPointCountOf(const FixtureTemplate *fixtureTemplate)
{
    // Without a template only the main link remains, giving 1. A template with 300 ports is cut to
    // 255 and gives 256: the main link and ports 0 to 254.
    const quint32 ports = fixtureTemplate ? std::min<quint32>(fixtureTemplate->portCount, 255) : 0;
    return ports + 1;
}

// Link point of the i-th visit: 255 first, then 0, 1, ...
quint8 linkPointAt(quint32 index)
{
    // The unsigned subtraction wraps on purpose: index 0 becomes 0xFFFFFFFF, which narrows to 255,
    // the main link. Index 1 gives port 0 and index 255 gives port 254.
    return quint8(index - 1);
}

} // namespace

FixtureTopology::FixtureTopology(PanelTopology *panelTopology, QObject *parent)
    : QObject(parent), m_panelTopology(panelTopology)
{ }

// Null when the link point feeds nothing. The pointer leads into the link table, so it must not be
// used after that record is erased.
const FixtureLink *FixtureTopology::findLink(quint32 fixtureId, quint8 linkPoint) const
{
    const auto &view = m_links.get<ByLinkPoint>();
    const auto found = view.find(std::make_tuple(fixtureId, linkPoint));
    return found == view.end() ? nullptr : &*found;
}

// The downstream view is unique, so there is at most one feeding link and walking upstream never
// branches. Null means that nothing feeds the fixture.
const FixtureLink *FixtureTopology::feedingLink(quint32 fixtureId) const
{
    const auto &view = m_links.get<ByDownstream>();
    const auto found = view.find(fixtureId);
    return found == view.end() ? nullptr : &*found;
}

void FixtureTopology::reportLoop(quint32 fixtureId) const
{
    // One warning is enough: queries run into the same loop again and again. clear() arms the
    // warning anew.
    if (m_loopReported)
        return;
    m_loopReported = true;
    logMessage(LogPriorities::Warning, "The links of fixture %u close a loop; the string ends there", fixtureId);
}

quint32 FixtureTopology::downstreamFixture(quint32 fixtureId, quint8 linkPoint) const
{
    const FixtureLink *link = findLink(fixtureId, linkPoint);
    return link ? link->downstreamFixture : NoFixture;
}

FixtureTopology::LinkPoint FixtureTopology::upstreamLink(quint32 fixtureId) const
{
    const FixtureLink *link = feedingLink(fixtureId);
    return link ? LinkPoint{link->fixture, link->linkPoint} : LinkPoint{NoFixture, NoLinkPoint};
}

// Climbs main links until a link leaves from a port. If port 2 of R feeds A and the main link of A
// feeds B, both A and B give {R, 2}. A string that hangs on no port gives NoFixture and
// NoLinkPoint.
FixtureTopology::LinkPoint FixtureTopology::feedingPort(quint32 fixtureId) const
{
    Visited visited;
    visited.enter(fixtureId);
    for (const FixtureLink *link = feedingLink(fixtureId); link; link = feedingLink(link->fixture)) {
        if (link->linkPoint != MainLink)
            return {link->fixture, link->linkPoint};
        if (!visited.enter(link->fixture)) {
            reportLoop(link->fixture);
            break;
        }
    }
    return {NoFixture, NoLinkPoint};
}

// Counts the main links upstream up to the first port link, so the first fixture after a port has
// position 0. With port 2 of R feeding A, and A feeding B, A is 0 and B is 1.
quint32 FixtureTopology::positionInString(quint32 fixtureId) const
{
    quint32 position = 0;
    Visited visited;
    visited.enter(fixtureId);
    for (const FixtureLink *link = feedingLink(fixtureId); link && link->linkPoint == MainLink;
         link = feedingLink(link->fixture)) {
        if (!visited.enter(link->fixture)) {
            reportLoop(link->fixture);
            break;
        }
        ++position;
    }
    return position;
}

bool FixtureTopology::isDownstream(quint32 fixtureId, quint8 linkPoint, quint32 otherId) const
{
    // A fixture counts as downstream of itself, whichever link point is asked about.
    if (otherId == fixtureId)
        return true;
    Visited visited;
    visited.enter(fixtureId);
    // Only the first step uses the given link point; from there on the string continues through
    // main links.
    for (const FixtureLink *link = findLink(fixtureId, linkPoint); link;
         link = findLink(link->downstreamFixture, MainLink)) {
        const quint32 next = link->downstreamFixture;
        if (next == otherId)
            return true;
        if (!visited.enter(next)) {
            reportLoop(next);
            break;
        }
    }
    return false;
}

namespace {

// The string walk over the tables, with the loop guard; friend of nothing, so it takes lookups.
template<class FindLink, class FeedingLink, class ReportLoop>
void walkString(quint32 fixtureId, quint8 linkPoint, bool includeRoot, IdStringBuilder &builder,
                const FindLink &findLink, const FeedingLink &feedingLink, const ReportLoop &reportLoop)
{
    // Shared by both directions. If the links form a ring, the downstream part has already
    // collected it, and the upstream part stops at its first step instead of adding fixtures
    // twice.
    Visited visited;
    visited.enter(fixtureId);
    builder.append(fixtureId);
    for (const FixtureLink *link = findLink(fixtureId, linkPoint); link;
         link = findLink(link->downstreamFixture, FixtureTopology::MainLink)) {
        if (!visited.enter(link->downstreamFixture)) {
            reportLoop(link->downstreamFixture);
            break;
        }
        builder.append(link->downstreamFixture);
    }
    // A walk from a port starts at the root itself, so nothing upstream belongs to that string.
    // The root has already been appended, whatever includeRoot says.
    if (linkPoint != FixtureTopology::MainLink)
        return;
    for (const FixtureLink *link = feedingLink(fixtureId); link; link = feedingLink(link->fixture)) {
        // A port link means that the next fixture is the root: without includeRoot the string ends
        // before it.
        if (link->linkPoint != FixtureTopology::MainLink && !includeRoot)
            break;
        if (!visited.enter(link->fixture)) {
            reportLoop(link->fixture);
            break;
        }
        builder.prepend(link->fixture);
        // The root closes the string at its upstream end. What feeds the root in turn is not part
        // of this string.
        if (link->linkPoint != FixtureTopology::MainLink)
            break;
    }
}

} // namespace

std::list<quint32> FixtureTopology::string(quint32 fixtureId, quint8 linkPoint, bool includeRoot) const
{
    IdListStringBuilder builder;
    walkString(
        fixtureId, linkPoint, includeRoot, builder, [this](quint32 id, quint8 point) { return findLink(id, point); },
        [this](quint32 id) { return feedingLink(id); }, [this](quint32 id) { reportLoop(id); });
    // The move is needed to avoid a copy: a member of a local object is not moved implicitly on
    // return.
    return std::move(builder.ids);
}

boost::dynamic_bitset<> FixtureTopology::stringFixtures(quint32 fixtureId, bool includeRoot) const
{
    BitvectorStringBuilder builder;
    walkString(
        fixtureId, MainLink, includeRoot, builder, [this](quint32 id, quint8 point) { return findLink(id, point); },
        [this](quint32 id) { return feedingLink(id); }, [this](quint32 id) { reportLoop(id); });
    return std::move(builder.bits);
}

// Collects the strings on all ports of one fixture, without that fixture and without what its main
// link feeds. If R feeds A on port 0, A feeds B, and R feeds C on port 1, the result for R is A, B
// and C.
boost::dynamic_bitset<> FixtureTopology::portFixtures(quint32 fixtureId) const
{
    boost::dynamic_bitset<> bits(FixtureBits);
    const auto set = [&bits](quint32 id) {
        if (id < bits.size())
            bits.set(id);
    };
    const auto &byFixture = m_links.get<ByFixture>();
    Visited visited;
    visited.enter(fixtureId);
    const auto [first, last] = byFixture.equal_range(fixtureId);
    for (auto port = first; port != last; ++port) {
        if (port->linkPoint == MainLink)
            continue;
        // A fixture of a string owns only its main link; of several, the earliest inserted leads on.
        for (quint32 next = port->downstreamFixture;;) {
            if (!visited.enter(next)) {
                reportLoop(next);
                break;
            }
            set(next);
            const auto owned = byFixture.find(next);
            if (owned == byFixture.end())
                break;
            next = owned->downstreamFixture;
        }
    }
    return bits;
}

// Looks downstream along main links only and returns both ends included. The list is empty when
// toId lies upstream, hangs on a port of fromId or is not reached before a loop closes.
std::list<quint32> FixtureTopology::path(quint32 fromId, quint32 toId) const
{
    std::list<quint32> ids{fromId};
    if (fromId == toId)
        return ids;
    Visited visited;
    visited.enter(fromId);
    for (const FixtureLink *link = findLink(fromId, MainLink); link;
         link = findLink(link->downstreamFixture, MainLink)) {
        const quint32 next = link->downstreamFixture;
        if (!visited.enter(next)) {
            reportLoop(next);
            break;
        }
        ids.push_back(next);
        if (next == toId)
            return ids;
    }
    return {};
}

QList<FixtureString> FixtureTopology::strings()
{
    if (!m_dirty)
        return m_strings;
    m_strings.clear();
    try {
        Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next()) {
            // A fixture whose main link has no target is the last of its string, so each string is
            // found once, from its end. A closed ring of main links has no such end and yields no
            // string.
            if (fixtures.object()->linkTarget(MainLink) == Archive::INVALID_OBJECT)
                m_strings.append(stringEndingAt(fixtures.id()));
        }
    } catch (const Archive::archive_exception &) {
        // No project: no strings.
    }
    m_dirty = false;
    return m_strings;
}

FixtureString FixtureTopology::stringEndingAt(quint32 lastId) const
{
    FixtureString fixtureString;
    Visited visited;
    quint32 id = lastId;
    // The link point through which the fixture at id feeds the one before it in the walk. Starting
    // with the main link keeps the last fixture from being taken for a root.
    quint8 linkPoint = MainLink;
    for (;;) {
        const auto info = m_fixtures.find(id);
        if (info == m_fixtures.end())
            break;
        if (!visited.enter(id)) {
            reportLoop(id);
            break;
        }
        fixtureString.fixtures.prepend(info->second);
        // Reached through a port, so this fixture is the root. It is already in the list, at the
        // front: with port 2 of R feeding A, and A feeding B, the list is R, A, B with rootFixture
        // R and port 2.
        if (linkPoint != MainLink) {
            fixtureString.rootFixture = id;
            fixtureString.port = linkPoint;
            break;
        }
        const FixtureLink *link = feedingLink(id);
        if (!link)
            break;
        id = link->fixture;
        linkPoint = link->linkPoint;
    }
    return fixtureString;
}

// Records the fixture at once but only queues its links, because a target may still be held by a
// link that the same change is about to drop.
void FixtureTopology::addFixture(const BaseFixture &fixture, PendingLinks &pending)
{
    const Archive::ConstObjectPtr held = Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, fixture.templateId);
    const auto *fixtureTemplate = held.as<FixtureTemplate>();
    const quint32 linkPoints = linkPointCountOf(fixtureTemplate);
    for (quint32 i = 0; i < linkPoints; ++i) {
        const quint8 linkPoint = linkPointAt(i);
        const quint32 target = fixture.linkTarget(linkPoint);
        if (target != Archive::INVALID_OBJECT)
            pending.push_back({fixture.id(), linkPoint, target});
    }
    FixtureInfo &info = m_fixtures[fixture.id()];
    info.fixtureId = fixture.id();
    info.templateKey = fixtureTemplate ? fixtureTemplate->key : FixTemplateKey();
    info.fixtureClass = fixtureTemplate ? quint32(fixtureTemplate->fixtureClass) : 0;
    info.nodeAddress = fixture.nodeAddress;
    // Kept so that updateFixture can visit the same link points without looking up the template
    // again.
    info.linkPointCount = linkPoints;
}

bool FixtureTopology::updateFixture(const BaseFixture &before, const BaseFixture &after, PendingLinks &pending)
{
    const auto found = m_fixtures.find(after.id());
    // A fixture that was never added has no record to update; its links are ignored as well.
    if (found == m_fixtures.end())
        return false;
    FixtureInfo &info = found->second;
    bool changed = false;
    if (info.nodeAddress != after.nodeAddress) {
        info.nodeAddress = after.nodeAddress;
        changed = true;
    }
    auto &byLinkPoint = m_links.get<ByLinkPoint>();
    for (quint32 i = 0; i < info.linkPointCount; ++i) {
        const quint8 linkPoint = linkPointAt(i);
        const quint32 oldTarget = before.linkTarget(linkPoint);
        const quint32 newTarget = after.linkTarget(linkPoint);
        if (oldTarget == newTarget)
            continue;
        if (oldTarget != Archive::INVALID_OBJECT) {
            // Only this link point's own record: when its link was refused because another
            // fixture already fed the target, that other fixture's link stays.
            const auto own = byLinkPoint.find(std::make_tuple(after.id(), linkPoint));
            if (own != byLinkPoint.end() && own->downstreamFixture == oldTarget) {
                byLinkPoint.erase(own);
                changed = true;
            }
        }
        // Counts as a change already when queued, even if insertLinks later has the link refused.
        if (newTarget != Archive::INVALID_OBJECT) {
            pending.push_back({after.id(), linkPoint, newTarget});
            changed = true;
        }
    }
    return changed;
}

// Drops the links in both directions, those the fixture owns and the one that feeds it, so no walk
// can arrive at the removed fixture through an old record.
void FixtureTopology::removeFixture(const BaseFixture &fixture)
{
    const quint32 id = fixture.id();
    auto &byFixture = m_links.get<ByFixture>();
    byFixture.erase(id);
    auto &byDownstream = m_links.get<ByDownstream>();
    byDownstream.erase(id);
    m_fixtures.erase(id);
}

void FixtureTopology::insertLinks(const PendingLinks &pending)
{
    // The table refuses a record whose link point or target is already taken, and the result is
    // not checked: the earlier link wins. If two pending links both feed fixture 7, only the first
    // is kept.
    for (const FixtureLink &link : pending)
        m_links.push_back(link);
}

void FixtureTopology::applyFixtureChanges(const Archive::ArrayChange<Fixture> &changes)
{
    PendingLinks pending;
    bool changed = false;
    for (const auto &added : changes.added) {
        addFixture(*added, pending);
        m_dirty = true;
        changed = true;
    }
    for (const auto &modification : changes.changed) {
        // Updates erase their old links here, while new ones wait in pending. So if a target moves
        // from X to Y, it does not matter which of the two is updated first.
        if (updateFixture(*modification.oldObject, *modification.newObject, pending))
            changed = true;
    }
    for (const auto &removed : changes.removed) {
        removeFixture(*removed);
        m_dirty = true;
        changed = true;
    }
    // After the removals, so that a link moving between fixtures in one change finds its target free.
    insertLinks(pending);
    // Strings are rebuilt only if a fixture came or went, or an address or link changed; other
    // edits leave the cached list in use.
    if (changed)
        m_dirty = true;
}

// Does not empty the tables first: info records are overwritten by id, links already held stay,
// and a queued link that clashes with one is refused. clear() is what empties them.
void FixtureTopology::rebuild()
{
    PendingLinks pending;
    try {
        Archive::ObjectIterator<Fixture> fixtures(Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID));
        while (fixtures.next())
            addFixture(*fixtures.object(), pending);
    } catch (const Archive::archive_exception &) {
        // No project: nothing to add.
    }
    insertLinks(pending);
    m_dirty = true;
}

void FixtureTopology::clear()
{
    m_fixtures.clear();
    m_links.clear();
    m_strings.clear();
    m_loopReported = false;
}

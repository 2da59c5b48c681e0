#pragma once
// The wiring of a project's fixtures, kept in tables so that the editing tools, the canvas, the
// commands and the device panels ask it without walking the project database: which link feeds a
// fixture, which fixture a link point feeds, the string (the chain of fixtures wired one after the
// other through their main link points, fed from a root node's port or loose) that a fixture
// belongs to, where it stands in it, what hangs off a root node's ports, and the list of every
// string in wiring order.
//
// Fixture ids are object ids of the fixture array (0 to 2199; 0xFFFFFFFF none). Link point 255 is
// a fixture's main link, 0 to portCount - 1 the ports of a root node (portCount from its
// template); a fixture's link points are visited in the order 255, 0, 1, ... The stored links of a
// damaged project may close a loop: every walk ends when it comes back to a fixture it has passed
// (logged once per project).
//
// The application engine creates one; the application object clears it when a project closes,
// rebuilds it when one opens and hands it every committed change of the fixture array. It reads
// the committed fixtures and templates and writes nothing. Main thread only.

#include "topology/FixtureLinkTable.h"

#include "zentavo_objects/FixTemplateKey.h"

#include "archive/ArrayChange.h"

#include <QList>
#include <QObject>
#include <QtGlobal>

#include <boost/dynamic_bitset.hpp>

#include <list>
#include <map>
#include <utility>
#include <vector>

class BaseFixture;
class Fixture;
class PanelTopology;

// What the topology keeps of one fixture.
struct FixtureInfo
{
    quint32 fixtureId = 0xFFFFFFFF;
    FixTemplateKey templateKey;
    quint32 fixtureClass = 0; // the template's FixtureClass: 0 Fixture, 1 Root Node, 2 Subdevice
    quint64 nodeAddress = 0;
    quint32 linkPointCount = 1; // the template's port count + 1
};

// One string: the root node and port that feed it (0xFFFFFFFF and 0xFF when no port does) and its
// fixtures in wiring order, the root node first when there is one.
struct FixtureString
{
    quint32 rootFixture = 0xFFFFFFFF;
    quint8 port = 0xFF;
    QList<FixtureInfo> fixtures;
};

class FixtureTopology : public QObject
{
public:
    static constexpr quint32 NoFixture = 0xFFFFFFFF;
    static constexpr quint8 MainLink = 255;
    static constexpr quint8 NoLinkPoint = 0xFF;
    static constexpr size_t FixtureBits = 2200;

    // {fixture id, link point}; {NoFixture, NoLinkPoint} for none.
    using LinkPoint = std::pair<quint32, quint8>;

    explicit FixtureTopology(PanelTopology *panelTopology, QObject *parent = nullptr);

    PanelTopology *panelTopology() const { return m_panelTopology; }

    // The fixture fed by exactly that link point (255: the main link only); NoFixture for none.
    quint32 downstreamFixture(quint32 fixtureId, quint8 linkPoint) const;
    // The link that feeds the fixture.
    LinkPoint upstreamLink(quint32 fixtureId) const;
    // The root node and port at the head of the fixture's string; none when no port feeds it.
    LinkPoint feedingPort(quint32 fixtureId) const;
    // True when other is the fixture itself or lies downstream of that link point.
    bool isDownstream(quint32 fixtureId, quint8 linkPoint, quint32 otherId) const;
    // How many fixtures of its string precede it (0 for the first after the port and for a fixture
    // that nothing feeds).
    quint32 positionInString(quint32 fixtureId) const;
    // The fixture's offset along its chain: the plain main links walked upstream until a fixture
    // fed at a port or fed by nothing (the same count as positionInString, signed for export).
    qint64 chainOffset(quint32 fixtureId) const { return qint64(positionInString(fixtureId)); }
    // The string through that fixture and link point in wiring order: with 255 the whole string
    // (the feeding root node first when includeRoot), with a port the root node and what hangs off
    // that port.
    std::list<quint32> string(quint32 fixtureId, quint8 linkPoint, bool includeRoot) const;
    // The fixtures of string(fixtureId, 255, includeRoot) as a 2200-bit set.
    boost::dynamic_bitset<> stringFixtures(quint32 fixtureId, bool includeRoot) const;
    // Every fixture fed through the ports (link points other than 255) of the fixture, itself not
    // included.
    boost::dynamic_bitset<> portFixtures(quint32 fixtureId) const;
    // The fixtures from one down its main links to the other, both included; empty when the other
    // does not come.
    std::list<quint32> path(quint32 fromId, quint32 toId) const;
    // Every string of the project, recomputed from the committed fixture array after a change.
    QList<FixtureString> strings();
    const FixtureLinkTable &links() const { return m_links; }

    // Adds every committed fixture of the fixture array (to what the tables hold).
    void rebuild();
    // One committed change of the fixture array.
    void applyFixtureChanges(const Archive::ArrayChange<Fixture> &changes);
    // Empties the tables and the list of strings; the list stays empty until the next change.
    void clear();

private:
    using PendingLinks = std::vector<FixtureLink>;

    void addFixture(const BaseFixture &fixture, PendingLinks &pending);
    bool updateFixture(const BaseFixture &before, const BaseFixture &after, PendingLinks &pending);
    void removeFixture(const BaseFixture &fixture);
    void insertLinks(const PendingLinks &pending);
    // The string whose last fixture that is, walked up to its head.
    FixtureString stringEndingAt(quint32 lastId) const;
    // The link record of (fixture, link point), or null.
    const FixtureLink *findLink(quint32 fixtureId, quint8 linkPoint) const;
    const FixtureLink *feedingLink(quint32 fixtureId) const;
    // Called when a walk comes back to a fixture it has passed.
    void reportLoop(quint32 fixtureId) const;

    PanelTopology *m_panelTopology;
    std::map<quint32, FixtureInfo> m_fixtures;
    FixtureLinkTable m_links;
    QList<FixtureString> m_strings;
    bool m_dirty = false;
    mutable bool m_loopReported = false;
};

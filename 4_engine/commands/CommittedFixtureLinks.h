#pragma once
// The wiring of the committed fixtures, read once: which fixture feeds which at which link point.
// Root nodes feed the first fixture of each port at link points 0, 1, ...; other fixtures feed the
// next one at link point 255. Until the commands are handed the project's FixtureTopology
// (topology), they read the committed wiring once per step. Main thread.

#include <QtGlobal>

#include <map>
#include <optional>
#include <vector>

class CommittedFixtureLinks
{
public:
    // The link point at which an ordinary fixture feeds the next one.
    static constexpr quint8 ChainLinkPoint = 255;

    struct Link
    {
        quint32 fixture;
        quint8 linkPoint;
    };

    // Reads the links of the committed fixtures of the current database.
    CommittedFixtureLinks();

    // The fixture and link point that feed the fixture, if any.
    std::optional<Link> upstreamLink(quint32 fixtureId) const;
    // The fixture that the fixture feeds at the link point; INVALID_OBJECT when none.
    quint32 downstreamFixture(quint32 fixtureId, quint8 linkPoint) const;
    // From first along link point 255 up to last, or to the end of the chain when last never
    // comes (a loop ends where it closes).
    std::vector<quint32> chainBetween(quint32 first, quint32 last) const;

private:
    std::map<quint32, std::map<quint8, quint32>> m_downstream;
    std::map<quint32, Link> m_upstream;
};

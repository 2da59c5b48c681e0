#pragma once
// The wires between fixtures of a project: which link point of which fixture feeds which fixture.
// One record per wire in a container with four views, kept consistent on every insertion and
// removal: insertion order (the order of iteration), unique by (fixture, link point), by owning
// fixture (records of one fixture in insertion order) and unique by downstream fixture. So a link
// point feeds at most one fixture and a fixture is fed by at most one link; an insertion that would
// break either rule is refused and leaves the table as it was. A plain value; one thread.

#include <QtGlobal>

#include <boost/multi_index/composite_key.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

struct FixtureLink
{
    quint32 fixture = 0xFFFFFFFF; // the fixture that feeds: the owner of the link point
    quint8 linkPoint = 0xFF; // 255 its main link, 0 to portCount - 1 the ports of a root node
    quint32 downstreamFixture = 0xFFFFFFFF; // the fixture that the link point feeds
};

namespace FixtureLinkViews {
struct ByLinkPoint
{ };
struct ByFixture
{ };
struct ByDownstream
{ };
} // namespace FixtureLinkViews

using FixtureLinkTable = boost::multi_index_container<
    FixtureLink,
    boost::multi_index::indexed_by<
        boost::multi_index::sequenced<>,
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<FixtureLinkViews::ByLinkPoint>,
            boost::multi_index::composite_key<
                FixtureLink, boost::multi_index::member<FixtureLink, quint32, &FixtureLink::fixture>,
                boost::multi_index::member<FixtureLink, quint8, &FixtureLink::linkPoint>>>,
        boost::multi_index::ordered_non_unique<boost::multi_index::tag<FixtureLinkViews::ByFixture>,
                                               boost::multi_index::member<FixtureLink, quint32, &FixtureLink::fixture>>,
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<FixtureLinkViews::ByDownstream>,
            boost::multi_index::member<FixtureLink, quint32, &FixtureLink::downstreamFixture>>>>;

#pragma once
// The fixture painter's model of how full the ports of root nodes are while fixtures are being
// added: one record per fixture seen during an adding period (its class, pixels, and for a root
// node the fixtures, pixels and sub-device group on each port), and the rules that answer at every
// mouse move whether one more fixture fits on the selected port, how many an array may still add,
// which port to step to, which templates the library may offer and which fixture a new one is
// joined to. Never written to the project; plain data, no interface and no database: the painter
// reads the fixtures and templates and hands the facts in. Main thread (the painter's).
//
// Ports are numbered 0 to portCount - 1 (at most 255 of them); 255 means no port. Fixture ids are
// object ids of the fixture array; 0xFFFFFFFF means none.

#include "zentavo_objects/FixTemplateKey.h"

#include <QtGlobal>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The class of a fixture template as the painter acts on it (FixtureClass values, plus NoTemplate).
namespace PortUsageClass {
constexpr qint32 Fixture = 0;
constexpr qint32 RootNode = 1;
constexpr qint32 SubFixture = 2;
constexpr qint32 NoTemplate = 4;
} // namespace PortUsageClass

struct PortUsageRecord
{
    quint32 id = 0xFFFFFFFF;
    qint32 fixtureClass = PortUsageClass::NoTemplate;
    quint32 pixelCount = 0;
    // Root nodes.
    quint8 portCount = 0;
    quint8 selectedPort = 255;
    qint32 connectedCount = 0;
    std::vector<quint32> portFixtureCounts;
    std::vector<quint32> portPixelCounts;
    std::vector<qint32> portGroups;
    // Sub-fixtures: the root node and port they are wired to.
    quint32 rootNodeId = 0xFFFFFFFF;
    quint8 port = 255;
};

// What the painter read of a fixture for recordFixture.
struct PortUsageFixture
{
    quint32 id = 0xFFFFFFFF;
    // False when the template could not be read: the record gets no port vectors.
    bool hasTemplate = false;
    qint32 fixtureClass = PortUsageClass::Fixture;
    FixTemplateKey templateKey;
    quint32 pixelCount = 0;
    quint16 portCount = 0;
    // Sub-fixtures: the root node and port at the head of the fixture's string (none: 0xFFFFFFFF,
    // 255), and the group of its template in that root node's sub-device map (-1 when it is none).
    quint32 feedingRootNode = 0xFFFFFFFF;
    quint8 feedingPort = 255;
    qint32 subDeviceGroup = -1;
};

// The selection and limits the painter keeps beside the table, which the rules read.
struct PortSelection
{
    quint32 rootNodeId = 0xFFFFFFFF;
    quint8 currentPort = 255;
    quint32 maxFixturesPerPort = 0;
    quint32 maxPixelsPerPort = 0;
    quint32 pixelsPerFixture = 0;
    // An array being drawn, not being committed, counts its wired cells on the current port.
    bool arrayDrawn = false;
    bool committing = false;
    quint64 arrayWiredCount = 0;
};

class RootNodePortUsage
{
public:
    static constexpr quint32 NoFixture = 0xFFFFFFFF;
    static constexpr quint8 NoPort = 255;
    static constexpr quint32 Unlimited = 0xFFFFFFFF;

    using JoinTarget = std::pair<quint32, quint8>;
    // The pixel count of a template, or -1 when it cannot be found.
    using PixelCountLookup = std::function<qint64(const FixTemplateKey &)>;

    PortSelection selection;

    // Adds a record; an id already present leaves the table unchanged. A sub-fixture wired to a
    // recorded root node on one of its ports adds to that port's counts; a port at or beyond the
    // root node's port count is ignored (the fixture counts as unconnected). Returns whether a
    // record was added.
    bool recordFixture(const PortUsageFixture &fixture);
    // Removes a record and its share of its root node's counts; an unknown id changes nothing.
    void forgetFixture(quint32 id);
    void clear();
    // Stores the port last chosen on a root node (its record's selectedPort).
    void setSelectedPort(quint32 rootNodeId, quint8 port);

    bool isEmpty() const { return m_records.empty(); }
    size_t size() const { return m_records.size(); }
    const PortUsageRecord *find(quint32 id) const;
    // Newest first; stops when the visitor returns true and returns that record, or null.
    const PortUsageRecord *findNewest(const std::function<bool(const PortUsageRecord &)> &visitor) const;

    // How many more fixtures of pixelsPerFixture fit on the current port of the selected root
    // node; Unlimited without a root node, port or record. A port over its limits has room for 0;
    // a template of no pixels is limited by the fixture counts only.
    quint32 portCapacity() const;
    bool isPortFull(quint32 rootNodeId, quint8 port) const;
    // Steps port to the next (or previous) port of portCount that is not full; allowNone lets it
    // stop at 255. Without allowNone and with every port full it ends at 255 after one round.
    void stepPort(quint8 &port, quint16 portCount, bool backwards, bool allowNone) const;
    // The fixture a new fixture is wired behind and, for a root node, the port (else 255).
    JoinTarget joinTarget(quint8 port, qint32 activeTemplateClass, bool associating) const;

    // The sub-device templates (of subDeviceMap, with their pixel counts from lookup) that fit on
    // some port of the selected root node and match the group on its selected port; the selection
    // is stepped with stopAtNone as the stepping's allowNone and currentPort as given.
    std::set<FixTemplateKey> templateFilterFor(const std::map<FixTemplateKey, qint32> &subDeviceMap,
                                               const PixelCountLookup &lookup, quint8 currentPort,
                                               bool stopAtNone) const;

private:
    bool isPortFull(const PortSelection &selection, quint32 rootNodeId, quint8 port) const;
    void stepPort(const PortSelection &selection, quint8 &port, quint16 portCount, bool backwards,
                  bool allowNone) const;

    struct ById
    { };
    using Table = boost::multi_index_container<
        PortUsageRecord,
        boost::multi_index::indexed_by<
            boost::multi_index::sequenced<>,
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<ById>,
                boost::multi_index::member<PortUsageRecord, quint32, &PortUsageRecord::id>>>>;

    Table m_records;
};

#pragma once
// The comparison of the project's wiring with the discovered panel network, as a function of
// plain inputs so that it runs on hand-built chains: it fills the topology, association and
// root-node stores from the fixture chains (the project's strings) and the discovered chains (the
// online panel records).
//
// Chains of equal length are aligned node by node (a longest common subsequence over the node
// addresses); the best pair of each fixture chain, when it is also that discovered chain's best,
// yields association corrections for unmatched runs of equal length and equal types. Only the
// best alignment of each fixture chain is kept, and one table serves every pair, so memory stays
// bounded by one pair's table and the best pairs' runs. Main thread (the stores are).

#include "zentavo_objects/FixTemplateKey.h"

#include <QtGlobal>

#include <functional>
#include <set>
#include <vector>

class AssociationCorrections;
class RootNodeConfigurationCorrections;
class TopologyCorrections;

namespace TopologyCheck {

constexpr quint32 NoFixture = 0xFFFFFFFF;
constexpr quint8 MainLink = 255;

struct FixtureNode
{
    quint32 fixtureId = NoFixture;
    FixTemplateKey templateKey;
    // 0 when the fixture is associated with no device.
    quint64 nodeAddress = 0;
};

// A string of the project: the root node and port it hangs from (NoFixture and 255 when none),
// then its fixtures in wiring order, the root node first when there is one.
struct FixtureChain
{
    quint32 rootFixtureId = NoFixture;
    quint8 port = 255;
    std::vector<FixtureNode> nodes;
};

struct Device
{
    quint64 nodeAddress = 0;
    FixTemplateKey templateKey;
    quint32 fixtureClass = 0; // 1: root node
};

struct DiscoveredChain
{
    std::vector<Device> devices;
};

// Positions are 0-based; a side the run does not touch has start and count -1.
struct Run
{
    int fixtureStart = -1;
    int fixtureCount = -1;
    int deviceStart = -1;
    int deviceCount = -1;
    bool matched = false;

    bool operator==(const Run &other) const
    {
        return fixtureStart == other.fixtureStart && fixtureCount == other.fixtureCount &&
            deviceStart == other.deviceStart && deviceCount == other.deviceCount && matched == other.matched;
    }
};

// Reused between alignments so that a check allocates one table.
using AlignmentTable = std::vector<int>;

// The runs of the alignment of the two chains, from their ends towards their beginnings; two nodes
// are equal when the fixture's node address is the device's. Two empty chains give one unmatched
// run with every field -1.
std::vector<Run> align(const std::vector<FixtureNode> &fixtures, const std::vector<Device> &devices,
                       AlignmentTable &table);

// 2 per matched node, and 1 per position of equal types in unmatched runs that cover as many
// nodes on both sides.
int score(const std::vector<Run> &runs, const std::vector<FixtureNode> &fixtures, const std::vector<Device> &devices);

struct Inputs
{
    std::vector<FixtureChain> fixtureChains;
    std::vector<DiscoveredChain> discoveredChains;
    // The link index that feeds the fixture, 255 when nothing does.
    std::function<quint8(quint32 fixtureId)> upstreamLinkIndex;
    // The fixture associated with the node address, NoFixture for none.
    std::function<quint32(quint64 nodeAddress)> fixtureOfNode;
    // The port count of the fixture's template; 0 when it has none (not a root node, or no
    // template).
    std::function<quint16(quint32 fixtureId)> portCount;
};

struct Stores
{
    TopologyCorrections &topology;
    AssociationCorrections &association;
    RootNodeConfigurationCorrections &rootNodes;
};

// Clears the stores and fills them from the inputs; root fixtures whose template has no ports
// are skipped and logged once each (remembered in reportedRoots).
void run(const Inputs &inputs, Stores stores, std::set<quint32> &reportedRoots);

} // namespace TopologyCheck

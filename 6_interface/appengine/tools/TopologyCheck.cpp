/*
 * Compares the fixture chains of the project with the chains that discovery found and fills three
 * stores with the differences: links, node associations and root node slots. run first enters what
 * the project expects, then pairs chains of equal length, then enters what was discovered. For the
 * pairing, align splits two chains into matched and unmatched runs by node address and score rates
 * the result. Association corrections come only from two chains that are each other's single best
 * partner. The alignment walks backwards, so the runs of a pair are ordered from the end of the
 * chains to the start.
 */
#include "appengine/tools/TopologyCheck.h"

#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "appengine/tools/TopologyCorrections.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace TopologyCheck {

namespace detail {

// Gathers the steps of one run while the walk goes back through the table.
struct RunBuilder
{
    // False until the first step. It keeps flush from adding an empty run at the start of the
    // walk.
    bool open = false;
    bool matched = false;
    int fixtureStart = -1;
    int fixtureCount = 0;
    int deviceStart = -1;
    int deviceCount = 0;

    void flush(std::vector<Run> &runs)
    {
        if (!open)
            return;
        Run run;
        run.matched = matched;
        // A side that took no step keeps the default start and count of Run, which tells a
        // one-sided run from a paired one.
        if (fixtureCount > 0) {
            run.fixtureStart = fixtureStart;
            run.fixtureCount = fixtureCount;
        }
        if (deviceCount > 0) {
            run.deviceStart = deviceStart;
            run.deviceCount = deviceCount;
        }
        runs.push_back(run);
        *this = RunBuilder();
    }

    // A step of the walk; -1 for the side it does not touch. The walk descends, so the latest
    // position of a side is its lowest.
    void step(std::vector<Run> &runs, bool isMatch, int fixture, int device)
    {
        // Only a change between matched and unmatched closes a run. Unmatched steps on the fixture
        // side and on the device side therefore gather in the same run, which is how a replaced
        // node ends up with one fixture and one device.
        if (open && matched != isMatch)
            flush(runs);
        open = true;
        matched = isMatch;
        if (fixture >= 0) {
            fixtureStart = fixture;
            ++fixtureCount;
        }
        if (device >= 0) {
            deviceStart = device;
            ++deviceCount;
        }
    }
};

// Equal-length unmatched runs pair their nodes position by position.
bool sameTypes(const Run &run, const std::vector<FixtureNode> &fixtures, const std::vector<Device> &devices)
{
    // Uses the fixture count for both sides, so the caller has to check first that the counts are
    // equal; otherwise the device index could pass the end.
    for (int t = 0; t < run.fixtureCount; ++t) {
        if (fixtures[size_t(run.fixtureStart + t)].templateKey != devices[size_t(run.deviceStart + t)].templateKey)
            return false;
    }
    return true;
}

// One matched run covers both chains from end to end, so there is nothing to correct.
bool isPerfectMatch(const std::vector<Run> &runs)
{
    return runs.size() == 1 && runs.front().matched;
}

// The association corrections of one fixture chain and its best discovered chain: only when every
// unmatched run pairs a non-empty, equal number of nodes of equal types.
void addAssociationCorrections(const std::vector<Run> &runs, const std::vector<FixtureNode> &fixtures,
                               const std::vector<Device> &devices, AssociationCorrections &association)
{
    // All runs are checked before the first correction is added, so a chain gets either its full
    // set or none. Fixtures A B C against devices B C D give a run with D alone and one with A
    // alone; their sides differ in length, and nothing is added.
    for (const Run &run : runs) {
        if (run.matched)
            continue;
        if (run.fixtureCount <= 0 || run.fixtureCount != run.deviceCount || !sameTypes(run, fixtures, devices))
            return;
    }
    for (const Run &run : runs) {
        if (run.matched)
            continue;
        for (int t = 0; t < run.fixtureCount; ++t)
            association.addCorrection(fixtures[size_t(run.fixtureStart + t)].fixtureId,
                                      devices[size_t(run.deviceStart + t)].nodeAddress);
    }
}

// The highest score so far and who gave it. An index of -1 means no candidate or a tie at that
// score. Offers of 3 from candidate 0 and 3 from candidate 1 leave -1 with score 3; a later 5 from
// candidate 2 makes the index 2.
struct Best
{
    int score = 0;
    int index = -1;

    // True when the candidate became the new best.
    bool offer(int candidateScore, int candidate)
    {
        if (candidateScore > score) {
            score = candidateScore;
            index = candidate;
            return true;
        }
        // The score is kept on a tie, so a lower offer cannot win afterwards.
        if (candidateScore == score)
            index = -1;
        return false;
    }
};

// The port count of a root fixture, 0 (logged once per root) when its template has none.
int rootStride(const Inputs &inputs, quint32 rootFixtureId, std::set<quint32> &reportedRoots)
{
    // What comes back is the number of slots per port, not the port count: 4 ports give 256 / 4 =
    // 64. Zero tells the callers to leave out the slot arithmetic, which also avoids a division by
    // zero.
    const quint16 ports = inputs.portCount ? inputs.portCount(rootFixtureId) : 0;
    if (ports == 0) {
        // The set belongs to the caller, so a root already reported in an earlier run is not
        // logged again as long as the same set is passed.
        if (reportedRoots.insert(rootFixtureId).second)
            logMessage(LogPriorities::Warning,
                       "Topology check: fixture %u heads root node ports but its template has no ports; its "
                       "root node configuration is not checked",
                       rootFixtureId);
        return 0;
    }
    return 256 / ports;
}

} // namespace detail

using namespace detail;

// Finds a longest common subsequence of node addresses. Cell (i, j) holds its length for the first
// i fixtures and first j devices; the walk from (n, m) back to (0, 0) turns the table into runs.
// Fixtures with addresses 1 2 3 against devices 1 9 3 give a matched run at position 2, an
// unmatched run pairing position 1 of both sides, and a matched run at position 0.
std::vector<Run> align(const std::vector<FixtureNode> &fixtures, const std::vector<Device> &devices,
                       AlignmentTable &table)
{
    const size_t n = fixtures.size();
    const size_t m = devices.size();
    const size_t width = m + 1;
    // The table is reused between calls, so it is resized and zeroed here. Row 0 and column 0 have
    // to stay 0, as they stand for an empty chain.
    table.assign((n + 1) * width, 0);
    const auto at = [&](size_t i, size_t j) -> int & { return table[i * width + j]; };
    const auto equal = [&](size_t i, size_t j) { return fixtures[i - 1].nodeAddress == devices[j - 1].nodeAddress; };
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j)
            at(i, j) = equal(i, j) ? at(i - 1, j - 1) + 1 : std::max(at(i - 1, j), at(i, j - 1));
    }

    std::vector<Run> runs;
    RunBuilder builder;
    size_t i = n;
    size_t j = m;
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && equal(i, j)) {
            builder.step(runs, true, int(i - 1), int(j - 1));
            --i;
            // Once the devices are used up, the remaining fixtures are unmatched. This test comes
            // first because at(i, j - 1) does not exist for j = 0.
            --j;
        } else if (j == 0 || (i > 0 && at(i - 1, j) > at(i, j - 1))) {
            builder.step(runs, false, int(i - 1), -1);
            --i;
        } else {
            // On a tie the device stays unmatched.
            builder.step(runs, false, -1, int(j - 1));
            --j;
        }
    }
    builder.flush(runs);
    // Two empty chains take no step; they still give one run, so the result is never empty.
    if (runs.empty())
        runs.push_back(Run());
    return runs;
}

// A matched node counts 2, and a node of equal type at the same place in an unmatched run of equal
// sides counts 1. Three nodes with the middle one replaced by the same type score 2 + 1 + 2 = 5,
// against 6 for a full match.
int score(const std::vector<Run> &runs, const std::vector<FixtureNode> &fixtures, const std::vector<Device> &devices)
{
    int total = 0;
    for (const Run &run : runs) {
        if (run.matched) {
            total += 2 * run.fixtureCount;
        } else if (run.fixtureCount > 0 && run.fixtureCount == run.deviceCount) {
            for (int t = 0; t < run.fixtureCount; ++t) {
                if (fixtures[size_t(run.fixtureStart + t)].templateKey ==
                    devices[size_t(run.deviceStart + t)].templateKey)
                    ++total;
            }
        }
    }
    return total;
}

// Rebuilds the three stores from nothing on each call. Association updates are blocked from the
// first clear to the end; there is no early return in between, so the release is always reached on
// the normal path.
void run(const Inputs &inputs, Stores stores, std::set<quint32> &reportedRoots)
{
    stores.association.setUpdatesBlocked(true);
    stores.topology.clear();
    stores.association.clear();
    stores.rootNodes.clear();

    const auto fixtureOfNode = [&](quint64 address) {
        return inputs.fixtureOfNode ? inputs.fixtureOfNode(address) : NoFixture;
    };

    // The project's links between associated fixtures, and what each root node port expects.
    for (const FixtureChain &chain : inputs.fixtureChains) {
        if (chain.nodes.size() < 2)
            continue;
        const bool hangsFromRoot = chain.rootFixtureId != NoFixture;
        const int stride = hangsFromRoot ? rootStride(inputs, chain.rootFixtureId, reportedRoots) : 0;
        // The slot of a node is port * stride + its index in the chain. With 4 ports, the node at
        // index 1 on port 2 is expected on slot 2 * 64 + 1 = 129; the node at index 0 gets no
        // slot.
        for (size_t k = 0; k + 1 < chain.nodes.size(); ++k) {
            const FixtureNode &prev = chain.nodes[k];
            const FixtureNode &cur = chain.nodes[k + 1];
            FixtureLinkDef key;
            key.fixtureId = prev.fixtureId;
            key.linkPoint = inputs.upstreamLinkIndex ? inputs.upstreamLinkIndex(cur.fixtureId) : MainLink;
            key.targetId = cur.fixtureId;
            if (stride > 0)
                stores.rootNodes.setExpectedSubFixture(chain.rootFixtureId, int(chain.port) * stride + int(k) + 1,
                                                       cur.templateKey);
            // One end with a node address is enough for the link to count; a link between two
            // fixtures without any is left out. The expected slot above is entered either way.
            if (prev.nodeAddress != 0 || cur.nodeAddress != 0)
                stores.topology.addProjectLink(key);
        }
    }

    // Pairing of chains of equal length. Only the best alignment of each fixture chain is kept.
    const size_t fixtureChainCount = inputs.fixtureChains.size();
    const size_t discoveredChainCount = inputs.discoveredChains.size();
    std::vector<Best> bestForFixtureChain(fixtureChainCount);
    std::vector<Best> bestForDiscoveredChain(discoveredChainCount);
    std::vector<std::vector<Run>> bestRuns(fixtureChainCount);
    AlignmentTable table;
    for (size_t fc = 0; fc < fixtureChainCount; ++fc) {
        const auto &fixtures = inputs.fixtureChains[fc].nodes;
        for (size_t pc = 0; pc < discoveredChainCount; ++pc) {
            const auto &devices = inputs.discoveredChains[pc].devices;
            if (fixtures.size() != devices.size())
                continue;
            std::vector<Run> runs = align(fixtures, devices, table);
            const int pairScore = score(runs, fixtures, devices);
            // Chains with nothing in common must not become a best partner.
            if (pairScore == 0)
                continue;
            const bool perfect = isPerfectMatch(runs);
            // The runs are kept only for the current winner. A tie empties them, as there is no
            // longer a single partner they belong to.
            if (bestForFixtureChain[fc].offer(pairScore, int(pc)))
                bestRuns[fc] = std::move(runs);
            else if (bestForFixtureChain[fc].index == -1)
                bestRuns[fc].clear();
            bestForDiscoveredChain[pc].offer(pairScore, int(fc));
            // No other chain can score higher than a full match, so the search for this fixture
            // chain ends here.
            if (perfect)
                break;
        }
    }
    table = AlignmentTable();

    for (size_t fc = 0; fc < fixtureChainCount; ++fc) {
        const int pc = bestForFixtureChain[fc].index;
        // The choice has to be mutual. If two fixture chains fit the same discovered chain equally
        // well, its index is -1 and neither is corrected. Full matches are skipped because they
        // need no correction.
        if (pc == -1 || bestForDiscoveredChain[size_t(pc)].index != int(fc) || bestRuns[fc].empty() ||
            isPerfectMatch(bestRuns[fc]))
            continue;
        addAssociationCorrections(bestRuns[fc], inputs.fixtureChains[fc].nodes,
                                  inputs.discoveredChains[size_t(pc)].devices, stores.association);
    }

    // What discovery found: links between the fixtures of its devices, and what each root node
    // reports on its slots.
    for (const DiscoveredChain &chain : inputs.discoveredChains) {
        if (chain.devices.empty())
            continue;
        const Device &first = chain.devices.front();
        quint32 previous = fixtureOfNode(first.nodeAddress);
        if (first.fixtureClass == 1)
            stores.rootNodes.setRootNodeDiscovered(previous);
        // The low 16 bits of a node address are the slot under a root node, and clearing them
        // gives the address of the root itself. Slot 0 means that the chain does not hang from a
        // root.
        const int slot = int(first.nodeAddress & 0xFFFF);
        bool hangsFromRoot = false;
        quint32 root = NoFixture;
        if (slot != 0) {
            root = fixtureOfNode(first.nodeAddress & ~quint64(0xFFFF));
            stores.rootNodes.setDiscoveredSubFixture(root, slot, first.templateKey);
            if (root != NoFixture) {
                const int stride = rootStride(inputs, root, reportedRoots);
                if (stride > 0) {
                    FixtureLinkDef link;
                    link.fixtureId = root;
                    // Reverses the slot arithmetic of the expected side: slot 129 with a stride of
                    // 64 gives port 2.
                    link.linkPoint = quint8(slot / stride);
                    link.targetId = previous;
                    stores.topology.toggleDiscoveredLink(link);
                }
            }
            hangsFromRoot = true;
        }
        for (size_t index = 1; index < chain.devices.size(); ++index) {
            const Device &device = chain.devices[index];
            if (hangsFromRoot)
                stores.rootNodes.setDiscoveredSubFixture(root, int(device.nodeAddress & 0xFFFF), device.templateKey);
            const quint32 current = fixtureOfNode(device.nodeAddress);
            if (device.fixtureClass == 1)
                stores.rootNodes.setRootNodeDiscovered(current);
            // Both ends need a fixture. A device without one also becomes the previous device for
            // the next round, so its two neighbours are not linked across it.
            if (previous != NoFixture && current != NoFixture) {
                FixtureLinkDef link;
                link.fixtureId = previous;
                link.linkPoint = MainLink;
                link.targetId = current;
                stores.topology.toggleDiscoveredLink(link);
            }
            previous = current;
        }
    }

    stores.association.setUpdatesBlocked(false);
    // Called last, after every project and discovered link has been entered.
    stores.topology.updateAction();
}

} // namespace TopologyCheck

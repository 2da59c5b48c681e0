/*
 * Finds out which of the unit's interfaces are cabled back to one another. A timer sends one small
 * broadcast probe per tick, each through the next output, and the frame handler collects those of
 * the unit's own probes that come back in. After the last output a pause leaves time for late
 * frames; then update() turns the collected replies into a map from sending to receiving
 * interfaces, adds the interfaces with a link, and writes the result to the project's
 * PanelNetworkState when it differs from the last one written. The next sweep follows at once,
 * until stop() halts the timer.
 */
#include "topology/TopologyDiscovery.h"

#include "hardware/BoardServices.h"
#include "nerin_ioeth/IoEth.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "os/threads/Clock.h"
#include "vortan_core/Log.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int TrunkCount = 4;
constexpr int TrunkSubPorts = 5;
constexpr int TrunkOutputs = 10;
constexpr int DirectOutputs = 8;
constexpr quint32 TarvoDistributionMode = 1; // receiver cards directly on the trunk

// The context must be the pointer the constructor registered with the channel, as the cast back
// from void is unchecked.
void deliverFrame(const MacAddress &source, const Panel::Interface &receivedOn, const quint8 *frame, void *context)
{
    static_cast<TopologyDiscovery *>(context)->onTopologyFrame(source, receivedOn, frame);
}

// Bit n of the mask stands for the pair 2n and 2n + 1, and only the odd member is a second. With
// mask 0b10, index 3 is one (3 / 2 = 1, bit 1 set) and index 1 is not. The bound of 32 keeps the
// shift within the mask's width.
bool isLoopSecond(quint32 index, quint32 enabledLoops)
{
    return index % 2 == 1 && index / 2 < 32 && (enabledLoops >> (index / 2)) & 1;
}

} // namespace

TopologyPortTable TopologyPortTable::ofUnit()
{
    TopologyPortTable table;
    table.boardType = IoEth::boardType();
    table.macAddresses = Hardware::macAddresses();
    return table;
}

TopologyDiscovery::TopologyDiscovery(TopologyFrameChannel *channel,
                                     std::shared_ptr<const PlatformDefinition> platformDefinition, QObject *parent)
    : TopologyDiscovery(channel, std::move(platformDefinition), TopologyPortTable::ofUnit(), monotonicMs, parent)
{ }

// The port table and the clock are passed in, so a sweep can run on given addresses and times
// instead of the unit's own.
TopologyDiscovery::TopologyDiscovery(TopologyFrameChannel *channel,
                                     std::shared_ptr<const PlatformDefinition> platformDefinition,
                                     const TopologyPortTable &ports, Clock clock, QObject *parent)
    : QObject(parent),
      m_channel(channel),
      m_platformDefinition(std::move(platformDefinition)),
      m_clock(std::move(clock)),
      m_boardType(ports.boardType),
      m_portAddresses(ports.macAddresses),
      m_timer(new QTimer(this))
{
    m_channel->setTopologyHandler(deliverFrame, this);
    connect(m_timer, &QTimer::timeout, this, &TopologyDiscovery::onTimer);
    if (m_boardType == TrunkBoard) {
        m_trunkCount = TrunkCount;
        m_subPortCount = TrunkSubPorts;
        m_outputCount = TrunkOutputs;
        // One sweep is 4 * 5 * 10 = 200 probes. Skipped redundant trunks leave the interval as it
        // is and make the sweep shorter.
        m_intervalMs = SweepMs / (TrunkCount * TrunkSubPorts * TrunkOutputs);
    } else if (m_boardType == DirectBoard) {
        m_outputCount = DirectOutputs;
        m_intervalMs = SweepMs / DirectOutputs;
    }
}

TopologyDiscovery::~TopologyDiscovery() = default;

void TopologyDiscovery::start(quint32 enabledRedundantLoops)
{
    m_enabledRedundantLoops = enabledRedundantLoops;
    if (m_boardType != TrunkBoard && m_boardType != DirectBoard) {
        // Without a known card no sweep could ever complete.
        if (!m_boardReported) {
            m_boardReported = true;
            logMessage(LogPriorities::Warning, "Topology discovery: unknown I/O card type %u, no probes sent",
                       unsigned(m_boardType));
        }
        return;
    }
    restartSweep();
    m_timer->start(m_intervalMs);
}

void TopologyDiscovery::stop()
{
    // Without this, a result equal to the one written before the stop would count as unchanged
    // after a new start.
    m_lastWritten = ChannelLoopState();
    m_timer->stop();
}

void TopologyDiscovery::restartSweep()
{
    m_replies.clear();
    m_trunk = 0;
    m_subPort = 0;
    m_output = 0;
    m_probing = true;
    // The first probe leaves here rather than on a tick, which is why onTimer() advances before it
    // sends.
    sendProbe();
}

void TopologyDiscovery::sendProbe()
{
    quint8 probe[ProbeLength] = {0x01, 0x47, 0x00, ProbeLength, 0, 0, 0};
    Panel::Interface through;
    if (isTrunkMode()) {
        probe[4] = quint8(m_trunk);
        probe[5] = quint8(m_output);
        probe[6] = quint8(m_subPort);
        // Outputs are numbered through across trunks and sub-ports count from 1, while the probe
        // carries the zero-based parts: trunk 2, output 3, sub-port 1 becomes output 23, sub-port
        // 2.
        through = Panel::Interface(qint32(m_trunk * TrunkOutputs + m_output), quint8(m_subPort + 1));
    } else {
        probe[5] = quint8(m_output);
        through = Panel::Interface(qint32(m_output), 0);
    }
    // A port without a link simply hears nothing.
    m_channel->sendFrame(BroadcastMac, through, probe, ProbeLength);
}

// Steps to the next output to probe and returns true once the sweep has wrapped, with the counters
// back at 0. In trunk mode the output runs fastest, then the sub-port, then the trunk. Seconds of
// enabled loops are left out; one extra step is enough, because the index after an odd one is
// even.
bool TopologyDiscovery::advance()
{
    if (!isTrunkMode()) {
        ++m_output;
        if (isLoopSecond(m_output, m_enabledRedundantLoops))
            ++m_output;
        if (m_output >= m_outputCount) {
            m_output = 0;
            return true;
        }
        return false;
    }
    if (++m_output < m_outputCount)
        return false;
    m_output = 0;
    if (++m_subPort < m_subPortCount)
        return false;
    m_subPort = 0;
    ++m_trunk;
    if (isLoopSecond(m_trunk, m_enabledRedundantLoops))
        ++m_trunk;
    if (m_trunk >= m_trunkCount) {
        m_trunk = 0;
        return true;
    }
    return false;
}

void TopologyDiscovery::onTimer()
{
    if (m_probing) {
        if (!advance()) {
            sendProbe();
            return;
        }
        m_probing = false;
        // Replies are still collected during the pause; update() runs on the first tick after this
        // deadline.
        m_deadlineMs = m_clock() + PauseMs;
        return;
    }
    if (m_deadlineMs < m_clock()) {
        update();
        restartSweep();
    }
}

bool TopologyDiscovery::isPortAddress(quint8 index, const MacAddress &source) const
{
    if (index >= m_portAddresses.size())
        return false;
    const MacAddress &own = m_portAddresses[index];
    // The first byte is left out of the comparison, so addresses differing only there count as the
    // same port.
    return std::equal(own.begin() + 1, own.end(), source.begin() + 1);
}

void TopologyDiscovery::onTopologyFrame(const MacAddress &source, const Panel::Interface &receivedOn,
                                        const quint8 *frame)
{
    // The handler is called with the bytes the length field names: a probe has seven.
    if (!frame || ((frame[2] & 0x07) << 8 | frame[3]) < ProbeLength)
        return;
    const bool ours = std::any_of(m_portAddresses.begin(), m_portAddresses.end(), [&](const MacAddress &own) {
        return std::equal(own.begin() + 1, own.end(), source.begin() + 1);
    });
    if (!ours)
        return; // another unit's probe
    // Only stored here; the origin is worked out in update(), once the sweep is over.
    m_replies.push_back({receivedOn, frame[4], frame[5], frame[6], source});
}

void TopologyDiscovery::update()
{
    ChannelLoopState connections;
    Archive::ConstObjectPtr held;
    try {
        held = Archive::getObject(panelNetworkStateRef);
    } catch (const Archive::archive_exception &) {
        // No project: nothing is linked, nothing can be written.
    }
    const auto *state = held.as<PanelNetworkState>();
    if (state) {
        for (const auto &[panelInterface, linkUp] : state->interfaceLinks) {
            if (linkUp)
                connections.addInterface(panelInterface);
        }
        for (quint32 trunk = 0; isTrunkMode() && trunk < m_trunkCount; ++trunk) {
            if (!state->trunkLinkUp(trunk) || state->trunkDistributionMode(trunk) != TarvoDistributionMode ||
                !m_platformDefinition)
                continue;
            // In this mode the trunk's link is recorded on the first of its direct ports, with
            // sub-port 0.
            const auto ports = m_platformDefinition->trunkPorts(OutputPortKind::TrunkDirectPort, trunk);
            if (ports && !ports->empty())
                connections.addInterface(Panel::Interface(qint32(ports->front()), 0));
        }
    }
    for (const Reply &reply : m_replies) {
        // Bytes 4 and 5 name a trunk or port of the eight-entry address table; no probe of this
        // unit names one beyond it.
        const quint8 index = isTrunkMode() ? reply.trunk : reply.output;
        if (index >= m_portAddresses.size())
            continue;
        Panel::Interface origin;
        if (isTrunkMode()) {
            // A source address that is not the named trunk's own is taken to mean the trunk after
            // it. A reply naming trunk 0, output 3, sub-port 1 gives output 3 and sub-port 2 if
            // the address matches, otherwise output 13 and sub-port 2.
            const quint32 trunk = isPortAddress(reply.trunk, reply.source) ? reply.trunk : reply.trunk + 1u;
            origin = Panel::Interface(qint32(reply.output + trunk * TrunkOutputs), quint8(reply.subPort + 1));
        } else {
            // The same rule for direct outputs: without a match, a reply naming output 4 is
            // credited to output 5.
            origin = Panel::Interface(isPortAddress(reply.output, reply.source) ? reply.output : reply.output + 1, 0);
        }
        if (origin.output != -1 && reply.receivedOn.output != -1)
            connections.loops[origin].insert(reply.receivedOn);
    }
    if (connections == m_lastWritten || !state)
        return; // unchanged, or no state to write it to (written once the project has one)
    try {
        Archive::EditTransaction transaction;
        auto *editable = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        if (!editable)
            return;
        editable->setChannelLoops(connections);
        transaction.commit();
        // Set only after the commit, so a failed write still differs from the last written state
        // in the next round.
        m_lastWritten = connections;
    } catch (const Archive::archive_exception &) {
        // Another writer of the network state committed meanwhile: the next round writes again.
    }
}

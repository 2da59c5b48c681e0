/*
 * Turns the platform definition, topology, monitor and network state into the positions, counts
 * and loop answers the diagram's items ask for. Geometry and loop sides are computed afresh on
 * each call; two things are kept, the discovered loops and the fixture counts behind port labels.
 * Data enters through the setters, which store the new value before emitting, so a slot that calls
 * back already reads the new state. A setter given an unchanged mask, loop state or hovered port
 * emits nothing.
 */
#include "widgets/system_panels/NetworkTopologySceneInternals.h"

#include "models/RedundancyErrorMonitor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/PanelNetworkState.h"

namespace {

// The port-load property of an output and its overload flag.
constexpr int NetworkTopologyPortLoadBase = 0x2000;
// Tested against a property's flags, whereas the base above is part of a property number; the
// equal values are unrelated.
constexpr uint NetworkTopologyOverloadFlag = 0x2000;

} // namespace

// The topology and monitor are held as plain pointers and not deleted here; either may be null.
NetworkTopologySceneInternals::NetworkTopologySceneInternals(std::shared_ptr<const PlatformDefinition> definition,
                                                             OutputModelLookup outputModel, PanelTopology *topology,
                                                             RedundancyErrorMonitor *monitor)
    : m_definition(std::move(definition)),
      m_outputModel(std::move(outputModel)),
      m_topology(topology),
      m_monitor(monitor)
{
    // Qt needs the type registered by name to carry it as an argument in queued signal
    // connections.
    qRegisterMetaType<Panel::Interface>("Panel::Interface");
    if (m_topology)
        connect(m_topology, &PanelTopology::changed, this, [this] { m_labelCounts.clear(); });
}

NetworkTopologySceneInternals::~NetworkTopologySceneInternals() = default;

quint32 NetworkTopologySceneInternals::trunkCount() const
{
    return m_definition ? m_definition->trunkCount() : 0;
}

quint32 NetworkTopologySceneInternals::outputsPerTrunk() const
{
    return m_definition ? m_definition->outputsPerTrunk() : 0;
}

quint32 NetworkTopologySceneInternals::trunkOfPort(quint32 port) const
{
    return m_definition ? m_definition->trunkOfPort(port) : 0;
}

QPointF NetworkTopologySceneInternals::gridOrigin(quint32 row, quint32 column) const
{
    // Columns repeat every 419 units, a 380-wide box plus a 39 gap: column 0 starts at 103 and
    // column 1 at 522, before scaling.
    const double c = column;
    return QPointF(dpiScaled(64 + 39 * (c + 1) + 380 * c), dpiScaled(150.0 * row + 4));
}

QRectF NetworkTopologySceneInternals::dorskRect(const Panel::Interface &panelInterface) const
{
    const quint32 row = trunkOfPort(quint32(panelInterface.output));
    // Indexes 0 and 1 both land in the first column; testing for 0 keeps the unsigned subtraction
    // from wrapping. Index 3 gives column 2.
    const quint32 column = panelInterface.dorskIndex == 0 ? 0 : panelInterface.dorskIndex - 1u;
    return QRectF(gridOrigin(row, column), QSizeF(dpiScaled(380), dpiScaled(60)));
}

QRectF NetworkTopologySceneInternals::trunkItemRect(quint32 trunk) const
{
    return QRectF(gridOrigin(trunk, 0), QSizeF(dpiScaled(60), dpiScaled(60)));
}

QPointF NetworkTopologySceneInternals::portAnchor(const Panel::Interface &panelInterface) const
{
    const QRectF box = dorskRect(panelInterface);
    const quint32 perTrunk = outputsPerTrunk();
    // Port numbers run on across trunks, so the remainder is the place within the box. With 10
    // outputs per trunk, port 13 has index 3 and its x is 4 + 114 + 15 = 133 unscaled units from
    // the box's left edge.
    const quint32 index = perTrunk == 0 ? 0 : quint32(panelInterface.output) % perTrunk;
    const double x = box.x() + dpiScaled(4) + dpiScaled(38) * index + dpiScaled(15);
    // The second loop side attaches at the top edge; the first side and ports without an enabled
    // loop attach at the bottom.
    return QPointF(x, loopSide(panelInterface) == 2 ? box.top() : box.bottom());
}

quint32 NetworkTopologySceneInternals::outputFixtureCount(const Panel::Interface &panelInterface, bool allPanels) const
{
    return m_topology ? m_topology->fixtureCountForOutput(panelInterface, allPanels) : 0;
}

quint32 NetworkTopologySceneInternals::trunkFixtureCount(quint32 trunk) const
{
    return m_topology ? m_topology->fixtureCountForTrunk(trunk) : 0;
}

// A live link answers first and is never cached, so a new network state needs no cache clearing.
// Only the fixture count is remembered, zero included, which is why this const method writes to a
// mutable map.
bool NetworkTopologySceneInternals::isPortActive(const Panel::Interface &panelInterface) const
{
    const PanelNetworkState *state = networkState();
    if (state && state->portLinkUp(panelInterface))
        return true;
    const auto cached = m_labelCounts.find(panelInterface);
    if (cached != m_labelCounts.end())
        return cached->second != 0;
    const quint32 count = outputFixtureCount(panelInterface, false);
    m_labelCounts.emplace(panelInterface, count);
    return count != 0;
}

bool NetworkTopologySceneInternals::isPortOverloaded(const Panel::Interface &panelInterface) const
{
    const AbstractPropertyModel *model = m_outputModel ? m_outputModel() : nullptr;
    if (!model)
        return false;
    // Output 5 asks for property 0x2005. The OR equals an addition only while the output number
    // leaves bit 0x2000 clear.
    const int property = int(quint32(panelInterface.output) | NetworkTopologyPortLoadBase);
    return (uint(model->flags(property)) & NetworkTopologyOverloadFlag) != 0;
}

bool NetworkTopologySceneInternals::isTarvoTrunk(quint32 trunk) const
{
    const PanelNetworkState *state = networkState();
    if (!state)
        return false;
    // The mode may be absent, and an absent mode counts as not Tarvo.
    const auto mode = state->trunkDistributionMode(trunk);
    return mode && *mode == 1;
}

bool NetworkTopologySceneInternals::trunkHasBadConnection(quint32 trunk) const
{
    // The monitor answers per processor port, a trunk, through the trunk's own port.
    return m_monitor && m_monitor->hasPortError(trunk);
}

bool NetworkTopologySceneInternals::isLoopEnabled(quint32 loop) const
{
    // The range test must come first: shifting a 32-bit value by 32 or more is undefined. Mask 0x5
    // enables loops 0 and 2.
    return loop <= 31 && (m_enabledRedundantLoops & (1u << loop)) != 0;
}

bool NetworkTopologySceneInternals::isPortLoopEnabled(const Panel::Interface &panelInterface) const
{
    return m_definition && isLoopEnabled(m_definition->loopOfPort(quint32(panelInterface.output)));
}

quint8 NetworkTopologySceneInternals::loopSide(const Panel::Interface &panelInterface) const
{
    if (!isPortLoopEnabled(panelInterface))
        return 0;
    // Even trunks are the first side and odd trunks the second: trunk 2 gives 1, trunk 3 gives 2.
    return quint8(1 + trunkOfPort(quint32(panelInterface.output)) % 2);
}

quint8 NetworkTopologySceneInternals::trunkLoopSide(quint32 trunk) const
{
    if (!m_definition || !isLoopEnabled(m_definition->loopOfTrunk(trunk)))
        return 0;
    // Here the definition picks the primary trunk, and its answer can depend on the whole mask of
    // enabled loops.
    return m_definition->isPrimaryTrunk(trunk, m_enabledRedundantLoops) ? 1 : 2;
}

quint8 NetworkTopologySceneInternals::loopStatus(const Panel::Interface &panelInterface) const
{
    if (!m_definition)
        return quint8(CableLoopState::NoLoopFound);
    // Reads the stored copy of the loops, so the answer matches what redundantLoopStatesChanged
    // last announced.
    return quint8(m_definition->loopState(panelInterface, m_loopConnections.connections(panelInterface)));
}

const PanelNetworkState *NetworkTopologySceneInternals::networkState() const
{
    return m_networkState.as<PanelNetworkState>();
}

void NetworkTopologySceneInternals::setEnabledRedundantLoops(quint32 mask)
{
    if (mask == m_enabledRedundantLoops)
        return;
    m_enabledRedundantLoops = mask;
    // Cleared before the signal, so that slots asking for port activity recount.
    m_labelCounts.clear();
    emit redundantLoopsChanged(mask);
}

void NetworkTopologySceneInternals::setPanelNetworkState(const Archive::ConstObjectPtr &state)
{
    m_networkState = state.as<PanelNetworkState>() ? state : Archive::ConstObjectPtr();
    // A missing state has no discovered loops.
    const PanelNetworkState *next = networkState();
    // Declared outside the conditional so that the reference below has an object to outlive it
    // when there is no state.
    const ChannelLoopState empty;
    const ChannelLoopState &loops = next ? next->channelLoops : empty;
    // The new state is already in place here; link or mode changes alone are taken over without a
    // signal.
    if (loops == m_loopConnections)
        return;
    m_loopConnections = loops;
    emit redundantLoopStatesChanged();
}

void NetworkTopologySceneInternals::setHoverInterface(const Panel::Interface &panelInterface)
{
    if (panelInterface == m_hoverInterface)
        return;
    m_hoverInterface = panelInterface;
    emit hoverInterfaceChanged(panelInterface);
}

void NetworkTopologySceneInternals::clearHoverInterface(const Panel::Interface &panelInterface)
{
    // Only the port that is still hovered can be cleared. If port B was set before port A's leave
    // arrives, B stays.
    if (panelInterface != m_hoverInterface)
        return;
    m_hoverInterface = noInterface();
    emit hoverInterfaceChanged(m_hoverInterface);
}

// Since the mask is now 0, a following setEnabledRedundantLoops(0) returns early and emits nothing
// either.
void NetworkTopologySceneInternals::reset()
{
    m_networkState = Archive::ConstObjectPtr();
    m_enabledRedundantLoops = 0;
    m_loopConnections = ChannelLoopState();
    m_labelCounts.clear();
}

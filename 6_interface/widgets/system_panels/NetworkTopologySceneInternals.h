#pragma once
// The state that the panel-network diagram's scene and every one of its items share: what the
// diagram is drawn from (the platform definition, the output property model, the panel topology,
// the redundancy error monitor, the project's PanelNetworkState and enabled redundant loops, the
// port under the mouse), the answers drawing asks for (where a box goes, a port's loop side and
// loop status, fixture counts) and three signals for the items. It also fixes the diagram's grid
// and palette. The scene creates it and holds it through a shared pointer, as does every item.
//
// Nothing here fails: without a definition, topology, monitor, model or network state the answers
// are the neutral ones (no trunks, no fixtures, no link, no overload, no loop). Main thread only.

#include "archive/ObjectHandle.h"
#include "zentavo_objects/ChannelLoopState.h"
#include "zentavo_objects/Panel.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>

class AbstractPropertyModel;
class PanelNetworkState;
class PanelTopology;
class PlatformDefinition;
class RedundancyErrorMonitor;

Q_DECLARE_METATYPE(Panel::Interface)

class NetworkTopologySceneInternals : public QObject
{
    Q_OBJECT

public:
    // The output property model of the configuration, looked up when asked (it may be made after
    // the diagram); null when there is none.
    using OutputModelLookup = std::function<AbstractPropertyModel *()>;

    static constexpr quint32 NoPort = 0xFFFFFFFF;
    static Panel::Interface noInterface() { return Panel::Interface(qint32(NoPort), 0); }
    static bool isNone(const Panel::Interface &panelInterface) { return quint32(panelInterface.output) == NoPort; }

    // The palette of the diagram.
    static QColor grey() { return QColor(0x40, 0x40, 0x40); }
    static QColor white() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor red() { return QColor(0xE1, 0x1D, 0x25); }
    static QColor green() { return QColor(0x00, 0xC0, 0x00); }
    static QColor blue() { return QColor(0x20, 0x40, 0x80); }
    static QColor black() { return QColor(0, 0, 0); }

    NetworkTopologySceneInternals(std::shared_ptr<const PlatformDefinition> definition, OutputModelLookup outputModel,
                                  PanelTopology *topology, RedundancyErrorMonitor *monitor);
    ~NetworkTopologySceneInternals() override;

    // Null when the configuration has none.
    const PlatformDefinition *platformDefinition() const { return m_definition.get(); }
    PanelTopology *topology() const { return m_topology; }
    RedundancyErrorMonitor *monitor() const { return m_monitor; }

    // Trunk count and outputs per trunk of the definition; 0 without one.
    quint32 trunkCount() const;
    quint32 outputsPerTrunk() const;
    quint32 trunkOfPort(quint32 port) const;

    // Layout, in scaled pixels.
    QPointF gridOrigin(quint32 row, quint32 column) const;
    QRectF dorskRect(const Panel::Interface &panelInterface) const;
    QRectF trunkItemRect(quint32 trunk) const;
    QPointF portAnchor(const Panel::Interface &panelInterface) const;

    quint32 outputFixtureCount(const Panel::Interface &panelInterface, bool allPanels) const;
    quint32 trunkFixtureCount(quint32 trunk) const;
    bool trunkHasFixtures(quint32 trunk) const { return trunkFixtureCount(trunk) != 0; }
    bool isPortActive(const Panel::Interface &panelInterface) const;
    bool isPortOverloaded(const Panel::Interface &panelInterface) const;
    bool isTarvoTrunk(quint32 trunk) const;
    // Whether the monitor lists an error for the trunk's own port (the port through which the
    // whole trunk is used); false without a monitor or such a port.
    bool trunkHasBadConnection(quint32 trunk) const;

    bool isLoopEnabled(quint32 loop) const;
    bool isPortLoopEnabled(const Panel::Interface &panelInterface) const;
    // 0 loop not enabled, 1 first side, 2 second side.
    quint8 loopSide(const Panel::Interface &panelInterface) const;
    quint8 trunkLoopSide(quint32 trunk) const;
    // A CableLoopState value over the copy of the discovered loops; 1 without a definition.
    quint8 loopStatus(const Panel::Interface &panelInterface) const;

    quint32 enabledRedundantLoops() const { return m_enabledRedundantLoops; }
    const ChannelLoopState &loopConnections() const { return m_loopConnections; }
    // Empty when the project has none.
    const PanelNetworkState *networkState() const;
    Panel::Interface hoverInterface() const { return m_hoverInterface; }

    void setEnabledRedundantLoops(quint32 mask);
    // An empty handle, or one of another class, counts as no network state.
    void setPanelNetworkState(const Archive::ConstObjectPtr &state);
    void setHoverInterface(const Panel::Interface &panelInterface);
    void clearHoverInterface(const Panel::Interface &panelInterface);
    // Forgets the network state, the loops and their copy; the hover stays; nothing is emitted.
    void reset();

    // While the scene applies the application's selection to its items, the items must not send
    // it back.
    bool isApplyingSelection() const { return m_applyingSelection; }
    void setApplyingSelection(bool applying) { m_applyingSelection = applying; }
    // Selects panels in the whole application: the panel id and SelectionManager flags (1 add,
    // 2 deselect, 5 clear then select). Without a selector nothing happens.
    using PanelSelector = std::function<void(quint32 panelId, uint flags)>;
    void setPanelSelector(PanelSelector selector) { m_selectPanel = std::move(selector); }
    void selectPanel(quint32 panelId, uint flags) const
    {
        if (m_selectPanel)
            m_selectPanel(panelId, flags);
    }

signals:
    void redundantLoopsChanged(uint enabledRedundantLoops);
    void redundantLoopStatesChanged();
    void hoverInterfaceChanged(Panel::Interface panelInterface);

private:
    std::shared_ptr<const PlatformDefinition> m_definition;
    OutputModelLookup m_outputModel;
    PanelTopology *m_topology = nullptr;
    RedundancyErrorMonitor *m_monitor = nullptr;
    Archive::ConstObjectPtr m_networkState;
    quint32 m_enabledRedundantLoops = 0;
    ChannelLoopState m_loopConnections;
    Panel::Interface m_hoverInterface = noInterface();
    bool m_applyingSelection = false;
    // The one-side fixture counts the port labels ask for on every paint, kept until the topology
    // or the enabled loops change: the topology counts by walking all its strings.
    mutable std::map<Panel::Interface, quint32> m_labelCounts;
    PanelSelector m_selectPanel;
};

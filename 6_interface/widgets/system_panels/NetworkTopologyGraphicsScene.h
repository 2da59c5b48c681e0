#pragma once
// The panel-network diagram of one platform configuration as a graphics scene: the processor with
// one band per trunk, a box per distribution unit found on the network, per unit port a column
// with the number of fixtures behind it, per trunk (on platforms with two or more) the fixtures
// of a trunk in the Tarvo mode, the arrows that join them and, over everything, the wrongly wired
// loop connections of the port under the mouse.
//
// The configuration makes it through its model factory and tells it of the project through the
// steps of its role (NetworkTopologyScene.h); the scene keeps the tables of its items, which it
// owns through QGraphicsScene. A project object that is missing, or a notification without one,
// leaves nothing of it to draw. Main thread only.

#include "widgets/system_panels/NetworkTopologyItems.h"
#include "widgets/system_panels/NetworkTopologyScene.h"

#include <QGraphicsScene>
#include <QPen>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class DorskConfiguration;
class FixtureTemplate;

namespace SystemPanels {

// What the diagram is drawn from besides the project.
struct NetworkTopologySources
{
    std::shared_ptr<const PlatformDefinition> definition;
    NetworkTopologySceneInternals::OutputModelLookup outputModel;
    PanelTopology *topology = nullptr;
    RedundancyErrorMonitor *monitor = nullptr;
    // The fixture library's template of distribution units; null when it has none.
    std::function<const FixtureTemplate *()> dorskTemplate;
    NetworkTopologySceneInternals::PanelSelector selectPanel;
};

class NetworkTopologyScene : public QGraphicsScene, public ::NetworkTopologyScene
{
    Q_OBJECT

public:
    NetworkTopologyScene(NetworkTopologySources sources, QObject *parent);
    ~NetworkTopologyScene() override;

    // The steps of the role.
    void projectOpened() override { buildFromProject(); }
    void projectClosed() override { reset(); }
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        handleSelectionChange(deselected, selected);
    }
    void panelsChanged(const PanelChanges &changes) override { applyPanelChanges(changes); }
    void panelNetworkStateChanged(const Archive::ObjectChangeSignal &change) override;
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void dorskConfigurationChanged(const Archive::ObjectChangeSignal &change) override;

    void buildFromProject();
    void reset();
    void applyPanelChanges(const PanelChanges &changes);
    void handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected);

    const NetworkTopologyState &state() const { return m_state; }
    const std::map<quint32, DorskSceneItem *> &dorskItems() const { return m_dorsks; }
    const std::map<quint32, std::vector<LomexPanelSceneItem *>> &portItems() const { return m_ports; }
    const std::vector<TarvoPanelSceneItem *> &trunkItems() const { return m_trunks; }

public slots:
    void handleTopologyChange();
    void handleRedundancyErrorsChange();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void addDorsk(const Panel &panel, const DorskConfiguration *configuration);
    bool removeDorsk(quint32 panelId);
    bool updateDorsk(const Panel &panel);
    void addTrunkItem(quint32 trunk);
    void updateTrunkItems();
    bool isOnTrunkPort(const Panel &panel) const;
    // Keeps the set of panels on trunk ports; true when the panel is or was on one.
    bool noteTrunkPanel(const Panel &panel);
    void invalidateAll();
    // The area of the wrong-loop arrows drawn for a hovered port; empty when none are drawn.
    QRectF hoverArrowsRect(const Panel::Interface &hovered) const;
    void updateHoverArrows(bool loopsChanged);
    // The port labels and the trunk names show link and fixture state: repainted when it changes.
    void repaintLabels();

    NetworkTopologySources m_sources;
    std::map<quint32, DorskSceneItem *> m_dorsks;
    std::map<quint32, std::vector<LomexPanelSceneItem *>> m_ports;
    std::vector<TarvoPanelSceneItem *> m_trunks;
    NetworkTopologyState m_state;
    // The panels last seen on a trunk's own port: a removed one still recounts the trunks.
    std::set<quint32> m_trunkPanels;
    QRectF m_hoverRegion;
    ProcessorSceneItem *m_processor = nullptr;
    QPen m_linkPen;
    QPen m_portPen;
    QPen m_overloadPen;
    QPen m_hoverPen;
};

} // namespace SystemPanels

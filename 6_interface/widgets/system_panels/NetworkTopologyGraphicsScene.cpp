/*
 * Builds the network diagram from the committed project and keeps it current as change
 * notifications arrive. Opening a project fills a shared state object and then creates the items
 * from the panel array; later changes add, move or delete single items, and closing removes them
 * all. The items take rectangles, counts and loop sides from that state, which signals back when
 * the hovered port or the loops change. Boxes paint themselves, but the arrows between them belong
 * to the scene's background and the wrong-loop arrows to its foreground, so a change to an arrow
 * needs a repaint of the scene and not just of an item.
 */
#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"

#include "appengine/selection/IdChangeSet.h"
#include "archive/ConstArrayIterator.h"
#include "archive/ObjectIterator.h"
#include "models/CommittedObjects.h"
#include "models/DerivedChanges.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QPainter>

#include <cmath>

namespace SystemPanels {

namespace {

// The width is a design size, scaled once when the pen is made. A square cap runs half the pen
// width past both ends of a line, so the link pen of 5 covers 2.5 beyond its end points.
QPen networkTopologyScenePen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), dpiScaled(width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Horizontal lines on pixel centres: a whole y gets half a pixel.
double networkTopologySceneCentred(double y)
{
    return y == std::floor(y) ? y + 0.5 : y;
}

// Head sizes are given unscaled and are scaled here, whereas the line and the pen must already be
// in scaled units. The loop rails in drawBackground pass zero for both head sizes.
void networkTopologySceneArrow(QPainter *painter, const QPen &pen, const QColor &head, const QLineF &line,
                               double headLength, double headWidth)
{
    drawArrow(painter, pen, QBrush(head), line, false, dpiScaled(headLength), dpiScaled(headWidth));
}

bool networkTopologySceneIsDorsk(const Panel &panel)
{
    return panel.key == dorskFixTemplateKey;
}

// The result shares ownership, so the panel stays valid for as long as the caller holds it. It can
// be null, and applyPanelChanges skips such ids.
std::shared_ptr<const Panel> networkTopologyScenePanel(Archive::ObjectId id)
{
    return ItemModels::committedObject(PANEL_ARRAY_ID, id).shareAs<Panel>();
}

} // namespace

// Only wires things up; the items appear when a project is opened. The argument is moved into
// m_sources first, so the body has to read m_sources and not the parameter. Topology and monitor
// are optional and are connected only when given.
NetworkTopologyScene::NetworkTopologyScene(NetworkTopologySources sources, QObject *parent)
    : QGraphicsScene(parent), m_sources(std::move(sources))
{
    // The items receive this same shared pointer, so the state stays alive as long as one of them
    // still holds it.
    m_state = std::make_shared<NetworkTopologySceneInternals>(m_sources.definition, m_sources.outputModel,
                                                              m_sources.topology, m_sources.monitor);
    m_state->setPanelSelector(m_sources.selectPanel);
    m_linkPen = networkTopologyScenePen(NetworkTopologySceneInternals::green(), 5);
    m_portPen = networkTopologyScenePen(NetworkTopologySceneInternals::green(), 3);
    m_overloadPen = networkTopologyScenePen(NetworkTopologySceneInternals::red(), 3);
    m_hoverPen = networkTopologyScenePen(NetworkTopologySceneInternals::red(), 3);
    // A hover repaints only its arrows, those it leaves and those it draws; new loops redraw all.
    connect(m_state.get(), &NetworkTopologySceneInternals::hoverInterfaceChanged, this,
            [this] { updateHoverArrows(false); });
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopsChanged, this,
            [this] { updateHoverArrows(true); });
    connect(m_state.get(), &NetworkTopologySceneInternals::redundantLoopStatesChanged, this,
            [this] { updateHoverArrows(true); });
    if (m_sources.topology)
        connect(m_sources.topology, &PanelTopology::changed, this, &NetworkTopologyScene::handleTopologyChange);
    if (m_sources.monitor)
        connect(m_sources.monitor, &RedundancyErrorMonitor::badRedundancyConnectionsChanged, this,
                &NetworkTopologyScene::handleRedundancyErrorsChange);
}

NetworkTopologyScene::~NetworkTopologyScene()
{
    // The items go with the scene; the tables only refer to them.
    m_dorsks.clear();
    m_ports.clear();
    m_trunks.clear();
    // Here the items are deleted while m_state and the other members still exist; left to the base
    // class destructor, it would happen after they are destroyed.
    clear();
}

// Adds items and clears nothing, so it expects an empty scene. Without a reset() between two
// projects a second processor item would be added and the old trunk pointers would be overwritten.
void NetworkTopologyScene::buildFromProject()
{
    // The state is filled before the first item is made, because the items ask it for rectangles,
    // loop sides and counts while they are being set up.
    m_state->setPanelNetworkState(ItemModels::committedObject(panelNetworkStateRef));
    const auto properties = ItemModels::committedObject(projectPropertiesRef);
    const auto *projectProperties = properties.as<ProjectProperties>();
    m_state->setEnabledRedundantLoops(projectProperties ? projectProperties->redundantNetworkLoops : 0);
    m_processor = new ProcessorSceneItem(m_state);
    addItem(m_processor);

    const auto configurationObject = ItemModels::committedObject(dorskConfigurationRef);
    const auto *configuration = configurationObject.as<DorskConfiguration>();
    try {
        Archive::ObjectIterator<Panel> panels(Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID));
        while (panels.next()) {
            const Panel &panel = *panels.object();
            // Done for panels of any kind, not just for units: another panel may sit directly on a
            // trunk port, and a later change to it must recount the trunk items.
            noteTrunkPanel(panel);
            if (networkTopologySceneIsDorsk(panel))
                addDorsk(panel, configuration);
        }
    } catch (const Archive::archive_exception &) {
        // No panel array: no units.
    }

    const quint32 trunks = m_state->trunkCount();
    // With a single trunk m_trunks stays empty and the loops over it do nothing. The table gets
    // its size before the loop because addTrunkItem stores by index.
    if (trunks > 1) {
        m_trunks.assign(trunks, nullptr);
        for (quint32 trunk = 0; trunk < trunks; ++trunk)
            addTrunkItem(trunk);
    }
}

// The tables own nothing, so emptying them frees no item; clear() does that at the end. They are
// emptied first so that a slot running in between finds no dangling pointer.
void NetworkTopologyScene::reset()
{
    m_dorsks.clear();
    m_ports.clear();
    m_trunks.clear();
    m_trunkPanels.clear();
    m_hoverRegion = QRectF();
    m_processor = nullptr;
    m_state->reset();
    clear();
}

// Makes the box of a unit and its port items. setPanel must come before setConfiguration, because
// the unit's name is looked up by the trunk and index of the interface that setPanel stores.
void NetworkTopologyScene::addDorsk(const Panel &panel, const DorskConfiguration *configuration)
{
    // A unit reported again replaces its earlier items, which go with their entries.
    removeDorsk(panel.id());
    auto *unit = new DorskSceneItem(m_state);
    unit->setPanel(panel);
    unit->setConfiguration(configuration);
    unit->updateLinkMedia(panel, m_sources.dorskTemplate ? m_sources.dorskTemplate() : nullptr);
    addItem(unit);
    m_dorsks[panel.id()] = unit;

    const quint32 trunk = m_state->trunkOfPort(quint32(panel.interface.output));
    const quint32 perTrunk = m_state->outputsPerTrunk();
    std::vector<LomexPanelSceneItem *> &ports = m_ports[panel.id()];
    ports.assign(perTrunk, nullptr);
    // A unit gets an item for all outputs of its trunk, not just for the one it is reported on.
    // With 4 outputs per trunk, a unit on trunk 1 gets ports 4 to 7, all with its own dorskIndex.
    for (quint32 i = 0; i < perTrunk; ++i) {
        auto *port = new LomexPanelSceneItem(m_state);
        port->setInterface(Panel::Interface(qint32(trunk * perTrunk + i), panel.interface.dorskIndex));
        addItem(port);
        ports[i] = port;
    }
    // With no outputs per trunk, the entry that operator[] made above would stay behind as an
    // empty list.
    if (perTrunk == 0)
        m_ports.erase(panel.id());
}

// Deleting a QGraphicsItem also takes it out of its scene, so no removeItem is needed. The result
// is true when a box or port items existed, which makes applyPanelChanges redraw the arrows.
bool NetworkTopologyScene::removeDorsk(quint32 panelId)
{
    bool existed = false;
    const auto unit = m_dorsks.find(panelId);
    if (unit != m_dorsks.end()) {
        delete unit->second;
        m_dorsks.erase(unit);
        existed = true;
    }
    const auto ports = m_ports.find(panelId);
    if (ports != m_ports.end()) {
        for (LomexPanelSceneItem *port : ports->second)
            delete port;
        m_ports.erase(ports);
        existed = true;
    }
    return existed;
}

// True only when the unit moved to another interface, since then the arrows in the background must
// be redrawn. With the same interface just the connector icons are refreshed, and the box repaints
// itself for that. A unit without an item gives false.
bool NetworkTopologyScene::updateDorsk(const Panel &panel)
{
    const auto found = m_dorsks.find(panel.id());
    if (found == m_dorsks.end())
        return false;
    DorskSceneItem *unit = found->second;
    if (unit->panelInterface() == panel.interface) {
        unit->updateLinkMedia(panel, m_sources.dorskTemplate ? m_sources.dorskTemplate() : nullptr);
        return false;
    }
    unit->setPanel(panel);
    // The name belongs to the position and not to the panel, so it is looked up again once
    // setPanel has stored the new interface.
    const auto configuration = ItemModels::committedObject(dorskConfigurationRef);
    unit->setConfiguration(configuration.as<DorskConfiguration>());
    unit->updateLinkMedia(panel, m_sources.dorskTemplate ? m_sources.dorskTemplate() : nullptr);
    // The port columns follow the unit to its new place.
    const auto ports = m_ports.find(panel.id());
    if (ports != m_ports.end()) {
        const quint32 trunk = m_state->trunkOfPort(quint32(panel.interface.output));
        const quint32 perTrunk = m_state->outputsPerTrunk();
        for (size_t i = 0; i < ports->second.size(); ++i)
            ports->second[i]->setInterface(
                Panel::Interface(qint32(trunk * perTrunk + quint32(i)), panel.interface.dorskIndex));
    }
    return true;
}

bool NetworkTopologyScene::isOnTrunkPort(const Panel &panel) const
{
    const PlatformDefinition *definition = m_state->platformDefinition();
    // A negative output has to be caught before the cast: -1 would become port 4294967295.
    if (!definition || panel.interface.output < 0)
        return false;
    const auto kind = definition->portKind(quint32(panel.interface.output));
    return kind && *kind == OutputPortKind::TrunkDirectPort;
}

// A panel that stays on its trunk port also gives true, as its change may alter the count. An
// unneeded recount is cheap: updateCount returns early when the number is the same.
bool NetworkTopologyScene::noteTrunkPanel(const Panel &panel)
{
    const bool was = m_trunkPanels.count(panel.id()) != 0;
    const bool is = isOnTrunkPort(panel);
    if (is)
        m_trunkPanels.insert(panel.id());
    else
        m_trunkPanels.erase(panel.id());
    return was || is;
}

// Handles removed, then changed, then added panels. The flags are collected with |=, which still
// makes the call when the flag is already set; a short-circuiting || would skip the remaining
// removals and updates. The trunks are recounted once at the end instead of once per panel.
void NetworkTopologyScene::applyPanelChanges(const PanelChanges &changes)
{
    bool sceneChanged = false;
    bool trunksChanged = false;
    for (Archive::ObjectId id : changes.removed) {
        sceneChanged |= removeDorsk(id);
        if (m_trunkPanels.erase(id) != 0)
            trunksChanged = true;
    }
    for (Archive::ObjectId id : changes.changed) {
        const auto panel = networkTopologyScenePanel(id);
        if (!panel)
            continue;
        if (networkTopologySceneIsDorsk(*panel))
            sceneChanged |= updateDorsk(*panel);
        trunksChanged |= noteTrunkPanel(*panel);
    }
    const auto configurationObject = ItemModels::committedObject(dorskConfigurationRef);
    const auto *configuration = configurationObject.as<DorskConfiguration>();
    for (Archive::ObjectId id : changes.added) {
        const auto panel = networkTopologyScenePanel(id);
        if (!panel)
            continue;
        if (networkTopologySceneIsDorsk(*panel)) {
            addDorsk(*panel, configuration);
            sceneChanged = true;
        }
        trunksChanged |= noteTrunkPanel(*panel);
    }
    if (trunksChanged)
        updateTrunkItems();
    if (sceneChanged || trunksChanged)
        invalidateAll();
}

void NetworkTopologyScene::panelNetworkStateChanged(const Archive::ObjectChangeSignal &change)
{
    m_state->setPanelNetworkState(change.newObject);
    // Link flags and distribution modes need no recount, only the labels that show them.
    repaintLabels();
}

void NetworkTopologyScene::repaintLabels()
{
    for (const auto &unit : m_dorsks)
        unit.second->update();
    if (m_processor)
        m_processor->update();
}

void NetworkTopologyScene::projectPropertiesChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *properties = change.newObject.as<ProjectProperties>();
    m_state->setEnabledRedundantLoops(properties ? properties->redundantNetworkLoops : 0);
}

void NetworkTopologyScene::dorskConfigurationChanged(const Archive::ObjectChangeSignal &change)
{
    const auto *configuration = change.newObject.as<DorskConfiguration>();
    for (const auto &unit : m_dorsks)
        unit.second->setConfiguration(configuration);
}

// Carries the application's selection over to the unit boxes. Deselected ids are visited first, so
// an id in both sets ends up selected. Ids of panels without a box are ignored.
void NetworkTopologyScene::handleSelectionChange(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    class PanelVisitor : public IdChangeSet::Visitor
    {
    public:
        explicit PanelVisitor(const std::map<quint32, DorskSceneItem *> &units) : m_units(units) { }
        bool target = false;
        bool acceptType(IdChangeSet::TypeId typeId) override { return typeId == PANEL_ARRAY_ID; }
        void visit(IdChangeSet::TypeId, Archive::ObjectId objectId) override
        {
            const auto found = m_units.find(objectId);
            if (found != m_units.end() && found->second->isSelected() != target)
                found->second->setSelected(target);
        }

    private:
        const std::map<quint32, DorskSceneItem *> &m_units;
    };
    // What the application selected is not sent back to it.
    m_state->setApplyingSelection(true);
    PanelVisitor visitor(m_dorsks);
    deselected.accept(visitor);
    visitor.target = true;
    selected.accept(visitor);
    // setSelected calls the item's itemChange at once, so the flag must cover both visits. Left
    // set, it would keep later clicks from reaching the application.
    m_state->setApplyingSelection(false);
}

// The trunk is set first because the count and the loop side are looked up by it. m_trunks must
// already have room for this index.
void NetworkTopologyScene::addTrunkItem(quint32 trunk)
{
    auto *item = new TarvoPanelSceneItem(m_state);
    item->setTrunk(trunk);
    item->updateCount();
    item->updateLoopSide();
    addItem(item);
    m_trunks[trunk] = item;
}

void NetworkTopologyScene::updateTrunkItems()
{
    for (TarvoPanelSceneItem *item : m_trunks)
        item->updateCount();
}

// The arrows are in the background layer, and a view that caches its background would go on
// showing the old ones after a plain update().
void NetworkTopologyScene::invalidateAll()
{
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

void NetworkTopologyScene::handleTopologyChange()
{
    for (auto &unit : m_ports)
        for (LomexPanelSceneItem *port : unit.second)
            port->refresh();
    updateTrunkItems();
    repaintLabels();
}

void NetworkTopologyScene::handleRedundancyErrorsChange()
{
    // A cleared error redraws as a new one does: the trunk items return to their places.
    for (TarvoPanelSceneItem *item : m_trunks)
        item->updateVisibility();
    invalidateAll();
}

// The exposed rectangle is ignored and the arrows of the whole scene are drawn. Being background,
// they lie beneath the boxes.
void NetworkTopologyScene::drawBackground(QPainter *painter, const QRectF &)
{
    const QColor green = NetworkTopologySceneInternals::green();
    const QColor red = NetworkTopologySceneInternals::red();
    const double gap = dpiScaled(39);
    for (const auto &unit : m_dorsks) {
        const QRectF r = unit.second->boundingRect();
        const double yc = networkTopologySceneCentred(r.y() + r.height() / 2);
        networkTopologySceneArrow(painter, m_linkPen, green, QLineF(r.x() - gap, yc, r.x(), yc), 9, 13);
    }
    for (const TarvoPanelSceneItem *item : m_trunks) {
        if (!item->isVisible())
            continue;
        const QRectF r = item->boundingRect();
        // On side 1 of a loop without a bad connection the box sits half a row lower, between two
        // trunks. At scale 1 a box that would start at y 0 starts at 75, so ytop is 75 - 45 = 30,
        // the middle of a 60 high box in its own row. The second rail, at 180, is the middle of
        // such a box in the next row.
        if (item->loopSide() == 1 && !m_state->trunkHasBadConnection(item->trunk())) {
            const double xm = r.x() + dpiScaled(30);
            const double ytop = r.y() - dpiScaled(150 - 60) / 2;
            const double x1 = r.x() - gap;
            const double row = dpiScaled(150);
            const auto y = [ytop](double offset) { return networkTopologySceneCentred(ytop + offset); };
            networkTopologySceneArrow(painter, m_linkPen, green, QLineF(x1, y(0), xm, y(0)), 0, 0);
            networkTopologySceneArrow(painter, m_linkPen, green, QLineF(x1, y(row), xm, y(row)), 0, 0);
            // The two heads point at the box from above and below and stop 2 short of it. The box
            // starts 45 below ytop and this arrow ends at 43; a 60 high box ends at 105 and the
            // other arrow ends at 107.
            networkTopologySceneArrow(painter, m_linkPen, green, QLineF(xm, y(dpiScaled(5)), xm, y(dpiScaled(43))), 9,
                                      13);
            networkTopologySceneArrow(painter, m_linkPen, green, QLineF(xm, y(dpiScaled(145)), xm, y(dpiScaled(107))),
                                      9, 13);
        } else {
            const double yc = networkTopologySceneCentred(r.y() + r.height() / 2);
            networkTopologySceneArrow(painter, m_linkPen, green, QLineF(r.x() - gap, yc, r.x(), yc), 9, 13);
        }
    }
    for (const auto &unit : m_ports) {
        for (const LomexPanelSceneItem *port : unit.second) {
            if (!port->isLinkDrawn())
                continue;
            const bool overloaded = m_state->isPortOverloaded(port->panelInterface());
            networkTopologySceneArrow(painter, overloaded ? m_overloadPen : m_portPen, overloaded ? red : green,
                                      port->linkLine(), 7, 9);
        }
    }
}

// Has to follow the same conditions as drawForeground: an arrow drawn outside this area would not
// be erased when the hover moves on.
QRectF NetworkTopologyScene::hoverArrowsRect(const Panel::Interface &hovered) const
{
    if (NetworkTopologySceneInternals::isNone(hovered))
        return QRectF();
    const quint8 side = m_state->loopSide(hovered);
    const quint8 status = m_state->loopStatus(hovered);
    // Nothing is wrong when a port with side 0 has status 1, or a port on side 1 or 2 has status
    // 0. DorskSceneItem::paint colours its labels by the same rule, so the tests must change
    // together.
    if ((side == 0 && status == 1) || (side != 0 && status == 0))
        return QRectF();
    const auto &partners = m_state->loopConnections().connections(hovered);
    if (partners.empty())
        return QRectF();
    const QPointF from = m_state->portAnchor(hovered);
    // The size of 1 is needed because QRectF::united ignores a null rectangle, so a bare point
    // would be lost from the union.
    QRectF area(from, QSizeF(1, 1));
    for (const Panel::Interface &partner : partners)
        area = area.united(QRectF(m_state->portAnchor(partner), QSizeF(1, 1)));
    // The heads and the pen reach beyond the anchors.
    const double margin = dpiScaled(9) + dpiScaled(3) + 1;
    return area.adjusted(-margin, -margin, margin, margin);
}

// By the time this runs the state holds the new hover, so the area of the arrows now on screen is
// known only from m_hoverRegion. Moving from a port with arrows to one without repaints the old
// area; moving between two ports with arrows repaints the rectangle around both.
void NetworkTopologyScene::updateHoverArrows(bool loopsChanged)
{
    const QRectF next = hoverArrowsRect(m_state->hoverInterface());
    if (loopsChanged) {
        if (!m_hoverRegion.isEmpty() || !next.isEmpty())
            update();
        m_hoverRegion = next;
        return;
    }
    QRectF region = m_hoverRegion;
    if (region.isEmpty())
        region = next;
    else if (!next.isEmpty())
        region = region.united(next);
    m_hoverRegion = next;
    // An empty region must not get through: update() with a null rectangle repaints the whole
    // scene.
    if (!region.isEmpty())
        update(region);
}

// As foreground, these arrows lie over the boxes. The shift by half a pixel fits into the spare
// unit that hoverArrowsRect adds to its margin.
void NetworkTopologyScene::drawForeground(QPainter *painter, const QRectF &)
{
    const Panel::Interface hovered = m_state->hoverInterface();
    if (NetworkTopologySceneInternals::isNone(hovered))
        return;
    const quint8 side = m_state->loopSide(hovered);
    const quint8 status = m_state->loopStatus(hovered);
    if ((side == 0 && status == 1) || (side != 0 && status == 0))
        return;
    const QPointF offset(0.5, 0.5);
    const QPointF from = m_state->portAnchor(hovered) + offset;
    for (const Panel::Interface &partner : m_state->loopConnections().connections(hovered))
        networkTopologySceneArrow(painter, m_hoverPen, NetworkTopologySceneInternals::red(),
                                  QLineF(from, m_state->portAnchor(partner) + offset), 7, 9);
}

} // namespace SystemPanels

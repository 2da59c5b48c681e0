// The panel-network diagram over an in-memory project on the Varro platform (four trunks of ten
// ports): its shared state, its items, the scene built and kept current from the project, and the
// page that shows it. Drawing is checked in renders of the scene at the points the layout fixes.

#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"
#include "widgets/system_panels/NetworkTopologyWidget.h"

#include "models/tests/PanelProjectTesting.h"
#include "testing/Grabs.h"

#include "appengine/selection/IdChangeSet.h"
#include "models/RedundancyErrorMonitor.h"
#include "platform_definitions/CaskoPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/ProjectProperties.h"

#include <QApplication>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace network_topology_test {

using models_testing::PanelProject;
using SystemPanels::NetworkTopologyScene;

// The output model's flags: the overload bit for the ports listed.
class OverloadModel : public models_testing::FakeOutputModel
{
public:
    // The set holds property ids in the form the scene asks for, not bare port numbers: the arrow
    // test inserts 0x2000 | 1, which is 8193, to overload port 1. With an empty set no property
    // has a flag.
    Flags flags(int property) const override { return overloaded.count(property) ? Flags(QFlag(0x2000)) : Flags(); }
    std::set<int> overloaded;
};

// Tests read the archive back with getObject right after this returns, so the commit has to happen
// here and not at the end of a test. All edits made in one call are committed together.
void commitEdit(const std::function<void()> &edit)
{
    Archive::EditTransaction transaction;
    edit();
    transaction.commit();
}

class NetworkTopology : public ::testing::Test
{
protected:
    NetworkTopology()
    {
        // Both objects need the platform before tests ask them about ports and loops. They are
        // members, so they are already constructed when this body runs, and so is the definition,
        // which is declared ahead of them.
        topology.setPlatformDefinition(definition);
        monitor.setPlatformDefinition(definition);
        // The three single objects of the project are added in one transaction. Tests edit them in
        // place through their refs, which relies on them existing; the test of missing objects
        // removes all three again.
        commitEdit([] {
            Archive::ObjectId id = projectPropertiesRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<ProjectProperties>()));
            id = panelNetworkStateRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<PanelNetworkState>(4)));
            id = dorskConfigurationRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<DorskConfiguration>()));
        });
    }

    // A null definition selects the fixture's own. With another one only the scene's definition
    // changes: the topology and the monitor keep the fixture's platform. The sources capture this
    // and the addresses of members, so a scene must not outlive the fixture; tests hold it in a
    // local variable, which is destroyed first.
    std::unique_ptr<NetworkTopologyScene> makeScene(std::shared_ptr<const PlatformDefinition> with = nullptr)
    {
        SystemPanels::NetworkTopologySources sources;
        sources.definition = with ? with : definition;
        sources.outputModel = [this] { return &output; };
        sources.topology = &topology;
        sources.monitor = &monitor;
        // The lookup runs at each call, so it sees the templates the project has at that moment.
        // It gives null when the unit's template is absent, otherwise a pointer to the project's
        // own entry.
        sources.dorskTemplate = [this]() -> const FixtureTemplate * {
            const auto found = project.templates.find(dorskFixTemplateKey);
            return found == project.templates.end() ? nullptr : &found->second;
        };
        // The request is only recorded. Nothing is selected in return, so a test that needs the
        // application's answer has to play it through handleSelectionChange.
        sources.selectPanel = [this](quint32 id, uint flags) { selections.emplace_back(id, flags); };
        return std::make_unique<NetworkTopologyScene>(std::move(sources), nullptr);
    }

    // A distribution unit at the output and place along its chain.
    static Panel unit(quint32 id, quint32 output, quint8 place)
    {
        // The output fixes the trunk and with it the row, the place fixes the column. For example,
        // unit(3, 30, 2) is behind port 30, the first of the fourth trunk, and lands in the second
        // column of the fourth row.
        Panel panel = PanelProject::panel(id, output, dorskFixTemplateKey);
        panel.interface = Panel::Interface(qint32(output), place);
        return panel;
    }
    // A tile behind the unit's port, online in the topology.
    Panel tile(quint32 id, quint32 output, quint8 place)
    {
        // The panel is only made here. It reaches the project and the topology through addTiles,
        // or through separate calls where a test needs the steps apart.
        Panel panel = PanelProject::panel(id, output);
        panel.interface = Panel::Interface(qint32(output), place);
        return panel;
    }
    void addTiles(const std::vector<Panel> &tiles)
    {
        // The change set that commit returns is dropped, so this helper does not tell a scene
        // about the panel array; tests that need that pass the set to applyPanelChanges. The
        // signal comes after the last device, so a listener sees the whole batch and not a part of
        // it.
        project.commit(tiles);
        for (const Panel &panel : tiles)
            topology.addDevice(panel);
        // As the topology announces a change of the panel array.
        emit topology.changed();
    }

    static void setLoops(quint32 mask)
    {
        // Bit n of the mask enables loop n, so 1 enables the loop of the first two trunks. Only
        // the stored properties change: a scene picks them up when it is built afterwards or when
        // it is given propertiesChange().
        commitEdit([mask] {
            Archive::editObject(projectPropertiesRef).as<ProjectProperties>()->redundantNetworkLoops = mask;
        });
    }
    // Replaces the discovered loops; the change as the database announces it.
    static Archive::ObjectChangeSignal
    setConnections(const std::vector<std::pair<Panel::Interface, Panel::Interface>> &pairs)
    {
        // The old object has to be fetched ahead of the edit, since afterwards the ref leads to
        // the new one and the signal would carry the same object twice.
        const Archive::ConstObjectPtr before = Archive::getObject(panelNetworkStateRef);
        commitEdit([&pairs] {
            auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
            // Starting from an empty state makes the pairs the complete set, so nothing is left
            // from an earlier call. A pair is entered under its first port; tests that look at
            // both ends list both directions.
            network->channelLoops = ChannelLoopState();
            for (const auto &pair : pairs)
                network->channelLoops.addConnection(pair.first, pair.second);
        });
        return Archive::ObjectChangeSignal(1, panelNetworkStateRef.arrayId, panelNetworkStateRef.objectId,
                                           Archive::getObject(panelNetworkStateRef), before);
    }
    static Archive::ObjectChangeSignal propertiesChange()
    {
        // The signal carries the properties as they are now, with no old object, so it has to be
        // made after setLoops and not before.
        return Archive::ObjectChangeSignal(1, projectPropertiesRef.arrayId, projectPropertiesRef.objectId,
                                           Archive::getObject(projectPropertiesRef), Archive::ConstObjectPtr());
    }

    static QImage render(QGraphicsScene &scene)
    {
        // Source and target are the same rectangle starting at the origin, so a scene point is
        // also the pixel to look at, with no scaling between them. Anything outside 1400 x 700 is
        // cut off.
        const QRectF area(0, 0, 1400, 700);
        QImage image(area.size().toSize(), QImage::Format_ARGB32);
        // A new QImage has undefined contents. The grey fill gives places where nothing is drawn a
        // known colour, so a colour check cannot pass by chance.
        image.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&image);
        scene.render(&painter, area, area);
        // The painter has to be finished before the image is returned, as an image must not be
        // handed on while a painter is still active on it.
        painter.end();
        return image;
    }
    static void hover(QGraphicsScene &scene, const QPointF &point)
    {
        // The event goes straight to the scene, which finds the items under the scene position and
        // sends them enter, move and leave. No view or window is needed; the last test with a real
        // view covers that path.
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setScenePos(point);
        event.setLastScenePos(point);
        QApplication::sendEvent(&scene, &event);
    }
    // QGraphicsScene::items() without arguments also lists hidden items and children, so an item
    // that was left behind is counted even if it cannot be seen.
    static int itemCount(const QGraphicsScene &scene) { return scene.items().size(); }

    // Members are constructed in this order and destroyed in reverse, so the project exists before
    // the others and outlasts them.
    PanelProject project;
    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<VarroPlatformDefinition>();
    PanelTopology topology;
    RedundancyErrorMonitor monitor;
    OverloadModel output;
    std::vector<std::pair<quint32, uint>> selections;
};

double s(double length)
{
    // Layout numbers in the tests are unscaled lengths. Passing each through the same scaling
    // keeps the expected points right on displays with another resolution.
    return dpiScaled(length);
}

// Shared state.

TEST_F(NetworkTopology, StateAnswersLoopSideAndStatusPerPort)
{
    NetworkTopologySceneInternals state(definition, nullptr, &topology, &monitor);
    // Port 0 is itself a valid number, so a partner of 0 would make the port its own partner and
    // the cases below meaningless. The assertion stops the test there.
    const quint32 partner = definition->secondaryPort(0);
    ASSERT_NE(partner, 0u);
    const Panel::Interface first(0, 1), second(qint32(partner), 1), other(2, 1), trunkC(20, 1);
    struct Case
    {
        const char *what;
        quint32 loops;
        std::vector<std::pair<Panel::Interface, Panel::Interface>> connections;
        Panel::Interface port;
        int side;
        int status;
    };
    // The side follows from the enabled loops alone and the status from the discovered connections
    // alone, which is why the last case has side 0 together with status 0. Status 0 is the right
    // partner, 1 nothing found, 2 one wrong partner and 3 more than one. The place counts as well
    // as the port: the right port at place 2 instead of 1 is a wrong partner.
    const std::vector<Case> cases = {
        {"no loop, none found", 0, {}, first, 0, 1},
        {"loop enabled, first side, none found", 1, {}, first, 1, 1},
        {"loop enabled, second side", 1, {}, second, 2, 1},
        {"loop of trunks C and D not enabled", 1, {}, trunkC, 0, 1},
        {"loop found on the partner", 1, {{first, second}}, first, 1, 0},
        {"partner on another place", 1, {{first, Panel::Interface(qint32(partner), 2)}}, first, 1, 2},
        {"found on a wrong port", 1, {{first, other}}, first, 1, 2},
        {"found on two ports", 1, {{first, second}, {first, other}}, first, 1, 3},
        {"found without an enabled loop", 0, {{first, second}}, first, 0, 0},
    };
    for (const Case &c : cases) {
        // One state object serves all cases. Both inputs are set each time, so a case does not
        // depend on the one before it.
        state.setEnabledRedundantLoops(c.loops);
        state.setPanelNetworkState(setConnections(c.connections).newObject);
        EXPECT_EQ(state.loopSide(c.port), c.side) << c.what;
        EXPECT_EQ(state.loopStatus(c.port), c.status) << c.what;
    }
    // Loops from 32 on never count.
    state.setEnabledRedundantLoops(0xFFFFFFFF);
    // Bit 31 is the highest of the 32-bit mask. Shifting such a value by 32 is undefined in C++,
    // so the answer for loop 32 cannot be left to the shift.
    EXPECT_TRUE(state.isLoopEnabled(31));
    EXPECT_FALSE(state.isLoopEnabled(32));
    // Neighbouring trunks form a loop: trunks 0 and 1 are the first and second side of loop 0.
    EXPECT_EQ(state.trunkLoopSide(0), 1);
    EXPECT_EQ(state.trunkLoopSide(1), 2);
}

TEST_F(NetworkTopology, StateSignalsOnlyRealChanges)
{
    NetworkTopologySceneInternals state(definition, nullptr, &topology, &monitor);
    QSignalSpy loops(&state, &NetworkTopologySceneInternals::redundantLoopsChanged);
    QSignalSpy states(&state, &NetworkTopologySceneInternals::redundantLoopStatesChanged);
    QSignalSpy hovers(&state, &NetworkTopologySceneInternals::hoverInterfaceChanged);

    // Setting the mask a second time to the same value must stay silent, as items recompute their
    // geometry and visibility on this signal.
    state.setEnabledRedundantLoops(3);
    state.setEnabledRedundantLoops(3);
    EXPECT_EQ(loops.size(), 1);
    EXPECT_EQ(loops.at(0).at(0).toUInt(), 3u);

    const Panel::Interface a(0, 1), b(10, 1), c(11, 1);
    // Each call commits a fresh edit and hands over its result, so the state has to compare the
    // connections by content to tell a real change from a mere new object.
    state.setPanelNetworkState(setConnections({{a, b}}).newObject);
    EXPECT_EQ(states.size(), 1);
    // The same map again, as a new object: nothing.
    state.setPanelNetworkState(setConnections({{a, b}}).newObject);
    EXPECT_EQ(states.size(), 1);
    // One more partner in the set.
    state.setPanelNetworkState(setConnections({{a, b}, {a, c}}).newObject);
    // The map still has the single key a here and only its set of partners grew, so a comparison
    // of keys or of the map's size would miss this change.
    EXPECT_EQ(states.size(), 2);

    state.setHoverInterface(a);
    state.setHoverInterface(a);
    EXPECT_EQ(hovers.size(), 1);
    // Clearing names the port it is meant for. A box that reports the pointer's departure late
    // therefore cannot wipe a hover that another box has set in the meantime.
    state.clearHoverInterface(b);
    EXPECT_EQ(state.hoverInterface(), a) << "another port does not clear the hover";
    EXPECT_EQ(hovers.size(), 1);
    // The reset empties what came from the project, the loops and the connections. The hover
    // belongs to the pointer, so it stays until its own port clears it, and that gives the second
    // hover signal, carrying the none value.
    state.reset();
    EXPECT_EQ(state.hoverInterface(), a) << "a reset keeps the hover";
    EXPECT_EQ(state.enabledRedundantLoops(), 0u);
    EXPECT_TRUE(state.loopConnections().loops.empty());
    state.clearHoverInterface(a);
    EXPECT_EQ(hovers.size(), 2);
    EXPECT_TRUE(NetworkTopologySceneInternals::isNone(hovers.at(1).at(0).value<Panel::Interface>()));
    // Without a network state there is no Tarvo trunk and no link.
    state.setPanelNetworkState(Archive::ConstObjectPtr());
    EXPECT_FALSE(state.isTarvoTrunk(0));
    EXPECT_FALSE(state.isPortActive(a));
}

TEST_F(NetworkTopology, PortActivityFollowsTheTopologyAndTheLink)
{
    NetworkTopologySceneInternals state(definition, nullptr, &topology, &monitor);
    state.setPanelNetworkState(Archive::getObject(panelNetworkStateRef));
    const Panel::Interface port(5, 1);
    EXPECT_FALSE(state.isPortActive(port));
    // The state was made before the tile existed, so this also checks that an answer given earlier
    // is not kept once the topology announces a change.
    addTiles({tile(101, 5, 1)});
    EXPECT_TRUE(state.isPortActive(port)) << "a fixture behind the port, once the topology changed";
    const Panel::Interface idle(6, 1);
    EXPECT_FALSE(state.isPortActive(idle));
    commitEdit(
        [idle] { Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->setPortLinkUp(idle, true); });
    // The state works on the object it was given, so after the edit it has to be handed the
    // current one.
    state.setPanelNetworkState(Archive::getObject(panelNetworkStateRef));
    EXPECT_TRUE(state.isPortActive(idle)) << "link up without fixtures";
}

TEST_F(NetworkTopology, GridPlacesBoxesInRowsAndColumns)
{
    NetworkTopologySceneInternals state(definition, nullptr, &topology, &monitor);
    // Columns are 419 apart: a box of 380, which is ten ports of 38, and a gap of 39. Rows are 150
    // apart starting at 4, so row 2 is at 4 + 2 * 150 = 304.
    const std::vector<double> columns = {103, 522, 941, 1360};
    for (size_t c = 0; c < columns.size(); ++c)
        EXPECT_DOUBLE_EQ(state.gridOrigin(0, quint32(c)).x(), s(columns[c]));
    EXPECT_DOUBLE_EQ(state.gridOrigin(2, 0).y(), s(304));
    EXPECT_EQ(state.dorskRect(Panel::Interface(13, 0)), state.dorskRect(Panel::Interface(13, 1)))
        << "sub-index 0 is placed like 1";
    // Port 13 lies in the second trunk, since 13 / 10 is 1, so y is 4 + 150 = 154. Place 2 is the
    // second column, so x is 103 + 419 = 522.
    EXPECT_EQ(state.dorskRect(Panel::Interface(13, 2)), QRectF(s(522), s(154), s(380), s(60)));
    EXPECT_EQ(state.trunkItemRect(3), QRectF(s(103), s(454), s(60), s(60)));
    // Port 13 is the fourth column of trunk B's box, anchored at its bottom, or its top on the
    // second side of a loop.
    EXPECT_EQ(state.portAnchor(Panel::Interface(13, 1)), QPointF(s(103) + s(4) + s(38) * 3 + s(15), s(214)));
    // With loop 0 on, trunk B is the second side, and its ports are fed from above. The anchor
    // jumps from the bottom edge at 154 + 60 = 214 to the top edge at 154, while x stays as it
    // was.
    state.setEnabledRedundantLoops(1);
    EXPECT_EQ(state.portAnchor(Panel::Interface(13, 1)).y(), s(154));

    // One trunk: every box in the first row.
    const auto casko = std::make_shared<CaskoPlatformDefinition>();
    // Placing boxes needs the platform alone, so the topology and the monitor may be null here.
    NetworkTopologySceneInternals flat(casko, nullptr, nullptr, nullptr);
    EXPECT_EQ(flat.dorskRect(Panel::Interface(5, 1)).y(), s(4));
}

// Items.

TEST_F(NetworkTopology, PortItemShowsAndDrawsByLoopSideAndStatus)
{
    auto state = std::make_shared<NetworkTopologySceneInternals>(definition, nullptr, &topology, &monitor);
    const quint32 partner = definition->secondaryPort(0);
    const Panel::Interface first(0, 1), second(qint32(partner), 1), other(2, 1);
    // Both ends of the loop get a tile, so an item that is hidden in the table is hidden because
    // of its loop and not for want of panels.
    addTiles({tile(101, 0, 1), tile(102, partner, 1)});
    struct Case
    {
        const char *what;
        quint32 loops;
        std::vector<std::pair<Panel::Interface, Panel::Interface>> connections;
        Panel::Interface port;
        bool shown;
        bool linkDrawn;
        bool pulledIn;
    };
    // With several partners neither end shows panels or a link. With a found loop the second side
    // hides its panels, but its link is still drawn. A missing or wrong loop keeps the panels on
    // both sides and pulls the square towards the box.
    const std::vector<Case> cases = {
        {"side 0", 0, {}, first, true, true, false},
        {"side 1, loop found", 1, {{first, second}, {second, first}}, first, true, true, false},
        {"side 1, no loop", 1, {}, first, true, true, true},
        {"side 1, one to many", 1, {{first, second}, {first, other}}, first, false, false, false},
        {"side 2, loop found", 1, {{first, second}, {second, first}}, second, false, true, false},
        {"side 2, wrong loop", 1, {{second, other}}, second, true, true, true},
        {"side 2, one to many", 1, {{second, first}, {second, other}}, second, false, false, false},
    };
    for (const Case &c : cases) {
        state->setEnabledRedundantLoops(c.loops);
        state->setPanelNetworkState(setConnections(c.connections).newObject);
        // The item is made after the state is set, so this table checks how an item starts out.
        // Following later changes is left to the next test.
        LomexPanelSceneItem item(state);
        item.setInterface(c.port);
        EXPECT_EQ(item.isVisible(), c.shown) << c.what;
        EXPECT_EQ(item.isLinkDrawn(), c.linkDrawn) << c.what;
        const QRectF column = item.boundingRect();
        // The square is 30 below the column's top, or 60 above its bottom on the second side,
        // where the column stands above the box. Pulled in, it moves 16 towards the box: up to 30
        // - 16 = 14 below the box, or down to 44 above the column's bottom.
        const double offset = state->loopSide(c.port) == 2 ? column.height() - s(60) : s(30);
        EXPECT_DOUBLE_EQ(item.countRect().y() - column.y(),
                         offset + (c.pulledIn ? (state->loopSide(c.port) == 2 ? s(16) : -s(16)) : 0))
            << c.what;
    }
}

TEST_F(NetworkTopology, PortItemsFollowLoopChanges)
{
    auto state = std::make_shared<NetworkTopologySceneInternals>(definition, nullptr, &topology, &monitor);
    addTiles({tile(101, 10, 1)});
    LomexPanelSceneItem item(state);
    item.setInterface(Panel::Interface(10, 1));
    EXPECT_TRUE(item.isVisible());
    EXPECT_EQ(item.fixtureCount(), 1u);
    // The rectangle is copied before the loop is enabled, as the item's own geometry changes with
    // it.
    const QRectF below = item.boundingRect();
    // Loop 0 on: trunk B is its second side, the column moves above the box.
    state->setEnabledRedundantLoops(1);
    // No update method is called between the change of the state and these checks, so the item has
    // to react to the state's signals by itself.
    EXPECT_EQ(item.loopSide(), 2);
    EXPECT_LT(item.boundingRect().y(), below.y());
    EXPECT_TRUE(item.isVisible());
    state->setPanelNetworkState(setConnections({{Panel::Interface(10, 1), Panel::Interface(0, 1)}}).newObject);
    EXPECT_EQ(item.loopStatus(), 0);
    EXPECT_FALSE(item.isVisible()) << "the first side shows the panels of a closed loop";
    EXPECT_TRUE(item.isLinkDrawn());
}

TEST_F(NetworkTopology, UnitItemShowsNameConnectorsAndHoveredPort)
{
    auto state = std::make_shared<NetworkTopologySceneInternals>(definition, nullptr, &topology, &monitor);
    QGraphicsScene scene;
    auto *item = new DorskSceneItem(state);
    Panel panel = unit(7, 10, 2);
    item->setPanel(panel);
    // From here on the scene owns the item and deletes it. The item shares the state, which is
    // declared before the scene and so outlasts it.
    scene.addItem(item);
    EXPECT_EQ(item->boundingRect(), QRectF(s(522), s(154), s(380), s(60)));
    EXPECT_EQ(item->serialNumber(), QStringLiteral("SN7"));

    DorskConfiguration configuration;
    DorskProperties properties;
    properties.name = QStringLiteral("Stage left");
    // The position has to match the unit: output 10 is in trunk index 1, and the place is 2.
    configuration.setProperties(DorskPosition{1, 2}, properties);
    item->setConfiguration(&configuration);
    EXPECT_EQ(item->name(), QStringLiteral("Stage left"));
    // A null configuration leaves the name as it was and does not clear it.
    item->setConfiguration(nullptr);
    EXPECT_EQ(item->name(), QStringLiteral("Stage left"));

    // The connectors: 0x456 right and 0x10456 left, swapped when port A faces the processor.
    FixtureTemplate media;
    using T = Parameter::Type;
    using U = Parameter::Unit;
    media.addParameter(models_testing::parameter(0x456, 0, 1, T::UnsignedInt, U::Dimensionless), false);
    media.addParameter(models_testing::parameter(0x456, 1, 1, T::UnsignedInt, U::Dimensionless), false);
    panel.parameters[PID(0x456, 0)].value = QByteArray(1, char(DorskSceneItem::Fibre));
    panel.parameters[PID(0x456, 1)].value = QByteArray(1, char(DorskSceneItem::Copper));
    item->updateLinkMedia(panel, &media);
    // The array is ordered left, then right. Index 0 of the parameter, fibre, is the right
    // connector and index 1, copper, the left one, hence copper first. With the upstream bit set
    // on port A the two change places.
    EXPECT_EQ(item->linkMedia(), (std::array<quint8, 2>{{DorskSceneItem::Copper, DorskSceneItem::Fibre}}));
    // The copper icon's top edge, drawn as a green silhouette in the box's top-left corner.
    const QImage drawn = render(scene);
    const QPointF icon = item->boundingRect().topLeft() + QPointF(s(2), s(2));
    EXPECT_TRUE(Grabs::pixelIs(drawn, (icon + QPointF(s(10), s(5))).toPoint(), NetworkTopologySceneInternals::green(),
                               "topology-connector-icon"));
    // Black below the green edge shows that the icon is an outline on the box and not a filled
    // green block.
    EXPECT_TRUE(Grabs::pixelIs(drawn, (icon + QPointF(s(10), s(12))).toPoint(), NetworkTopologySceneInternals::black(),
                               "topology-connector-icon-inside"));
    panel.portAState = Panel::UpstreamPortBit;
    item->updateLinkMedia(panel, &media);
    EXPECT_EQ(item->linkMedia(), (std::array<quint8, 2>{{DorskSceneItem::Fibre, DorskSceneItem::Copper}}));
    // Without a template the values cannot be read, so the media found before stay in place.
    item->updateLinkMedia(panel, nullptr);
    EXPECT_EQ(item->linkMedia()[0], DorskSceneItem::Fibre);

    // The port row is the bottom third; the tenth column is port 19, past it no port at all.
    QSignalSpy hovers(state.get(), &NetworkTopologySceneInternals::hoverInterfaceChanged);
    const QRectF box = item->boundingRect();
    const double y = box.bottom() - s(5);
    // The column is the distance from the box's left edge divided by 38: 3 * 38 + 10 = 124 gives
    // column 3, and with the trunk's first port 10 that is port 13. The place is taken from the
    // unit.
    hover(scene, QPointF(box.x() + s(38) * 3 + s(10), y));
    EXPECT_EQ(state->hoverInterface(), Panel::Interface(13, 2));
    hover(scene, QPointF(box.x() + s(38) * 4 + s(10), y));
    EXPECT_EQ(state->hoverInterface(), Panel::Interface(14, 2)) << "moving between ports clears and sets";
    hover(scene, QPointF(box.x() + s(38) * 9 + s(10), y));
    EXPECT_EQ(state->hoverInterface(), Panel::Interface(19, 2));
    // The offset is 10 * 38 + 1 = 381, one more than the box's width of 380, so the pointer is
    // already outside the box.
    hover(scene, QPointF(box.x() + s(38) * 10 + s(1), y));
    EXPECT_TRUE(NetworkTopologySceneInternals::isNone(state->hoverInterface())) << "past the last port";
    // Port 12 is hovered first, so that the move up to the title row has something to clear.
    // Otherwise the check would pass with the hover still empty from before.
    hover(scene, QPointF(box.x() + s(38) * 2 + s(10), y));
    hover(scene, QPointF(box.x() + s(38) * 2 + s(10), box.y() + s(10)));
    EXPECT_TRUE(NetworkTopologySceneInternals::isNone(state->hoverInterface())) << "the title row";
}

TEST_F(NetworkTopology, TrunkItemMovesWithItsLoopAndAnnouncesIt)
{
    auto state = std::make_shared<NetworkTopologySceneInternals>(definition, nullptr, &topology, &monitor);
    QGraphicsScene scene;
    auto *item = new TarvoPanelSceneItem(state);
    item->setTrunk(0);
    scene.addItem(item);
    commitEdit([] {
        auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        network->setTrunkDistributionMode(0, 1);
    });
    state->setPanelNetworkState(Archive::getObject(panelNetworkStateRef));
    addTiles({tile(101, 3, 1), tile(102, 4, 1)});
    // There is no scene here to ask for a recount, so the test does it. Outputs 3 and 4 both
    // belong to trunk 0, which has ports 0 to 9, so the count is 2.
    item->updateCount();
    EXPECT_EQ(item->fixtureCount(), 2u);
    ASSERT_TRUE(item->isVisible());
    // The point is kept because the lookup by position goes through the scene's index. An item
    // that changes its geometry without announcing it would still be found at the old place.
    const QPointF ownRow = item->rect().center();
    EXPECT_FALSE(scene.items(ownRow).isEmpty());

    // First side of loop 0 without a bad connection: half a row lower, found there by the index.
    state->setEnabledRedundantLoops(1);
    // Half a row is 150 / 2 = 75. The item is 60 high and so reaches 30 from its middle, which
    // means that after the move it no longer covers the old point.
    EXPECT_EQ(item->loopSide(), 1);
    EXPECT_TRUE(scene.items(ownRow).isEmpty());
    EXPECT_FALSE(scene.items(ownRow + QPointF(0, s(75))).isEmpty());

    // A bad connection on trunk A's own port returns it to its row once re-evaluated.
    const quint32 trunkPort = definition->trunkPorts(OutputPortKind::TrunkDirectPort, 0)->front();
    // The monitor has its own mask of loops, separate from the state's, so it has to be enabled as
    // well before it can judge the connection to port 2.
    monitor.setEnabledLoops(1);
    monitor.setTopology({{Panel::Interface(qint32(trunkPort), 0), {Panel::Interface(2, 0)}}});
    ASSERT_TRUE(state->trunkHasBadConnection(0));
    item->updateVisibility();
    EXPECT_FALSE(scene.items(ownRow).isEmpty());
    EXPECT_TRUE(scene.items(ownRow + QPointF(0, s(75))).isEmpty());
}

// Scene.

TEST_F(NetworkTopology, SceneFollowsThePanelArrayWithoutLeakingItems)
{
    project.commit({unit(1, 0, 1), unit(2, 10, 1)});
    addTiles({tile(50, 0, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    // Processor, 2 units with 10 ports each, 4 trunk items.
    EXPECT_EQ(itemCount(*scene), 1 + 2 * 11 + 4);
    EXPECT_EQ(scene->dorskItems().size(), 2u);
    EXPECT_EQ(scene->trunkItems().size(), 4u);
    EXPECT_TRUE(scene->portItems().at(1)[0]->isVisible());

    // Added, then reported as added again: its earlier items go.
    scene->applyPanelChanges(project.commit({unit(3, 20, 1)}));
    EXPECT_EQ(itemCount(*scene), 1 + 3 * 11 + 4);
    PanelChanges again;
    // The change set names only the id. The scene has to take the panel from the project and
    // replace the items it already has for this id, or the count would grow by 11.
    again.added.insert(3);
    scene->applyPanelChanges(again);
    EXPECT_EQ(itemCount(*scene), 1 + 3 * 11 + 4);

    // Moved to trunk D, second place: the box and its port columns follow.
    scene->applyPanelChanges(project.commit({unit(3, 30, 2)}));
    // Port 30 is in the fourth row, at 4 + 3 * 150 = 454, and place 2 is the column at 522. The
    // fifth port item follows to port 30 + 4 = 34.
    EXPECT_EQ(scene->dorskItems().at(3)->boundingRect().topLeft(), QPointF(s(522), s(454)));
    EXPECT_EQ(scene->portItems().at(3)[4]->panelInterface(), Panel::Interface(34, 2));
    EXPECT_EQ(itemCount(*scene), 1 + 3 * 11 + 4);

    // Removed, with a tile that is not a unit: the diagram keeps the rest.
    scene->applyPanelChanges(project.commit({}, {3, 50}));
    EXPECT_EQ(itemCount(*scene), 1 + 2 * 11 + 4);
    EXPECT_EQ(scene->dorskItems().count(3), 0u);

    scene->reset();
    // The reset also removes the processor and the trunk items, so nothing at all is left in the
    // scene.
    EXPECT_EQ(itemCount(*scene), 0);
    EXPECT_TRUE(scene->dorskItems().empty());
}

TEST_F(NetworkTopology, PanelsOnATrunksOwnPortRecountTheTrunkItems)
{
    commitEdit(
        [] { Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->setTrunkDistributionMode(0, 1); });
    auto scene = makeScene();
    scene->buildFromProject();
    TarvoPanelSceneItem *trunkA = scene->trunkItems().at(0);
    EXPECT_EQ(trunkA->fixtureCount(), 0u);
    const quint32 trunkPort = definition->trunkPorts(OutputPortKind::TrunkDirectPort, 0)->front();

    // Not a distribution unit, and the topology does not announce it: the panel change recounts.
    const Panel onTrunk = tile(60, trunkPort, 0);
    const PanelChanges added = project.commit({onTrunk});
    // The device has to be in the topology before the scene is told, because the recount takes its
    // number from there. The removal below keeps the same order.
    topology.addDevice(onTrunk);
    scene->applyPanelChanges(added);
    EXPECT_EQ(trunkA->fixtureCount(), 1u);
    EXPECT_TRUE(trunkA->isVisible());

    topology.removeDevice(onTrunk);
    scene->applyPanelChanges(project.commit({}, {60}));
    EXPECT_EQ(trunkA->fixtureCount(), 0u) << "a removed panel is known to have been on the trunk port";
    EXPECT_FALSE(trunkA->isVisible());
}

TEST_F(NetworkTopology, LabelsAreRepaintedWhenLinksOrFixturesChange)
{
    project.commit({unit(1, 0, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    const QRectF box = scene->dorskItems().at(1)->boundingRect();
    const QPointF trunkName(s(30), s(30));
    // QGraphicsScene collects its changed areas and reports them from the event loop. Running it
    // here delivers what building the scene caused, so the spy starts with nothing pending.
    QCoreApplication::processEvents();
    QSignalSpy repaints(scene.get(), &QGraphicsScene::changed);
    const auto repainted = [&repaints] {
        QCoreApplication::processEvents();
        QRectF area;
        for (const QList<QVariant> &arguments : repaints)
            for (const QRectF &rect : arguments.at(0).value<QList<QRectF>>())
                area = area.united(rect);
        // Clearing the spy limits each call to the repaints since the one before. If nothing was
        // repainted the area stays empty and contains no point, so the checks fail as they should.
        repaints.clear();
        return area;
    };
    // A tile behind port A1 turns its label white and trunk A's name white.
    addTiles({tile(101, 0, 1)});
    QRectF area = repainted();
    EXPECT_TRUE(area.contains(box.center()) && area.contains(trunkName));
    // A link flag alone turns a label white.
    commitEdit([] {
        Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()->setPortLinkUp(Panel::Interface(3, 1), true);
    });
    scene->panelNetworkStateChanged(Archive::ObjectChangeSignal(
        1, panelNetworkStateRef.arrayId, panelNetworkStateRef.objectId, Archive::getObject(panelNetworkStateRef), {}));
    area = repainted();
    EXPECT_TRUE(area.contains(box.center()));
    const QImage image = render(*scene);
    // The label of port 3 starts 3 * 38 = 114 from the left edge and fills the bottom 20 of the
    // box's 60.
    const QRectF label(box.x() + s(38) * 3, box.y() + s(40), s(38), s(20));
    bool white = false;
    // Where the strokes of a digit fall depends on the font, so one white pixel anywhere in the
    // label is enough.
    for (int y = int(label.top()); y < int(label.bottom()); ++y)
        for (int x = int(label.left()); x < int(label.right()); ++x)
            white = white || image.pixelColor(x, y) == NetworkTopologySceneInternals::white();
    EXPECT_TRUE(white) << qPrintable(Grabs::keep(image, "topology-link-label"));
}

TEST_F(NetworkTopology, SceneWithMissingProjectObjectsDrawsNothingOfThem)
{
    commitEdit([] {
        Archive::removeObject(MISC_STATE_ARRAY_ID, Archive::getObject(panelNetworkStateRef));
        Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(projectPropertiesRef));
        Archive::removeObject(MISC_ARRAY_ID, Archive::getObject(dorskConfigurationRef));
    });
    project.commit({unit(1, 0, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    EXPECT_EQ(scene->dorskItems().size(), 1u);
    EXPECT_EQ(scene->dorskItems().at(1)->name(), QString());
    // The handlers are called with empty signals, so they have to cope with a change that brings
    // no object.
    scene->panelNetworkStateChanged(Archive::ObjectChangeSignal());
    scene->projectPropertiesChanged(Archive::ObjectChangeSignal());
    scene->dorskConfigurationChanged(Archive::ObjectChangeSignal());
    EXPECT_EQ(scene->state()->enabledRedundantLoops(), 0u);
    EXPECT_FALSE(scene->state()->isTarvoTrunk(0));
    // There is nothing to compare here: the drawing has to get through without the missing
    // objects.
    render(*scene);
}

TEST_F(NetworkTopology, SelectionTravelsBothWaysWithoutEcho)
{
    project.commit({unit(1, 0, 1), unit(2, 10, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    DorskSceneItem *first = scene->dorskItems().at(1);

    // From the application: the item follows, nothing is sent back; unknown ids change nothing.
    IdChangeSet selected;
    selected.ids(PANEL_ARRAY_ID) = makeBitvector(64, 1);
    // Panels are selected by bit number. No unit has id 40, so this bit must be passed over
    // without disturbing the selection of unit 1.
    selected.ids(PANEL_ARRAY_ID).set(40);
    scene->handleSelectionChange(IdChangeSet(), selected);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(selections.empty());
    scene->handleSelectionChange(IdChangeSet(), selected);
    EXPECT_TRUE(selections.empty());

    // From the diagram: a deselection and a plain selection reach the application.
    first->setSelected(false);
    scene->dorskItems().at(2)->setSelected(true);
    // The second number tells the kind of change: 2 takes a panel out of the selection, 5 is a
    // plain selection that replaces it. The test with the real pointer also has 1, which adds.
    const std::vector<std::pair<quint32, uint>> expected = {{1, 2}, {2, 5}};
    EXPECT_EQ(selections, expected);
    // The application's answer comes back without an echo.
    IdChangeSet deselected;
    deselected.ids(PANEL_ARRAY_ID) = makeBitvector(64, 1);
    IdChangeSet again;
    again.ids(PANEL_ARRAY_ID) = makeBitvector(64, 2);
    // Both items already have the state that this answer asks for. If the scene passed it on
    // again, the application and the diagram would keep answering each other.
    scene->handleSelectionChange(deselected, again);
    EXPECT_EQ(selections, expected);
}

TEST_F(NetworkTopology, RedundancyErrorsMoveTrunkItemsWhenSetAndWhenCleared)
{
    commitEdit([] {
        auto *network = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>();
        network->setTrunkDistributionMode(0, 1);
    });
    // The loop has to be in the project before the scene is built, as that is where the scene
    // takes it from here.
    setLoops(1);
    addTiles({tile(101, 3, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    TarvoPanelSceneItem *trunkA = scene->trunkItems().at(0);
    ASSERT_TRUE(trunkA->isVisible());
    // rect() is the cell in the trunk's own row even while the item is drawn half a row lower,
    // which is why nothing is found at its middle.
    const QPointF ownRow = trunkA->rect().center();
    EXPECT_TRUE(scene->items(ownRow).isEmpty());
    // Fed from trunk A above and trunk B below: the two feed lines from the processor at the rows'
    // middles, and the arrows down and up into the item.
    const QImage fed = render(*scene);
    const QColor green = NetworkTopologySceneInternals::green();
    const QRectF cell = trunkA->rect();
    const int xFeed = int(cell.x() - s(39) + s(10));
    // Measured from the middle of row A, the moved item covers 75 - 30 = 45 to 105. The samples at
    // 20 and 130 therefore lie in the arrows above and below it, and 150 is the middle of row B.
    const int yA = int(cell.center().y());
    EXPECT_TRUE(Grabs::pixelIs(fed, QPoint(xFeed, yA), green, "topology-trunk-feed-a"));
    EXPECT_TRUE(Grabs::pixelIs(fed, QPoint(xFeed, yA + int(s(150))), green, "topology-trunk-feed-b"));
    EXPECT_TRUE(Grabs::pixelIs(fed, QPoint(int(cell.x() + s(30)), yA + int(s(20))), green, "topology-trunk-down"));
    EXPECT_TRUE(Grabs::pixelIs(fed, QPoint(int(cell.x() + s(30)), yA + int(s(130))), green, "topology-trunk-up"));

    const quint32 trunkPort = definition->trunkPorts(OutputPortKind::TrunkDirectPort, 0)->front();
    // Unlike in the test of the single item, updateVisibility is not called: the scene has to
    // react to the monitor itself, both when an error appears and when it goes.
    monitor.setEnabledLoops(1);
    monitor.setTopology({{Panel::Interface(qint32(trunkPort), 0), {Panel::Interface(2, 0)}}});
    EXPECT_FALSE(scene->items(ownRow).isEmpty()) << "set";
    monitor.setTopology({});
    EXPECT_TRUE(scene->items(ownRow).isEmpty()) << "cleared";
}

TEST_F(NetworkTopology, ArrowsAndWrongLoopsAreDrawnAtTheirAnchors)
{
    project.commit({unit(1, 0, 1), unit(2, 10, 1)});
    addTiles({tile(101, 0, 1), tile(102, 1, 1)});
    // The overload is listed before the scene is built, so the first render already has it.
    output.overloaded.insert(0x2000 | 1);
    auto scene = makeScene();
    scene->buildFromProject();
    const QColor green = NetworkTopologySceneInternals::green();
    const QColor red = NetworkTopologySceneInternals::red();
    QImage image = render(*scene);
    const QRectF box = scene->dorskItems().at(1)->boundingRect();
    const int yc = int(box.center().y());
    EXPECT_TRUE(Grabs::pixelIs(image, QPoint(int(box.x() - s(20)), yc), green, "topology-link-arrow"));
    // Port 0's arrow is green, port 1's (overloaded) red, both halfway down to the square.
    const QLineF link0 = scene->portItems().at(1)[0]->linkLine();
    const QLineF link1 = scene->portItems().at(1)[1]->linkLine();
    EXPECT_TRUE(Grabs::pixelIs(image, link0.pointAt(0.3).toPoint(), green, "topology-port-arrow"));
    EXPECT_TRUE(Grabs::pixelIs(image, link1.pointAt(0.3).toPoint(), red, "topology-overload-arrow"));

    // Port 0 found connected to port 2 with no loop enabled: hovering it draws a red arrow there.
    scene->panelNetworkStateChanged(setConnections({{Panel::Interface(0, 1), Panel::Interface(20, 1)}}));
    // Into the unit's title first: entering the box repaints the box.
    hover(*scene, QPointF(box.x() + s(38) + s(10), box.y() + s(5)));
    QCoreApplication::processEvents();
    // The spy is made after the pending repaints are delivered, so it counts only those of the
    // move from the title to port 1.
    QSignalSpy repaints(scene.get(), &QGraphicsScene::changed);
    hover(*scene, QPointF(box.x() + s(38) + s(10), box.bottom() - s(5)));
    ASSERT_EQ(scene->state()->hoverInterface(), Panel::Interface(1, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(repaints.isEmpty()) << "a port without wrong loops repaints nothing";
    hover(*scene, QPointF(box.x() + s(10), box.bottom() - s(5)));
    ASSERT_EQ(scene->state()->hoverInterface(), Panel::Interface(0, 1));
    QCoreApplication::processEvents();
    image = render(*scene);
    const QPointF from = scene->state()->portAnchor(Panel::Interface(0, 1));
    const QPointF to = scene->state()->portAnchor(Panel::Interface(20, 1));
    // Exactly one report is expected, since the spy was still empty before the hover on port 0.
    // The loop below reads entry 0, so the test must stop if there is none.
    ASSERT_EQ(repaints.size(), 1);
    QRectF repainted;
    for (const QRectF &area : repaints.at(0).at(0).value<QList<QRectF>>())
        repainted = repainted.united(area);
    EXPECT_TRUE(repainted.contains(from) && repainted.contains(to)) << "the arrow is repainted";
    // Ports 0 and 20 are both the first port of a unit in the first column, so their anchors have
    // the same x and the arrow is vertical and narrow. A repaint of the whole box would be 380
    // wide.
    EXPECT_LT(repainted.width(), s(100)) << "and little else";
    const QPointF middle = (from + to) / 2 + QPointF(0.5, 0.5);
    EXPECT_TRUE(Grabs::pixelIs(image, middle.toPoint(), red, "topology-hover-arrow"));

    // A correctly closed loop draws nothing on hover.
    setLoops(1);
    scene->projectPropertiesChanged(propertiesChange());
    const quint32 partner = definition->secondaryPort(0);
    scene->panelNetworkStateChanged(setConnections({{Panel::Interface(0, 1), Panel::Interface(qint32(partner), 1)}}));
    // The anchor is taken after the loop is enabled, because the partner's side then uses the top
    // edge. The point between is in the gap of the rows: halfway from 64 to 154, at 109. The
    // pointer still rests on port 0, so no further hover is sent.
    const QPointF partnerAnchor = scene->state()->portAnchor(Panel::Interface(qint32(partner), 1));
    image = render(*scene);
    const QPoint between = ((from + partnerAnchor) / 2 + QPointF(0.5, 0.5)).toPoint();
    EXPECT_NE(image.pixelColor(between), red);
}

TEST_F(NetworkTopology, OneTrunkPlatformHasNoTrunkItems)
{
    const auto casko = std::make_shared<CaskoPlatformDefinition>();
    project.commit({unit(1, 3, 1)});
    auto scene = makeScene(casko);
    scene->buildFromProject();
    EXPECT_TRUE(scene->trunkItems().empty());
    EXPECT_EQ(scene->dorskItems().at(1)->boundingRect().y(), s(4));
}

TEST_F(NetworkTopology, PointerInTheViewHoversAndSelectsUnits)
{
    project.commit({unit(1, 0, 1), unit(2, 10, 1)});
    auto scene = makeScene();
    scene->buildFromProject();
    // The page only gets a pointer to the scene. It is declared after it and so is destroyed
    // first.
    NetworkTopologyWidget page;
    page.resize(1200, 700);
    page.showScene(scene.get());
    page.show();
    // Mouse events and the mapping from scene to viewport depend on a window that is shown and
    // laid out, so nothing is sent before it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QWidget *viewport = page.view()->viewport();
    const auto at = [&](const QPointF &scenePoint) { return page.view()->mapFromScene(scenePoint); };

    const QRectF box = scene->dorskItems().at(2)->boundingRect();
    QTest::mouseMove(viewport, at(QPointF(box.x() + s(38) * 5 + s(10), box.bottom() - s(5))));
    EXPECT_EQ(scene->state()->hoverInterface(), Panel::Interface(15, 1));
    QTest::mouseMove(viewport, at(QPointF(box.x() + s(38) * 5 + s(10), box.bottom() + s(40))));
    EXPECT_TRUE(NetworkTopologySceneInternals::isNone(scene->state()->hoverInterface())) << "left the unit";

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(box.center()));
    const QRectF other = scene->dorskItems().at(1)->boundingRect();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, at(other.center()));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(QPointF(s(900), s(600))));
    // A plain click replaces the selection, Ctrl adds, a click on nothing deselects both.
    ASSERT_GE(selections.size(), 4u);
    EXPECT_EQ(selections[0], (std::pair<quint32, uint>{2, 5}));
    EXPECT_EQ(selections[1], (std::pair<quint32, uint>{1, 1}));
    // The order in which the two units are deselected is not fixed, so the rest is compared as a
    // set, which also ignores repeats.
    const std::set<std::pair<quint32, uint>> last(selections.begin() + 2, selections.end());
    EXPECT_EQ(last, (std::set<std::pair<quint32, uint>>{{1, 2}, {2, 2}}));
}

// Page.

struct FakeConfiguration
{
    ::NetworkTopologyScene *networkTopologyScene() const { return scene; }
    ::NetworkTopologyScene *scene = nullptr;
};

TEST_F(NetworkTopology, PageShowsTheSceneOfTheConfiguration)
{
    NetworkTopologyWidget page;
    EXPECT_EQ(page.view()->scene(), nullptr);
    auto first = makeScene();
    auto second = makeScene();
    page.setPlatformConfiguration(std::make_shared<FakeConfiguration>(FakeConfiguration{first.get()}));
    EXPECT_EQ(page.view()->scene(), first.get());
    page.setPlatformConfiguration(std::make_shared<FakeConfiguration>(FakeConfiguration{second.get()}));
    EXPECT_EQ(page.view()->scene(), second.get());
    // Without a configuration the view must let go of the last scene and not keep showing it.
    page.setPlatformConfiguration(std::shared_ptr<FakeConfiguration>());
    EXPECT_EQ(page.view()->scene(), nullptr);
    // A QGraphicsView centres a scene smaller than itself by default. This alignment keeps the
    // diagram in the top left corner instead.
    EXPECT_EQ(page.view()->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

} // namespace network_topology_test

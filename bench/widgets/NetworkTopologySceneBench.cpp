// The panel-network diagram of a full Varro network: 4 trunks of 8 distribution units with 10
// ports each and six tiles behind every port (1,920 tiles). A full render of the diagram and one
// hover change with the repaint it asks for (goal: within a 16 ms frame), beside the plain
// rectangles of the same boxes and columns; and a topology change recounting every port and trunk
// item, beside the topology's own counts for the same ports.

#include "widgets/system_panels/NetworkTopologyGraphicsScene.h"

#include "models/tests/PanelProjectTesting.h"

#include "models/RedundancyErrorMonitor.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/DorskConfiguration.h"
#include "zentavo_objects/ProjectProperties.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 BenchTrunks = 4;
constexpr quint32 BenchUnits = 8;
constexpr quint32 BenchPorts = 10;
constexpr quint32 BenchTilesPerPort = 6;

struct BenchNetwork
{
    models_testing::PanelProject project;
    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<VarroPlatformDefinition>();
    PanelTopology topology;
    RedundancyErrorMonitor monitor;
    models_testing::FakeOutputModel output;
    std::unique_ptr<SystemPanels::NetworkTopologyScene> scene;

    BenchNetwork()
    {
        topology.setPlatformDefinition(definition);
        monitor.setPlatformDefinition(definition);
        {
            Archive::EditTransaction transaction;
            Archive::ObjectId id = projectPropertiesRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<ProjectProperties>()));
            id = dorskConfigurationRef.objectId;
            Archive::addObject(MISC_ARRAY_ID, id, Archive::ObjectPtr(std::make_unique<DorskConfiguration>()));
            // The first unit's ports found cabled to trunk C's without an enabled loop: every one
            // of them draws a wrong-loop arrow when hovered.
            auto state = std::make_unique<PanelNetworkState>(4);
            for (quint32 port = 0; port < BenchPorts; ++port)
                state->channelLoops.addConnection(Panel::Interface(qint32(port), 1),
                                                  Panel::Interface(qint32(2 * BenchPorts + port), 1));
            id = panelNetworkStateRef.objectId;
            Archive::addObject(MISC_STATE_ARRAY_ID, id, Archive::ObjectPtr(std::move(state)));
            transaction.commit();
        }
        std::vector<Panel> panels;
        quint32 id = 1;
        for (quint32 trunk = 0; trunk < BenchTrunks; ++trunk) {
            for (quint32 place = 1; place <= BenchUnits; ++place) {
                Panel unit = models_testing::PanelProject::panel(id++, trunk * BenchPorts, dorskFixTemplateKey);
                unit.interface = Panel::Interface(qint32(trunk * BenchPorts), quint8(place));
                panels.push_back(unit);
                for (quint32 port = 0; port < BenchPorts; ++port) {
                    for (quint32 t = 0; t < BenchTilesPerPort; ++t) {
                        Panel tile = models_testing::PanelProject::panel(id++, trunk * BenchPorts + port);
                        tile.interface = Panel::Interface(qint32(trunk * BenchPorts + port), quint8(place));
                        panels.push_back(tile);
                    }
                }
            }
        }
        project.commit(panels);
        for (const Panel &panel : panels)
            if (panel.key != dorskFixTemplateKey)
                topology.addDevice(panel);
        SystemPanels::NetworkTopologySources sources;
        sources.definition = definition;
        sources.outputModel = [this] { return &output; };
        sources.topology = &topology;
        sources.monitor = &monitor;
        scene = std::make_unique<SystemPanels::NetworkTopologyScene>(std::move(sources), nullptr);
        scene->buildFromProject();
    }
};

QImage benchFrame()
{
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

void renderInto(QGraphicsScene &scene, QImage &image)
{
    QPainter painter(&image);
    const QRectF area(0, 0, image.width(), image.height());
    scene.render(&painter, area, area);
}

void topologyFullRender(benchmark::State &state)
{
    BenchNetwork network;
    QImage image = benchFrame();
    for (auto _ : state) {
        renderInto(*network.scene, image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["items"] = double(network.scene->items().size());
}
BENCHMARK(topologyFullRender)->UseRealTime()->Unit(benchmark::kMillisecond);

void topologyPlainRectanglesRender(benchmark::State &state)
{
    BenchNetwork network;
    QGraphicsScene plain;
    for (QGraphicsItem *item : network.scene->items())
        plain.addRect(item->boundingRect(), QPen(Qt::gray), QBrush(Qt::black));
    QImage image = benchFrame();
    for (auto _ : state) {
        renderInto(plain, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(topologyPlainRectanglesRender)->UseRealTime()->Unit(benchmark::kMillisecond);

// The mouse moves from one port of the first unit to the next, and what the scene asks to repaint
// is painted, as a view does: the arrows left and the arrows drawn.
void topologyHoverChange(benchmark::State &state)
{
    BenchNetwork network;
    QImage image = benchFrame();
    QList<QRectF> dirty;
    QObject::connect(network.scene.get(), &QGraphicsScene::changed,
                     [&dirty](const QList<QRectF> &areas) { dirty.append(areas); });
    const QRectF box = network.scene->dorskItems().begin()->second->boundingRect();
    int column = 0;
    double repainted = 0;
    for (auto _ : state) {
        column = (column + 1) % int(BenchPorts);
        const QPointF point(box.x() + 38 * column + 10, box.bottom() - 5);
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setScenePos(point);
        event.setLastScenePos(point);
        QApplication::sendEvent(network.scene.get(), &event);
        QCoreApplication::processEvents();
        QPainter painter(&image);
        for (const QRectF &area : dirty) {
            painter.setClipRect(area);
            network.scene->render(&painter, area, area);
            repainted += area.width() * area.height();
        }
        painter.end();
        dirty.clear();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["repaintedPixels"] = benchmark::Counter(repainted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(topologyHoverChange)->UseRealTime()->Unit(benchmark::kMillisecond);

void topologyChangeRecount(benchmark::State &state)
{
    BenchNetwork network;
    for (auto _ : state)
        network.scene->handleTopologyChange();
}
BENCHMARK(topologyChangeRecount)->UseRealTime()->Unit(benchmark::kMillisecond);

// The counts the recount asks the topology for, alone.
void topologyCountsAlone(benchmark::State &state)
{
    BenchNetwork network;
    for (auto _ : state) {
        quint32 total = 0;
        for (const auto &unit : network.scene->portItems())
            for (const LomexPanelSceneItem *port : unit.second)
                total += network.topology.fixtureCountForOutput(port->panelInterface(), false);
        for (quint32 trunk = 0; trunk < BenchTrunks; ++trunk)
            total += network.topology.fixtureCountForTrunk(trunk);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(topologyCountsAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

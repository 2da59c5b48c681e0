// One mouse move of the fixture painter over a root node with 8 ports and 255 sub-fixtures (the
// ghost moved, the port usage asked whether the port is full and what the join target is, the
// ghost refreshed), beside one 16 ms frame; and walking a 100 x 22 grid in a snake order with the
// array iterator, beside a plain nested loop over the same cells (each cell's values kept, so that
// neither loop folds away).

#include "appengine/tools/FixturePainter.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const FixTemplateKey RootKey(2, 1, 7);
const FixTemplateKey SubKey(3, 1, 7);

// A root node (id 0) of 8 ports with 255 sub-fixtures wired to it, about 32 a port; the last one
// is not on the chains "Add Sub-fixtures" walks, it arrives as a new fixture and fills the root
// node.
class BenchProject : public FixturePainterProject
{
public:
    BenchProject()
    {
        root.found = true;
        root.fixtureClass = 1;
        root.pixelCount = 1;
        root.portCount = 8;
        root.maxFixturesPerPort = 64;
        root.maxPixelsPerPort = 1 << 20;
        root.subDevices = {{SubKey, 0}};
        root.rect = QRectF(0, 0, 60, 160);
        sub.found = true;
        sub.fixtureClass = 2;
        sub.pixelCount = 64 * 64;
        sub.rect = QRectF(0, 0, 64, 64);
        sub.linkIn = QPointF(0, 32);
        sub.linkOut = QPointF(64, 32);
        for (quint32 id = 1; id <= 255; ++id) {
            const quint8 port = quint8((id - 1) % 8);
            const quint32 upstream = id <= 8 ? 0 : id - 8;
            if (id < 255)
                links[{upstream, id <= 8 ? port : quint8(255)}] = id;
            feeds[id] = {0, port};
        }
    }
    PainterTemplate fixtureTemplate(const FixTemplateKey &key) const override
    {
        return key == RootKey ? root : key == SubKey ? sub : PainterTemplate();
    }
    PainterFixture fixture(quint32 id) const override
    {
        PainterFixture f;
        f.found = id <= 255;
        f.templateKey = id == 0 ? RootKey : SubKey;
        f.templateObjectId = id == 0 ? 1 : 2;
        f.rect = id == 0 ? root.rect : sub.rect;
        f.transform = QTransform::fromTranslate(100.0 + 70 * (id % 16), 100.0 + 70 * (id / 16));
        return f;
    }
    std::pair<quint32, quint8> feedingPort(quint32 id) const override
    {
        const auto found = feeds.find(id);
        return found == feeds.end() ? std::make_pair(0xFFFFFFFFu, quint8(255)) : found->second;
    }
    quint32 downstreamFixture(quint32 id, quint8 linkPoint) const override
    {
        const auto found = links.find({id, linkPoint});
        return found == links.end() ? 0xFFFFFFFF : found->second;
    }
    bool isInLibrary(const FixTemplateKey &key) const override { return key == SubKey; }
    double pixelPitch() const override { return 1.0; }

    PainterTemplate root;
    PainterTemplate sub;
    std::map<std::pair<quint32, quint8>, quint32> links;
    std::map<quint32, std::pair<quint32, quint8>> feeds;
};

void BM_PainterMouseMoveOverFullRootNode(benchmark::State &state)
{
    QGraphicsScene scene;
    QGraphicsRectItem layer;
    FixturePainter painter(nullptr, std::make_unique<BenchProject>());
    painter.setScene(&scene);
    painter.setLayerItem(&layer, 0);
    const bool started = painter.addSubFixtures(0);
    painter.enteredAddOfflineFixtureState();
    painter.onFixturesChanged({255}, {});
    if (!started || painter.portUsage().size() != 256) {
        state.SkipWithError("the root node's sub-fixtures were not recorded");
        return;
    }
    painter.setCursorOnCanvas(true);
    painter.setGhostShown(true);
    const RootNodePortUsage &usage = painter.portUsage();
    double step = 1.0;
    for (auto _ : state) {
        painter.moveBy(QPointF(step, -step));
        step = -step;
        benchmark::DoNotOptimize(usage.isPortFull(painter.rootNodeId(), painter.currentPort()));
        benchmark::DoNotOptimize(usage.joinTarget(painter.currentPort(), painter.activeTemplateClass(), false));
        painter.refresh();
    }
}
BENCHMARK(BM_PainterMouseMoveOverFullRootNode);

// The budget of one frame at 60 Hz, as the anchor of the mouse move.
void BM_OneFrameAtSixtyHertz(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(0.016);
}
BENCHMARK(BM_OneFrameAtSixtyHertz)->UseManualTime()->Iterations(10);

void BM_ArrayIteratorSnakeGrid100x22(benchmark::State &state)
{
    for (auto _ : state) {
        // A copy whose address never leaves the loop, so that the memory barrier of DoNotOptimize
        // does not force its state out of registers (the constructor is out of line).
        const ArrayTopologyIterator made(100, 22, ArrayTopology::BttRtlSnake);
        ArrayTopologyIterator it = made;
        while (it.next()) {
            int cell = it.column() * 31 + it.row() + int(it.isJoinedToPrevious());
            benchmark::DoNotOptimize(cell);
        }
    }
}
BENCHMARK(BM_ArrayIteratorSnakeGrid100x22);

void BM_NestedLoopGrid100x22(benchmark::State &state)
{
    for (auto _ : state) {
        int index = 0;
        for (int column = 99; column >= 0; --column)
            for (int r = 0; r < 22; ++r, ++index) {
                const int row = (99 - column) % 2 == 0 ? 21 - r : r;
                int cell = column * 31 + row + int(index != 0);
                benchmark::DoNotOptimize(cell);
            }
    }
}
BENCHMARK(BM_NestedLoopGrid100x22);

} // namespace

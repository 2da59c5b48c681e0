// The highlight tool's once-a-second refresh of a full wall: 2,048 panels, each a string of its
// own, showing a colour (pattern and gain) and its string code, so every refresh compares the
// layers and hands one batch of 2,048 nodes x 3 parameters to the application object. Beside it
// the anchor: filling the same batch by hand. Both run on the main thread, against the 1,000 ms
// refresh period and the engine's 40 ms tick.

#include "appengine/selection/SelectionManager.h"
#include "appengine/tests/WallTesting.h"
#include "appengine/wall/HighlightTool.h"
#include "appengine/wall/PanelOsdController.h"

#include <QAction>
#include <QCoreApplication>
#include <QState>
#include <QStateMachine>

#include <benchmark/benchmark.h>

namespace {

using namespace wall_test;

constexpr quint32 PanelCount = 2048;

// Counts what reaches the application object's panel parameter hooks, installed while it lives.
class CountingApp : public PanelParameterHooks
{
public:
    CountingApp() { PanelParameterHooks::install(this); }
    ~CountingApp() override { PanelParameterHooks::install(nullptr); }
    void writePanelParameterLists(const ParameterWriteList &writes, bool) override
    {
        ++batches;
        nodes += writes.size();
    }
    size_t batches = 0;
    size_t nodes = 0;
};

struct Wall
{
    Wall()
    {
        std::vector<PanelSetup> setups;
        for (quint32 id = 0; id < PanelCount; ++id)
            setups.push_back({id, node(id + 1), panelKey, link(10 * id), link(10 * id + 1), {qint32(id % 8), 0}});
        project.add(setups);
        machine.setInitialState(idle);
        idle->addTransition(&enter, &QAction::triggered, mode);
        machine.start();
        QCoreApplication::processEvents();
        enter.trigger();
        QCoreApplication::processEvents();
        tool.setPortColours({{{-1, 0}, QColor(0x20, 0x40, 0x60)}});
    }

    WallProject project;
    CountingApp app;
    SelectionManager selection{{{PANEL_ARRAY_ID, 2048}}};
    PanelOsdController osd{&selection};
    QStateMachine machine;
    QState *idle = new QState(&machine);
    QState *mode = new QState(QState::ParallelStates, &machine);
    QAction enter;
    HighlightTool tool{mode, &osd, &project.topology};
};

void BM_HighlightRefresh(benchmark::State &state)
{
    Wall wall;
    if (wall.tool.nodeColours().size() != PanelCount || wall.tool.stringCodes().size() != PanelCount) {
        state.SkipWithError("the wall is not fully highlighted");
        return;
    }
    wall.app.batches = 0;
    wall.app.nodes = 0;
    for (auto _ : state)
        wall.tool.refresh();
    state.counters["batches_per_refresh"] = double(wall.app.batches) / double(state.iterations());
    state.counters["nodes_per_refresh"] = double(wall.app.nodes) / double(state.iterations());
}
BENCHMARK(BM_HighlightRefresh)->Unit(benchmark::kMillisecond);

void BM_SameBatchByHand(benchmark::State &state)
{
    const QByteArray pattern(1, 2);
    const QByteArray gain("\x20\x40\x60", 3);
    for (auto _ : state) {
        ParameterWriteList writes;
        for (quint32 id = 0; id < PanelCount; ++id) {
            auto &list = writes[NodeAddress(node(id + 1))];
            list.emplace_back(HighlightTool::TestPatternPid, pattern);
            list.emplace_back(HighlightTool::TestPatternGainPid, gain);
            const char code[3] = {char((id + 1) >> 8), char((id + 1) & 0xFF), 4};
            list.emplace_back(HighlightTool::ChainCodePid, QByteArray(code, 3));
        }
        benchmark::DoNotOptimize(writes);
    }
}
BENCHMARK(BM_SameBatchByHand)->Unit(benchmark::kMillisecond);

} // namespace

// Dragging fixtures on the canvas: the frame of one drag step moving 1, 200 and 2,200 of 2,200
// fixtures (the preview, snapping to the grid and the other fixtures, the item updates and the
// repaint of a 1920 x 1080 view; goals: under 16.7 ms for 200, under 33 ms for 2,200), in the view
// update modes worth choosing from, beside a full repaint of the same scene; and one 250 ms drag
// commit of 2,200 fixtures (command, transaction, change handlers; goal: under 25 ms of the
// 250 ms period).

#include "widgets/canvas/tests/CanvasDragProject.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace {

using canvas_drag_test::DragProject;

constexpr quint32 WallFixtures = 2200;
constexpr int WallColumns = 55;

// 2,200 panels of 32 x 16 pixels in 40 rows of 55 over the canvas, the first `selected` of them
// selected and pressed, shown in a 1920 x 1080 view at 1:1.
struct DragWall
{
    DragProject project{{}, QSize(32, 16)};
    QGraphicsView view;
    QPointF press;
    bool exposed = false;

    DragWall(quint32 selected, QGraphicsView::ViewportUpdateMode mode)
    {
        for (quint32 f = 0; f < WallFixtures; ++f)
            project.addFixture(f, QPointF(f % WallColumns * 34, f / WallColumns * 18));
        project.load();
        std::set<quint32> ids;
        for (quint32 f = 0; f < selected; ++f)
            ids.insert(f);
        project.selectFixtures(ids);
        project.record().fixtureSnapping = true;
        project.record().gridSnapping = true;
        view.setScene(project.scene.get());
        view.setViewportUpdateMode(mode);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.setSceneRect(QRectF(0, 0, 1920, 1080));
        view.resize(1920, 1080);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        settle();
        press = QPointF(16, 8);
    }

    // Lets the scene and the view apply what changed, the repaint included.
    static void settle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }
    void startDrag()
    {
        project.press(0, press);
        project.move(press + QPointF(20, 0));
        holdTimer();
        settle();
    }
    // The benchmark commits when it chooses, not on the 250 ms timer.
    void holdTimer()
    {
        CanvasScenePrivate &record = project.record();
        if (record.dragTimer != -1) {
            record.killTimer(record.dragTimer);
            record.dragTimer = -1;
        }
    }
};

void canvasDragStep(benchmark::State &state)
{
    DragWall wall(quint32(state.range(0)), QGraphicsView::ViewportUpdateMode(state.range(1)));
    if (!wall.exposed) {
        state.SkipWithError("the view was not shown");
        return;
    }
    wall.startDrag();
    double offset = 20;
    for (auto _ : state) {
        offset = offset == 20 ? 30 : 20;
        wall.project.move(wall.press + QPointF(offset, 10));
        wall.holdTimer();
        DragWall::settle();
    }
    if (!wall.project.record().dragStarted)
        state.SkipWithError("no drag");
}
// Fixtures dragged x view update mode (0 full, 1 minimal, the framework's default, 2 smart).
BENCHMARK(canvasDragStep)->ArgsProduct({{1, 200, 2200}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

void canvasFullRepaint(benchmark::State &state)
{
    DragWall wall(1, QGraphicsView::FullViewportUpdate);
    if (!wall.exposed) {
        state.SkipWithError("the view was not shown");
        return;
    }
    for (auto _ : state) {
        wall.project.scene->invalidate();
        wall.view.viewport()->repaint();
    }
}
BENCHMARK(canvasFullRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void canvasDragCommit(benchmark::State &state)
{
    DragWall wall(WallFixtures, QGraphicsView::MinimalViewportUpdate);
    wall.startDrag();
    CanvasScenePrivate &record = wall.project.record();
    double offset = 20;
    for (auto _ : state) {
        state.PauseTiming();
        offset = offset == 20 ? 30 : 20;
        wall.project.move(wall.press + QPointF(offset, 10));
        wall.holdTimer();
        state.ResumeTiming();
        record.commitDragStep();
    }
    if (wall.project.stack.count() != 1)
        state.SkipWithError("the commits did not merge into one step");
}
BENCHMARK(canvasDragCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

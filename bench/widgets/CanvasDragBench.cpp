// Dragging fixtures on the canvas: the frame of one drag step moving 1, 200 and 2,200 of 2,200
// fixtures (the preview, snapping to the grid and the other fixtures, the item updates and the
// repaint of a 1920 x 1080 view; goals: under 16.7 ms for 200, under 33 ms for 2,200), in the view
// update modes worth choosing from, beside a full repaint of the same scene; and one 250 ms drag
// commit of 2,200 fixtures (command, transaction, change handlers; goal: under 25 ms of the
// 250 ms period). Beside the drag step: one move of a 40 x 55 grid array preview (2,200 cells with
// its wiring path, repainted; goal: under 16.7 ms), and a selection drag of 200 and 2,200 fixtures
// through the real canvas view, pointer events into its viewport to the repaint (goal: under
// 16.7 ms for 200).

#include "widgets/canvas/tests/ArrayToolTesting.h"
#include "widgets/canvas/tests/CanvasDragProject.h"

#include "widgets/canvas/CanvasLayer.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/GridArrayTool.h"

#include "appengine/tools/FixturePainter.h"
#include "zentavo_objects/GuiState.h"
#include "zentavo_objects/VideoProperties.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace {

using canvas_drag_test::DragProject;

constexpr quint32 WallFixtures = 2200;
constexpr int WallColumns = 55;

// The benchmark commits when it chooses, not on the 250 ms timer.
void holdDragTimer(CanvasScenePrivate &record)
{
    if (record.dragTimer != -1) {
        record.killTimer(record.dragTimer);
        record.dragTimer = -1;
    }
}

// Loads the 2,200 panels of the wall with the first `selected` of them selected, snapping to the
// grid and the other fixtures on.
void loadWall(DragProject &project, quint32 selected)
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
}

// Shows the scene in the view at 1:1 over 1920 x 1080 without scroll bars or frame; false when
// the view was not exposed.
bool showAtOneToOne(QGraphicsView &view, QGraphicsScene *scene)
{
    view.setScene(scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setFrameShape(QFrame::NoFrame);
    view.setSceneRect(QRectF(0, 0, 1920, 1080));
    view.resize(1920, 1080);
    view.show();
    return QTest::qWaitForWindowExposed(&view);
}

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
        loadWall(project, selected);
        view.setViewportUpdateMode(mode);
        exposed = showAtOneToOne(view, project.scene.get());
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
    void holdTimer() { holdDragTimer(project.record()); }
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

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// An empty project with the fixture painter drawing a grid array of 55 columns and 40 rows of the
// 32 x 16 panel, wired row by row, in a 1920 x 1080 view at 1:1.
struct GridPreview
{
    DragProject project{{}, QSize(32, 16)};
    ArrayToolPropertyModel model{ArrayShapeStates{}};
    FixturePainter painter{&model, static_cast<FixtureTopology *>(nullptr)};
    QGraphicsView view;
    QPointer<GridArrayTool> grid;
    bool exposed = false;

    GridPreview()
    {
        project.load();
        model.refresh();
        model.setFixtureTemplateKey(canvas_drag_test::DragPanelKey);
        CanvasScene &scene = *project.scene;
        scene.setFixturePainter(&painter);
        scene.attachTools(nullptr, nullptr, &model, nullptr);
        if (!project.record().layerItems.count(0))
            return;
        painter.setLayerItem(project.record().layerItems.at(0), 0);
        painter.setLibrarySelection(canvas_drag_test::DragPanelKey);
        painter.enteredAddOfflineFixtureState();
        model.setValue(ArrayToolPropertyModel::XOrigin, 100.0);
        model.setValue(ArrayToolPropertyModel::YOrigin, 100.0);
        project.record().enteredGridArrayState();
        grid = qobject_cast<GridArrayTool *>(painter.arrayTool());
        if (!grid)
            return;
        // The first drag draws two cells and ends; then the typed size.
        using namespace array_tool_test;
        send(press(QPointF(100, 100)));
        send(drag(QPointF(140, 105), QPointF(100, 100)));
        send(release(QPointF(140, 105)));
        grid->setTopology(ArrayTopology::LtrTtbRow);
        model.setValue(ArrayToolPropertyModel::Width, 55u);
        model.setValue(ArrayToolPropertyModel::Height, 40u);
        exposed = showAtOneToOne(view, &scene);
        DragWall::settle();
    }
    ~GridPreview()
    {
        if (grid)
            project.record().exitedArrayState();
        painter.exitedAddOfflineFixtureState();
        project.scene->setFixturePainter(nullptr);
    }
    void send(std::unique_ptr<QGraphicsSceneMouseEvent> event) { grid->mouseEvent(event.get()); }
};

void gridArrayPreviewMove(benchmark::State &state)
{
    GridPreview preview;
    if (!preview.grid || !preview.exposed) {
        state.SkipWithError("no grid array tool shown");
        return;
    }
    if (preview.grid->cellCount() != 2200) {
        state.SkipWithError("the grid does not hold 2,200 cells");
        return;
    }
    using namespace array_tool_test;
    // Grab the array inside its first cell and move it back and forth.
    QPointF last(preview.model.value(ArrayToolPropertyModel::XPosition).toDouble() + 10,
                 preview.model.value(ArrayToolPropertyModel::YPosition).toDouble() + 5);
    preview.send(hoverAt(last, last + QPointF(1, 0)));
    preview.send(array_tool_test::press(last));
    if (preview.grid->mouseState() != CanvasArrayTool::Moving) {
        state.SkipWithError("the press did not grab the array");
        return;
    }
    PaintCounter counter(preview.view.viewport());
    double offset = 20;
    for (auto _ : state) {
        offset = offset == 20 ? 30 : 20;
        const QPointF to = last + QPointF(offset, 10);
        preview.send(drag(to, last));
        last = to;
        DragWall::settle();
    }
    state.counters["paintsPerMove"] = double(counter.paints) / double(state.iterations());
    state.counters["cells"] = double(preview.grid->cellCount());
    state.counters["wired"] = double(preview.grid->wiredCount());
}
BENCHMARK(gridArrayPreviewMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 2,200-fixture wall in the real canvas view at 100 %, 1920 x 1080, the first `selected`
// fixtures selected; pointer events go into the viewport as a person's would.
struct ViewWall
{
    DragProject project{{}, QSize(32, 16)};
    CanvasTransformController controller;
    std::unique_ptr<CanvasView> view;
    qint64 now = 100000;
    bool exposed = false;

    explicit ViewWall(quint32 selected)
    {
        project.database.add(MISC_ARRAY_ID, std::make_unique<GuiState>(), guiStateRef.objectId);
        project.database.add(MISC_ARRAY_ID, std::make_unique<VideoProperties>(), videoPropertiesRef.objectId);
        project.record().monotonicClock = [this] { return now; };
        loadWall(project, selected);
        controller.setZoomRange(15, 800);
        controller.setZoomStep(3);
        controller.setZoomLevel(100);
        view = std::make_unique<CanvasView>(project.engine);
        view->setTransformController(&controller);
        view->resize(1920, 1080);
        view->show();
        view->setCanvasScene(project.scene.get());
        exposed = QTest::qWaitForWindowExposed(view.get());
        QApplication::processEvents();
        controller.setCenter(QPointF(960, 540));
        QApplication::processEvents();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(view.get(), &enter);
        DragWall::settle();
    }
    ~ViewWall()
    {
        view->setCanvasScene(nullptr);
        view.reset();
    }
    void mouse(QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        const QPoint local = view->mapFromScene(scenePos);
        QMouseEvent event(type, local, view->viewport()->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void holdTimer() { holdDragTimer(project.record()); }
};

void canvasViewSelectionDrag(benchmark::State &state)
{
    ViewWall wall(quint32(state.range(0)));
    if (!wall.exposed) {
        state.SkipWithError("the view was not shown");
        return;
    }
    const QPointF press(16, 8);
    wall.mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    wall.now += 100;
    wall.mouse(QEvent::MouseMove, press + QPointF(20, 0), Qt::NoButton, Qt::LeftButton);
    wall.holdTimer();
    DragWall::settle();
    PaintCounter counter(wall.view->viewport());
    double offset = 20;
    for (auto _ : state) {
        offset = offset == 20 ? 30 : 20;
        wall.now += 16;
        wall.mouse(QEvent::MouseMove, press + QPointF(offset, 10), Qt::NoButton, Qt::LeftButton);
        wall.holdTimer();
        DragWall::settle();
    }
    state.counters["paintsPerMove"] = double(counter.paints) / double(state.iterations());
    if (!wall.project.record().dragStarted)
        state.SkipWithError("no drag");
}
BENCHMARK(canvasViewSelectionDrag)->Arg(200)->Arg(2200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// One slider step of the array tool's grid panel: an arrow key on the X slider to the model's
// write of position and anchor, their announcements and the update of the grid, circle and radial
// panels that share the model, without the canvas (goal: under 1 ms, a small part of a 16 ms
// frame), beside the same two writes to the model with no panel bound.

#include "widgets/array_tools/ArrayToolCircleWidget.h"
#include "widgets/array_tools/ArrayToolGridWidget.h"
#include "widgets/array_tools/ArrayToolRadialWidget.h"

#include "appengine/tools/ArrayToolPropertyModel.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "vortan_widgets/VortanSlider.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

void setArrayCanvas(ArrayToolPropertyModel &model)
{
    CanvasProperties canvas;
    canvas.capacity.resolution = QSize(1920, 1080);
    canvas.interpolated = false;
    model.updateCanvas(canvas);
}

// Right, then Left: one single step each, so the position stays within the range.
void gridSliderStep(benchmark::State &state)
{
    object_test::ProjectTestDatabase database;
    ArrayToolPropertyModel model{ArrayShapeStates{}};
    setArrayCanvas(model);
    ArrayToolGridWidget grid(&model);
    ArrayToolCircleWidget circle(&model);
    ArrayToolRadialWidget radial(&model);
    grid.refreshProperties();
    grid.show();
    QApplication::processEvents();
    VortanSlider *slider = grid.form().xPositionSlider;
    slider->setFocus();
    int announcements = 0;
    QObject::connect(&model, &AbstractPropertyModel::valueChanged, [&announcements] { ++announcements; });
    bool right = true;
    for (auto _ : state) {
        const int key = right ? Qt::Key_Right : Qt::Key_Left;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(slider, &press);
        QApplication::sendEvent(slider, &release);
        right = !right;
    }
    if (model.value(ArrayToolPropertyModel::XOrigin).toDouble() !=
        model.value(ArrayToolPropertyModel::XPosition).toDouble())
        state.SkipWithError("the anchor did not follow the position");
}
BENCHMARK(gridSliderStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The writes of one step with no panel: position and anchor set and stepped in the model.
void modelWritesAlone(benchmark::State &state)
{
    object_test::ProjectTestDatabase database;
    ArrayToolPropertyModel model{ArrayShapeStates{}};
    setArrayCanvas(model);
    double x = 0.0;
    for (auto _ : state) {
        const double next = x == 0.0 ? 1.0 : 0.0;
        model.setValue(ArrayToolPropertyModel::XPosition, next);
        model.stepValue(ArrayToolPropertyModel::XOrigin, next - x);
        x = next;
    }
}
BENCHMARK(modelWritesAlone)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

// The chromaticity chart: building its scene (the locus items while the worker renders the
// background) and one full repaint of a shown 600 x 600 chart fitted and zoomed 5 and 20 times,
// each against the 16 ms of one pan or zoom frame.
#include "vortan_widgets/BlackBodyLayerItem.h"
#include "vortan_widgets/XYPicker.h"
#include "vortan_widgets/XYPickerScene.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_XYPickerSceneConstruction(benchmark::State &state)
{
    for (auto _ : state) {
        XYPickerScene scene;
        benchmark::DoNotOptimize(scene.items().size());
    }
}
BENCHMARK(BM_XYPickerSceneConstruction)->Unit(benchmark::kMillisecond);

void BM_XYPickerRepaint(benchmark::State &state)
{
    XYPicker view;
    auto *layer = new BlackBodyLayerItem();
    layer->setMinimumTemperature(2000);
    layer->setMaximumTemperature(11000);
    view.pickerScene()->addItem(layer);
    view.resize(600, 600);
    view.show();
    view.zoomToFit();
    const double zoom = double(state.range(0));
    view.scale(zoom, zoom);
    view.centerOn(0.3127, 0.329);
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        view.render(&painter);
    }
}
BENCHMARK(BM_XYPickerRepaint)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

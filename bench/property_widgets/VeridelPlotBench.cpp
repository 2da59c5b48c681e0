// The spectral plot at 400 by 200 pixels with the default spectra: new gains recomposed and
// painted (the four weighted curves and their sum as splines over 400 columns, clipped gradient
// fill), against a 16 ms frame, beside a repaint without changes (the composed picture drawn).

#include "property_widgets/VeridelPlotDisplay.h"
#include "property_widgets/VeridelPlotWidget.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

struct PlotBench
{
    PlotBench()
    {
        Veridel::PlotParameters parameters;
        parameters.axis = {400.0, 700.0, 400.0, 50.0};
        parameters.horizontalDivisions = 4;
        parameters.frameWidth = 1.0;
        parameters.lineWidth = 2.0;
        parameters.tickLength = 4.0;
        display = std::make_unique<Veridel::PlotDisplay>(nullptr, parameters);
        display->resize(400, 200);
        const Veridel::RgbfSpectra spectra;
        display->setSpectra(spectra, Veridel::PlotWidget::normaliser(spectra), gainsOf(1.0));
        display->render(&image);
    }
    static Veridel::Gains gainsOf(double gain)
    {
        Veridel::Gains gains;
        gains.values = {gain, gain, gain, gain};
        return gains;
    }

    std::unique_ptr<Veridel::PlotDisplay> display;
    QImage image{400, 200, QImage::Format_ARGB32_Premultiplied};
};

void veridelPlotGainChange(benchmark::State &state)
{
    PlotBench bench;
    double gain = 0.5;
    for (auto _ : state) {
        gain = gain > 0.9 ? 0.5 : gain + 0.01;
        bench.display->setGains(PlotBench::gainsOf(gain));
        bench.display->render(&bench.image);
        benchmark::DoNotOptimize(bench.image.constBits());
    }
}
BENCHMARK(veridelPlotGainChange)->UseRealTime();

void veridelPlotBlit(benchmark::State &state)
{
    PlotBench bench;
    for (auto _ : state) {
        bench.display->render(&bench.image);
        benchmark::DoNotOptimize(bench.image.constBits());
    }
}
BENCHMARK(veridelPlotBlit)->UseRealTime();

} // namespace

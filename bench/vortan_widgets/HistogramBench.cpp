// One histogram drawn by a shown histogram widget 512 pixels wide, in each view mode and both
// scales (the goal: well under 2 ms, histograms arriving at most once per 40 ms engine tick),
// beside the black fill of the same image that every drawing starts with.
#include "vortan_widgets/HistogramWidget.h"

#include "hardware/HistogramData.h"

#include <QImage>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A plausible picture: a broad hump per channel, the largest counts stored.
std::shared_ptr<const HistogramData> sample()
{
    auto data = std::make_shared<HistogramData>();
    for (int channel = 0; channel < 4; ++channel) {
        uint32_t largest = 0;
        for (int bin = 0; bin < 256; ++bin) {
            const int distance = bin - 64 - 32 * channel;
            const uint32_t count = uint32_t(20000 / (1 + distance * distance / 64)) + uint32_t(bin * 7 % 13);
            qToLittleEndian<quint32>(count, data->bytes.data() + 4 * (channel * 256 + bin));
            largest = std::max(largest, count);
        }
        qToLittleEndian<quint32>(largest, data->bytes.data() + 4 * (1024 + channel));
    }
    return data;
}

void BM_HistogramRender512(benchmark::State &state)
{
    HistogramWidget widget;
    widget.setViewMode(int(state.range(0)));
    widget.setScale(int(state.range(1)));
    widget.resize(512, widget.sizeHint().height());
    widget.show();
    const std::shared_ptr<const HistogramData> data = sample();
    for (auto _ : state)
        widget.setHistogram(data);
}
BENCHMARK(BM_HistogramRender512)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_HistogramImageFill512(benchmark::State &state)
{
    HistogramWidget widget;
    QImage image(512, widget.sizeHint().height(), QImage::Format_ARGB32);
    for (auto _ : state) {
        image.fill(0xFF000000);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HistogramImageFill512)->Unit(benchmark::kMicrosecond);

} // namespace

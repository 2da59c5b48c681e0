// The video input panel of an HDMI input, shown at its design size over a fake model: one engine
// tick's updates (a 320 x 180 thumbnail scaled into its label and a histogram drawn), beside the
// histogram drawn by the panel alone. The hidden case counts the histogram subscriptions left at
// the engine after the panel was shown and hidden again: a hidden panel gets no updates.

#include "hardware/HistogramData.h"
#include "property_models/VideoInputPropertyModel.h"
#include "property_widgets/tests/FakePropertyModel.h"
#include "video_panels/VideoInputPropertiesWidget.h"

#include <QApplication>
#include <QImage>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::shared_ptr<const HistogramData> sampleHistogram(int shift)
{
    auto data = std::make_shared<HistogramData>();
    for (int channel = 0; channel < 4; ++channel) {
        uint32_t largest = 0;
        for (int bin = 0; bin < 256; ++bin) {
            const int distance = bin - 64 - 32 * channel - shift;
            const uint32_t count = uint32_t(20000 / (1 + distance * distance / 64)) + uint32_t(bin * 7 % 13);
            qToLittleEndian<quint32>(count, data->bytes.data() + 4 * (channel * 256 + bin));
            largest = std::max(largest, count);
        }
        qToLittleEndian<quint32>(largest, data->bytes.data() + 4 * (1024 + channel));
    }
    return data;
}

struct ShownPanel
{
    ShownPanel()
    {
        rig.model.values[VideoInputPropertyModel::InputKey] =
            QVariant::fromValue(VideoInputKey{VideoInputKey::Hdmi, 0});
        VideoInputPropertiesWidget::setHistogramSubscriber(
            [this](const VideoInputKey &, bool on) { subscriptions += on ? 1 : -1; });
        panel = std::make_unique<VideoInputPropertiesWidget>(inputEditorId, rig.configuration);
        panel->resize(410, 1282);
        panel->show();
        QApplication::processEvents();
    }
    ~ShownPanel()
    {
        panel.reset();
        VideoInputPropertiesWidget::setHistogramSubscriber({});
    }

    static constexpr int inputEditorId = 11;
    panel_testing::PanelRig rig{inputEditorId};
    std::unique_ptr<VideoInputPropertiesWidget> panel;
    int subscriptions = 0;
};

// One engine tick's updates: the histogram, and with thumbnail also a new picture.
void runVideoInputTicks(benchmark::State &state, bool thumbnail)
{
    ShownPanel shown;
    QImage frames[2] = {QImage(320, 180, QImage::Format_RGB32), QImage(320, 180, QImage::Format_RGB32)};
    frames[0].fill(Qt::darkCyan);
    frames[1].fill(Qt::darkMagenta);
    const std::shared_ptr<const HistogramData> histograms[2] = {sampleHistogram(0), sampleHistogram(20)};
    int n = 0;
    for (auto _ : state) {
        if (thumbnail)
            shown.rig.model.announce(VideoInputPropertyModel::Thumbnail, frames[n % 2]);
        shown.rig.model.announce(VideoInputPropertyModel::Histogram, QVariant::fromValue(histograms[n % 2]));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

void videoInputTickUpdate(benchmark::State &state)
{
    runVideoInputTicks(state, true);
}
BENCHMARK(videoInputTickUpdate)->UseRealTime()->Unit(benchmark::kMicrosecond);

void videoInputHistogramAlone(benchmark::State &state)
{
    runVideoInputTicks(state, false);
}
BENCHMARK(videoInputHistogramAlone)->UseRealTime()->Unit(benchmark::kMicrosecond);

void videoInputHiddenSubscriptions(benchmark::State &state)
{
    ShownPanel shown;
    for (auto _ : state) {
        shown.panel->hide();
        shown.panel->show();
    }
    shown.panel->hide();
    state.counters["subscriptions_while_hidden"] = shown.subscriptions;
}
BENCHMARK(videoInputHiddenSubscriptions)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

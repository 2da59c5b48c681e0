// The network load gauge of a platform with 48 ports on four trunks: one paint into an image with
// every port loaded, and one load tick in which every port's load changes at once (its counter
// paintsPerTick: the paint events that tick causes, the updates being coalesced into one).

#include "property_widgets/NetworkLoadWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "platform_definitions/VarroPlatformDefinition.h"
#include "property_models/OutputPropertyModel.h"
#include "testing/PaintCounter.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using panel_testing::FakePropertyModel;

struct GaugeBench
{
    GaugeBench()
    {
        model.values[OutputPropertyModel::OutputCount] = definition->outputCount();
        model.values[OutputPropertyModel::TrunkCount] = definition->trunkCount();
        model.values[OutputPropertyModel::RedundantNetworkLoops] = 0u;
        model.values[OutputPropertyModel::EnabledRedundantLoopCount] = 0u;
        model.values[OutputPropertyModel::TotalNetworkLoad] = 0.4;
        for (int port = 0; port < 48; ++port) {
            model.values[OutputPropertyModel::OutputInUseFamily + port] = true;
            model.values[OutputPropertyModel::OutputLoadFamily + port] = (port % 10) / 10.0;
        }
        widget.setPlatformDefinition(definition);
        widget.setModel(&model);
        widget.resize(600, widget.sizeHint().height());
    }

    std::shared_ptr<const PlatformDefinition> definition = std::make_shared<VarroPlatformDefinition>();
    FakePropertyModel model;
    NetworkLoadWidget widget;
};

void gaugePaint(benchmark::State &state)
{
    GaugeBench bench;
    QImage image(bench.widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bench.widget.render(&image);
        bench.model.clearRecords();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(gaugePaint)->UseRealTime();

void gaugeLoadTick(benchmark::State &state)
{
    GaugeBench bench;
    bench.widget.show();
    QApplication::processEvents();
    PaintCounter counter;
    bench.widget.installEventFilter(&counter);
    double round = 0.0;
    for (auto _ : state) {
        round = round > 0.5 ? 0.1 : round + 0.1;
        for (int port = 0; port < 48; ++port) {
            bench.model.values[OutputPropertyModel::OutputLoadFamily + port] = round;
            bench.model.announce(OutputPropertyModel::OutputInUseFamily + port, true);
        }
        QApplication::processEvents();
        bench.model.clearRecords();
    }
    state.counters["paintsPerTick"] = double(counter.counts[&bench.widget]) / double(state.iterations());
}
BENCHMARK(gaugeLoadTick)->UseRealTime();

} // namespace

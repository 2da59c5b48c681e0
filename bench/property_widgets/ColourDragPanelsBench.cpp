// Drags in the colour panels through the real colour models and the preset editor on a manual
// clock, pointer steps 40 ms apart (one engine tick): a 100-step gain slider drag (commands and
// transactions per second of the drag, the slider step to the model's valueChanged, undo steps
// per drag, goal one), and 100-step drags of one colour correction value and of the LUT
// strength (setValue calls, commands and transactions per second).
#include "property_widgets/ColourCorrectionPropertiesWidget.h"
#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourLutPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/ColourCorrectionPropertyModel.h"
#include "property_models/ColourLutPropertyModel.h"
#include "property_models/ColourPropertyModel.h"
#include "property_models/SystemColourPropertyModel.h"
#include "property_models/SystemColourProxyPropertyModel.h"
#include "property_models/tests/ColourStageTesting.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/VortanSlider.h"
#include "zentavo_objects/ColourLutData.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectralPreviewOutput.h"
#include "zentavo_objects/SpectralPreviewUiParams.h"

#include <QApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace colour_drag_panels_bench {

constexpr int DragSteps = 100;
constexpr int StepMs = 40;
constexpr double DragSeconds = DragSteps * StepMs / 1000.0;

// The colour stage rig of the tests (small project, preset editor on a manual clock re-reading
// the edit preset on every commit), made outside a test run; counts commands pushed and committed
// changes of the edit preset.
class ColourRig : public property_model_test::ColourStageTest
{
public:
    ColourRig()
    {
        SetUp();
        presetHandlers.emplace_back([this](const Archive::ObjectChangeSignal &) { ++transactions; });
        QObject::connect(&harness.stack(), &QUndoStack::indexChanged, [this] { ++commands; });
    }
    ~ColourRig() override { TearDown(); }
    void TestBody() override { }

    // One pointer step later: the clock moves one tick and the posted checks run.
    void tick()
    {
        clock.advanceMs(StepMs);
        QCoreApplication::processEvents();
    }
    void finish() { commitPending(); }
    int undoSteps() { return harness.stack().count(); }
    void clearStack()
    {
        harness.stack().clear();
        commands = 0;
        transactions = 0;
    }

    using ColourStageTest::editor;
    using ColourStageTest::project;
    int commands = 0;
    int transactions = 0;
};

// A model that counts the values sent to it.
template<class Model> class Counting : public Model
{
public:
    using Model::Model;
    bool setValue(int property, const QVariant &value) override
    {
        ++sets;
        return Model::setValue(property, value);
    }
    int sets = 0;
};

void rates(benchmark::State &state, const ColourRig &rig, int drags, int sets, int undoSteps)
{
    state.counters["tick_ms"] = StepMs;
    state.counters["commandsPerSecond"] = rig.commands / (drags * DragSeconds);
    state.counters["transactionsPerSecond"] = rig.transactions / (drags * DragSeconds);
    state.counters["setValuesPerDrag"] = double(sets) / drags;
    state.counters["undoStepsPerDrag"] = double(undoSteps) / drags;
}

// Positions to and fro across most of a range, one per step.
int stepValue(int step, int low, int high)
{
    const int span = high - low;
    const int at = step * span / DragSteps;
    return (step / DragSteps) % 2 ? high - at % span : low + at % span;
}

// One 100-step drag per iteration, `setStep` sending each step's position (a slider held down
// meanwhile when given), committed after its release; then the rates.
template<class SetStep>
void runDrags(benchmark::State &state, ColourRig &rig, const int &sets, SetStep setStep, VortanSlider *slider = nullptr)
{
    rig.finish();
    rig.clearStack();
    const int setsBefore = sets;
    int drags = 0;
    int undoSteps = 0;
    for (auto _ : state) {
        const int before = rig.undoSteps();
        if (slider)
            slider->setSliderDown(true);
        for (int step = 0; step < DragSteps; ++step) {
            setStep(drags * DragSteps + step);
            rig.tick();
        }
        if (slider)
            slider->setSliderDown(false);
        rig.finish();
        undoSteps += rig.undoSteps() - before;
        ++drags;
    }
    rates(state, rig, drags, sets - setsBefore, undoSteps);
}

// What a panel bound to one model needs.
struct PanelHost
{
    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    std::shared_ptr<PlatformConfiguration> configuration(int id, AbstractPropertyModel *model)
    {
        return std::make_shared<panel_testing::ModelConfiguration>(engine, factory, id, model);
    }
};

void gainSliderDrag(benchmark::State &state)
{
    ColourRig rig;
    property_model_test::ensureObject<SpectralPreviewUiParams>(rig.project(), spectralPreviewUiParamsRef);
    property_model_test::ensureObject<SpectralPreviewOutput>(rig.project(), spectralPreviewOutputRef);
    auto colorimetry = std::make_unique<OutputColorimetryState>();
    colorimetry->setLuminance(0, 1200);
    rig.project().add(outputColorimetryStateRef.arrayId, std::move(colorimetry), outputColorimetryStateRef.objectId);
    SystemColourPropertyModel system{&rig.editor, nullptr, nullptr};
    system.reload();
    Counting<SystemColourProxyPropertyModel> proxy{&system, nullptr};
    ColourGainPropertiesWidget section;
    section.setModel(&proxy);
    section.show();
    auto *slider = section.findChild<VortanSlider *>(QStringLiteral("redGainSlider"));
    if (!slider) {
        state.SkipWithError("no red gain slider");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point sent{};
    bool waiting = false;
    std::vector<double> latencies;
    QObject::connect(&proxy, &AbstractPropertyModel::valueChanged, [&](int property, const QVariant &) {
        if (waiting && property == ColourPropertyModel::RedGain) {
            latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
            waiting = false;
        }
    });
    runDrags(
        state, rig, proxy.sets,
        [&](int step) {
            // The model answers within the tick or not at all before the next step.
            waiting = true;
            sent = Clock::now();
            slider->setValue(stepValue(step, 1000, 64000));
        },
        slider);
    waiting = false;
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["stepToValueChanged_us"] = latencies[latencies.size() / 2];
        state.counters["stepToValueChangedMax_us"] = latencies.back();
    }
    state.counters["valueChangedPerStep"] = double(latencies.size()) / double(state.iterations() * DragSteps);
}
BENCHMARK(gainSliderDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

void correctionValueDrag(benchmark::State &state)
{
    ColourRig rig;
    Counting<ColourCorrectionPropertyModel> model{&rig.editor, nullptr};
    model.reload();
    PanelHost host;
    ColourCorrectionPropertiesWidget panel(host.configuration(14, &model), &rig.editor);
    panel.show();
    auto *value = panel.findChild<DragValWidget *>(QStringLiteral("limeBrightness"));
    if (!value) {
        state.SkipWithError("no lime brightness value");
        return;
    }
    runDrags(state, rig, model.sets, [&](int step) { value->setValue(stepValue(step, -90, 90)); });
}
BENCHMARK(correctionValueDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

void lutStrengthDrag(benchmark::State &state)
{
    ColourRig rig;
    command_test::commitEdit([] {
        Archive::ObjectId id = ColourLutData::TableObjectId;
        Archive::addObject(ColourLutData::TableArrayId, id, Archive::ObjectPtr(std::make_unique<ColourLutData>()));
    });
    Counting<ColourLutPropertyModel> model{&rig.editor, nullptr};
    model.attach();
    PanelHost host;
    ColourLutPropertiesWidget panel(host.configuration(16, &model));
    panel.show();
    auto *slider = panel.findChild<VortanSlider *>(QStringLiteral("strengthSlider"));
    if (!slider) {
        state.SkipWithError("no strength slider");
        return;
    }
    runDrags(
        state, rig, model.sets, [&](int step) { slider->setValue(stepValue(step, 100, 900)); }, slider);
}
BENCHMARK(lutStrengthDrag)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace colour_drag_panels_bench

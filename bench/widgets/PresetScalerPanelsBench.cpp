// A language switch over the preset and scaler panels (retranslation of their forms, the zoom
// entries, the title and the re-read of every value, then a paint; goal: a small part of the
// 0.5 s of a whole interface's switch), beside the same switch over an empty window; and building
// both panels as the property editors column does at start-up, beside building two empty frames.

#include "property_widgets/PresetPropertiesWidget.h"
#include "property_widgets/ScalerPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTranslator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The two panels' models in one configuration: preset as id 6, scaler as id 12.
struct PanelModels
{
    PanelModels()
    {
        preset.values = {{0, QStringLiteral("Intro")}, {1, 2500u}, {2, 1u}};
        scaler.values = {{2, QStringLiteral("1920x1080")},
                         {5, 0},
                         {6, 0},
                         {7, 1920},
                         {8, 1080},
                         {9, 1u},
                         {11, 0},
                         {12, 0},
                         {13, 1920},
                         {14, 1080},
                         {17, 0u}};
        configuration = std::make_shared<panel_testing::ModelConfiguration>(engine, factory, 6, &preset);
        scalerConfiguration = std::make_shared<panel_testing::ModelConfiguration>(engine, factory, 12, &scaler);
    }

    configuration_test::Log log;
    configuration_test::RecordingModelFactory factory{log};
    ZentavoAppEngine engine;
    panel_testing::FakePropertyModel preset{QStringLiteral("Preset")};
    panel_testing::FakePropertyModel scaler{QStringLiteral("Scaler")};
    std::shared_ptr<PlatformConfiguration> configuration;
    std::shared_ptr<PlatformConfiguration> scalerConfiguration;
};

void switchLanguage(benchmark::State &state, bool withPanels)
{
    PanelModels models;
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    if (withPanels) {
        layout->addWidget(new PresetPropertiesWidget(models.configuration));
        layout->addWidget(new ScalerPropertiesWidget(models.scalerConfiguration));
    }
    window.resize(900, 500);
    window.show();
    QApplication::processEvents();
    // Installing and removing a translator sends every widget a language change.
    panel_testing::ShoutingTranslator translator("ScalerPropertiesWidget");
    bool installed = false;
    for (auto _ : state) {
        installed = !installed;
        if (installed)
            QCoreApplication::installTranslator(&translator);
        else
            QCoreApplication::removeTranslator(&translator);
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
    }
    QCoreApplication::removeTranslator(&translator);
}

void languageSwitchPresetAndScalerPanels(benchmark::State &state)
{
    switchLanguage(state, true);
}
void languageSwitchEmptyWindow(benchmark::State &state)
{
    switchLanguage(state, false);
}

void createPresetAndScalerPanels(benchmark::State &state)
{
    PanelModels models;
    for (auto _ : state) {
        PresetPropertiesWidget preset(models.configuration);
        ScalerPropertiesWidget scaler(models.scalerConfiguration);
        benchmark::DoNotOptimize(scaler.sizeHint());
    }
}
void createTwoEmptyFrames(benchmark::State &state)
{
    for (auto _ : state) {
        PropertiesWidgetContainer first;
        PropertiesWidgetContainer second;
        benchmark::DoNotOptimize(second.sizeHint());
    }
}

} // namespace

BENCHMARK(languageSwitchPresetAndScalerPanels)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(languageSwitchEmptyWindow)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(createPresetAndScalerPanels)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(createTwoEmptyFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

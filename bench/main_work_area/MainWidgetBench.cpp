// The main work area over a real engine record: its construction beside the record's initialise,
// one task-mode switch (entering and leaving adding from the library, each to laid-out widgets)
// and Select All on the Online tab of a project of 2,048 panels beside filling a bit vector with
// the same ids.

#include "main_work_area/MainWidget.h"

#include "appengine/drawing/KeyboardModifierMonitor.h"
#include "appengine/layers/LayerCache.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "engine_record/ToolSet.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/ConstArrayIterator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 Panels = 2048;

// An initialised engine record with its notification settings in a folder of its own.
struct Engine
{
    Engine()
    {
        // The work area keeps its lower pane's height in the settings: a store of the run's own.
        static QTemporaryDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("CorvaneBench"));
        QCoreApplication::setApplicationName(QStringLiteral("main_work_area_bench"));
        engine.notificationsSettingsPath = folder.filePath(QStringLiteral("notifications_settings.xml"));
        engine.createLogModel();
        engine.initialise();
    }
    QTemporaryDir folder;
    ZentavoAppEngine engine;
};

void engineInitialise(benchmark::State &state)
{
    for (auto _ : state) {
        Engine record;
        benchmark::DoNotOptimize(record.engine.toolSet.get());
    }
}
BENCHMARK(engineInitialise)->Unit(benchmark::kMillisecond)->UseRealTime();

void mainWidgetConstruction(benchmark::State &state)
{
    Engine record;
    KeyboardModifierMonitor monitor;
    for (auto _ : state) {
        MainWidget widget(record.engine, monitor);
        benchmark::DoNotOptimize(widget.menuBar());
    }
}
BENCHMARK(mainWidgetConstruction)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two switches per round: into adding from the library and back to idle.
void taskModeSwitch(benchmark::State &state)
{
    Engine record;
    KeyboardModifierMonitor monitor;
    MainWidget widget(record.engine, monitor);
    widget.resize(1280, 800);
    widget.show();
    StateMachine &machine = *record.engine.toolSet->stateMachine;
    machine.processPendingEvents();
    QApplication::processEvents();
    for (auto _ : state) {
        for (int event : {StateMachine::addOfflineFixturesEvent, StateMachine::cancelTaskEvent}) {
            machine.post(event);
            machine.processPendingEvents();
            QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(taskModeSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

struct PanelProject
{
    PanelProject()
    {
        for (quint32 id = 0; id < Panels; ++id)
            database.add(PANEL_ARRAY_ID, std::make_unique<Panel>(NodeAddress(quint64(id + 1) << 16), FixTemplateKey()),
                         id);
    }
    object_test::ProjectTestDatabase database{{{PANEL_ARRAY_ID, 0x80000000u, QStringLiteral("panel"), Panels}}};
};

void selectAllOnline(benchmark::State &state)
{
    Engine record;
    PanelProject project;
    static LayerCache *cache = LayerCache::create();
    (void)cache;
    ZentavoSelectionManager *selection = ZentavoSelectionManager::createInstance(
        record.engine.toolSet->propertyWidgetList.get(), record.engine.panelTopology.get());
    KeyboardModifierMonitor monitor;
    MainWidget widget(record.engine, monitor);
    widget.enableLocalEditing();
    widget.showTab(MainWidget::OnlineTab);
    for (auto _ : state) {
        MainWidget::selectAllAction->trigger();
        benchmark::DoNotOptimize(selection->isSelected(6, 0));
    }
    ZentavoSelectionManager::destroyInstance();
}
BENCHMARK(selectAllOnline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ids walked and set in a bit vector, with no selection behind it.
void plainBitvectorFill(benchmark::State &state)
{
    PanelProject project;
    for (auto _ : state) {
        Bitvector bits(Panels);
        auto panels = Archive::ConstArrayIterator::committed(PANEL_ARRAY_ID);
        while (panels.next())
            bits.set(panels.id());
        benchmark::DoNotOptimize(bits.count());
    }
}
BENCHMARK(plainBitvectorFill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

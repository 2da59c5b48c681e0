// The settings screen with every page built (fixture library, notification settings and the
// processor properties of a temporary unit): building it and its first exec to the loop's start
// and back (goal: under 100 ms), and a language switch with the screen shown, every page
// retranslated (goal: under 0.5 s).

#include "widgets/settings/SettingsWidget.h"

#include "SettingsStore.h"
#include "appengine/notifications_settings/NotificationsSettings.h"
#include "appengine/settings/ZentavoPreferences.h"
#include "fixture_library/DiskFixtureLibrary.h"
#include "hardware/UnitSeams.h"
#include "zentavo_session_data/ProcessorProperties.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct SettingsScreenUnit
{
    SettingsScreenUnit()
    {
        appengine_testing::useTemporarySettingsStores();
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(dataDirectory());
        ProcessorProperties::create()->load();
        notifications = std::make_unique<NotificationsSettings>(QDir(root.path()).filePath("notifications.xml"));
        notifications->resetToDefaults();
    }
    ~SettingsScreenUnit()
    {
        notifications.reset();
        ProcessorProperties::destroy();
        ZentavoPreferences::destroyInstance();
    }

    SettingsWidget::Setup setup()
    {
        static QTemporaryDir packs;
        static auto *library = new DiskFixtureLibrary(packs.path(), packs.path(), 2, [] {});
        SettingsWidget::Setup made;
        made.stack.services.fixtureLibrary = library;
        made.stack.services.notificationsSettings = notifications.get();
        made.stack.services.projectOpen = [] { return false; };
        return made;
    }

    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
    std::unique_ptr<NotificationsSettings> notifications;
};

// Builds the screen, shows it and runs its first exec, which the empty configuration ends as soon
// as the loop runs.
void settingsScreenFirstExec(benchmark::State &state)
{
    SettingsScreenUnit unit;
    for (auto _ : state) {
        SettingsWidget screen(unit.setup(), nullptr);
        screen.resize(1280, 800);
        screen.show();
        QTimer::singleShot(0, &screen, [&screen] { screen.setPlatformConfiguration(0, BlankSlateWidget::Platform()); });
        benchmark::DoNotOptimize(screen.exec(-1, false));
    }
}
BENCHMARK(settingsScreenFirstExec)->Unit(benchmark::kMillisecond)->UseRealTime();

// Installs the interface's translation and removes it again: two language changes, each reaching
// every page of the shown screen.
void settingsScreenLanguageSwitch(benchmark::State &state)
{
    SettingsScreenUnit unit;
    SettingsWidget screen(unit.setup(), nullptr);
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    QTranslator translator;
    if (!translator.load(QStringLiteral(":/translations/corvane_zh-CN.qm"))) {
        state.SkipWithError("no interface translation");
        return;
    }
    bool installed = false;
    for (auto _ : state) {
        if (installed)
            QCoreApplication::removeTranslator(&translator);
        else
            QCoreApplication::installTranslator(&translator);
        installed = !installed;
        // The language change events are posted; they are delivered here.
        QApplication::processEvents();
    }
    if (installed)
        QCoreApplication::removeTranslator(&translator);
}
BENCHMARK(settingsScreenLanguageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

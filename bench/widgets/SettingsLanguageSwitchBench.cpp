// A switch of the interface language (English to Chinese and back, one switch per iteration)
// through the language preference while the preferences and About pages are open, the program's
// own translation loaded and installed as the application object does it (goal: within 0.5 s),
// beside the same switch with no page open.

#include "widgets/settings/AboutWidget.h"
#include "widgets/settings/PreferencesWidget.h"

#include "SettingsStore.h"
#include "appengine/settings/ZentavoPreferences.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTranslator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void switchLanguage(benchmark::State &state, bool withPages)
{
    // The preferences are written to a temporary store, never the user's.
    appengine_testing::useTemporarySettingsStores();
    ZentavoPreferences *preferences = ZentavoPreferences::instance();
    preferences->setValue(ZentavoPreferences::Language, QStringLiteral("en-GB"));
    QTranslator translator;
    QObject answer;
    QObject::connect(preferences, &Preferences::valueChanged, &answer, [&translator](uint id, const QVariant &value) {
        if (id != ZentavoPreferences::Language)
            return;
        // English has no file: the failed load leaves the translator empty, as in the program.
        translator.load(QStringLiteral(":translations/corvane_%1.qm").arg(value.toString()));
        QCoreApplication::installTranslator(&translator);
    });
    std::unique_ptr<QWidget> window;
    if (withPages) {
        window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(window.get());
        layout->addWidget(new PreferencesWidget);
        layout->addWidget(new AboutWidget);
        window->resize(1280, 800);
        window->show();
        QApplication::processEvents();
    }
    bool chinese = false;
    for (auto _ : state) {
        chinese = !chinese;
        preferences->setValue(ZentavoPreferences::Language,
                              chinese ? QStringLiteral("zh-CN") : QStringLiteral("en-GB"));
        QApplication::processEvents();
        if (window)
            benchmark::DoNotOptimize(window->grab());
    }
    window.reset();
    QCoreApplication::removeTranslator(&translator);
    ZentavoPreferences::destroyInstance();
}

void languageSwitchWithPagesOpen(benchmark::State &state)
{
    switchLanguage(state, true);
}
void languageSwitchWithoutPages(benchmark::State &state)
{
    switchLanguage(state, false);
}

} // namespace

BENCHMARK(languageSwitchWithPagesOpen)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(languageSwitchWithoutPages)->UseRealTime()->Unit(benchmark::kMillisecond);

// The fixture type browser over a library of 5,000 types (100 manufacturers of 50 types each, in
// two packs): one keystroke in the search field, the re-filter, the restore that follows in the
// next pass of the event loop and the tree's repaint (goal: within one 16 ms frame), beside the
// add-fixture proxy taking the same texts with no view, every type row mapped.

#include "widgets/devices/FixtureTypesWidgetDelegate.h"

#include "widgets/tests/FixtureTypesLibrary.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/FixturePainter.h"
#include "models/AddFixtureProxyModel.h"
#include "vortan_widgets/SearchField.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using fixture_types_test::MemoryLibrary;
using fixture_types_test::PackRows;
using fixture_types_test::TypeRow;

constexpr int Manufacturers = 100;
constexpr int TypesPerManufacturer = 50;

std::vector<PackRows> largeLibrary()
{
    std::vector<PackRows> packs(2);
    for (int pack = 0; pack < 2; ++pack)
        packs[std::size_t(pack)].name = QStringLiteral("Pack %1").arg(pack + 1);
    for (int maker = 0; maker < Manufacturers; ++maker) {
        const auto id = quint16(0x100 + maker);
        PackRows &pack = packs[std::size_t(maker % 2)];
        pack.manufacturers[id] = QStringLiteral("Maker %1").arg(maker);
        for (int type = 0; type < TypesPerManufacturer; ++type)
            pack.types.push_back(
                {FixTemplateKey(quint8(type), 1, id), QStringLiteral("Tile %1-%2").arg(maker).arg(type)});
    }
    return packs;
}

struct Browser
{
    MemoryLibrary library{largeLibrary()};
    UndoStack undoStack{std::optional<unsigned>(12)};
    StateMachine machine{&undoStack, nullptr};
    FixturePainter painter{nullptr, static_cast<FixtureTopology *>(nullptr)};
    AddFixtureProxyModel proxy{nullptr, &painter, &machine};
    std::unique_ptr<FixtureTypesWidgetDelegate> delegate;
    QWidget window;

    Browser()
    {
        machine.processPendingEvents();
        proxy.setSourceModel(&library.view());
        delegate = std::make_unique<FixtureTypesWidgetDelegate>(proxy, [](const FixTemplateKey &) {});
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(delegate->searchField());
        layout->addWidget(delegate->treeView());
        window.resize(400, 800);
        window.show();
        // The current type matches "7" (it is of maker 7), so every restore selects it again.
        delegate->setCurrentFixtureTemplate(FixTemplateKey(7, 1, 0x107));
        delegate->connectModel();
        QApplication::processEvents();
    }
    ~Browser()
    {
        delegate.reset();
        proxy.setSourceModel(nullptr);
    }
};

// Types "7" and takes it back again: two keystrokes, each with its restore and repaint.
void fixtureSearchKeystroke(benchmark::State &state)
{
    Browser browser;
    SearchField *search = browser.delegate->searchField();
    search->setFocus();
    bool typed = false;
    quint64 restores = 0;
    for (auto _ : state) {
        const int key = typed ? Qt::Key_Backspace : Qt::Key_7;
        const QString text = typed ? QString() : QStringLiteral("7");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(search, &press);
        QApplication::sendEvent(search, &release);
        typed = !typed;
        const quint64 before = browser.delegate->restoreCount();
        QDeadlineTimer deadline(10000);
        while (browser.delegate->restoreCount() == before && !deadline.hasExpired())
            QApplication::processEvents();
        restores += browser.delegate->restoreCount() - before;
        browser.delegate->treeView()->viewport()->repaint();
    }
    if (restores != quint64(state.iterations()))
        state.SkipWithError("not one restore per keystroke");
    if (browser.delegate->treeView()->selectionModel()->selectedRows().isEmpty())
        state.SkipWithError("the current type is not selected");
    state.counters["types"] = double(Manufacturers * TypesPerManufacturer);
}
BENCHMARK(fixtureSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same texts through the proxy alone.
void fixtureSearchProxyAlone(benchmark::State &state)
{
    MemoryLibrary library{largeLibrary()};
    UndoStack undoStack{std::optional<unsigned>(12)};
    StateMachine machine{&undoStack, nullptr};
    AddFixtureProxyModel proxy{nullptr, nullptr, &machine};
    proxy.setSourceModel(&library.view());
    bool typed = false;
    for (auto _ : state) {
        proxy.setFilterText(typed ? QString() : QStringLiteral("7"));
        typed = !typed;
        // Every type row mapped, as the tree maps the rows it lays out.
        int rows = proxy.rowCount();
        for (int maker = 0; maker < proxy.rowCount(); ++maker)
            rows += proxy.rowCount(proxy.index(maker, 0));
        benchmark::DoNotOptimize(rows);
    }
    proxy.setSourceModel(nullptr);
}
BENCHMARK(fixtureSearchProxyAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

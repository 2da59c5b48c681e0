// The start screen's search with 1,000 projects in the library: one keystroke in the search field
// to the repainted project list (goal: within a 16 ms frame), beside the library's filter model
// taking the same filter text with no view.

#include "widgets/blank_slate/BlankSlateWidget.h"

#include "hardware/UnitSeams.h"
#include "vortan_widgets/SearchField.h"
#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/ProjectLibraryFilterModel.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Projects = 1000;

struct Library
{
    Library()
    {
        Hardware::UnitSeams unit;
        unit.roots = Hardware::StorageRoots(root.path());
        seams = std::make_unique<Hardware::ScopedUnitSeams>(unit);
        QDir().mkpath(projectsDirectory());
        for (int i = 0; i < Projects; ++i) {
            QFile file(QDir(projectsDirectory()).filePath(QStringLiteral("Show %1 Stage %2.zvb").arg(i).arg(i % 7)));
            if (file.open(QIODevice::WriteOnly))
                file.write("project");
        }
        ProjectLibrary::create();
    }
    ~Library() { ProjectLibrary::destroy(); }

    QTemporaryDir root;
    std::unique_ptr<Hardware::ScopedUnitSeams> seams;
};

// Types "1" and takes it back again: two keystrokes, each filtering the list and painting it.
void searchKeystrokeRepainted(benchmark::State &state)
{
    Library library;
    QStandardItemModel logModel;
    BlankSlateWidget screen(&logModel, nullptr);
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    auto *search = screen.findChild<SearchField *>(QStringLiteral("searchField"));
    auto *list = screen.findChild<QListView *>(QStringLiteral("projectList"));
    search->setFocus();
    bool typed = false;
    for (auto _ : state) {
        const int key = typed ? Qt::Key_Backspace : Qt::Key_1;
        const QString text = typed ? QString() : QStringLiteral("1");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(search, &press);
        QApplication::sendEvent(search, &release);
        typed = !typed;
        list->viewport()->repaint();
    }
    if (list->model()->rowCount() == 0)
        state.SkipWithError("no projects listed");
}
BENCHMARK(searchKeystrokeRepainted)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same filter texts through the filter model alone.
void searchFilterModelAlone(benchmark::State &state)
{
    Library library;
    ProjectLibraryFilterModel filter;
    filter.setSourceModel(ProjectLibrary::instance());
    filter.setSortRole(ProjectLibrary::ModifiedRole);
    filter.sort(0);
    bool typed = false;
    for (auto _ : state) {
        filter.setFilterFixedString(typed ? QString() : QStringLiteral("1"));
        typed = !typed;
        benchmark::DoNotOptimize(filter.rowCount());
    }
}
BENCHMARK(searchFilterModelAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

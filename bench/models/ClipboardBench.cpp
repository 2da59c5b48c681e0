// Copy and paste through the system clipboard, and the add-fixture filter per keystroke:
// - 2,200 fixtures (2,000 panels and 200 root nodes, a full project) copied (payload written and put on the clipboard)
// and pasted
//   into a second, empty project (payload decoded, one paste command run), beside 1 s; the
//   undo that makes room again is not timed;
// - the add-fixture filter re-run after each keystroke of a search over a library of 40
//   manufacturers x 50 types, beside 50 ms of typing latency.

#include "models/AddFixtureProxyModel.h"
#include "models/ClipboardHelper.h"

#include "appengine/actions/ActionManager.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/tests/CommandHarness.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ConstArrayIterator.h"
#include "archive/EditTransaction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr quint32 FixtureCount = 2200;

size_t countFixtures()
{
    size_t count = 0;
    auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        ++count;
    return count;
}

// Removes every fixture and clears the usage tracker's counts, so that the project has room for
// 2,200 more.
void removeAllFixtures()
{
    Archive::EditTransaction transaction;
    if (auto *tracker = Archive::editObject(fixtureUsageTrackerRef).as<FixtureUsageTracker>()) {
        tracker->fixtureCount = 0;
        tracker->rootNodeCount = 0;
    }
    std::vector<Archive::ConstObjectPtr> all;
    auto fixtures = Archive::ConstArrayIterator::committed(FIXTURE_ARRAY_ID);
    while (fixtures.next())
        all.push_back(fixtures.object());
    for (const Archive::ConstObjectPtr &fixture : all)
        Archive::removeObject(FIXTURE_ARRAY_ID, fixture);
    transaction.commit();
}

void copyAndPaste2200Fixtures(benchmark::State &state)
{
    command_test::CommandHarness harness;
    harness.executor().setPlatformDefinition(std::make_shared<VarroPlatformDefinition>());
    command_test::SmallProject source;
    // The source: a full project, 2,000 panels of the first panel type and 200 root nodes, in rows
    // of 55 on its first layer.
    removeAllFixtures();
    {
        Archive::EditTransaction transaction;
        for (quint32 id = 0; id < FixtureCount; ++id) {
            auto fixture = std::make_shared<Fixture>(id < 2000 ? source.panelTemplate : source.rootTemplate);
            fixture->position = QPointF((id % 55) * 320.0, (id / 55) * 160.0);
            fixture->layerId = source.firstLayer;
            Archive::ObjectId fixtureId = id;
            Archive::addObject(FIXTURE_ARRAY_ID, fixtureId, Archive::ObjectPtr(fixture));
        }
        transaction.commit();
    }
    command_test::SmallProject target;
    removeAllFixtures();

    ZentavoSelectionManager *selection = ZentavoSelectionManager::createInstance(nullptr, nullptr);
    ClipboardHelper *helper = ClipboardHelper::create();
    const quint32 layer = target.firstLayer;
    helper->setCurrentLayerFunction([layer] { return layer; });
    Archive::setCurrentDatabaseId(source.id());
    Bitvector all(FixtureCount);
    for (quint32 id = 0; id < FixtureCount; ++id)
        all.set(id);
    selection->selectFixtures(all, SelectionManager::Select | SelectionManager::Clear);

    size_t pasted = 0;
    qint64 payloadBytes = 0;
    for (auto _ : state) {
        Archive::setCurrentDatabaseId(source.id());
        helper->copyToClipboard();
        Archive::setCurrentDatabaseId(target.id());
        helper->pasteFromClipboard();
        state.PauseTiming();
        pasted = countFixtures();
        payloadBytes = QGuiApplication::clipboard()
                           ->mimeData()
                           ->data(QStringLiteral("application/x-mavreltech-corvane-fixtures"))
                           .size();
        harness.stack().undo();
        harness.stack().clear();
        state.ResumeTiming();
    }
    state.counters["pasted"] = double(pasted);
    state.counters["payloadKiB"] = double(payloadBytes) / 1024.0;
    ClipboardHelper::destroyInstance();
    ZentavoSelectionManager::destroyInstance();
    ActionManager::destroyInstance();
    Archive::setCurrentDatabaseId(target.id());
}
BENCHMARK(copyAndPaste2200Fixtures)->Unit(benchmark::kMillisecond)->UseRealTime();

void secondAnchor(benchmark::State &state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(1s);
}
BENCHMARK(secondAnchor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The library's tree: 40 manufacturers of 50 types each, every type with its template.
struct Library
{
    Library()
    {
        tree.setColumnCount(7);
        for (quint16 maker = 1; maker <= 40; ++maker) {
            auto *row = new QStandardItem(QStringLiteral("Maker %1").arg(maker));
            row->setData(QVariant::fromValue(FixTemplateKey(0xFF, 0xFF, maker)), Qt::UserRole + 1);
            for (quint8 product = 0; product < 50; ++product) {
                const FixTemplateKey key(product, 1, maker);
                auto fixtureTemplate = std::make_unique<FixtureTemplate>();
                fixtureTemplate->key = key;
                fixtureTemplate->name = QStringLiteral("Tile %1 series %2").arg(product).arg(maker);
                fixtureTemplate->shortName = QStringLiteral("T%1").arg(product);
                templates[key] = std::move(fixtureTemplate);
                QList<QStandardItem *> cells;
                for (int column = 0; column < 7; ++column)
                    cells.append(new QStandardItem(QString::number(column)));
                cells[0]->setData(QVariant::fromValue(key), Qt::UserRole + 1);
                cells[0]->setData(QVariant::fromValue(FixtureClass::Fixture), Qt::UserRole + 2);
                row->appendRow(cells);
            }
            tree.appendRow(row);
        }
        setLibraryTemplateLookup([this](const FixTemplateKey &key) -> const FixtureTemplate * {
            const auto found = templates.find(key);
            return found == templates.end() ? nullptr : found->second.get();
        });
    }
    ~Library() { setLibraryTemplateLookup(nullptr); }

    std::map<FixTemplateKey, std::unique_ptr<FixtureTemplate>> templates;
    QStandardItemModel tree;
};

void addFixtureFilterPerKeystroke(benchmark::State &state)
{
    object_test::ProjectTestDatabase project;
    Library library;
    AddFixtureProxyModel filter(nullptr, nullptr, nullptr);
    filter.setSourceModel(&library.tree);
    const QString typed = QStringLiteral("tile 7 series");
    int length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        filter.setFilterText(typed.left(length));
        // What an expanded tree view asks: every manufacturer row and its visible types.
        int rows = 0;
        for (int maker = 0; maker < filter.rowCount(); ++maker)
            rows += filter.rowCount(filter.index(maker, 0));
        benchmark::DoNotOptimize(rows);
    }
    state.counters["types"] = double(library.templates.size());
}
BENCHMARK(addFixtureFilterPerKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void typingAnchor(benchmark::State &state)
{
    for (auto _ : state)
        std::this_thread::sleep_for(50ms);
}
BENCHMARK(typingAnchor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

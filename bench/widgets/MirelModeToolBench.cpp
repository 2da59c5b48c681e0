// The canvas side of the Mirel adjustment mode over 2,200 fixtures of 16 x 16 modules (544 seams
// each, the largest grid a fixture may have) on the real seam cache: Ctrl+A with its archive commit against the 100 ms
// watchdog tick (goal: under 10 ms plus the commit), beside the commit of the same flags alone; one hover move with its
// seam search against one 16 ms frame; the mode's entry beside the cache rebuild.

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/MirelModeTool.h"
#include "widgets/canvas/MirelToolHooks.h"

#include "appengine/layers/LayerCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "commands/CommandExecutor.h"
#include "engine_record/ZentavoAppEngine.h"
#include "mirel/MirelModeCache.h"
#include "mirel/tests/MirelTestProject.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/MirelModeData.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace mirel_test;

namespace {

constexpr quint32 ToolFixtures = 2200;
constexpr int GridModules = 16;
constexpr int FixturePixels = 176;

// Hooks that take every request and answer every question with Ok.
struct QuietMirelHooks : MirelToolHooks
{
    void requestMirelRedraw(const MirelRedrawRequest &) override { }
    void requestSeamAdjustment(qint32, qint32) override { }
    void requestModuleAdjustment(qint32, qint32, qint32, qint32, qint32) override { }
    void requestAdjustmentReset(qint32, qint32, qint32, qint32) override { }
    void setFixtureParameters(const std::set<quint32> &, quint16, const QByteArray &) override { }
    bool askExit(const QString &, const QString &) override { return true; }
    bool askReset(const QString &, const QString &) override { return true; }
};

// The seam engine's arrays and the live control array the canvas reads.
std::vector<Archive::ArrayDefinition> toolArrays()
{
    std::vector<Archive::ArrayDefinition> arrays = mirelArrays();
    arrays.push_back({LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512});
    return arrays;
}

// 2,200 fixtures in 40 rows of 55 with their adjustment items and canvas items, all seam kinds
// selectable.
struct MirelToolRig
{
    object_test::ProjectTestDatabase database{toolArrays()};
    QUndoStack undoStack;
    UndoStackCommandExecutor executor{&undoStack};
    ZentavoAppEngine engine;
    FixtureTemplate libraryTemplate;
    std::vector<quint32> fixtures;
    std::unique_ptr<CanvasScene> scene;

    MirelToolRig()
    {
        static LayerCache *layers = LayerCache::create();
        (void)layers;
        CommandExecutor::setInstance(&executor);
        addProjectObjects();
        auto data = std::make_unique<MirelModeData>();
        data->selectionMask = MirelModeTool::AllSeams;
        addObject(MISC_ARRAY_ID, std::move(data), mirelModeDataRef.objectId);
        const Archive::ObjectId type = addTemplate(GridModules, GridModules, FixturePixels, FixturePixels);
        edit<FixtureTemplate>(FIXTURE_TEMPLATE_ARRAY_ID, type,
                              [](FixtureTemplate &t) { t.key = FixTemplateKey(3, 1, 0x100); });
        libraryTemplate = *Archive::getObject(FIXTURE_TEMPLATE_ARRAY_ID, type).as<FixtureTemplate>();
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == libraryTemplate.key ? &libraryTemplate : nullptr; });
        for (quint32 f = 0; f < ToolFixtures; ++f) {
            const QPointF position(f % 55 * FixturePixels, f / 55 * FixturePixels);
            fixtures.push_back(addFixture(FixtureSetup(type, position, 0.0, 0, 0x1000 + f)));
        }
        MirelModeCache::instance().rebuild();
        MirelToolHooks::install(std::make_unique<QuietMirelHooks>());
        engine.panelTopology = std::make_unique<PanelTopology>();
        scene = std::make_unique<CanvasScene>(engine);
        scene->setPanelStateSources(nullptr, engine.panelTopology.get());
        for (const quint32 fixture : fixtures) {
            auto *item = new CanvasFixture;
            item->updateFromFixture(*Archive::getObject(FIXTURE_ARRAY_ID, fixture).as<Fixture>());
            item->setState(CanvasFixture::Online);
            scene->addItem(item);
            record().fixtureItems[fixture] = item;
        }
    }

    CanvasScenePrivate &record() { return scene->record(); }
    MirelModeTool &tool() { return record().mirelTool; }
    static void settle() { QCoreApplication::sendPostedEvents(); }

    void enter()
    {
        if (!tool().isActive()) {
            tool().enterMode();
            settle();
        }
    }
    void leave()
    {
        if (tool().isActive()) {
            tool().leaveMode();
            settle();
        }
    }
    void key(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        tool().handleKeyPress(&press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        tool().handleKeyRelease(&release);
        settle();
    }
    size_t selectedSeams()
    {
        size_t total = 0;
        for (const auto &entry : tool().selectedSeamMap())
            total += entry.second.size();
        return total;
    }
};

// One rig for the whole program: building it takes far longer than any figure. It is left to the
// end of the process, as the application object and the database outlive it there.
MirelToolRig &rig()
{
    static MirelToolRig *made = new MirelToolRig;
    return *made;
}

void mirelCtrlASelectAll(benchmark::State &state)
{
    MirelToolRig &r = rig();
    r.enter();
    // The first Ctrl press turns the fine controls on for as long as Ctrl is held; that toggle is
    // not part of the selection.
    r.key(Qt::Key_D, Qt::ControlModifier);
    size_t selected = 0;
    for (auto _ : state) {
        r.key(Qt::Key_A, Qt::ControlModifier);
        state.PauseTiming();
        selected = r.selectedSeams();
        r.key(Qt::Key_D, Qt::ControlModifier);
        state.ResumeTiming();
    }
    if (selected == 0)
        state.SkipWithError("Ctrl+A selected nothing");
    state.counters["seams"] = double(selected);
}
BENCHMARK(mirelCtrlASelectAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The anchor: one transaction setting every seam's selected flag of the 2,200 fixtures.
void seamFlagsCommitAlone(benchmark::State &state)
{
    MirelToolRig &r = rig();
    r.leave();
    bool value = true;
    for (auto _ : state) {
        Archive::EditTransaction transaction;
        for (const quint32 fixture : r.fixtures) {
            auto *items =
                Archive::editObject(Archive::ObjectRef(Archive::CURRENT_DATABASE, MIREL_ITEMS_ARRAY_ID, fixture))
                    .as<MirelItems>();
            for (MirelSeam &seam : items->seams)
                seam.selected = value;
        }
        transaction.commit();
        MirelToolRig::settle();
        value = !value;
    }
    if (value == false) {
        // Leave the flags cleared for the other figures.
        Archive::EditTransaction transaction;
        for (const quint32 fixture : r.fixtures) {
            for (MirelSeam &seam :
                 Archive::editObject(Archive::ObjectRef(Archive::CURRENT_DATABASE, MIREL_ITEMS_ARRAY_ID, fixture))
                     .as<MirelItems>()
                     ->seams)
                seam.selected = false;
        }
        transaction.commit();
        MirelToolRig::settle();
    }
}
BENCHMARK(seamFlagsCommitAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One hover move between two fixtures' shared edge and a seam inside another, in turn: the hit
// test, the seam search and the highlight change with its commit.
void mirelHoverMove(benchmark::State &state)
{
    MirelToolRig &r = rig();
    r.enter();
    const qreal cell = qreal(FixturePixels) / GridModules;
    const QPointF points[] = {QPointF(FixturePixels * 20 + 0.5, FixturePixels * 10 + cell * 3.5),
                              QPointF(FixturePixels * 30 + cell * 5.5, FixturePixels * 25 + cell * 7 + 0.5)};
    size_t moves = 0;
    for (auto _ : state) {
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(points[moves % 2]);
        move.setButtons(Qt::NoButton);
        r.tool().handleMouseMove(&move);
        MirelToolRig::settle();
        ++moves;
    }
    size_t highlighted = 0;
    for (const auto &entry : r.tool().highlightedSeamMap())
        highlighted += entry.second.size();
    if (highlighted == 0)
        state.SkipWithError("the hover highlighted no seam");
}
BENCHMARK(mirelHoverMove)->Unit(benchmark::kMillisecond)->UseRealTime();

void mirelModeEntry(benchmark::State &state)
{
    MirelToolRig &r = rig();
    for (auto _ : state) {
        state.PauseTiming();
        r.leave();
        state.ResumeTiming();
        r.enter();
    }
    if (!r.tool().isActive())
        state.SkipWithError("the mode did not start");
}
BENCHMARK(mirelModeEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The anchor: the seam cache rebuilt over the same 2,200 fixtures.
void mirelCacheRebuild(benchmark::State &state)
{
    rig();
    for (auto _ : state)
        MirelModeCache::instance().rebuild();
}
BENCHMARK(mirelCacheRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

// The canvas scene loading a wired project of 2,200 fixtures in strings of ten with 200 groups
// (goal: under 100 ms), beside the canvas geometry cache loading the same project; and one mouse
// move of the topology editing mode, the hit test over every handle (goal: under 2 ms of the
// 16.7 ms frame).

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/layers/LayerCache.h"
#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ZentavoAppEngine.h"
#include "topology/FixtureTopology.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QGraphicsSceneMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Has to stay a multiple of both 10 and 11: the expected link count, the last fixture's missing
// link and the 200 full groups all rest on it.
constexpr quint32 WiredFixtures = 2200;
const FixTemplateKey WiredKey(1, 1, 0x100);

// 2,200 panels of 32 x 16 pixels in 40 rows of 55, each ten wired into a string, in 200 groups of
// eleven.
struct WiredProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    FixtureTemplate wiredTemplate;

    WiredProject()
    {
        // Runs for the first project only. Later projects find the same cache through its instance
        // call, and the constructor's end reloads it with their own layer.
        static LayerCache *cache = LayerCache::create();
        (void)cache;
        wiredTemplate.key = WiredKey;
        wiredTemplate.setDimensions(32, 16, 32, 16);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, wiredTemplate.clone());
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == WiredKey ? &wiredTemplate : nullptr; });
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        database.add(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);
        for (quint32 f = 0; f < WiredFixtures; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = QPointF(f % 55 * 34, f / 55 * 18);
            fixture->layerId = 0;
            // Eleven to a group, so fixture 2199 lands in group 199. Strings of ten do not line up
            // with that: fixtures 10 to 19 form one string but belong to groups 0 and 1, so links
            // also cross group borders.
            fixture->groupId = f / 11;
            // The last of each ten gets no link, which ends the string: fixtures 0 to 8 link
            // onwards and 9 does not. Fixture 2199 is such an end, so no link points past the last
            // fixture.
            if (f % 10 != 9)
                fixture->links[255] = f + 1;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), f);
        }
        // Membership is kept on both sides and has to agree: group 1 lists fixtures 11 to 21, the
        // same ones whose group id is 1 by the division above.
        for (quint32 g = 0; g < 200; ++g) {
            auto group = std::make_unique<Group>();
            for (quint32 f = g * 11; f < g * 11 + 11; ++f)
                group->fixtures.insert(f);
            database.add(GROUP_ARRAY_ID, std::move(group), g);
        }
        // Reloaded last, once the layer is stored, and cleared first because the cache outlives
        // each project.
        LayerCache::instance()->clear();
        LayerCache::instance()->reload();
    }
    // Both caches are shared beyond this object, so they are emptied here, before the database
    // member is destroyed.
    ~WiredProject()
    {
        CanvasGeometryCache::destroyInstance();
        LayerCache::instance()->clear();
        setLibraryTemplateLookup(nullptr);
    }
};

void canvasSceneReloadWired(benchmark::State &state)
{
    WiredProject project;
    // Loaded once before the scene exists, so this benchmark times the scene's loading and the
    // next one the cache's.
    CanvasGeometryCache::instance().reload();
    ZentavoAppEngine engine;
    CanvasScene scene(engine);
    for (auto _ : state) {
        scene.reload();
        // 220 strings of nine links make 1,980. A partial load would look fast, so a wrong count
        // is reported as an error instead of a time.
        if (scene.record().links.size() != WiredFixtures / 10 * 9 || scene.record().groupItems.size() != 200)
            state.SkipWithError("the project did not load whole");
        state.PauseTiming();
        // Untimed, and needed so that the next pass builds every item and link again.
        scene.projectClosed();
        state.ResumeTiming();
    }
}
BENCHMARK(canvasSceneReloadWired)->Unit(benchmark::kMillisecond)->UseRealTime();

void geometryCacheReloadWired(benchmark::State &state)
{
    WiredProject project;
    // The shared instance, not a local one; the project's destructor destroys it.
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    for (auto _ : state) {
        cache.reload();
        benchmark::DoNotOptimize(cache.fixtureRect(WiredFixtures - 1));
        state.PauseTiming();
        // Cleared with the clock stopped, so only loading into an empty cache is measured.
        cache.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(geometryCacheReloadWired)->Unit(benchmark::kMillisecond)->UseRealTime();

void topologyModeMouseMove(benchmark::State &state)
{
    WiredProject project;
    CanvasGeometryCache::instance().reload();
    ZentavoAppEngine engine;
    CanvasScene scene(engine);
    scene.reload();
    FixtureTopology topology(nullptr);
    // The topology is built from the project's links, so the project must be complete before this
    // call and the tool is started only after it.
    topology.rebuild();
    EditTopologyTool tool(&topology);
    tool.begin(&scene.record());
    // One handle per fixture is expected. An error raised before the loop keeps it from running,
    // so the node lookup inside never meets a missing handle.
    if (tool.nodeCount() != WiredFixtures)
        state.SkipWithError("the handles were not made");
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    // The step of 37 shares no factor with 2,200, so the moves reach every fixture once before any
    // repeats. They wrap at the end: after 2183 comes 20.
    quint32 f = 0;
    for (auto _ : state) {
        // From handle to handle across the wall, so each move changes the hovered handle.
        f = (f + 37) % WiredFixtures;
        // One event is reused and only its scene position changes. Its buttons stay at none, so
        // the tool sees hovering and not a drag.
        event.setScenePos(tool.node(f, 255)->pos());
        tool.mouseMove(&event);
        // A second lookup at the same point, timed together with the move.
        benchmark::DoNotOptimize(tool.nodeAt(event.scenePos()));
    }
    // Ends the mode while the scene record handed over at the start is still alive.
    tool.end();
}
BENCHMARK(topologyModeMouseMove)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The canvas scene loading a project of 2,200 fixtures on one layer: every item made and placed
// under its layer's item (goal: under 10 ms), beside the same 2,200 fixture items built alone in
// a plain scene.

#include "widgets/canvas/CanvasFixture.h"
#include "widgets/canvas/CanvasScene.h"

#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"

#include <QGraphicsScene>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 Fixtures = 2200;
// The same key goes into the template and into the lookup's comparison; any other key makes the
// lookup return null.
const FixTemplateKey WallKey(1, 1, 0x100);

// 2,200 panels of 32 x 16 pixels in 40 rows of 55 on layer 0.
struct WallProject
{
    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    FixtureTemplate wallTemplate;

    WallProject()
    {
        // The stored clone and the member are separate objects: fixtures refer to the clone by its
        // id, while the lookup answers with the member.
        wallTemplate.key = WallKey;
        wallTemplate.setDimensions(32, 16, 32, 16);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, wallTemplate.clone());
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == WallKey ? &wallTemplate : nullptr; });
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        // Stored under id 0, the id every fixture below names as its layer.
        database.add(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = QPointF(f % 55 * 34, f / 55 * 18);
            fixture->nodeAddress = 0x1000 + f;
            fixture->layerId = 0;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), f);
        }
    }
    // Takes the lookup out before the template it points to is destroyed.
    ~WallProject() { setLibraryTemplateLookup(nullptr); }
};

void canvasSceneReload(benchmark::State &state)
{
    WallProject wall;
    ZentavoAppEngine engine;
    // One scene serves every pass. Declared last, it is destroyed first, while the engine it was
    // given and the project still exist.
    CanvasScene scene(engine);
    for (auto _ : state) {
        scene.reload();
        // Asks for the highest id, the last fixture added to the project, so the result of the
        // load is used.
        benchmark::DoNotOptimize(scene.fixtureItem(Fixtures - 1));
        state.PauseTiming();
        // Closing the project between passes, outside the timing, makes each reload a load into a
        // closed scene and not a refresh of one already filled.
        scene.projectClosed();
        state.ResumeTiming();
    }
}
BENCHMARK(canvasSceneReload)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline for the scene's reload: the same fixtures turned into items, but with no layer item
// above them and no engine. The difference between the two times is what the canvas scene adds.
void fixtureItemsAlone(benchmark::State &state)
{
    WallProject wall;
    for (auto _ : state) {
        // A new scene for each pass, without a fixed scene rectangle.
        QGraphicsScene scene;
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto *item = new CanvasFixture;
            scene.addItem(item);
            item->updateFromFixture(*Archive::getObject(FIXTURE_ARRAY_ID, f).as<Fixture>());
            // Set after the fixture's data, in the same order as the item benchmark; no state is
            // set here, so the two creation times are not for identical work.
            item->setDisplayMode(0);
        }
        benchmark::DoNotOptimize(scene.items().size());
        state.PauseTiming();
        // Frees the items while the clock is stopped, which leaves the scene's timed destructor
        // with nothing to delete.
        scene.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(fixtureItemsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The canvas geometry over 2,200 fixtures in 200 groups: a reload with every fixture's scene
// transform computed (goal: under 20 ms), beside the built-in geometry answering the same 2,200
// transforms from the project; and one drag step of 100 fixtures (goal: under 1 ms).

#include "GroupedWall.h"
#include "widgets/canvas/CanvasGeometryCache.h"

#include "zentavo_objects/FixtureTemplate.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using grouped_wall::Fixtures;
// The set of dragged fixtures is smaller than the wall, so a step is timed on 100 fixtures while
// the cache still holds the whole project.
constexpr quint32 Dragged = 100;

struct Wall
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}}};

    Wall()
    {
        // The template has to be in the database first, because every fixture is then built on the
        // id that the add returns.
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(64, 32, 500, 250);
        fixtureTemplate->shape = FixtureShape::RoundedRectangleConvex;
        fixtureTemplate->shapeOrientation = ShapeOrientation::TopLeft;
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        grouped_wall::addGroupedFixtures(database, templateId);
    }
};

void canvasGeometryReload(benchmark::State &state)
{
    Wall wall;
    CanvasGeometryCache cache;
    for (auto _ : state) {
        // Emptying the cache is inside the timed loop, so its cost counts towards the reload.
        cache.clear();
        cache.reload();
        for (quint32 f = 0; f < Fixtures; ++f)
            benchmark::DoNotOptimize(cache.fixtureTransform(f, true));
    }
}
BENCHMARK(canvasGeometryReload)->Unit(benchmark::kMillisecond)->UseRealTime();

void builtInGeometryAllFixtures(benchmark::State &state)
{
    Wall wall;
    // Built once outside the loop and never loaded here: its answers come from the project in the
    // database, which must therefore outlive it.
    const GeometryCache builtIn;
    for (auto _ : state) {
        for (quint32 f = 0; f < Fixtures; ++f)
            benchmark::DoNotOptimize(builtIn.fixtureTransform(f, true));
    }
}
BENCHMARK(builtInGeometryAllFixtures)->Unit(benchmark::kMillisecond)->UseRealTime();

void canvasGeometryDragStep(benchmark::State &state)
{
    Wall wall;
    CanvasGeometryCache cache;
    cache.reload();
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    // Sized by the fixture count. The highest bit set below is 99 * 7 = 693, well inside the
    // 2,200.
    cache.dragIds = Bitvector(Fixtures);
    // Takes every seventh fixture (0, 7, 14 up to 693), so the dragged ones are scattered through
    // the project and not one unbroken run.
    for (quint32 f = 0; f < Dragged; ++f)
        cache.dragIds.set(f * 7);
    double step = 0;
    for (auto _ : state) {
        // The offset differs on every pass, (1, 0.5), then (2, 1), so no step repeats the position
        // of the one before.
        step += 1;
        cache.setDragOffset(QPointF(step, step / 2));
        for (const quint32 f : cache.dragIds)
            benchmark::DoNotOptimize(cache.fixtureTransform(f, true));
        // One group polygon is asked for in each step too, so the step's time covers a group's
        // outline as well as the fixtures' transforms.
        benchmark::DoNotOptimize(cache.groupPolygon(0));
    }
}
BENCHMARK(canvasGeometryDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

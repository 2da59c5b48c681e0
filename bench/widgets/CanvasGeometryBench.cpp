// The canvas geometry over 2,200 fixtures in 200 groups: a reload with every fixture's scene
// transform computed (goal: under 20 ms), beside the built-in geometry answering the same 2,200
// transforms from the project; and one drag step of 100 fixtures (goal: under 1 ms).

#include "widgets/canvas/CanvasGeometryCache.h"

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Preset.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 Fixtures = 2200;
constexpr quint32 Groups = 200;
constexpr quint32 Dragged = 100;

struct Wall
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512}}};

    Wall()
    {
        auto fixtureTemplate = std::make_unique<FixtureTemplate>();
        fixtureTemplate->setDimensions(64, 32, 500, 250);
        fixtureTemplate->shape = FixtureShape::RoundedRectangleConvex;
        fixtureTemplate->shapeOrientation = ShapeOrientation::TopLeft;
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(fixtureTemplate));
        auto preset = std::make_unique<EditPreset>();
        preset->positionPreset = std::make_unique<PositionPreset>();
        for (quint32 g = 0; g < Groups; ++g)
            preset->positionPreset->addGroupPlacement(g, QPointF(g * 3, g * 2), QPointF(g * 64, 0), g % 7 * 5.0);
        database.add(PRESET_ARRAY_ID, std::move(preset), editPresetRef.objectId);
        std::vector<std::set<quint32>> members(Groups);
        for (quint32 f = 0; f < Fixtures; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = QPointF(f % 40 * 64, f / 40 * 32);
            fixture->rotation = f % 4 * 90.0;
            fixture->groupId = f % Groups;
            members[f % Groups].insert(database.add(FIXTURE_ARRAY_ID, std::move(fixture), f));
        }
        for (quint32 g = 0; g < Groups; ++g) {
            auto group = std::make_unique<Group>();
            group->fixtures = members[g];
            database.add(GROUP_ARRAY_ID, std::move(group), g);
        }
    }
};

void canvasGeometryReload(benchmark::State &state)
{
    Wall wall;
    CanvasGeometryCache cache;
    for (auto _ : state) {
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
    cache.dragIds = Bitvector(Fixtures);
    for (quint32 f = 0; f < Dragged; ++f)
        cache.dragIds.set(f * 7);
    double step = 0;
    for (auto _ : state) {
        step += 1;
        cache.setDragOffset(QPointF(step, step / 2));
        for (const quint32 f : cache.dragIds)
            benchmark::DoNotOptimize(cache.fixtureTransform(f, true));
        benchmark::DoNotOptimize(cache.groupPolygon(0));
    }
}
BENCHMARK(canvasGeometryDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

// The canvas image export at 1920 x 1080, 3840 x 2160 and 7680 x 4320: the rendering with every
// option but the rear view (bodies, frames, group fills, outlines and names, the topology chain,
// the active area), the rear view's mirror and the PNG writing, each timed alone, against the
// user's expectation of about a second and the 100 ms watchdog tick (goal: 4K under 1 s). One
// fixture per 40-pixel cell, up to the project's 2,200 fixtures, in 100 groups, each linked to
// the next.

#include "widgets/devices/CanvasImageRenderer.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QBuffer>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr quint32 MaxFixtures = 2200;
constexpr quint32 Groups = 100;
// At 1920 x 1080 this gives 48 columns by 27 rows, 1,296 fixtures. The two larger canvases have
// room for 5,184 and 20,736 and are both cut to 2,200, so between them only the pixel count grows,
// not the number of fixtures.
constexpr int Cell = 40;

// Indexed by the benchmark argument. The registrations at the end run arguments 0 to 2, so a size
// added here is timed only once those ranges are widened too.
const QSize Resolutions[] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};

// Created on the first call and kept for the whole run. Successive walls share it, so each wall
// clears and reloads it when built and clears it again when destroyed.
LayerCache &benchLayerCache()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

struct ExportWall
{
    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 16}}};
    CanvasActiveArea activeArea{nullptr};
    CanvasImageRenderer renderer;

    explicit ExportWall(QSize resolution)
    {
        auto canvas = std::make_unique<CanvasProperties>();
        canvas->capacity.resolution = resolution;
        database.add(MISC_ARRAY_ID, std::move(canvas), canvasPropertiesRef.objectId);
        auto panel = std::make_unique<FixtureTemplate>();
        // Panels of 36 pixels in cells of 40, placed 2 pixels in, leave a 4-pixel gap between
        // neighbours.
        panel->setDimensions(Cell - 4, Cell - 4, Cell - 4, Cell - 4);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(panel));
        const quint32 layerId = database.add(LAYER_ARRAY_ID, std::make_unique<Layer>());
        const int columns = resolution.width() / Cell;
        // Whole cells only: the integer divisions drop any strip at the right or bottom narrower
        // than a cell.
        const quint32 count = std::min<quint32>(MaxFixtures, quint32(columns * (resolution.height() / Cell)));
        std::vector<std::set<quint32>> members(Groups);
        for (quint32 f = 0; f < count; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            // The index is cast so that the arithmetic stays signed. With 48 columns, fixture 49
            // falls in column 1 of row 1 and is placed at (42, 42).
            fixture->position = QPointF(int(f) % columns * Cell + 2, int(f) / columns * Cell + 2);
            fixture->layerId = layerId;
            // Multiplying before dividing spreads the fixtures evenly in consecutive runs: 22 to a
            // group for 2,200 fixtures, 12 or 13 for 1,296. The result stays below the group count
            // because the index stays below the fixture count.
            fixture->groupId = f * Groups / count;
            // The last fixture gets no target, so the chain is open and has one link fewer than
            // there are fixtures.
            if (f + 1 < count)
                fixture->setLinkTarget(f + 1, 255);
            // From C++17 on, the set is chosen before the arguments are evaluated, so the group id
            // is read while this pointer still owns the fixture. The set collects the id that the
            // database returns.
            members[fixture->groupId].insert(database.add(FIXTURE_ARRAY_ID, std::move(fixture), f));
        }
        // Groups are written after the fixtures because each takes its finished member set. None
        // is empty, as even the smallest canvas has 1,296 fixtures for 100 groups.
        for (quint32 g = 0; g < Groups; ++g) {
            auto group = std::make_unique<Group>();
            group->fixtures = members[g];
            // Hues run from 0 to 0.99 at full saturation and value, so no two groups are given the
            // same hue.
            group->colour = QColor::fromHsvF(double(g) / Groups, 1, 1);
            database.add(GROUP_ARRAY_ID, std::move(group), g);
        }
        // The layer is already in the database here; reloading earlier would miss it.
        benchLayerCache().clear();
        benchLayerCache().reload();
        // The active area lies 10 pixels inside each edge, 1900 x 1060 on the smallest canvas, so
        // its border falls within the image.
        activeArea.setActiveRects(QRectF(QPointF(10, 10), resolution - QSize(20, 20)), QRect());
        renderer.activeArea = &activeArea;
        renderer.options = CanvasImageRenderer::ShowFixtureOutline | CanvasImageRenderer::ShowActiveArea |
            CanvasImageRenderer::ColourByGroup | CanvasImageRenderer::ShowGroups | CanvasImageRenderer::ShowGroupNames |
            CanvasImageRenderer::ShowTopology;
    }
    // The body runs before the members are destroyed, so the shared cache is emptied while the
    // database still exists.
    ~ExportWall() { benchLayerCache().clear(); }
};

// Encodes into a fresh memory buffer on each call, so disk speed stays out of the timing and no
// call appends to the output of the one before.
void writePng(benchmark::State &state, const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        state.SkipWithError("the PNG writer failed");
    benchmark::DoNotOptimize(buffer.data().size());
}

void canvasImageRender(benchmark::State &state)
{
    ExportWall wall(Resolutions[state.range(0)]);
    // Read from the project once, outside the timing. The wall must exist by then, since it is
    // what fills the project.
    const CanvasImageRenderer::Canvas canvas = CanvasImageRenderer::projectCanvas();
    for (auto _ : state) {
        // Each pass starts from a newly rendered image, because finishing works on the image it is
        // given; reusing one would finish the same picture twice.
        QImage image = wall.renderer.renderFront(canvas);
        wall.renderer.finish(image, canvas);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void canvasImageMirror(benchmark::State &state)
{
    ExportWall wall(Resolutions[state.range(0)]);
    const QImage image = wall.renderer.renderFront(CanvasImageRenderer::projectCanvas());
    for (auto _ : state) {
        // Flips left to right only and returns a new image, so the source stays the same for every
        // pass and the allocation is part of the time.
        const QImage mirrored = image.mirrored(true, false);
        benchmark::DoNotOptimize(mirrored.constBits());
    }
}

void canvasImageWritePng(benchmark::State &state)
{
    ExportWall wall(Resolutions[state.range(0)]);
    // Rendered once before the loop. The PNG writer's time depends on the content, so it gets the
    // real picture and not a blank image.
    const QImage image = wall.renderer.render();
    for (auto _ : state) {
        writePng(state, image);
    }
}

void canvasImageWhole(benchmark::State &state)
{
    ExportWall wall(Resolutions[state.range(0)]);
    // Adds the rear view to the wall's options, so this total takes in the one option that the
    // separate rendering benchmark leaves out.
    wall.renderer.options |= CanvasImageRenderer::RearView;
    for (auto _ : state) {
        const QImage image = wall.renderer.render();
        writePng(state, image);
    }
}

} // namespace

BENCHMARK(canvasImageRender)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(canvasImageMirror)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(canvasImageWritePng)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(canvasImageWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

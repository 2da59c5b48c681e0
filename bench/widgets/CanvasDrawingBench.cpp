// The canvas background in "Video And Fixtures" over 2,200 fixture outlines with a 1920 x 1080
// video frame, painted at 1:1 into a 1920 x 1080 image as the view paints it (goal: under 20 ms,
// half the 40 ms preview frame interval), beside drawing the frame alone; and the same paint right
// after the fixtures' outline was rebuilt (a drag step), when the shapes cut from it are made again.

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ZentavoAppEngine.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr quint32 DrawingFixtures = 2200;
const FixTemplateKey DrawingWallKey(1, 1, 0x100);
const QRectF DrawingView(0, 0, 1920, 1080);

LayerCache &drawingBenchLayers()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// 2,200 panels of 32 x 16 pixels in 40 rows of 55 on a 1920 x 1080 canvas whose active area is the
// whole canvas, shown in "Video And Fixtures" with a frame of the canvas size.
struct VideoWall
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    FixtureTemplate wallTemplate;
    ZentavoAppEngine engine;
    CanvasActiveArea activeArea{nullptr};
    std::unique_ptr<CanvasScene> scene;
    QImage target{DrawingView.size().toSize(), QImage::Format_RGB32};

    VideoWall()
    {
        wallTemplate.key = DrawingWallKey;
        wallTemplate.setDimensions(32, 16, 32, 16);
        const quint32 templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, wallTemplate.clone());
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == DrawingWallKey ? &wallTemplate : nullptr; });
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(), canvasPropertiesRef.objectId);
        database.add(LAYER_ARRAY_ID, std::make_unique<Layer>(), 0);
        for (quint32 f = 0; f < DrawingFixtures; ++f) {
            auto fixture = std::make_unique<Fixture>(templateId);
            fixture->position = QPointF(f % 55 * 34 + 20, f / 55 * 18 + 100);
            fixture->layerId = 0;
            database.add(FIXTURE_ARRAY_ID, std::move(fixture), f);
        }
        drawingBenchLayers().clear();
        drawingBenchLayers().reload();
        CanvasGeometryCache::instance().reload();
        scene = std::make_unique<CanvasScene>(engine);
        scene->attachTools(nullptr, nullptr, nullptr, &activeArea);
        scene->reload();
        CanvasScenePrivate &record = scene->record();
        activeArea.setActiveRects(DrawingView, DrawingView.toRect());
        activeArea.setPipelineSceneRect(DrawingView);
        record.activeAreaRect = DrawingView;
        record.activeAreaPath.addRect(DrawingView);
        record.setDisplayMode(3);
        QImage frame(DrawingView.size().toSize(), QImage::Format_RGB32);
        frame.fill(QColor(20, 120, 200));
        scene->setVideoFrame(frame);
    }
    ~VideoWall()
    {
        scene.reset();
        CanvasGeometryCache::destroyInstance();
        drawingBenchLayers().clear();
        setLibraryTemplateLookup(nullptr);
    }

    void paintBackground()
    {
        QPainter painter(&target);
        scene->record().drawBackground(painter, DrawingView);
    }
};

void canvasBackgroundVideoAndFixtures(benchmark::State &state)
{
    VideoWall wall;
    wall.paintBackground();
    for (auto _ : state) {
        wall.paintBackground();
        benchmark::DoNotOptimize(wall.target.constBits());
    }
}
BENCHMARK(canvasBackgroundVideoAndFixtures)->Unit(benchmark::kMillisecond)->UseRealTime();

void canvasBackgroundAfterFixturesChanged(benchmark::State &state)
{
    VideoWall wall;
    // One fixture dragged a pixel to and fro: every step rebuilds the outline.
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    Bitvector dragged(CanvasGeometryCache::FixtureSlots);
    dragged.set(0);
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    cache.dragIds = dragged;
    double offset = 0;
    for (auto _ : state) {
        offset = offset == 0 ? 1 : 0;
        cache.setDragOffset(QPointF(offset, 0));
        wall.paintBackground();
        benchmark::DoNotOptimize(wall.target.constBits());
    }
}
BENCHMARK(canvasBackgroundAfterFixturesChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void videoFrameAlone(benchmark::State &state)
{
    VideoWall wall;
    const QImage &frame = wall.scene->record().videoFrame;
    for (auto _ : state) {
        QPainter painter(&wall.target);
        painter.drawImage(QPointF(0, 0), frame);
        painter.end();
        benchmark::DoNotOptimize(wall.target.constBits());
    }
}
BENCHMARK(videoFrameAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

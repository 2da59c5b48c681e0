/*
 * Checks the navigator scene from outside: how it takes its canvas size, what it repaints and
 * which pixels it draws. Most tests build a small project in memory, call reload() to load the
 * stored canvas into the scene, then drive it through setters, handlers or the active area's
 * signal. Results are read in three ways: from the scene's rectangles, from the recorded changed()
 * signals, or from an image the scene is painted into. Repaint tests must first drain what loading
 * caused, or they would count it as their own.
 */
#include "widgets/canvas/CanvasNavigatorScene.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "widgets/tests/TestLayerCache.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The layer cache of the test program, which the geometry cache asks: one for the whole run.
void ensureLayerCache()
{
    testLayerCache();
}

// The defaults describe a plain canvas with one scene unit per pixel. A pitch passed without the
// interpolated flag is stored but has no effect on the scene size.
CanvasProperties canvas(int width, int height, bool interpolated = false, double pitch = 1.0)
{
    CanvasProperties properties;
    properties.capacity.resolution = QSize(width, height);
    properties.interpolated = interpolated;
    properties.pixelPitch = pitch;
    return properties;
}

// A project holding only its canvas properties, with the navigator scene on a headless active area.
struct NavigatorProject
{
    // The member order matters: the scene keeps company with the active area whose address it
    // receives, and the spy at the end attaches to the scene. Each is constructed after what it
    // needs and destroyed before it.
    object_test::ProjectTestDatabase database{{{LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 999}}};
    CanvasActiveArea activeArea{nullptr};
    CanvasNavigatorScene scene{&activeArea};

    // Stores the canvas under the fixed id but does not load it into the scene. Tests call
    // reload() themselves and can set up spies or the active area first.
    explicit NavigatorProject(const CanvasProperties &properties = canvas(100, 50))
    {
        ensureLayerCache();
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(properties), canvasPropertiesRef.objectId);
    }

    // The scene drawn at one image pixel per scene unit.
    QImage render()
    {
        const QRectF rect = scene.sceneRect();
        QImage image(rect.size().toSize(), QImage::Format_ARGB32);
        // A new QImage has undefined content. Magenta is none of the expected colours, so a pixel
        // the scene failed to paint shows up in the probes.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        // The top-left of the scene rectangle lands on pixel (0, 0). With a scene rectangle
        // starting at (-10, -10), scene point (0, 0) is therefore at pixel (10, 10).
        scene.render(&painter, QRectF(QPointF(0, 0), rect.size()), rect);
        return image;
    }

    // The rectangles repainted since the last call.
    QList<QRectF> repainted()
    {
        // QGraphicsScene collects updates and emits changed() from the event loop, so without this
        // call the spy would still be empty.
        QCoreApplication::processEvents();
        QList<QRectF> rects;
        for (const QList<QVariant> &call : changes)
            rects += call.at(0).value<QList<QRectF>>();
        // Clearing makes each call report just what happened since the previous one; tests also
        // call it for this effect alone and ignore the result.
        changes.clear();
        return rects;
    }

    QSignalSpy changes{&scene, &QGraphicsScene::changed};
};

} // namespace

TEST(CanvasNavigatorSceneTest, SceneRectFollowsResolutionAndPitch)
{
    struct Case
    {
        CanvasProperties properties;
        QRectF expected;
    };
    // With pitch 2.5 the sides become 1920 * 2.5 = 4800 and 1080 * 2.5 = 2700 scene units.
    const Case cases[] = {
        {canvas(1920, 1080), QRectF(0, 0, 1920, 1080)},
        {canvas(1920, 1080, true, 2.5), QRectF(0, 0, 4800, 2700)},
        // The pitch counts only while interpolated.
        {canvas(1920, 1080, false, 2.5), QRectF(0, 0, 1920, 1080)},
    };
    for (const Case &c : cases) {
        // No project is needed here, as the properties are passed in directly. Scale 0 and the
        // invalid size (-1, -1) mark a scene that has no canvas yet, the same state unload()
        // returns to.
        CanvasActiveArea area(nullptr);
        CanvasNavigatorScene scene(&area);
        EXPECT_EQ(scene.pixelScale(), 0.0);
        EXPECT_EQ(scene.canvasSize(), QSize(-1, -1));
        scene.setCanvasProperties(c.properties);
        EXPECT_EQ(scene.sceneRect(), c.expected);
        EXPECT_EQ(scene.canvasRect(), c.expected);
    }
}

TEST(CanvasNavigatorSceneTest, SameCanvasAppliesOnceUntilUnloaded)
{
    NavigatorProject project(canvas(1920, 1080));
    QSignalSpy sceneRects(&project.scene, &QGraphicsScene::sceneRectChanged);
    // The reload applies the stored canvas and emits the one expected signal; passing equal
    // properties afterwards must not emit another.
    project.scene.reload();
    project.scene.setCanvasProperties(canvas(1920, 1080));
    EXPECT_EQ(sceneRects.count(), 1);

    // While unloaded the scene rectangle keeps its last value; a reload sets it again.
    project.scene.unload();
    EXPECT_EQ(project.scene.pixelScale(), 0.0);
    EXPECT_EQ(project.scene.canvasSize(), QSize(-1, -1));
    EXPECT_EQ(project.scene.sceneRect(), QRectF(0, 0, 1920, 1080));
    // Replaces the leftover rectangle with a wrong one, so the check after the reload can tell a
    // rectangle set anew from one that merely stayed.
    project.scene.setSceneRect(QRectF(0, 0, 10, 10));
    project.scene.reload();
    EXPECT_EQ(project.scene.sceneRect(), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(project.scene.pixelScale(), 1.0);
}

TEST(CanvasNavigatorSceneTest, CanvasPropertiesChangeAppliesTheNewObject)
{
    NavigatorProject project(canvas(100, 50));
    project.scene.reload();
    Archive::ObjectChangeSignal signal;
    // The new canvas exists only in the signal while the project still holds 100 x 50. The result
    // 40 * 2 by 30 * 2 = 80 x 60 shows that the handler takes the object from the signal.
    signal.newObject = Archive::ObjectPtr(std::make_unique<CanvasProperties>(canvas(40, 30, true, 2)));
    project.scene.onCanvasPropertiesChanged(signal);
    EXPECT_EQ(project.scene.sceneRect(), QRectF(0, 0, 80, 60));

    // A deleted object leaves the canvas as it was.
    project.scene.onCanvasPropertiesChanged(Archive::ObjectChangeSignal());
    EXPECT_EQ(project.scene.sceneRect(), QRectF(0, 0, 80, 60));
}

TEST(CanvasNavigatorSceneTest, VisibleRectIsClippedAndComparedAsGiven)
{
    NavigatorProject project(canvas(100, 50));
    project.scene.reload();
    // Discards the repaints caused by loading, so that those seen below come from
    // setVisibleRect().
    project.repainted();

    // Reaches to (150, 120) on a 100 x 50 canvas, so 50 x 30 units remain after clipping. The
    // stored value then differs from the one passed in, which is why repeating the call repaints.
    const QRectF beyond(50, 20, 100, 100);
    project.scene.setVisibleRect(beyond);
    EXPECT_EQ(project.scene.visibleRect(), QRectF(50, 20, 50, 30));
    EXPECT_FALSE(project.repainted().isEmpty());
    // Compared with the clipped value, the same rectangle again repaints again.
    project.scene.setVisibleRect(beyond);
    EXPECT_FALSE(project.repainted().isEmpty());

    // Lies wholly on the canvas, so clipping leaves it unchanged and the second call finds an
    // equal rectangle and does nothing.
    const QRectF inside(10, 10, 20, 20);
    project.scene.setVisibleRect(inside);
    EXPECT_FALSE(project.repainted().isEmpty());
    project.scene.setVisibleRect(inside);
    EXPECT_TRUE(project.repainted().isEmpty());
}

TEST(CanvasNavigatorSceneTest, MovingTheActiveAreaRepaintsTheUnionOfOldAndNew)
{
    NavigatorProject project(canvas(100, 50));
    project.scene.reload();
    project.repainted();
    // The signal is emitted by hand, so its two arguments alone decide the repaint. Their union
    // runs from (0, 0) to right edge 30 and bottom edge 15, and must arrive as one rectangle.
    emit project.activeArea.geometryChanged(QRectF(0, 0, 10, 10), QRectF(20, 5, 10, 10));
    const QList<QRectF> rects = project.repainted();
    ASSERT_EQ(rects.size(), 1);
    EXPECT_EQ(rects.front(), QRectF(0, 0, 30, 15));

    // Unloaded, the scene no longer follows the active area.
    project.scene.unload();
    emit project.activeArea.geometryChanged(QRectF(20, 5, 10, 10), QRectF(40, 5, 10, 10));
    // Covers everything since the last call, so unload() itself must not have caused a repaint
    // either.
    EXPECT_TRUE(project.repainted().isEmpty());
}

TEST(CanvasNavigatorSceneTest, ProjectChangesRepaintTheWholeScene)
{
    NavigatorProject project(canvas(100, 50));
    project.scene.reload();
    // The three handlers share one signature, so a pointer to member runs each through the same
    // check.
    for (void (CanvasNavigatorScene::*change)() :
         {&CanvasNavigatorScene::onFixturesChanged, &CanvasNavigatorScene::onLayersChanged,
          &CanvasNavigatorScene::onCurrentPresetChanged}) {
        // Drains the repaints of the reload on the first pass, so one handler call must account
        // for exactly one rectangle.
        project.repainted();
        (project.scene.*change)();
        const QList<QRectF> rects = project.repainted();
        ASSERT_EQ(rects.size(), 1);
        EXPECT_EQ(rects.front(), QRectF(0, 0, 100, 50));
    }
}

TEST(CanvasNavigatorSceneTest, DrawsCanvasActiveAreaEdgesAndVisibleFrame)
{
    const QColor canvasColour(240, 240, 240);
    // 240 darkened by black at alpha 64.
    const int darkened = 240 * (255 - 64) / 255;
    struct Case
    {
        const char *name;
        QRectF area;
        QPoint probe;
        int expectedGrey; // -1: neither the plain nor the darkened canvas
    };
    // The 40 x 20 area spans x 10 to 50 and y 10 to 30. A width of 0 makes it empty: then even the
    // former inside point is darkened, and (10, 20), where its left edge would run, shows no line.
    const Case cases[] = {
        {"inside the active area", QRectF(10, 10, 40, 20), QPoint(30, 20), 240},
        {"outside the active area", QRectF(10, 10, 40, 20), QPoint(80, 40), darkened},
        {"an empty active area darkens all", QRectF(10, 10, 0, 20), QPoint(30, 20), darkened},
        {"the edge is drawn", QRectF(10, 10, 40, 20), QPoint(30, 10), -1},
        {"an empty active area draws no edge", QRectF(10, 10, 0, 20), QPoint(10, 20), darkened},
    };
    for (const Case &c : cases) {
        NavigatorProject project(canvas(100, 50));
        project.activeArea.setActiveRects(c.area, c.area.toRect());
        project.scene.reload();
        const QImage image = project.render();
        const QColor pixel = image.pixelColor(c.probe);
        // For an edge the exact colour is left open; it must differ from both the plain canvas and
        // the darkened one.
        if (c.expectedGrey < 0) {
            EXPECT_NE(pixel, canvasColour) << c.name;
            EXPECT_GT(std::abs(pixel.red() - darkened), 2) << c.name;
        } else {
            EXPECT_NEAR(pixel.red(), c.expectedGrey, 2) << c.name;
            EXPECT_EQ(pixel.red(), pixel.blue()) << c.name;
        }
    }
}

TEST(CanvasNavigatorSceneTest, EdgeIsDrawnOnlyWhereItCrossesTheExposedRect)
{
    NavigatorProject project(canvas(100, 50));
    const QRectF area(10, 10, 40, 20);
    project.activeArea.setActiveRects(area, area.toRect());
    project.scene.reload();

    // Exposing only rows 0 to 5 crosses no edge: the strip shows the darkened canvas only.
    QImage strip(100, 6, QImage::Format_ARGB32);
    strip.fill(Qt::magenta);
    {
        // The inner scope ends the painter before the pixels are read. Source and target
        // rectangles are equal, so pixel and scene coordinates agree.
        QPainter painter(&strip);
        project.scene.render(&painter, QRectF(0, 0, 100, 6), QRectF(0, 0, 100, 6));
    }
    for (int x = 0; x < 100; ++x) {
        // Row 3 is compared with its own first pixel, so a line crossing the strip would break the
        // uniform colour. The loop stops at the first difference to report it once.
        if (strip.pixelColor(x, 3) != strip.pixelColor(0, 3)) {
            ADD_FAILURE() << "strip pixel " << x << " differs";
            break;
        }
    }

    // Exposing rows 8 to 12 crosses the top edge, which is drawn.
    QImage image(100, 50, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        project.scene.render(&painter, QRectF(0, 8, 100, 5), QRectF(0, 8, 100, 5));
    }
    EXPECT_NE(image.pixelColor(30, 10), image.pixelColor(30, 12));
    // Row 12 is inside the active area and just below its top edge at y 10, so it shows the
    // undarkened canvas.
    EXPECT_EQ(image.pixelColor(30, 12).red(), 240);
}

TEST(CanvasNavigatorSceneTest, OutsideTheCanvasIsTheBaseColour)
{
    NavigatorProject project(canvas(100, 50));
    project.scene.reload();
    // Widens the scene by 10 units on each side of the canvas. Pixel (2, 2) then shows scene point
    // (-8, -8), which is off the canvas.
    project.scene.setSceneRect(QRectF(-10, -10, 120, 70));
    const QImage image = project.render();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0x12, 0x12, 0x12));
    project.scene.setVisibleRect(QRectF(20, 10, 40, 20));
    const QImage framed = project.render();
    // Scene point (30, 10) is on the top edge of the visible rectangle; adding the offset of 10
    // gives pixel (40, 20), which must be the frame's red.
    EXPECT_EQ(framed.pixelColor(30 + 10, 10 + 10), QColor(255, 0, 0));
}

// The canvas scene's background and foreground by pixel probes on images: each layer is drawn
// alone into an image filled with magenta (what nothing painted), with the painter's transform
// mapping a scene rectangle onto the image as a view would.

#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScenePrivate.h"

#include "appengine/layers/LayerCache.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "command_helpers/ProjectTemplates.h"
#include "engine_record/ZentavoAppEngine.h"
#include "platform_definitions/VarroPlatformDefinition.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/WellKnownObjects.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"
#include "archive/ObjectChangeSignal.h"

#include "testing/Grabs.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The one template key the lookup installed by DrawingProject answers to. The panel, the stored
// template and each fixture of these tests go back to it.
const FixTemplateKey DrawingPanelKey(1, 1, 0x300);
// The probes compare for exact equality, so this has to be a colour that neither layer paints. It
// then tells "nothing drawn here" from "drawn in a background grey".
const QColor Unpainted(Qt::magenta);
const QColor Outside(18, 18, 18);
const QColor Canvas(64, 64, 64);
const QColor Active(180, 180, 180);
const QColor Video(0, 0, 255);
const QColor Black(0, 0, 0);

// One cache serves the whole test program: create() runs on the first call and later calls return
// the same object. Layers loaded for one project therefore stay in it until it is cleared, which
// DrawingProject does both before it loads and when it is destroyed.
LayerCache &drawingLayers()
{
    static LayerCache *cache = LayerCache::create();
    return *cache;
}

// The veil of "Video And Fixtures" over a colour, blended as the canvas blends it.
QColor veiled(const QColor &under)
{
    // Blending through a real painter gives the same rounding as the canvas, which a formula might
    // miss by one. The pixel has the format draw() uses for the same reason. Over the blue video
    // the result is about (136, 136, 199), over black about 136 in each channel.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(under);
    QPainter painter(&pixel);
    painter.fillRect(QRectF(0, 0, 1, 1), QColor(180, 180, 180, 192));
    painter.end();
    return pixel.pixelColor(0, 0);
}

// Chooses which of the scene record's two drawing methods draw() calls. They are never both drawn
// into one image, so a probe can't be satisfied by the other layer.
enum class DrawnLayer { Background, Foreground };

// A canvas of the size, interpolated with the pitch when one is given.
CanvasProperties canvasOf(int width, int height, double pitch = 0)
{
    // A pitch of 0 means no interpolation, and the stored pitch is then 1.0 and not 0, so a plain
    // canvas keeps a scale of 1. With a pitch of 2 the canvas is interpolated and a grid spacing
    // of 10 spans 20 scene units.
    CanvasProperties canvas;
    canvas.capacity.resolution = QSize(width, height);
    canvas.interpolated = pitch > 0;
    canvas.pixelPitch = pitch > 0 ? pitch : 1.0;
    return canvas;
}

// A 200 x 100 canvas at scale 1 with one visible layer of 40 x 40 panels: two overlapping inside
// the active area (50, 25, 100, 50), at (60, 30) and (80, 30), and one outside it at (160, 10).
// The video frame (blue) covers the active area exactly.
struct DrawingProject
{
    object_test::ProjectTestDatabase database{{{LIVE_CONTROL_ARRAY_ID, 0x80000000u, QStringLiteral("control"), 512},
                                               {LAYER_ARRAY_ID, 0x80000000u, QStringLiteral("layer"), 64}}};
    FixtureTemplate panel;
    quint32 templateId = 0;
    ZentavoAppEngine engine;
    CanvasActiveArea activeArea{nullptr};
    std::unique_ptr<CanvasScene> scene;
    // As large as the default active area, so the video fills it without a black remainder. Tests
    // that need such a remainder pass a smaller frame of their own.
    QImage frame{100, 50, QImage::Format_RGB32};

    explicit DrawingProject(const CanvasProperties &canvas = canvasOf(200, 100), bool withFixtures = true)
    {
        // Called for its side effect: the first project creates the layer cache here, before any
        // object is stored.
        drawingLayers();
        panel.key = DrawingPanelKey;
        // The dimensions have to be set before the clone below, since the database gets a copy.
        // The lookup hands out this member instead, so the two agree as long as the panel isn't
        // changed afterwards.
        panel.setDimensions(40, 40, 40, 40);
        templateId = database.add(FIXTURE_TEMPLATE_ARRAY_ID, panel.clone());
        // The lookup is global and captures this project. A project must therefore not be copied
        // or moved, and two can't be alive at once: the second would replace the first one's
        // lookup, and the first destructor to run would remove it.
        setLibraryTemplateLookup(
            [this](const FixTemplateKey &key) { return key == DrawingPanelKey ? &panel : nullptr; });
        // The canvas properties and the video state go in under their well-known ids, the ones
        // setVideoState() and the scene's change handler use to name the same objects.
        database.add(MISC_ARRAY_ID, std::make_unique<CanvasProperties>(canvas), canvasPropertiesRef.objectId);
        database.add(MISC_STATE_ARRAY_ID, std::make_unique<VideoModeState>(), videoModeStateRef.objectId);
        auto layer = std::make_unique<::Layer>();
        layer->visible = true;
        // Id 0 is what addFixture() writes into each fixture's layerId; with another id here the
        // fixtures would belong to no visible layer.
        database.add(LAYER_ARRAY_ID, std::move(layer), 0);
        if (withFixtures) {
            addFixture(0, QPointF(60, 30));
            addFixture(1, QPointF(80, 30));
            addFixture(2, QPointF(160, 10));
        }
        // The order matters: the objects are stored first, then the layers and the geometry are
        // loaded from them, and the scene is built and reloaded last. The clear drops layers that
        // an earlier project may have left in the shared cache.
        drawingLayers().clear();
        drawingLayers().reload();
        CanvasGeometryCache::instance().reload();
        scene = std::make_unique<CanvasScene>(engine);
        scene->attachTools(nullptr, nullptr, nullptr, &activeArea);
        scene->reload();
        // Has to follow the creation of the scene, because it also writes the scene's own copy of
        // the area through record().
        setActiveArea(QRectF(50, 25, 100, 50));
        frame.fill(Video);
        // QGraphicsScene emits changed() from the event loop, not at once, so repaints caused by
        // this setup can still reach the spy later. Tests that look at repaints call repainted()
        // once beforehand and throw the result away.
        changes = std::make_unique<QSignalSpy>(scene.get(), &QGraphicsScene::changed);
    }
    ~DrawingProject()
    {
        // Taken down in reverse: the spy before the scene it watches, and the scene before the
        // geometry cache. Clearing the lookup last matters too, since it holds a pointer to this
        // project.
        changes.reset();
        scene.reset();
        CanvasGeometryCache::destroyInstance();
        drawingLayers().clear();
        setLibraryTemplateLookup(nullptr);
    }

    void addFixture(quint32 id, const QPointF &position)
    {
        // Uses templateId, so the template must be stored already. The id passed in is also the
        // fixture's bit in the drag set: the veil test drags the fixture with id 0 by setting bit
        // 0.
        auto fixture = std::make_unique<Fixture>(templateId);
        fixture->position = position;
        fixture->layerId = 0;
        database.add(FIXTURE_ARRAY_ID, std::move(fixture), id);
    }

    // The tests set modes, states and rectangles straight on the scene's private record, without
    // going through mouse or menu input.
    CanvasScenePrivate &record() { return scene->record(); }

    // The active area as the canvas keeps it: the active area object's rectangles (the video placed
    // at its top-left) and the scene's copy.
    void setActiveArea(const QRectF &rect)
    {
        activeArea.setActiveRects(rect, rect.toRect());
        activeArea.setPipelineSceneRect(rect);
        record().activeAreaRect = rect;
        // Starts from an empty path, because addRect() adds to what is there and the former area
        // would otherwise remain part of it.
        record().activeAreaPath = QPainterPath();
        record().activeAreaPath.addRect(rect);
    }

    // The layer over the source rectangle (the exposed one unless given) stretched onto the image.
    QImage draw(DrawnLayer layer, const QRectF &source, const QSize &size, std::optional<QRectF> exposed = {})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Unpainted);
        QPainter painter(&image);
        // The translation comes first and brings the source's corner to the origin, then the scale
        // stretches it. A source of 320 x 160 on an image of 80 x 40 gives a zoom of 0.25, which
        // is how the grid tests choose their zoom.
        painter.setWorldTransform(
            QTransform::fromTranslate(-source.x(), -source.y()) *
            QTransform::fromScale(size.width() / source.width(), size.height() / source.height()));
        if (layer == DrawnLayer::Background)
            record().drawBackground(painter, exposed.value_or(source));
        else
            record().drawForeground(painter, exposed.value_or(source));
        return image;
    }
    // The scene from (-20, -20) at one image pixel per scene unit: a scene point p is pixel p + 20.
    QImage drawWhole(DrawnLayer layer = DrawnLayer::Background)
    {
        // The 200 x 100 canvas plus a margin of 20 on each side gives 240 x 140. The margin leaves
        // room for probes outside the canvas, such as (-10, 50).
        return draw(layer, QRectF(-20, -20, 240, 140), QSize(240, 140));
    }

    void setVideoState(bool freeze, bool blackout)
    {
        // Fetched before the edit, so that the handler gets the former object beside the new one.
        // The handler is called directly and runs even when the values stay the same, which lets a
        // test check that an unchanged state causes no repaint.
        const Archive::ConstObjectPtr before = Archive::getObject(videoModeStateRef);
        {
            Archive::EditTransaction transaction(database.id());
            auto *state = Archive::editObject(videoModeStateRef).as<VideoModeState>();
            state->freeze = freeze;
            state->blackout = blackout;
            transaction.commit();
        }
        scene->handleVideoModeStateChange(Archive::ObjectChangeSignal(database.id(), videoModeStateRef.arrayId,
                                                                      videoModeStateRef.objectId,
                                                                      Archive::getObject(videoModeStateRef), before));
    }

    // The rectangles the scene asked to repaint since the last call.
    QList<QRectF> repainted()
    {
        // Delivers the pending changed() signals. Without it the spy would still be empty right
        // after a change. Each signal carries a list of rectangles; they are joined into one, and
        // the spy is cleared so that the next call starts afresh.
        QCoreApplication::processEvents();
        QList<QRectF> rects;
        for (const QList<QVariant> &call : *changes)
            rects += call.at(0).value<QList<QRectF>>();
        changes->clear();
        return rects;
    }
    bool repaintedWithin(const QRectF &area)
    {
        const QList<QRectF> rects = repainted();
        // No repaint at all counts as a failure. Otherwise a scene that forgot to update would
        // pass, as no rectangle would lie outside the area.
        if (rects.isEmpty())
            return false;
        for (const QRectF &rect : rects) {
            if (!area.contains(rect))
                return false;
        }
        return true;
    }

    // A pointer, so that the spy can start at the end of the constructor, once the scene exists,
    // and be ended before the scene goes.
    std::unique_ptr<QSignalSpy> changes;
};

QPoint pixelOf(const QPointF &scenePoint)
{
    // Fits images made by drawWhole(), or by draw() with the same source: (125, 50) becomes pixel
    // (145, 70). For any other source the offset of 20 is wrong.
    return (scenePoint + QPointF(20, 20)).toPoint();
}

QString probeName(int mode, bool blanked, const char *probe)
{
    // For example, mode 2 while blanked at the probe "open" gives
    // "canvas-drawing-mode2-blanked-open", so that each probe has a name of its own.
    return QStringLiteral("canvas-drawing-mode%1%2-%3").arg(mode).arg(blanked ? "-blanked" : "").arg(probe);
}

} // namespace

// Goes through the display modes with and without blanking and probes one point in each kind of
// place. Just the background is drawn, so no fixture item covers a probe: a panel shows up solely
// by what the mode does with the video or the veil beneath it.
TEST(CanvasDrawing, BackgroundOfEachDisplayMode)
{
    struct Probe
    {
        const char *name;
        QPointF at;
    };
    // With the panels at x 60 to 100, 80 to 120 and 160 to 200, (70, 50) lies on the first alone,
    // (90, 50) on the first two, and (125, 50) in the active area beside them. (180, 30) is on the
    // third, beyond the area's right edge at 150.
    const Probe outside{"outside", {-10, 50}};
    const Probe canvas{"canvas", {20, 50}};
    const Probe open{"open", {125, 50}};
    const Probe fixture{"fixture", {70, 50}};
    // Guards how panels are combined. If two overlapping shapes cancelled each other out, as an
    // odd-even fill does, mode 3 would veil this point and mode 4 would show no video here.
    const Probe overlap{"overlap", {90, 50}};
    const Probe beyond{"beyond", {180, 30}};
    struct Case
    {
        int mode;
        bool blanked;
        std::vector<std::pair<Probe, QColor>> expected;
    };
    const std::vector<std::pair<Probe, QColor>> edit = {{outside, Outside}, {canvas, Canvas},  {open, Active},
                                                        {fixture, Active},  {overlap, Active}, {beyond, Canvas}};
    const std::vector<Case> cases = {
        {0, false, edit},
        {1, false, edit},
        {5, false, edit},
        {6, false, edit},
        // The colour picker without a picked frame shows the normal background.
        {7, false, edit},
        {2,
         false,
         {{outside, Outside}, {canvas, Canvas}, {open, Video}, {fixture, Video}, {overlap, Video}, {beyond, Canvas}}},
        {2, true, {{canvas, Canvas}, {open, Black}, {fixture, Black}, {beyond, Canvas}}},
        {3, false, {{outside, Outside}, {canvas, Canvas}, {open, veiled(Video)}, {fixture, Video}, {overlap, Video}}},
        {3, true, {{canvas, Canvas}, {open, veiled(Black)}, {fixture, Black}, {overlap, Black}}},
        // The video on every visible fixture; where the frame does not reach, black.
        {4,
         false,
         {{outside, Outside}, {canvas, Canvas}, {open, Active}, {fixture, Video}, {overlap, Video}, {beyond, Black}}},
        {4, true, {{canvas, Canvas}, {open, Active}, {fixture, Black}, {overlap, Black}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        DrawingProject project;
        // The mode comes before the frame, because a frame that arrives in an edit mode isn't kept
        // and the video modes would then have nothing to show.
        project.record().setDisplayMode(c.mode);
        project.scene->setVideoFrame(project.frame);
        project.setVideoState(false, c.blanked);
        ASSERT_EQ(project.record().videoBlanked, c.blanked);
        const QImage image = project.drawWhole();
        for (const auto &[probe, colour] : c.expected)
            EXPECT_TRUE(Grabs::pixelIs(image, pixelOf(probe.at), colour, probeName(c.mode, c.blanked, probe.name)));
    }
}

// Follows one frame through its life: refused in the edit mode, copied in a video mode, kept
// across a change of mode, replaced by a smaller one and dropped when the project closes.
TEST(CanvasDrawing, VideoFrameIsACopyKeptOnlyInTheVideoModes)
{
    DrawingProject project;
    const QPoint open = pixelOf(QPointF(125, 50));
    project.scene->setVideoFrame(project.frame);
    EXPECT_TRUE(project.record().videoFrame.isNull()) << "a frame in the edit mode is dropped";

    project.record().setDisplayMode(2);
    // Discards the repaint that the change of mode caused, so that the check below sees the
    // frame's own.
    project.repainted();
    // The frame only lends its pixels, as the engine's preview event does.
    std::vector<quint32> pixels(100 * 50, 0xFF0000FFu);
    // A QImage built on a buffer doesn't copy it. When the buffer turns red below, a scene that
    // had merely kept this image would show red; blue proves that it took its own copy.
    project.scene->setVideoFrame(QImage(reinterpret_cast<const uchar *>(pixels.data()), 100, 50, QImage::Format_RGB32));
    EXPECT_TRUE(project.repaintedWithin(QRectF(50, 25, 100, 50)));
    std::fill(pixels.begin(), pixels.end(), 0xFFFF0000u);
    EXPECT_TRUE(Grabs::pixelIs(project.drawWhole(), open, Video, QStringLiteral("canvas-drawing-copied-frame")));

    // A red frame that comes in another mode leaves the last one.
    QImage red(100, 50, QImage::Format_RGB32);
    // Sent while the mode is 0. Back in mode 2 the canvas must still show the blue frame: an
    // ignored frame neither replaces nor clears the kept one.
    red.fill(Qt::red);
    project.record().setDisplayMode(0);
    project.scene->setVideoFrame(red);
    project.record().setDisplayMode(2);
    EXPECT_TRUE(Grabs::pixelIs(project.drawWhole(), open, Video, QStringLiteral("canvas-drawing-kept-frame")));

    // A frame smaller than the active area leaves the rest of it black.
    project.scene->setVideoFrame(red.copy(0, 0, 60, 50));
    // The frame is 60 wide and starts at the area's left edge, x 50, so it ends at 110: (100, 50)
    // is red and (130, 50) black.
    const QImage smaller = project.drawWhole();
    EXPECT_TRUE(Grabs::pixelIs(smaller, pixelOf(QPointF(100, 50)), Qt::red, QStringLiteral("canvas-drawing-small")));
    EXPECT_TRUE(Grabs::pixelIs(smaller, pixelOf(QPointF(130, 50)), Black, QStringLiteral("canvas-drawing-small")));

    project.scene->projectClosed();
    EXPECT_TRUE(project.record().videoFrame.isNull());
}

TEST(CanvasDrawing, BlankingFollowsTheVideoStateAndThePlatform)
{
    struct Case
    {
        quint64 features;
        bool freeze;
        bool blackout;
        bool blanked;
    };
    // Without features, either freeze or blackout blanks the video. With 0x8000 a freeze alone
    // leaves it visible, while a blackout still blanks it.
    const Case cases[] = {
        {0, false, false, false},     {0, false, true, true},      {0, true, false, true},
        {0x8000, true, false, false}, {0x8000, false, true, true}, {0x8000 | 0x4000, true, true, true},
    };
    // One project runs through all the rows, so each starts from the state the row before it left.
    // The features are set before the state, and the result must fit both.
    DrawingProject project;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.features << " freeze " << c.freeze << " blackout " << c.blackout);
        project.record().setPlatformFeatures(c.features);
        project.setVideoState(c.freeze, c.blackout);
        EXPECT_EQ(project.record().videoBlanked, c.blanked);
    }
    // Without a video state nothing is blanked.
    project.scene->handleVideoModeStateChange(Archive::ObjectChangeSignal());
    // The last row left the video blanked, so this shows that a signal without an object really
    // resets it.
    EXPECT_FALSE(project.record().videoBlanked);

    // A change repaints the active area's background, in the video modes only.
    project.record().setPlatformFeatures(0);
    // Each repaint check below first empties the spy, or the change of features or mode would be
    // counted as the video state's.
    project.repainted();
    project.setVideoState(false, true);
    EXPECT_TRUE(project.repainted().isEmpty()) << "the edit mode shows no video";
    // Goes back to not blanked, so that the blackout after the switch to mode 3 is a real change.
    // The call after it repeats the same state and must stay quiet.
    project.setVideoState(false, false);
    project.record().setDisplayMode(3);
    project.repainted();
    project.setVideoState(false, true);
    EXPECT_TRUE(project.repaintedWithin(QRectF(50, 25, 100, 50)));
    project.setVideoState(false, true);
    EXPECT_TRUE(project.repainted().isEmpty()) << "no change, no repaint";

    // A platform that keeps the video while frozen: the rule runs again over the last state.
    project.setVideoState(true, false);
    // Makes sure that the freeze blanks under the old features. The platform change is then the
    // sole reason for the video to come back, as no new video state is sent.
    ASSERT_TRUE(project.record().videoBlanked);
    auto definition = std::make_shared<VarroPlatformDefinition>();
    definition->features = 0x8000;
    project.scene->setPlatform(definition, false);
    EXPECT_FALSE(project.record().videoBlanked);
}

// Checks that the veil's shape isn't fixed once: it is drawn again after a fixture is dragged and
// after the active area moves, and must fit the new places each time.
TEST(CanvasDrawing, VeilFollowsTheActiveAreaAndTheFixtures)
{
    DrawingProject project;
    project.record().setDisplayMode(3);
    project.scene->setVideoFrame(project.frame);
    const QPoint open = pixelOf(QPointF(125, 50));
    const QPoint fixture = pixelOf(QPointF(70, 50));
    EXPECT_TRUE(Grabs::pixelIs(project.drawWhole(), open, veiled(Video), QStringLiteral("canvas-veil-before")));

    // Moved right by 40, the first panel leaves (60, 30)-(80, 70) veiled and covers (125, 50).
    CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    // Sets up a drag by hand in the geometry cache: the mode, the set of dragged fixtures and the
    // offset. The stored position of the fixture stays as it was, so the veil has to follow the
    // offset.
    Bitvector dragged(CanvasGeometryCache::FixtureSlots);
    dragged.set(0);
    cache.dragMode = CanvasGeometryCache::DragFixtures;
    cache.dragIds = dragged;
    cache.setDragOffset(QPointF(40, 0));
    const QImage moved = project.drawWhole();
    EXPECT_TRUE(Grabs::pixelIs(moved, fixture, veiled(Video), QStringLiteral("canvas-veil-left")));
    // The moved panel spans x 100 to 140 and the second one 80 to 120, so this point lies under
    // both and must stay free of the veil.
    EXPECT_TRUE(Grabs::pixelIs(moved, pixelOf(QPointF(110, 50)), Video, QStringLiteral("canvas-veil-covered")));
    // Ends the drag, so that the next drawing sees the panel at its stored position again.
    cache.setDragOffset(QPointF());
    cache.dragMode = CanvasGeometryCache::DragNothing;

    // The active area moves: the veil goes with it, and the canvas grey comes back where it was.
    project.setActiveArea(QRectF(0, 0, 50, 25));
    // No panel covers (20, 10), so the veil over the video shows there. (125, 50) is now outside
    // the area and takes the plain canvas colour.
    const QImage shifted = project.drawWhole();
    EXPECT_TRUE(Grabs::pixelIs(shifted, pixelOf(QPointF(20, 10)), veiled(Video), QStringLiteral("canvas-veil-new")));
    EXPECT_TRUE(Grabs::pixelIs(shifted, open, Canvas, QStringLiteral("canvas-veil-old")));
}

// The picture spans (10, 10) to (50, 30) and ends where the active area begins. The point beside
// it, (55, 15), is past its right edge and above the area, so it must be canvas grey.
TEST(CanvasDrawing, BackgroundPictureOverTheCanvasOnly)
{
    DrawingProject project;
    QPixmap picture(40, 20);
    picture.fill(Qt::green);
    project.record().backgroundPixmap = picture;
    project.record().backgroundRect = QRect(10, 10, 40, 20);
    project.record().backgroundVisible = true;
    const QImage shown = project.drawWhole();
    EXPECT_TRUE(Grabs::regionIs(shown, QRect(pixelOf(QPointF(10, 10)), QSize(40, 20)), Qt::green,
                                QStringLiteral("canvas-picture-shown")));
    EXPECT_TRUE(Grabs::pixelIs(shown, pixelOf(QPointF(55, 15)), Canvas, QStringLiteral("canvas-picture-beside")));
    project.record().backgroundVisible = false;
    EXPECT_TRUE(
        Grabs::pixelIs(project.drawWhole(), pixelOf(QPointF(20, 15)), Canvas, QStringLiteral("canvas-picture-hidden")));
}

namespace {

// The x of the grid's dots on the image row, over the first pixels.
std::vector<int> dotColumns(const QImage &image, int row, int width)
{
    // Only exact black counts, so a dot blurred across two pixels would be missed and the
    // comparison would fail.
    std::vector<int> columns;
    for (int x = 0; x < width; ++x) {
        if (image.pixelColor(x, row) == QColor(Qt::black))
            columns.push_back(x);
    }
    return columns;
}

} // namespace

// The expected steps come from doubling the spacing until the dots are at least 5 pixels apart. A
// spacing of 1 at zoom 0.25 goes 0.25, 0.5, 1, 2, 4, 8 and gives 8, although a multiple of exactly
// 5 exists; 3 at zoom 1 gives 6.
TEST(CanvasDrawing, GridDotsAreNeverCloserThanFiveScreenPixels)
{
    struct Case
    {
        double pitch;
        quint16 spacing;
        double zoom;
        int step;
    };
    // The step in image pixels between dots.
    const Case cases[] = {
        {0, 10, 1.0, 10},
        // 10 x 0.25 = 2.5 < 5, but 5 is not: every second grid position, 20 canvas pixels.
        {0, 10, 0.25, 5},
        {0, 10, 0.5, 5},
        {0, 3, 1.0, 6},
        {0, 1, 0.25, 8},
        // Interpolated with a pitch of 2: 2 x 0.25 x 10 = 5.
        {2, 10, 0.25, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.spacing << " " << c.zoom);
        CanvasProperties canvas = canvasOf(1920, 1080, c.pitch);
        canvas.gridSpacing = c.spacing;
        DrawingProject project(canvas, false);
        // An empty active area leaves plain canvas grey under the grid, the colour checked at (1,
        // 1).
        project.setActiveArea(QRectF(0, 0, 0, 0));
        // Preference 3 switches the grid on. Another test passes false for it and expects the dots
        // to disappear.
        project.record().handlePreferenceValueChange(3, true);
        const QSize size(80, 40);
        const QImage image =
            project.draw(DrawnLayer::Background, QRectF(0, 0, size.width() / c.zoom, size.height() / c.zoom), size);
        std::vector<int> expected;
        for (int x = 0; x < 40; x += c.step)
            expected.push_back(x);
        EXPECT_EQ(dotColumns(image, 0, 40), expected) << Grabs::keep(image, "canvas-grid-density").toStdString();
        // Row 1 has to be empty: a dot is one pixel high, and the grid has no vertical lines.
        EXPECT_TRUE(dotColumns(image, 1, 40).empty());
        EXPECT_EQ(image.pixelColor(1, 1), Canvas);
    }
}

TEST(CanvasDrawing, NoGridWithoutSpacingScaleOrZoom)
{
    CanvasProperties canvas = canvasOf(400, 200);
    canvas.gridSpacing = 0;
    DrawingProject project(canvas, false);
    project.setActiveArea(QRectF(0, 0, 0, 0));
    project.record().handlePreferenceValueChange(3, true);
    EXPECT_TRUE(Grabs::regionIs(project.draw(DrawnLayer::Background, QRectF(0, 0, 400, 200), QSize(100, 50)),
                                QRect(0, 0, 100, 50), Canvas, QStringLiteral("canvas-grid-spacing-0")));

    // Asked directly, a scale or zoom of 0 or one that is not a number draws nothing and returns.
    project.record().gridSpacing = 10;
    struct Case
    {
        double pixelScale;
        double zoom;
    };
    // A zero distance stays zero however often it is doubled, and an infinite or undefined one
    // gives no usable position. The test must come back from each of these and find the image
    // untouched.
    for (const Case &c : {Case{0, 1}, Case{std::nan(""), 1}, Case{1, 0}, Case{INFINITY, 1}}) {
        SCOPED_TRACE(testing::Message() << c.pixelScale << " " << c.zoom);
        project.record().pixelScale = c.pixelScale;
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Unpainted);
        QPainter painter(&image);
        painter.setWorldTransform(QTransform::fromScale(c.zoom, c.zoom));
        // Called without the background, so the whole image has to keep its magenta; one stray dot
        // would show.
        project.record().drawGrid(painter, QRectF(0, 0, 100, 50));
        painter.end();
        EXPECT_TRUE(Grabs::regionIs(image, image.rect(), Unpainted, QStringLiteral("canvas-grid-no-scale")));
    }
}

TEST(CanvasDrawing, GridInTheEditAndHeatMapModesOnly)
{
    CanvasProperties canvas = canvasOf(200, 100);
    canvas.gridSpacing = 10;
    DrawingProject project(canvas, false);
    project.record().handlePreferenceValueChange(3, true);
    // Modes 0, 1 and 5 show dots. The part drawn, (0, 0) to (40, 20), lies outside the active
    // area, so the area needn't be emptied here. Row 10 is read because a spacing of 10 puts a
    // line of dots there.
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        project.record().setDisplayMode(mode);
        const std::vector<int> dots =
            mode == 0 || mode == 1 || mode == 5 ? std::vector<int>{0, 10, 20, 30} : std::vector<int>();
        const QImage image = project.draw(DrawnLayer::Background, QRectF(0, 0, 40, 20), QSize(40, 20));
        EXPECT_EQ(dotColumns(image, 10, 40), dots)
            << Grabs::keep(image, QStringLiteral("canvas-grid-mode%1").arg(mode)).toStdString();
    }
    project.record().setDisplayMode(0);
    project.record().handlePreferenceValueChange(3, false);
    EXPECT_TRUE(dotColumns(project.draw(DrawnLayer::Background, QRectF(0, 0, 40, 20), QSize(40, 20)), 10, 40).empty());
}

namespace {

bool painted(const QImage &image, const QPointF &scenePoint)
{
    return image.pixelColor(pixelOf(scenePoint)) != Unpainted;
}

} // namespace

// The default area has its edges at y 25 and 75 and at x 50 and 150, and one point on each is
// probed. The centre must stay unpainted, as the guides are lines without a fill.
TEST(CanvasDrawing, GuidesOfTheActiveAreaAndOfItsEdit)
{
    DrawingProject project;
    const QImage idle = project.drawWhole(DrawnLayer::Foreground);
    for (const QPointF &edge : {QPointF(100, 25), QPointF(100, 75), QPointF(50, 50), QPointF(150, 50)})
        EXPECT_TRUE(painted(idle, edge)) << Grabs::keep(idle, "canvas-guides-idle").toStdString();
    EXPECT_FALSE(painted(idle, QPointF(100, 50)));

    // Only edges crossing the exposed rectangle are drawn, each over its whole length.
    const QImage top =
        project.draw(DrawnLayer::Foreground, QRectF(-20, -20, 240, 140), QSize(240, 140), QRectF(60, 0, 20, 30));
    // The exposed part is x 60 to 80, y 0 to 30, which meets the top edge alone. The point (140,
    // 25) is outside it and still painted, because the edge is drawn whole.
    EXPECT_TRUE(painted(top, QPointF(140, 25))) << Grabs::keep(top, "canvas-guides-top").toStdString();
    EXPECT_FALSE(painted(top, QPointF(100, 75)));
    EXPECT_FALSE(painted(top, QPointF(50, 50)));

    // While the area is edited, the edited rectangle in plain black and white.
    project.record().editedActiveArea = QRectF(20, 10, 60, 40);
    project.record().setState(CanvasScenePrivate::EditingActiveArea);
    const QImage edited = project.drawWhole(DrawnLayer::Foreground);
    // (120, 25) is on the ordinary area's top edge but not on the edited rectangle, which spans
    // (20, 10) to (80, 50). The ordinary guides must give way while editing.
    EXPECT_FALSE(painted(edited, QPointF(120, 25))) << Grabs::keep(edited, "canvas-guides-edit").toStdString();
    int white = 0;
    int black = 0;
    for (int x = 25; x <= 75; ++x) {
        const QColor colour = edited.pixelColor(pixelOf(QPointF(x, 10)));
        white += colour == QColor(Qt::white);
        black += colour == QColor(Qt::black);
    }
    // The 51 pixels from x 25 to 75 on the top edge are all either black or white, and both occur:
    // alternating dashes without gaps, visible on light and dark ground alike.
    EXPECT_EQ(white + black, 51);
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);

    project.record().setState(CanvasScenePrivate::MirelMode);
    EXPECT_TRUE(Grabs::regionIs(project.drawWhole(DrawnLayer::Foreground), QRect(0, 0, 240, 140), Unpainted,
                                QStringLiteral("canvas-guides-mirel")));
    // Back to idle, so that the missing guides in the next check come from the empty area and not
    // from the state.
    project.record().setState(CanvasScenePrivate::Idle);

    // An empty active area (an unknown input) has no guides, not even a dot at its corner.
    project.setActiveArea(QRectF(0, 0, 0, 0));
    EXPECT_TRUE(Grabs::regionIs(project.drawWhole(DrawnLayer::Foreground), QRect(0, 0, 240, 140), Unpainted,
                                QStringLiteral("canvas-guides-empty")));
}

TEST(CanvasDrawing, RubberBandsByState)
{
    using State = CanvasScenePrivate::State;
    struct Case
    {
        State state;
        QRectF band;
        std::optional<QColor> edge;
    };
    // Lies at y 80 to 95, below the active area's bottom edge at 75, so no guide can touch the
    // probes.
    const QRectF band(5, 80, 40, 15);
    const Case cases[] = {
        {State::SelectingRect, band, QColor(49, 106, 197)},
        {State::ZoomingRect, band, QColor(Qt::black)},
        {State::MirelMode, band, QColor(49, 106, 197)},
        {State::MirelMode, QRectF(5, 80, 0, 15), std::nullopt},
        {State::Idle, band, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        DrawingProject project;
        project.record().rubberBand = c.band;
        project.record().setState(c.state);
        const QImage image = project.drawWhole(DrawnLayer::Foreground);
        // A case without an edge colour expects magenta at the edges too. That covers a band of
        // zero width and a band left over in the idle state.
        const QColor expected = c.edge.value_or(Unpainted);
        EXPECT_TRUE(Grabs::pixelIs(image, pixelOf(QPointF(25, 80)), expected, QStringLiteral("canvas-band-top")));
        EXPECT_TRUE(Grabs::pixelIs(image, pixelOf(QPointF(5, 88)), expected, QStringLiteral("canvas-band-left")));
        EXPECT_TRUE(Grabs::pixelIs(image, pixelOf(QPointF(25, 88)), Unpainted, QStringLiteral("canvas-band-inside")));
        project.record().setState(State::Idle);
    }
}

TEST(CanvasDrawing, LinksShownInTheEditModesAndWhileEditingTheTopology)
{
    using State = CanvasScenePrivate::State;
    struct Case
    {
        int mode;
        bool topologyVisible;
        State state;
        bool shown;
    };
    const Case cases[] = {
        {0, true, State::Idle, true},
        {1, true, State::Idle, true},
        {0, false, State::Idle, false},
        {3, true, State::Idle, false},
        {3, true, State::EditingTopology, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.topologyVisible << " " << int(c.state));
        DrawingProject project;
        // The link runs along y 90, clear of the active area's guides, so paint at (70, 90) can
        // come from the link alone.
        project.record().links.setLink(0, 0, 1, QPointF(20, 90), QPointF(120, 90), QPointF(20, 90), QPointF(120, 90));
        project.record().setDisplayMode(c.mode);
        project.record().setTopologyVisible(c.topologyVisible);
        project.record().setState(c.state);
        const QImage image = project.drawWhole(DrawnLayer::Foreground);
        EXPECT_EQ(painted(image, QPointF(70, 90)), c.shown) << Grabs::keep(image, "canvas-links").toStdString();
        project.record().setState(State::Idle);
    }
}

// Compares the exact rectangles requested, so a repaint that is too large fails as well as a
// missing one.
TEST(CanvasDrawing, RepaintsWhatChanged)
{
    DrawingProject project;
    project.repainted();
    // The ghost link: its new place and the one before, each grown by 1.
    project.record().repaintGhostLink(QLineF(30, 20, 10, 10));
    // The line's bounds are (10, 10) to (30, 20), and growing them by 1 gives (9, 9, 22, 12). The
    // second link grows to (39, 39) to (51, 61); joined with the first it is (9, 9, 42, 52), which
    // also wipes the old line.
    EXPECT_EQ(project.repainted(), QList<QRectF>{QRectF(9, 9, 22, 12)});
    project.record().repaintGhostLink(QLineF(40, 60, 50, 40));
    EXPECT_EQ(project.repainted(), QList<QRectF>{QRectF(9, 9, 42, 52)});

    // The eye dropper's new frame repaints the scene, the association tool's links its foreground.
    VideoFrameEyeDropper dropper(nullptr, nullptr, nullptr);
    AssociationTool association(nullptr, nullptr, nullptr, AssociationEvents());
    project.scene->attachOverlayTools(&dropper, &association);
    emit dropper.videoFrameChanged();
    EXPECT_EQ(project.repainted(), QList<QRectF>{project.scene->sceneRect()});
    emit association.topologyChanged();
    EXPECT_EQ(project.repainted(), QList<QRectF>{project.scene->sceneRect()});
    // Detaching must break the connections: the signal sent afterwards causes no repaint. It also
    // comes before the two local tools go out of scope, which happens while the scene still
    // exists.
    project.scene->attachOverlayTools(nullptr, nullptr);
    emit dropper.videoFrameChanged();
    EXPECT_TRUE(project.repainted().isEmpty());

    // The topology tool's area, a null one meaning the whole scene.
    project.record().invalidateSceneRect(QRectF(1, 2, 3, 4));
    EXPECT_EQ(project.repainted(), QList<QRectF>{QRectF(1, 2, 3, 4)});
    project.record().invalidateSceneRect(QRectF());
    EXPECT_EQ(project.repainted(), QList<QRectF>{project.scene->sceneRect()});
}

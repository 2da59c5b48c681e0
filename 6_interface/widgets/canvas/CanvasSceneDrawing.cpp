// What the canvas paints besides its items: the background layer (outside the canvas, the canvas,
// the active area, the background picture, the dot grid and the video of the video display modes)
// and the foreground layer (the active area's guides, links, tool overlays, rubber bands and the
// rotation handle), with what makes them repaint.

#include "widgets/canvas/CanvasScene.h"

#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/canvas/CanvasScenePrivate.h"
#include "widgets/canvas/EditTopologyTool.h"

#include "appengine/tools/ArrayTool.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "zentavo_objects/VideoModeState.h"

#include <QGraphicsScene>
#include <QLineF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QVector>

#include <cmath>

namespace {

// On platforms with this feature the canvas keeps showing the video while the output is frozen.
constexpr quint64 drawingFrozenVideoShownFeature = 0x8000;

const QColor drawingOutsideColour(18, 18, 18);
const QColor drawingCanvasColour(64, 64, 64);
const QColor drawingActiveAreaColour(180, 180, 180);
// Alpha 192 of 255 is about 75% opaque, so roughly a quarter of the video still shows through
// where mode 3 lays this over it.
const QColor drawingVeilColour(180, 180, 180, 192);

QPen drawingPen(const QColor &colour, qreal width, Qt::PenStyle style, Qt::PenJoinStyle join)
{
    // A cosmetic pen keeps its width in device pixels at any zoom, so a width of 3 stays 3 pixels
    // wide however the view is scaled.
    QPen pen(QBrush(colour), width, style, Qt::SquareCap, join);
    pen.setCosmetic(true);
    return pen;
}

QPainterPath drawingRectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// False for null, zero-sized and unnormalized rectangles alike, so callers can skip them with one
// test.
bool drawingPositive(const QRectF &rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

} // namespace

// Takes the bounds out of what is left to paint, except for the part given as inside, which stays.
// An empty inside removes the whole of the bounds. Bounds without a positive size are ignored.
void CanvasScenePrivate::UnpaintedArea::remove(const QRectF &bounds, const QPainterPath &inside)
{
    if (!drawingPositive(bounds))
        return;
    m_removed.push_back({bounds, inside});
    // The area counts as empty only when one removal covers the whole exposed rectangle. Several
    // that cover it together do not set the flag; the clip then simply lets nothing through.
    if (inside.isEmpty() && bounds.contains(m_exposed))
        m_empty = true;
}

void CanvasScenePrivate::UnpaintedArea::clip(QPainter &painter) const
{
    // Setting the rectangle replaces the previous clip and turns clipping on, so this may be
    // called again after more removals. Each removal below then narrows the clip further.
    painter.setClipRect(m_exposed);
    for (const Removed &removed : m_removed) {
        // The exposed rectangle less the removed area: what lies outside its bounds (an even-odd
        // ring) and the part of the bounds that stays.
        QPainterPath outside = removed.inside;
        // With even-odd filling, a point outside the bounds lies in one shape and is kept, a point
        // within the bounds lies in two and is cut, and a point also in the inside path lies in
        // three and is kept. With 0 to 100 exposed and 20 to 60 removed, 10 stays and 30 goes. The
        // inside path must therefore lie within its bounds.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(m_exposed.united(removed.bounds).adjusted(-1, -1, 1, 1));
        outside.addRect(removed.bounds);
        painter.setClipPath(outside, Qt::IntersectClip);
    }
}

void CanvasScenePrivate::createDrawingResources()
{
    selectRectPen = drawingPen(QColor(49, 106, 197), 1, Qt::SolidLine, Qt::BevelJoin);
    selectRectBrush = QBrush(QColor(49, 106, 197, 70));
    zoomRectPen = drawingPen(Qt::black, 1, Qt::SolidLine, Qt::BevelJoin);
    zoomRectBrush = QBrush(QColor(0, 0, 0, 32));
    guidePen = drawingPen(QColor(255, 255, 255, 128), 3, Qt::SolidLine, Qt::MiterJoin);
    guideDotPen = drawingPen(QColor(0, 0, 0, 128), 3, Qt::DotLine, Qt::MiterJoin);
    editGuidePen = drawingPen(Qt::white, 3, Qt::SolidLine, Qt::MiterJoin);
    editGuideDotPen = drawingPen(Qt::black, 3, Qt::DotLine, Qt::MiterJoin);
    ghostLinkPen = drawingPen(QColor(0, 0, 0, 128), 1, Qt::DashLine, Qt::BevelJoin);
    // The colour is left invalid here because drawGrid sets the current grid colour on a copy of
    // this pen.
    gridPen = drawingPen(QColor(), 1, Qt::SolidLine, Qt::BevelJoin);
}

QRectF CanvasScenePrivate::activeAreaGeometry() const
{
    return activeArea ? activeArea->activeSceneRect() : activeAreaRect;
}

QPointF CanvasScenePrivate::videoOrigin() const
{
    return activeArea ? activeArea->pipelineSceneRect().topLeft() : QPointF();
}

// Returns the rectangle around the visible fixtures and, as a path, the part of it that no fixture
// covers. Passed to UnpaintedArea::remove, the pair takes out exactly the fixtures. Without
// fixtures the bounds are empty, so that call removes nothing.
const CanvasScenePrivate::OutsideFixtures &CanvasScenePrivate::outsideFixtures()
{
    const CanvasGeometryCache &cache = CanvasGeometryCache::instance();
    const QPainterPath &fixtures = cache.visibleFixturesPath();
    OutsideFixtures &shape = outsideFixturesCache;
    if (shape.valid && shape.generation == cache.visiblePathGeneration())
        return shape;
    // The one path operation on the fixtures' outlines: made again only when they changed.
    shape.valid = true;
    shape.generation = cache.visiblePathGeneration();
    if (fixtures.isEmpty()) {
        shape.bounds = QRectF();
        shape.path = QPainterPath();
    } else {
        // The margin of 1 keeps the fixtures' outermost edges off the rectangle's edge: one
        // fixture from 10 to 30 gives bounds from 9 to 31.
        shape.bounds = fixtures.boundingRect().adjusted(-1, -1, 1, 1);
        shape.path = drawingRectPath(shape.bounds).subtracted(fixtures);
    }
    return shape;
}

void CanvasScenePrivate::drawBackground(QPainter &painter, const QRectF &exposed)
{
    painter.save();
    UnpaintedArea unpainted(exposed);
    // This must run first: it paints the video of the display mode and takes the painted parts out
    // of the unpainted area, so that the clip below keeps the normal background from covering
    // them.
    drawDisplayModeBackground(painter, unpainted);
    if (!unpainted.isEmpty()) {
        unpainted.clip(painter);
        if (canvasRect.intersects(exposed)) {
            const QRectF canvas = canvasRect.intersected(exposed);
            const QRectF active = activeAreaRect.intersected(canvas);
            if (drawingPositive(active))
                painter.fillRect(active, drawingActiveAreaColour);
            // Filled after the active area's rectangle, so wherever activeAreaPath is smaller than
            // that rectangle, the canvas colour covers the excess.
            const QPainterPath outsideActive = drawingRectPath(canvas).subtracted(activeAreaPath);
            if (!outsideActive.isEmpty())
                painter.fillPath(outsideActive, drawingCanvasColour);
            if (backgroundVisible && !backgroundPixmap.isNull()) {
                // A QRect built from two corners includes its bottom right pixel, hence the -1: 0
                // to 100 exposed gives a right edge of 99 and a width of 100.
                const QRect whole(QPoint(qRound(exposed.left()), qRound(exposed.top())),
                                  QPoint(qRound(exposed.right()) - 1, qRound(exposed.bottom()) - 1));
                if (backgroundRect.intersects(whole))
                    painter.drawPixmap(QRectF(backgroundRect), backgroundPixmap, QRectF(backgroundPixmap.rect()));
            }
            if (displayMode == 0 || displayMode == 1 || displayMode == 5)
                drawGrid(painter, canvas);
            // The canvas is finished, so it is taken out before the outside colour is filled over
            // the whole exposed rectangle. Without the new clip that fill would wipe out
            // everything painted above. When the canvas covers all that is exposed, the fill is
            // skipped.
            unpainted.removeRect(canvasRect);
            if (!unpainted.isEmpty())
                unpainted.clip(painter);
        }
        if (!unpainted.isEmpty())
            painter.fillRect(exposed, drawingOutsideColour);
    }
    painter.restore();
}

// Paints what modes 2, 3, 4 and 7 show instead of the normal background and removes it from the
// unpainted area. The other modes leave that area whole, so drawBackground paints all of it.
void CanvasScenePrivate::drawDisplayModeBackground(QPainter &painter, UnpaintedArea &unpainted)
{
    const QRectF active = activeAreaRect;
    // The frame clipped to the area; black where there is no frame or the frame does not reach.
    const auto drawVideo = [&](const QPainterPath &area) {
        painter.setClipPath(area);
        if (videoFrame.isNull()) {
            painter.fillPath(area, Qt::black);
        } else {
            // The frame is placed at one scene unit per pixel and not stretched to the area. A
            // 1280 by 720 frame at the corner of a 1920 by 1080 area leaves 640 on the right and
            // 360 at the bottom to be filled black.
            const QRectF frame(videoOrigin(), QSizeF(videoFrame.size()));
            const QPainterPath uncovered = drawingRectPath(area.boundingRect()).subtracted(drawingRectPath(frame));
            if (!uncovered.isEmpty())
                painter.fillPath(uncovered, Qt::black);
            painter.drawImage(frame.topLeft(), videoFrame);
        }
        painter.setClipping(false);
    };
    switch (displayMode) {
    case 2:
        if (videoBlanked)
            painter.fillPath(activeAreaPath, Qt::black);
        else
            drawVideo(activeAreaPath);
        unpainted.removeRect(active);
        break;
    case 3: {
        if (videoBlanked)
            painter.fillPath(activeAreaPath, Qt::black);
        else
            drawVideo(activeAreaPath);
        // The active area outside the visible fixtures is veiled.
        const OutsideFixtures &outside = outsideFixtures();
        // Starts from the active area and takes the fixtures out, so the veil falls on the gaps
        // between and around them while the video inside them keeps its full strength.
        UnpaintedArea veiled(active);
        veiled.remove(outside.bounds, outside.path);
        veiled.clip(painter);
        painter.fillRect(active, drawingVeilColour);
        painter.setClipping(false);
        unpainted.removeRect(active);
        unpainted.remove(outside.bounds, outside.path);
        break;
    }
    case 4: {
        // Blanked, the black outside the fixtures is painted over again by the normal background.
        if (videoBlanked)
            painter.fillPath(activeAreaPath, Qt::black);
        else
            drawVideo(CanvasGeometryCache::instance().visibleFixturesPath());
        const OutsideFixtures &outside = outsideFixtures();
        // The fixtures keep their video, and everything around them stays unpainted for
        // drawBackground to fill with the normal background.
        unpainted.remove(outside.bounds, outside.path);
        break;
    }
    case 7:
        // Until the eye dropper has a frame nothing is removed here, so the normal background
        // shows in its place.
        if (eyeDropper && !eyeDropper->framePixmap().isNull()) {
            painter.drawPixmap(videoOrigin(), eyeDropper->framePixmap());
            unpainted.removeRect(active);
        }
        break;
    default:
        break;
    }
}

void CanvasScenePrivate::drawGrid(QPainter &painter, const QRectF &rect) const
{
    if (!showGrid)
        return;
    const double s = pixelScale;
    const double g = gridSpacing;
    const double v = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform());
    // A spacing, scale or zoom of 0 (or one that is not a number) has no dots to space out.
    if (!(s > 0 && g > 0 && v > 0) || !std::isfinite(s * v * g))
        return;
    // Doubles the spacing until neighbouring dots are at least 5 screen pixels apart. With a scale
    // of 1, a spacing of 1 and a zoom of 0.5 the distance goes 0.5, 1, 2, 4, 8, so e ends at 16.
    // Doubling means the dots of a coarser grid are also dots of the finer one.
    double e = 1;
    while (s * v * g * e < 5)
        e *= 2;
    const double step = g * e;
    const double cell = s * step;
    // Dots are counted from the scene's origin, not from the rectangle, so partial repaints put
    // them in the same places. With a cell of 10 and a rectangle from 25 to 47 the indices run
    // from 2 to 4, giving dots at 20, 30 and 40; the one at 20 lies just outside.
    const double firstX = std::floor(rect.left() / cell);
    const double lastX = std::floor(rect.right() / cell);
    const double firstY = std::floor(rect.top() / cell);
    const double lastY = std::floor(rect.bottom() / cell);
    const double columns = lastX - firstX + 1;
    const double rows = lastY - firstY + 1;
    // The dots are at least 5 screen pixels apart, so any real device holds far fewer.
    if (!(columns > 0 && rows > 0) || columns * rows > 16e6)
        return;
    QVector<QPointF> dots;
    dots.reserve(int(columns * rows));
    for (double row = 0; row < rows; ++row) {
        const double y = (firstY + row) * step * s;
        for (double column = 0; column < columns; ++column)
            dots.append(QPointF((firstX + column) * step * s, y));
    }
    QPen pen = gridPen;
    pen.setColor(gridColour);
    painter.setPen(pen);
    painter.drawPoints(dots.constData(), dots.size());
}

void CanvasScenePrivate::drawForeground(QPainter &painter, const QRectF &exposed)
{
    painter.save();
    if (state != MirelMode)
        drawActiveAreaGuides(painter, exposed);
    drawOverlays(painter, exposed);
    // The overlays and tools painted before may have left a brush set, which would fill the rubber
    // band rectangles.
    painter.setBrush(Qt::NoBrush);
    // One branch at most is painted: a selection or zoom rectangle comes before the array tool,
    // and the array tool before the rubber band of MirelMode.
    if (state == SelectingRect) {
        painter.setPen(selectRectPen);
        painter.drawRect(rubberBand);
    } else if (state == ZoomingRect) {
        painter.setPen(zoomRectPen);
        painter.drawRect(rubberBand);
    } else if (fixturePainter && fixturePainter->arrayTool()) {
        fixturePainter->arrayTool()->paint(painter);
    } else if (state == MirelMode && drawingPositive(rubberBand)) {
        painter.setPen(selectRectPen);
        painter.drawRect(rubberBand);
    }
    if (rotateTool.isVisible())
        rotateTool.paint(painter);
    painter.restore();
}

void CanvasScenePrivate::drawActiveAreaGuides(QPainter &painter, const QRectF &exposed) const
{
    const bool editing = state == EditingActiveArea;
    // While the area is being edited the guides follow the edited rectangle instead of the current
    // geometry.
    const QRectF r = editing ? editedActiveArea : activeAreaGeometry();
    // An empty area (an unknown input) has no edges: its zero-length lines would leave a dot.
    if (!drawingPositive(r))
        return;
    // Each edge is tested only along the axis it is fixed on, with both ends included: for 0 to
    // 100 exposed, a top edge at y = 100 is drawn, even if it lies off to one side.
    const auto within = [](double value, double from, double length) {
        return value >= from && value <= from + length;
    };
    QVector<QLineF> lines;
    if (within(r.top(), exposed.top(), exposed.height()))
        lines.append(QLineF(r.left(), r.top(), r.right(), r.top()));
    if (within(r.bottom(), exposed.top(), exposed.height()))
        lines.append(QLineF(r.left(), r.bottom(), r.right(), r.bottom()));
    if (within(r.left(), exposed.left(), exposed.width()))
        lines.append(QLineF(r.left(), r.top(), r.left(), r.bottom()));
    if (within(r.right(), exposed.left(), exposed.width()))
        lines.append(QLineF(r.right(), r.top(), r.right(), r.bottom()));
    if (lines.isEmpty())
        return;
    // A dotted black line over a white one stays visible on any background.
    painter.setPen(editing ? editGuidePen : guidePen);
    painter.drawLines(lines);
    painter.setPen(editing ? editGuideDotPen : guideDotPen);
    painter.drawLines(lines);
}

// Later overlays cover earlier ones: links, ghost link, association links, then the topology tool.
// Links show in modes 0 and 1 when the topology is visible, but in any mode while the topology is
// being edited.
void CanvasScenePrivate::drawOverlays(QPainter &painter, const QRectF &exposed) const
{
    if (!links.empty() && ((displayMode < 2 && topologyVisible) || state == EditingTopology))
        links.paint(painter, exposed);
    if (fixturePainter && fixturePainter->isGhostLinkVisible()) {
        painter.setPen(ghostLinkPen);
        painter.drawLine(QLineF(fixturePainter->ghostLinkStart(), fixturePainter->ghostLinkEnd()));
    }
    if (associationTool)
        associationTool->paintLinks(painter, exposed);
    if (state == EditingTopology && topologyTool)
        topologyTool->paint(painter, exposed);
}

// A null state counts as neither frozen nor blacked out, so it lifts the blanking.
void CanvasScenePrivate::updateVideoBlanking(const VideoModeState *videoState)
{
    videoFrozen = videoState && videoState->freeze;
    videoBlackout = videoState && videoState->blackout;
    applyVideoBlanking();
}

void CanvasScenePrivate::setPlatformFeatures(quint64 features)
{
    platformFeatures = features;
    applyVideoBlanking();
}

// Called whenever the video state or the platform features change, so the two may arrive in either
// order. A blackout blanks in any case; a freeze blanks only if the platform lacks the feature
// bit: frozen with 0x8000 set keeps the video, frozen with 0 does not.
void CanvasScenePrivate::applyVideoBlanking()
{
    const bool blanked = videoBlackout || ((platformFeatures & drawingFrozenVideoShownFeature) == 0 && videoFrozen);
    if (blanked == videoBlanked)
        return;
    // Stored in every display mode, though only modes above 1 repaint, so a later switch to a
    // video mode finds the right value.
    videoBlanked = blanked;
    if (displayMode > 1)
        scene->invalidate(activeAreaGeometry(), QGraphicsScene::BackgroundLayer);
}

void CanvasScenePrivate::setVideoFrame(const QImage &frame)
{
    // Only modes 2 to 4 draw videoFrame, so frames for other modes are dropped without the cost of
    // a copy.
    if (displayMode < 2 || displayMode > 4)
        return;
    // A deep copy: the caller may only lend the pixels.
    videoFrame = frame.copy();
    scene->invalidate(activeAreaGeometry(), QGraphicsScene::AllLayers);
}

// Either tool may be null, which leaves that one detached. The old connections are cut first, so a
// replaced tool no longer causes repaints and attaching the same tool again does not connect it
// twice.
void CanvasScenePrivate::attachOverlayTools(VideoFrameEyeDropper *dropper, AssociationTool *association)
{
    if (eyeDropper)
        disconnect(eyeDropper, nullptr, this, nullptr);
    if (associationTool)
        disconnect(associationTool, nullptr, this, nullptr);
    eyeDropper = dropper;
    associationTool = association;
    // A new frame repaints every layer of the whole scene, while the association's links lie in
    // the foreground and need only that layer.
    if (dropper)
        connect(dropper, &VideoFrameEyeDropper::videoFrameChanged, this,
                [this] { scene->invalidate(scene->sceneRect(), QGraphicsScene::AllLayers); });
    if (association)
        connect(association, &AssociationTool::topologyChanged, this,
                [this] { scene->invalidate(scene->sceneRect(), QGraphicsScene::ForegroundLayer); });
}

void CanvasScenePrivate::invalidateGhostLink()
{
    if (fixturePainter)
        repaintGhostLink(QLineF(fixturePainter->ghostLinkStart(), fixturePainter->ghostLinkEnd()));
}

void CanvasScenePrivate::repaintGhostLink(const QLineF &line)
{
    // The ends may come in any order, hence the normalizing. The margin gives a horizontal or
    // vertical line an area: from (0, 0) to (10, 0) it becomes -1 to 11 by -1 to 1.
    const QRectF area = QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1);
    // The previous rectangle is included so that the line is erased where it was as well as drawn
    // where it is now.
    scene->invalidate(area.united(ghostLinkRect), QGraphicsScene::AllLayers);
    ghostLinkRect = area;
}

void CanvasScenePrivate::invalidateSceneRect(const QRectF &rect)
{
    // A null rectangle stands for the whole scene.
    scene->invalidate(rect.isNull() ? scene->sceneRect() : rect, QGraphicsScene::AllLayers);
}

void CanvasScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    d->drawBackground(*painter, rect);
}

void CanvasScene::drawForeground(QPainter *painter, const QRectF &rect)
{
    d->drawForeground(*painter, rect);
}

void CanvasScene::setVideoFrame(const QImage &frame)
{
    d->setVideoFrame(frame);
}

void CanvasScene::handleVideoModeStateChange(const Archive::ObjectChangeSignal &change)
{
    // The state after the change is what counts; updateVideoBlanking accepts a null pointer here.
    d->updateVideoBlanking(change.newObject.as<VideoModeState>());
}

void CanvasScene::attachOverlayTools(VideoFrameEyeDropper *dropper, AssociationTool *association)
{
    d->attachOverlayTools(dropper, association);
}

/*
 * Paints a miniature of the canvas wholly in drawBackground, from rectangles and paths that the
 * setters and change handlers keep up to date. reload takes the canvas properties from the archive
 * and starts following the active area; unload undoes that and resets the stored scale and size so
 * that the next project is applied afresh. In between, a change either stores new geometry and
 * invalidates the region it touches, or, for fixtures, layers and presets, invalidates the whole
 * scene. The fixture outlines are not stored here but fetched from the shared CanvasGeometryCache
 * at paint time.
 */
#include "widgets/canvas/CanvasNavigatorScene.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "archive/Archive.h"
#include "archive/ObjectChangeSignal.h"
#include "widgets/canvas/CanvasGeometryCache.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QLineF>
#include <QPainter>

#include <vector>

namespace {

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// A cosmetic pen keeps its width in device pixels whatever the view's scale, so the outlines stay
// 1 or 2 pixels wide even when a large canvas is shrunk to a small overview.
QPen outlinePen(const QColor &colour, qreal width, Qt::PenStyle style, Qt::PenJoinStyle join)
{
    QPen pen(QBrush(colour), width, style, Qt::SquareCap, join);
    pen.setCosmetic(true);
    return pen;
}

// Clips to the exposed rectangle minus the path, replacing any clip.
void clipOutside(QPainter *painter, const QRectF &exposed, const QPainterPath &path)
{
    // An empty path cuts nothing out, so everything exposed is then open to painting.
    painter->setClipPath(rectPath(exposed).subtracted(path), Qt::ReplaceClip);
}

} // namespace

CanvasNavigatorScene::CanvasNavigatorScene(CanvasActiveArea *activeArea, QObject *parent)
    : QGraphicsScene(parent),
      m_activeArea(activeArea),
      m_fixtureBrush(Qt::black, Qt::SolidPattern),
      m_edgePen(outlinePen(QColor(255, 255, 255, 128), 2, Qt::SolidLine, Qt::MiterJoin)),
      m_edgeDotPen(outlinePen(QColor(0, 0, 0, 128), 2, Qt::DotLine, Qt::MiterJoin)),
      m_visibleRectPen(outlinePen(QColor(255, 0, 0), 1, Qt::SolidLine, Qt::BevelJoin))
{ }

CanvasNavigatorScene::~CanvasNavigatorScene() = default;

void CanvasNavigatorScene::setCanvasProperties(const CanvasProperties &properties)
{
    // Both values are compared before anything is rebuilt. With interpolation, a pitch of 2.5 and
    // a resolution of 400 x 200 give a canvas rectangle of 1000 x 500; without it the rectangle
    // equals the resolution.
    const double scale = properties.interpolated ? properties.pixelPitch : 1.0;
    const QSize size = properties.capacity.resolution;
    if (scale == m_pixelScale && size == m_canvasSize)
        return;
    m_pixelScale = scale;
    m_canvasSize = size;
    m_canvasRect = QRectF(0, 0, size.width() * scale, size.height() * scale);
    m_canvasPath = rectPath(m_canvasRect);
    setSceneRect(m_canvasRect);
}

void CanvasNavigatorScene::onCanvasPropertiesChanged(const Archive::ObjectChangeSignal &signal)
{
    if (const auto *properties = signal.newObject.as<CanvasProperties>())
        setCanvasProperties(*properties);
}

void CanvasNavigatorScene::reload()
{
    if (const auto properties = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>())
        setCanvasProperties(*properties);
    if (!m_activeArea)
        return;
    m_activeAreaPath = rectPath(m_activeArea->activeSceneRect());
    // Dropping the earlier connection first keeps a second reload from handling each geometry
    // change twice.
    disconnect(m_activeAreaConnection);
    m_activeAreaConnection = connect(m_activeArea, &CanvasActiveArea::geometryChanged, this,
                                     &CanvasNavigatorScene::onActiveAreaGeometryChanged);
}

void CanvasNavigatorScene::unload()
{
    disconnect(m_activeAreaConnection);
    m_activeAreaConnection = QMetaObject::Connection();
    // No project values match a scale of 0 and a size of (-1, -1), so setCanvasProperties cannot
    // take its early return after an unload, even if the next canvas has the same size.
    m_pixelScale = 0;
    m_canvasSize = QSize(-1, -1);
}

void CanvasNavigatorScene::onFixturesChanged()
{
    invalidateAll();
}

void CanvasNavigatorScene::onLayersChanged()
{
    invalidateAll();
}

void CanvasNavigatorScene::onCurrentPresetChanged()
{
    invalidateAll();
}

void CanvasNavigatorScene::invalidateAll()
{
    invalidate(sceneRect(), QGraphicsScene::AllLayers);
}

void CanvasNavigatorScene::setVisibleRect(const QRectF &rect)
{
    if (qFuzzyCompare(rect.x(), m_visibleRect.x()) && qFuzzyCompare(rect.y(), m_visibleRect.y()) &&
        qFuzzyCompare(rect.width(), m_visibleRect.width()) && qFuzzyCompare(rect.height(), m_visibleRect.height()))
        return;
    // The old frame is part of the invalidated region so that it gets erased. Clipping example: on
    // a canvas of 100 x 100, the rectangle (-10, 0, 50, 50) is stored as (0, 0, 40, 50).
    const QRectF old = m_visibleRect;
    m_visibleRect = rect & m_canvasRect;
    invalidate(old | m_visibleRect, QGraphicsScene::AllLayers);
}

void CanvasNavigatorScene::onActiveAreaGeometryChanged(const QRectF &oldRect, const QRectF &newRect)
{
    m_activeAreaPath = rectPath(newRect);
    invalidate(oldRect | newRect, QGraphicsScene::AllLayers);
}

void CanvasNavigatorScene::drawBackground(QPainter *painter, const QRectF &exposed)
{
    // The painting order decides what covers what: surroundings, canvas, darkening, fixtures,
    // active area edges and last the red frame. Each clip is switched off again before the next
    // step, which would otherwise be cut by it.
    clipOutside(painter, exposed, m_canvasPath);
    painter->fillRect(exposed, ZentavoStyle::colours().base);
    painter->setClipping(false);

    const QRectF visibleCanvas = m_canvasRect & exposed;
    if (visibleCanvas.width() > 0 && visibleCanvas.height() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(240, 240, 240));
        painter->drawRect(visibleCanvas);
        // Darkens the canvas outside the active area.
        clipOutside(painter, exposed, m_activeAreaPath);
        painter->setBrush(QColor(0, 0, 0, 64));
        painter->drawRect(visibleCanvas);
        painter->setClipping(false);
    }

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(CanvasGeometryCache::instance().visibleFixturesPath(), m_fixtureBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);

    const QRectF area = m_activeArea ? m_activeArea->activeSceneRect() : QRectF();
    if (area.width() > 0 && area.height() > 0) {
        // Each edge that crosses the exposed rectangle is drawn over its whole length.
        std::vector<QLineF> lines;
        const auto inVertical = [&](qreal y) { return y >= exposed.top() && y <= exposed.bottom(); };
        const auto inHorizontal = [&](qreal x) { return x >= exposed.left() && x <= exposed.right(); };
        if (inVertical(area.top()))
            lines.emplace_back(area.topLeft(), area.topRight());
        if (inVertical(area.bottom()))
            lines.emplace_back(area.bottomLeft(), area.bottomRight());
        if (inHorizontal(area.left()))
            lines.emplace_back(area.topLeft(), area.bottomLeft());
        if (inHorizontal(area.right()))
            lines.emplace_back(area.topRight(), area.bottomRight());
        if (!lines.empty()) {
            painter->setPen(m_edgePen);
            painter->drawLines(lines.data(), int(lines.size()));
            // Half-transparent black dots over the half-transparent white line keep the edge
            // visible on both light and dark ground.
            painter->setPen(m_edgeDotPen);
            painter->drawLines(lines.data(), int(lines.size()));
        }
    }

    painter->setPen(m_visibleRectPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_visibleRect);
}

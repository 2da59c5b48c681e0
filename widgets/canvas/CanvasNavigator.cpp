/*
 * Sizes and fills a miniature view of the canvas. The canvas size, the available size and the
 * project's resolution all lead to recomputeScaleLimits, which derives the two limits, clamps the
 * current scale again and tells the layout. The layout reads the new size from sizeHint and
 * heightForWidth, and the resize that follows ends in fitScene. One process-wide action, held
 * weakly, is kept in step with whether a scene is set.
 */
#include "widgets/canvas/CanvasNavigator.h"

#include "archive/Archive.h"
#include "widgets/canvas/CanvasNavigatorScene.h"
#include "zentavo_objects/CanvasProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QAction>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The QPointer turns null by itself when the action is destroyed, so toggleAction never returns a
// dangling pointer; nothing here owns the action.
QPointer<QAction> &toggleActionSlot()
{
    static QPointer<QAction> action;
    return action;
}

} // namespace

QAction *CanvasNavigator::toggleAction()
{
    return toggleActionSlot();
}

void CanvasNavigator::setToggleAction(QAction *action)
{
    toggleActionSlot() = action;
}

CanvasNavigatorView::CanvasNavigatorView(QWidget *parent) : QGraphicsView(parent)
{
    // Fixed in both directions makes the layout follow sizeHint, so a change of scale shows only
    // after updateGeometry.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view no longer saves and restores the painter around each item, so items must restore
    // any painter state they change.
    setOptimizationFlag(QGraphicsView::DontSavePainterState, true);
}

// The scene is not owned by the view. On removal the action is unchecked while the old scene is
// still set, so slots on its toggled signal still find it; the enabled state is read last, after
// the change.
void CanvasNavigatorView::setNavigatorScene(CanvasNavigatorScene *navigatorScene)
{
    QAction *action = CanvasNavigator::toggleAction();
    if (navigatorScene) {
        setScene(navigatorScene);
        fitScene();
    } else {
        if (QGraphicsScene *old = scene())
            disconnect(old, nullptr, this, nullptr);
        if (action)
            action->setChecked(false);
        setScene(nullptr);
    }
    if (action)
        action->setEnabled(scene() != nullptr);
}

void CanvasNavigatorView::showVisibleRect(const QRectF &rect)
{
    // The cast is valid only as long as scenes reach this view through setNavigatorScene and not
    // through a direct setScene.
    auto *navigatorScene = static_cast<CanvasNavigatorScene *>(scene());
    if (!navigatorScene)
        return;
    navigatorScene->setVisibleRect(rect);
    viewport()->update();
}

void CanvasNavigatorView::setMirrored(int displayMode)
{
    const bool mirrored = displayMode == 1;
    // The flip below is relative to the current transform, so repeating it for an unchanged state
    // would undo the mirroring.
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    setTransform(transform() * QTransform::fromScale(-1, 1));
}

void CanvasNavigatorView::setCanvasSize(const QSize &size)
{
    if (size == m_canvasSize)
        return;
    m_canvasSize = size;
    recomputeScaleLimits();
}

void CanvasNavigatorView::setAvailableSize(const QSize &size)
{
    if (size == m_availableSize)
        return;
    m_availableSize = size;
    recomputeScaleLimits();
}

void CanvasNavigatorView::updateFromProject()
{
    // The project always holds its canvas properties; without them the size stays as it was.
    if (const auto properties = Archive::getObject(canvasPropertiesRef).as<CanvasProperties>())
        m_canvasSize = properties->capacity.resolution;
    recomputeScaleLimits();
}

void CanvasNavigatorView::recomputeScaleLimits()
{
    const int width = m_canvasSize.width();
    const int height = m_canvasSize.height();
    // At the largest scale the shorter side is still at least twice the minimum side.
    m_maxScale = std::min(width, height) / (2 * minimumSide);
    // At the smallest scale no taller than the available height nor four times the smallest size.
    m_minScale = std::max(double(height) / m_availableSize.height(), m_maxScale * 0.25);
    // Clamps the old scale to the new limits. setScale returns early when the value stays the
    // same, so the layout is told separately below, as the hints also depend on the canvas size.
    setScale(m_scale);
    updateGeometry();
    update();
}

void CanvasNavigatorView::setScale(double value)
{
    double clamped = value < 0 ? m_maxScale : std::min(m_maxScale, value);
    // The lower limit is applied last and so wins if the available height is so small that it
    // exceeds the upper one.
    clamped = std::max(clamped, m_minScale);
    if (clamped == m_scale)
        return;
    m_scale = clamped;
    updateGeometry();
}

int CanvasNavigatorView::heightForWidth(int width) const
{
    // An empty canvas has no ratio.
    if (m_canvasSize.width() == 0 || m_canvasSize.height() == 0)
        return minimumSide;
    // Multiplies before dividing to keep the ratio in integers: width 192 on 1920 x 1080 gives
    // 108, while width 60 gives 33 and is raised to 48.
    return std::max(width * m_canvasSize.height() / m_canvasSize.width(), minimumSide);
}

int CanvasNavigatorView::widthForHeight(int height) const
{
    if (m_canvasSize.width() == 0 || m_canvasSize.height() == 0)
        return minimumSide;
    return height * m_canvasSize.width() / m_canvasSize.height();
}

QSize CanvasNavigatorView::sizeHint() const
{
    const int canvasWidth = m_canvasSize.width();
    const int canvasHeight = m_canvasSize.height();
    // A landscape or square canvas may take up to 60 per cent of the available width. With 1000
    // pixels available, 1920 at scale 10 asks for 192, and at scale 2.75 for 698, which is cut to
    // 600.
    const double limit = canvasHeight <= canvasWidth ? 0.6 * m_availableSize.width() : canvasHeight / m_minScale;
    // A scale of 0 (an empty canvas) leaves only the limit.
    const double w = m_scale > 0 ? std::min(limit, canvasWidth / m_scale) : limit;
    const int width = std::isfinite(w) && w > minimumSide ? int(std::floor(w)) : minimumSide;
    return QSize(width, heightForWidth(width));
}

QSize CanvasNavigatorView::minimumSizeHint() const
{
    // The shorter side gets the minimum and the other follows the ratio: 1920 x 1080 gives 85 x
    // 48.
    if (m_canvasSize.width() > m_canvasSize.height())
        return QSize(widthForHeight(minimumSide), minimumSide);
    return QSize(minimumSide, heightForWidth(minimumSide));
}

void CanvasNavigatorView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    fitScene();
}

void CanvasNavigatorView::fitScene()
{
    // Ignoring the aspect ratio fills the view completely, hiding the small rounding differences
    // of the integer size. The fit rescales by positive factors, so a mirrored view stays
    // mirrored.
    if (scene())
        fitInView(scene()->sceneRect(), Qt::IgnoreAspectRatio);
}

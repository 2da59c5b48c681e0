/*
 * Lays a half-transparent grey sheet with a faint symbol over another widget and keeps it in place
 * by watching that widget's events. Moves, resizes and new margins start a timer that runs
 * relayout, which takes its rectangle from geometryHint; a new parent of the target goes through
 * reattach. Whether the sheet shows follows from the stacking state the base class works out,
 * passed through stackingStateChanged to setVisible, which declines to show it while the target is
 * not visible. Painting goes from paintEvent to paintOverlay, which fills the shape and then draws
 * the symbol.
 */
#include "property_widgets/StackingOverlayWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The symbol: a solid downward triangle with a V-shaped band below it, a transparent gap between.
QPixmap buildSymbol(double width, double height)
{
    // The key holds the width alone because drawSymbol derives the height from it; a second ratio
    // of height to width would need a key of its own.
    const QString key = StackingOverlayWidget::symbolCacheKey(width);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImage image(int(std::ceil(width)), int(std::ceil(height)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(192, 192, 192));
    const auto triangle = [&](QPainter::CompositionMode mode, double y) {
        painter.setCompositionMode(mode);
        painter.drawPolygon(QPolygonF({QPointF(0, y), QPointF(width / 2, width / 2 + y), QPointF(width, y)}));
    };
    // The order makes the gap. At width 240 and height 180 the first triangle spans y 60 to 180,
    // the second erases 15 to 135 and the last fills 0 to 120. In the middle this leaves 15 clear
    // rows and below them the tip of the V.
    triangle(QPainter::CompositionMode_SourceOver, height - width / 2);
    triangle(QPainter::CompositionMode_DestinationOut, width / 16);
    triangle(QPainter::CompositionMode_SourceOver, 0);
    painter.end();
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

StackingOverlayWidget::StackingOverlayWidget(QWidget *target)
    : StackingPropertyWidget(nullptr), m_relayoutTimer(new QTimer(this)), m_target(target)
{
    // The overlay becomes a child of the target's parent; this keeps that parent from receiving
    // child-added and child-removed events for it.
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setIconWidth(dpiScaled(240));
    setIconInset(dpiScaled(30));
    setEdgeValues(dpiScaled(0));
    if (target) {
        target->installEventFilter(this);
        // The target is a sibling, not the parent, so its destruction alone would leave the
        // overlay behind.
        connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    }
    m_relayoutTimer->setSingleShot(true);
    m_relayoutTimer->setInterval(0);
    connect(m_relayoutTimer, &QTimer::timeout, this, &StackingOverlayWidget::relayout);
    hide();
    reattach();
}

StackingOverlayWidget::~StackingOverlayWidget()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void StackingOverlayWidget::setAnchorMargins(const QMargins &margins)
{
    if (margins == m_anchorMargins)
        return;
    m_anchorMargins = margins;
    scheduleRelayout();
}

void StackingOverlayWidget::setEdgeValues(double value)
{
    bool changed = false;
    for (double &corner : m_corners) {
        if (corner != value) {
            corner = value;
            changed = true;
        }
    }
    if (changed)
        update();
}

void StackingOverlayWidget::setEdgeValue(int corner, double value)
{
    if (corner < 0 || corner > 3 || m_corners[corner] == value)
        return;
    m_corners[corner] = value;
    update();
}

void StackingOverlayWidget::setIconWidth(double width)
{
    if (width == m_iconWidth)
        return;
    m_iconWidth = width;
    // A null pixmap marks the symbol as outdated; drawSymbol fetches or builds one for the new
    // width at the next paint.
    m_symbol = QPixmap();
    update();
}

void StackingOverlayWidget::setIconInset(double inset)
{
    if (inset == m_iconInset)
        return;
    m_iconInset = inset;
    update();
}

void StackingOverlayWidget::setOverlayActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_target)
        m_target->setEnabled(!(isStackingMember() && isStackGroupActive()));
}

void StackingOverlayWidget::scheduleRelayout()
{
    if (!m_relayoutTimer->isActive())
        m_relayoutTimer->start();
}

void StackingOverlayWidget::relayout()
{
    // A direct call also settles a pending request, so the timer does not repeat the work.
    m_relayoutTimer->stop();
    QRect rect = geometryHint();
    // geometryHint counts from the target's corner, setGeometry from the parent's. Only the
    // position changes: a target at (10, 20) with left and top margins of 2 puts the overlay at
    // (8, 18).
    if (m_target)
        rect.moveTopLeft(m_target->mapToParent(rect.topLeft()));
    setGeometry(rect);
}

void StackingOverlayWidget::reattach()
{
    if (!m_target) {
        setParent(nullptr);
        hide();
        return;
    }
    // Qt hides a widget that gets a new parent, so refreshStacking has to run after this to show
    // the overlay again where the section follows.
    setParent(m_target->parentWidget());
    scheduleRelayout();
    refreshStacking();
    raise();
}

QRect StackingOverlayWidget::geometryHint() const
{
    if (!m_target)
        return QRect();
    const QMargins &m = m_anchorMargins;
    // A QRect made from two points includes both, hence the - 1. A target 200 wide with margins of
    // 2 left and 3 right runs from x = -2 to 202, which is 205 wide.
    return QRect(QPoint(-m.left(), -m.top()),
                 QPoint(m_target->width() - 1 + m.right(), m_target->height() - 1 + m.bottom()));
}

QString StackingOverlayWidget::symbolCacheKey(double width)
{
    return QStringLiteral("stacking_overlay_icon_") + QString::number(width, 'g', 6);
}

void StackingOverlayWidget::setVisible(bool visible)
{
    // Without a parent the overlay would become a window of its own.
    if (visible && !(m_target && m_target->isVisible() && parentWidget()))
        return;
    StackingPropertyWidget::setVisible(visible);
}

void StackingOverlayWidget::stackingStateChanged(bool following)
{
    setVisible(following);
    // This does not depend on setVisible having shown anything: a following section is disabled
    // even while its overlay stays hidden.
    if (m_active && m_target)
        m_target->setEnabled(!following);
}

bool StackingOverlayWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_target || watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        scheduleRelayout();
        break;
    case QEvent::Show:
        // A change of state while the target was hidden could not show the overlay, so the state
        // is applied again now.
        refreshStacking();
        break;
    case QEvent::Hide:
        hide();
        break;
    case QEvent::ParentChange:
        reattach();
        break;
    case QEvent::ZOrderChange:
        // The target may have been raised above the overlay. Raising the overlay sends this event
        // to the overlay, not to the target, so it does not come back here.
        raise();
        break;
    default:
        break;
    }
    return false;
}

void StackingOverlayWidget::mousePressEvent(QMouseEvent *event)
{
    // Every press stops here, so the widgets below never see it.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void StackingOverlayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintOverlay(&painter, contentsRect());
}

QPainterPath StackingOverlayWidget::outline(const QRect &rect) const
{
    const QRectF r(rect.left(), rect.top(), rect.width(), rect.height());
    struct Step
    {
        int corner;
        QPointF point;
        double startAngle;
    };
    // Clockwise around the shape, which is not the order of the Corner enum, so each step carries
    // its own index into m_corners.
    const Step steps[] = {
        {TopLeft, r.topLeft(), 180},
        {TopRight, r.topRight(), 90},
        {BottomRight, r.bottomRight(), 0},
        {BottomLeft, r.bottomLeft(), 270},
    };
    QPainterPath path;
    bool first = true;
    for (const Step &step : steps) {
        const double v = m_corners[step.corner];
        if (v > 0) {
            // The square touches both edges of its corner and the arc is a quarter of the circle
            // in it. In a rectangle 100 x 50 at the origin, 8 at the bottom right gives a square
            // at (92, 42) and an arc from (100, 46) to (96, 50).
            const double x = step.corner == TopLeft || step.corner == BottomLeft ? r.left() : r.right() - v;
            const double y = step.corner == TopLeft || step.corner == TopRight ? r.top() : r.bottom() - v;
            const QRectF square(x, y, v, v);
            // Without this move arcTo would first draw a line from the path's origin; for later
            // corners that joining line is the edge.
            if (first)
                path.arcMoveTo(square, step.startAngle);
            path.arcTo(square, step.startAngle, -90);
        } else if (first) {
            path.moveTo(step.point);
        } else {
            path.lineTo(step.point);
        }
        first = false;
    }
    path.closeSubpath();
    return path;
}

void StackingOverlayWidget::paintOverlay(QPainter *painter, const QRect &rect)
{
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    QColor fill(64, 64, 64);
    fill.setAlphaF(0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const bool rounded =
        std::any_of(std::begin(m_corners), std::end(m_corners), [](double v) { return std::abs(v) > 1e-12; });
    if (rounded) {
        // Only the curved shape needs smoothing, and the painter gets its own hint back because it
        // belongs to the caller.
        const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawPath(outline(rect));
        painter->setRenderHint(QPainter::Antialiasing, antialiased);
    } else {
        painter->drawRect(rect);
    }
    painter->setPen(pen);
    painter->setBrush(brush);
    drawSymbol(painter, rect);
}

void StackingOverlayWidget::drawSymbol(QPainter *painter, const QRect &rect)
{
    const QSizeF size(m_iconWidth, 0.75 * m_iconWidth);
    if (m_symbol.isNull())
        m_symbol = buildSymbol(size.width(), size.height());
    // The symbol is drawn at full size or not at all. A width of 240 with an inset of 30 needs a
    // rectangle of at least 300 x 240.
    const QRectF fit = QRectF(rect).adjusted(m_iconInset, m_iconInset, -m_iconInset, -m_iconInset);
    if (fit.width() < size.width() || fit.height() < size.height())
        return;
    QRectF place(QPointF(), size);
    place.moveCenter(fit.center());
    const double opacity = painter->opacity();
    painter->setOpacity(0.05);
    painter->drawPixmap(place.topLeft(), m_symbol);
    painter->setOpacity(opacity);
}

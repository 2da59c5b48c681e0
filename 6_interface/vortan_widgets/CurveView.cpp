/*
 * Converts between the unit square and widget pixels and edits points through the model, helped by
 * two caches in pixels. m_screenPoints holds the control points for hit tests, drag limits and
 * handles, and m_pathCache holds curve outlines that are built when first painted. A press picks
 * or adds a point and fixes the drag's limits, moves become model calls, and a release or Escape
 * ends the drag. The view's own edits reach the caches through the model's signals, as do changes
 * made elsewhere.
 */
#include "vortan_widgets/CurveView.h"

#include "vortan_widgets/SplineCurvePath.h"
#include "vortan_widgets/WatchedModel.h"

#include "zentavo_objects/IconFiles.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Applied to control points and pointer positions alike, so that both lie on whole pixels when
// compared.
QPointF rounded(const QPointF &p)
{
    // std::round takes halves away from zero.
    return QPointF(std::round(p.x()), std::round(p.y()));
}

QPointF modelValue(const SplinePoint &point)
{
    return QPointF(point.x, point.y);
}

} // namespace

CurveView::CurveView(QWidget *parent) : QWidget(parent)
{
    // Moves must arrive with no button held, or neither the hover highlight nor the label would
    // follow the pointer.
    setAttribute(Qt::WA_MouseTracking);
    // A click has to give the view the focus for Escape to reach it during a drag.
    setFocusPolicy(Qt::ClickFocus);
    setBackgroundRole(QPalette::Base);
    updateLabelSize();
}

CurveView::~CurveView() = default;

// One length serves as the inset of the plot, the radius of the point handles, half the side of
// their hit squares and the padding of the label.
int CurveView::margin() const
{
    return int(dpiScaled(4));
}

void CurveView::setModel(AbstractCurveModel *model)
{
    if (!replaceWatchedModel(m_model, model, this))
        return;
    if (model) {
        connect(model, &AbstractCurveModel::curveChanged, this, &CurveView::onCurveChanged);
        connect(model, &AbstractCurveModel::curveCountChanged, this, &CurveView::onCurveCountChanged);
    }
    rebuildAllScreenPoints();
    resetPathCache();
    update();
}

void CurveView::setCurrentCurve(int index)
{
    if (index == m_currentCurve)
        return;
    m_currentCurve = index;
    // The hovered index belongs to the previous curve's points, so it is looked up again under the
    // pointer, or dropped when the pointer is elsewhere.
    if (testAttribute(Qt::WA_UnderMouse))
        updateHoveredPoint(mapFromGlobal(QCursor::pos()));
    else
        m_hoveredPoint = -1;
    update();
}

void CurveView::setGridVisible(bool visible)
{
    if (visible == m_gridVisible)
        return;
    m_gridVisible = visible;
    update();
}

void CurveView::setLabelVisible(bool visible)
{
    if (visible == m_labelVisible)
        return;
    m_labelVisible = visible;
    update();
}

void CurveView::setLabelCorner(Qt::Corner corner)
{
    if (corner == m_labelCorner)
        return;
    m_labelCorner = corner;
    update();
}

void CurveView::setLabelFormat(const QString &format)
{
    if (format == m_labelFormat)
        return;
    m_labelFormat = format;
    updateLabelSize();
    update();
}

QString CurveView::labelText(const QPointF &value) const
{
    // The two-argument arg replaces both markers in one pass.
    return m_labelFormat.arg(QString::number(value.x(), 'f', 3), QString::number(value.y(), 'f', 3));
}

QRect CurveView::plotRect() const
{
    const int m = margin();
    // For a widget 200 wide and a margin of 4 the left is 4 and the width 191, so x = 1 maps to
    // pixel 195.
    return rect().adjusted(m, m, -(m + 1), -(m + 1));
}

QPointF CurveView::toWidget(const QPointF &point) const
{
    const QRect r = plotRect();
    // y is flipped because pixels count downwards: with a plot at 4, 4 and 191 on each side, (0.5,
    // 0.25) becomes (99.5, 147.25).
    return QPointF(r.left() + r.width() * point.x(), r.top() + r.height() * (1 - point.y()));
}

// The inverse of toWidget. Unclamped results may lie outside 0..1, which updateLabel uses to tell
// that the pointer is off the plot.
QPointF CurveView::toModel(const QPointF &pixel, bool clamped) const
{
    const QRect r = plotRect();
    QPointF n((pixel.x() - r.left()) / r.width(), 1 - (pixel.y() - r.top()) / r.height());
    if (clamped)
        n = QPointF(std::clamp(n.x(), 0.0, 1.0), std::clamp(n.y(), 0.0, 1.0));
    return n;
}

QRect CurveView::labelRect() const
{
    const QStyle *s = style();
    const int lm = s->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, nullptr);
    const int tm = s->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, nullptr);
    const int rm = s->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, nullptr);
    const int bm = s->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, nullptr);
    const QRect plot = plotRect();
    QRect label(QPoint(0, 0), m_labelSize);
    switch (m_labelCorner) {
    case Qt::TopLeftCorner:
        label.moveTopLeft(QPoint(plot.left() + lm, plot.top() + tm));
        break;
    case Qt::TopRightCorner:
        label.moveTopRight(QPoint(plot.right() - rm, plot.top() + tm));
        break;
    case Qt::BottomLeftCorner:
        label.moveBottomLeft(QPoint(plot.left() + lm, plot.bottom() - bm));
        break;
    default:
        label.moveBottomRight(QPoint(plot.right() - rm, plot.bottom() - bm));
        break;
    }
    return label;
}

QSize CurveView::minimumSizeHint() const
{
    return QSize(200, 200);
}

QSize CurveView::sizeHint() const
{
    return minimumSizeHint();
}

bool CurveView::hasHeightForWidth() const
{
    return true;
}

int CurveView::heightForWidth(int width) const
{
    return width;
}

void CurveView::onCurveChanged(unsigned index)
{
    if (int(index) < m_screenPoints.size())
        rebuildScreenPoints(index);
    // The outline is only dropped here; the next paint builds it again.
    if (int(index) < m_pathCache.size())
        m_pathCache[int(index)].reset();
    update();
}

void CurveView::onCurveCountChanged()
{
    rebuildAllScreenPoints();
    resetPathCache();
    update();
}

void CurveView::rebuildScreenPoints(unsigned index)
{
    QVector<QPointF> &points = m_screenPoints[int(index)];
    points.clear();
    if (!m_model)
        return;
    const CubicSplineCurve curve = m_model->curve(index);
    for (const SplinePoint &point : curve.points())
        points.append(rounded(toWidget(modelValue(point))));
}

void CurveView::rebuildAllScreenPoints()
{
    m_screenPoints.clear();
    if (!m_model)
        return;
    m_screenPoints.resize(int(m_model->curveCount()));
    for (int i = 0; i < m_screenPoints.size(); ++i)
        rebuildScreenPoints(unsigned(i));
}

void CurveView::resetPathCache()
{
    m_pathCache.clear();
    if (m_model)
        m_pathCache.resize(int(m_model->curveCount()));
}

// Null when no valid curve is current. The pointer leads into m_screenPoints, so fetch it again
// after a model edit, whose signal may rebuild those vectors.
const QVector<QPointF> *CurveView::currentScreenPoints() const
{
    if (m_currentCurve < 0 || m_currentCurve >= m_screenPoints.size())
        return nullptr;
    return &m_screenPoints[m_currentCurve];
}

void CurveView::updateHoveredPoint(const QPointF &pixel)
{
    m_hoveredPoint = -1;
    const QVector<QPointF> *points = currentScreenPoints();
    if (!points)
        return;
    // Beyond the ends the pointer counts as at the end's x, so that the end points are caught
    // from outside the curve's range.
    QPointF p = pixel;
    // Needs the points in ascending x. With the first point at x = 50, a pointer at x = 10 is
    // tested as if at 50, so only its height has to match.
    if (points->size() >= 2)
        p.setX(std::clamp(p.x(), points->first().x(), points->last().x()));
    const double m = margin();
    for (int i = 0; i < points->size(); ++i) {
        const QPointF &point = points->at(i);
        // The hit area is a square around the round handle; where squares overlap, the lowest
        // index wins.
        if (QRectF(point.x() - m, point.y() - m, 2 * m, 2 * m).contains(p)) {
            m_hoveredPoint = i;
            return;
        }
    }
}

// Trusts m_hoveredPoint as left by earlier events to choose between adding and picking up; the
// press position is not tested again.
void CurveView::mousePressEvent(QMouseEvent *event)
{
    if (!m_model || m_currentCurve < 0)
        return;
    const QPointF p = rounded(event->localPos());
    if (m_hoveredPoint < 0) {
        const QPointF n = toModel(p, true);
        const int index = m_model->addPoint(unsigned(m_currentCurve), n);
        // The model may refuse the point, and then no drag starts.
        if (index == -1)
            return;
        m_hoveredPoint = index;
        m_dragOffset = QPointF(0, 0);
        // Escape thus returns a newly added point to where it was put in; it does not remove it.
        m_dragStartValue = n;
    } else {
        const QVector<QPointF> *points = currentScreenPoints();
        const CubicSplineCurve curve = m_model->curve(unsigned(m_currentCurve));
        // The cached points and the model's are separate lists, so the index is checked against
        // both.
        if (!points || m_hoveredPoint >= points->size() || size_t(m_hoveredPoint) >= curve.points().size())
            return;
        // Keeps the grip: a point at 100 pressed at 103 has offset 3, so a pointer at 113 puts it
        // at 110.
        m_dragOffset = p - points->at(m_hoveredPoint);
        m_dragStartValue = modelValue(curve.points()[size_t(m_hoveredPoint)]);
    }
    beginDrag();
}

// Fixes the pixel range in which the point survives, one pixel short of each neighbour: neighbours
// at 50 and 120 allow 51 to 119. A side without a neighbour gets the widget's margin. An added
// point must already be in m_screenPoints, or the wrong neighbours would be read. The range stays
// fixed for the whole drag, so it still marks the gap after the point is removed.
void CurveView::beginDrag()
{
    m_dragging = true;
    setCursor(Qt::BlankCursor);
    const int m = margin();
    const QVector<QPointF> *points = currentScreenPoints();
    const int k = m_hoveredPoint;
    const int n = points ? points->size() : 0;
    m_dragMinX = k > 0 && k - 1 < n ? int(points->at(k - 1).x() + 1) : m;
    m_dragMaxX = k + 1 < n ? int(points->at(k + 1).x() - 1) : width() - m;
}

void CurveView::dragTo(const QPointF &pixel)
{
    if (!m_model)
        return;
    const int m = margin();
    const QPointF q = pixel - m_dragOffset;
    // Clamping keeps an end point from being removed by a pull past the widget's edge: with a
    // margin of 4, x = -30 becomes 4, which equals the lower limit.
    const double cx = std::clamp(q.x(), double(m), double(width() - m));
    const unsigned curve = unsigned(m_currentCurve);
    if (cx < m_dragMinX || cx > m_dragMaxX) {
        // Removes the point once at most per crossing. If the model refuses, the point stays where
        // it last was and the next move outside the range asks again.
        if (!m_removedWhileDragging && m_hoveredPoint >= 0 && m_model->removePoint(curve, unsigned(m_hoveredPoint))) {
            m_hoveredPoint = -1;
            m_removedWhileDragging = true;
            setCursor(Qt::ArrowCursor);
        }
        return;
    }
    const QPointF n = toModel(q, true);
    if (m_removedWhileDragging) {
        // Back inside the range the point is added anew and may get another index; a refusal is
        // retried on the next move.
        const int index = m_model->addPoint(curve, n);
        if (index != -1) {
            m_hoveredPoint = index;
            m_removedWhileDragging = false;
            setCursor(Qt::BlankCursor);
        }
    } else if (m_hoveredPoint >= 0) {
        m_model->movePoint(curve, unsigned(m_hoveredPoint), n);
    }
}

void CurveView::endDrag(const QPointF &pixel)
{
    // Must come before the flag is cleared, since the label was still following a point that no
    // longer exists.
    if (m_removedWhileDragging)
        setLabelValue(noValue());
    m_dragging = false;
    m_removedWhileDragging = false;
    setCursor(Qt::ArrowCursor);
    updateHoveredPoint(pixel);
}

void CurveView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = rounded(event->localPos());
    // While dragging, m_hoveredPoint identifies the dragged point, so no hover test may overwrite
    // it.
    if (m_dragging) {
        dragTo(p);
    } else {
        const int before = m_hoveredPoint;
        updateHoveredPoint(p);
        if (m_hoveredPoint != before)
            update();
    }
    // Comes after the edit, so the label shows the value the model actually holds.
    updateLabel(p);
}

void CurveView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging)
        endDrag(rounded(event->localPos()));
    update();
}

void CurveView::keyPressEvent(QKeyEvent *event)
{
    // Keys stop here: none reaches the parent.
    event->accept();
    // Once the drag has removed the point, m_hoveredPoint is -1 and Escape does nothing.
    if (event->key() != Qt::Key_Escape || !m_dragging || m_hoveredPoint < 0 || !m_model)
        return;
    m_model->movePoint(unsigned(m_currentCurve), unsigned(m_hoveredPoint), m_dragStartValue);
    // The button may still be down; later moves then only hover, and the release finds no drag to
    // end.
    endDrag(mapFromGlobal(QCursor::pos()));
    update();
}

void CurveView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setLabelValue(noValue());
    if (m_hoveredPoint != -1) {
        m_hoveredPoint = -1;
        update();
    }
}

// A hovered point's model value goes first, then the pointer's own position inside the plot.
// Outside it, the label is empty unless the dragged point has been removed: then (1.2, 0.5) shows
// as (1, 0.5), where the point would be clamped to.
void CurveView::updateLabel(const QPointF &pixel)
{
    if (m_model && m_hoveredPoint >= 0 && m_currentCurve >= 0) {
        const CubicSplineCurve curve = m_model->curve(unsigned(m_currentCurve));
        if (size_t(m_hoveredPoint) < curve.points().size()) {
            setLabelValue(modelValue(curve.points()[size_t(m_hoveredPoint)]));
            return;
        }
    }
    const QPointF n = toModel(pixel, false);
    if (n.x() >= 0 && n.x() <= 1 && n.y() >= 0 && n.y() <= 1)
        setLabelValue(n);
    else if (m_removedWhileDragging)
        setLabelValue(toModel(pixel, true));
    else
        setLabelValue(noValue());
}

void CurveView::setLabelValue(const QPointF &value)
{
    // QPointF compares fuzzily.
    if (value == m_labelValue)
        return;
    // Stored even while the label is hidden, so that it is current when shown.
    m_labelValue = value;
    if (m_labelVisible)
        update();
}

void CurveView::updateLabelSize()
{
    const int m = margin();
    // Measured with 0.000 for both numbers, which has as many characters as any value from 0 to 1,
    // so the box keeps its size as the pointer moves. paintEvent takes the same padding off again.
    const QSize size = QFontMetrics(font()).size(0, labelText(QPointF(0, 0))) + QSize(2 * m, 2 * m);
    if (size == m_labelSize)
        return;
    m_labelSize = size;
    if (m_labelVisible)
        update();
}

bool CurveView::event(QEvent *event)
{
    // The base class goes first because polishing lets the style change the font that is measured
    // next.
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        updateLabelSize();
    return result;
}

void CurveView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both caches are in widget pixels and are stale after a change of size.
    rebuildAllScreenPoints();
    resetPathCache();
}

void CurveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.brush(QPalette::Current, backgroundRole()));
    const QRect plot = plotRect();
    const int m = margin();
    QColor gridColour = pal.color(QPalette::Current, QPalette::Mid);
    // Used for the grid and again as the label's background.
    gridColour.setAlphaF(0.5);

    if (m_gridVisible) {
        painter.setPen(gridColour);
        const int l = plot.left(), t = plot.top(), pw = plot.width(), ph = plot.height();
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const int x = int(l + f * pw);
            painter.drawLine(x, t, x, t + ph);
        }
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const int y = int(t + f * ph);
            painter.drawLine(l, y, l + pw, y);
        }
    }

    if (m_model) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Moves whole coordinates to pixel centres, which keeps antialiased lines sharp.
        painter.translate(0.5, 0.5);
        painter.setBrush(Qt::NoBrush);
        const auto drawCurve = [&](int i) {
            if (i >= m_pathCache.size())
                return;
            const QPen previous = painter.pen();
            painter.setPen(QPen(QBrush(m_model->curveColour(unsigned(i))), i == m_currentCurve ? 3 : 1,
                                m_model->curvePenStyle(unsigned(i)), Qt::SquareCap, Qt::BevelJoin));
            // Built against the current plot rectangle, so whatever changes that rectangle must
            // reset the cache.
            std::optional<QPainterPath> &path = m_pathCache[i];
            if (!path)
                path = splineCurvePath(m_model->curve(unsigned(i)), plot);
            painter.drawPath(*path);
            painter.setPen(previous);
        };
        // Counts down so that lower indices lie on top, with the current curve last of all: of
        // three curves with 1 current, the order is 2, 0, 1.
        for (int i = int(m_model->curveCount()) - 1; i >= 0; --i) {
            if (i != m_currentCurve)
                drawCurve(i);
        }
        if (const QVector<QPointF> *points = currentScreenPoints()) {
            drawCurve(m_currentCurve);
            painter.setPen(QPen(pal.brush(QPalette::Current, foregroundRole()), 1, Qt::SolidLine));
            for (int i = 0; i < points->size(); ++i) {
                const QPointF &p = points->at(i);
                painter.setBrush(
                    pal.brush(QPalette::Current, i == m_hoveredPoint ? foregroundRole() : backgroundRole()));
                painter.drawEllipse(QRectF(p.x() - m, p.y() - m, 2 * m, 2 * m));
            }
        }
        painter.restore();
    }

    // Drawn after the restore, so the half-pixel shift and antialiasing do not apply to the label.
    if (m_labelVisible && m_labelValue != noValue()) {
        const QRect r = labelRect();
        const QPen pen = painter.pen();
        const QBrush brush = painter.brush();
        painter.setPen(Qt::NoPen);
        painter.setBrush(gridColour);
        painter.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), m / 2, m / 2, Qt::AbsoluteSize);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pal.color(QPalette::Current, m_hoveredPoint >= 0 ? foregroundRole() : QPalette::WindowText));
        painter.drawText(r.adjusted(m, m, -m, -m), 0, labelText(m_labelValue));
        painter.setPen(pen);
        painter.setBrush(brush);
    }
}

/*
 * Lets the user move a rotation anchor and turn an angle by dragging a handle around it, and
 * paints both. Hovering chooses the state, a left press turns a hover state into a drag, moves
 * update the anchor or the angle, and release returns to hovering. mousePress does no hit test of
 * its own, so it depends on an earlier mouseMove having set the state. Positions are in scene
 * units, and sizes are divided by the view scale s so that they look constant on screen. Angle 0
 * points up and positive angles turn clockwise.
 */
#include "widgets/canvas/RotateTool.h"

#include "widgets/canvas/CanvasScenePrivate.h"

#include "platform_definitions/PlatformDefinition.h"
#include "vortan_widgets/PositionUnitMapper.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const double RotateToolPi = 3.14159265358979323846;

double rotateToolDistance(const QPointF &a, const QPointF &b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The point at the distance from a towards b; a itself when they meet.
QPointF rotateToolToward(const QPointF &a, const QPointF &b, double distance)
{
    // Coincident points have no direction, and dividing by their zero length would yield NaN.
    const double length = rotateToolDistance(a, b);
    if (length == 0)
        return a;
    return a + (b - a) * (distance / length);
}

} // namespace

RotateTool::RotateTool(CanvasScenePrivate *owner) : m_owner(owner)
{
    // Registered so that stateChanged can pass its State arguments through queued connections.
    qRegisterMetaType<RotateTool::State>("RotateTool::State");
}

RotateTool::~RotateTool() = default;

void RotateTool::setState(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    // Stored before the signal, so a listener that queries the tool already sees the new state.
    m_state = state;
    emit stateChanged(old, state);
}

void RotateTool::setAnchorPos(const QPointF &anchor)
{
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    emit anchorPosChanged(anchor);
}

void RotateTool::setAngle(double degrees)
{
    double a = degrees;
    // Support 1 allows quarter turns only: 130 becomes 90 and 140 becomes 180.
    if (m_rotationSupport == 1)
        a = std::round(a / 90) * 90;
    // An infinite angle would never leave the loops below, and NaN would never equal the stored
    // angle.
    if (!std::isfinite(a))
        return;
    // Whole turns first, so a huge angle does not loop for long.
    if (a <= -180 || a > 180)
        a = std::fmod(a, 360.0);
    // Brings the angle into the range above -180 up to and including 180: 270 becomes -90, and
    // -180 becomes 180.
    while (a <= -180)
        a += 360;
    while (a > 180)
        a -= 360;
    if (a == m_angle)
        return;
    m_angle = a;
    // handlePosition reads only the radians, so the two fields must change together.
    m_angleRadians = a * RotateToolPi / 180;
    emit angleChanged(a);
}

void RotateTool::setRotationSupport(int support)
{
    m_rotationSupport = support;
    // Applies the current angle again, so that one set freely snaps as soon as only quarter turns
    // are supported.
    if (support != 2)
        setAngle(m_angle);
}

void RotateTool::setPlatformDefinition(const PlatformDefinition &definition)
{
    setRotationSupport(int(definition.rotationSupport()));
}

QPointF RotateTool::handlePosition(double s) const
{
    // Truncated to whole scene units. The cosine is negated because y grows downwards, which puts
    // the handle above the anchor at angle 0.
    const double dx = std::trunc(HandleDistance * std::sin(m_angleRadians) / s);
    const double dy = std::trunc(-(HandleDistance * std::cos(m_angleRadians) / s));
    return m_anchor + QPointF(dx, dy);
}

void RotateTool::updateHover(const QPointF &scenePos, double s)
{
    const double radius = HitRadius / s;
    // The handle is tested first, so it wins where the two hit circles overlap.
    if (rotateToolDistance(handlePosition(s), scenePos) <= radius)
        setState(HandleHover);
    else if (rotateToolDistance(m_anchor, scenePos) <= radius)
        setState(AnchorHover);
    else
        setState(Idle);
}

bool RotateTool::mousePress(const QPointF &scenePos, Qt::MouseButton button, Qt::KeyboardModifiers, double s)
{
    if (button != Qt::LeftButton)
        return true;
    if (m_state == AnchorHover) {
        setState(MovingAnchor);
        // Remembers where inside the anchor the press landed, so it does not jump to the pointer
        // on the first move.
        m_grabOffset = scenePos - m_anchor;
        return true;
    }
    if (m_state == HandleHover) {
        setState(Rotating);
        const QPointF handle = handlePosition(s);
        m_dragHandle = handle;
        m_grabOffset = scenePos - handle;
        return true;
    }
    return false;
}

bool RotateTool::mouseMove(const QPointF &scenePos, Qt::KeyboardModifiers modifiers, double s)
{
    if (m_state == MovingAnchor) {
        const QPointF target = scenePos - m_grabOffset;
        // Without an owner there is no grid, and the anchor follows the pointer unsnapped.
        const QPointF offset = m_owner ? m_owner->gridSnapOffset(target) : QPointF();
        setAnchorPos(target + offset);
        return true;
    }
    if (m_state == Rotating) {
        m_dragHandle = scenePos - m_grabOffset;
        // The 90 added turns atan2's zero, which points right, into this tool's zero, which points
        // up. A handle level with the anchor on its right gives 0 + 90 = 90.
        double a =
            std::atan2(m_dragHandle.y() - m_anchor.y(), m_dragHandle.x() - m_anchor.x()) * 180 / RotateToolPi + 90;
        if (modifiers & Qt::ShiftModifier)
            a = std::floor(a);
        else
            a = std::floor((a + 2.5) / 5) * 5;
        setAngle(a);
        return true;
    }
    updateHover(scenePos, std::abs(s));
    return false;
}

void RotateTool::mouseRelease(const QPointF &scenePos, Qt::MouseButton button, double s)
{
    if (button != Qt::LeftButton)
        return;
    if (m_state == MovingAnchor) {
        updateHover(scenePos, std::abs(s));
    } else if (m_state == Rotating) {
        // Emitted before updateHover, so directly connected listeners still find the tool in
        // Rotating.
        emit editingAngleFinished();
        updateHover(scenePos, std::abs(s));
    }
}

void RotateTool::reset()
{
    // Ends a drag without editingAngleFinished; the anchor and angle reached so far stay.
    setState(Idle);
}

void RotateTool::paint(QPainter &painter) const
{
    const double scale = painter.worldTransform().m11();
    // A transform with no horizontal scale falls back to 1, since s divides every size below.
    const double s = std::abs(scale) > 0 ? std::abs(scale) : 1.0;
    const bool mirrored = scale < 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QFont font;
    font.setPointSizeF(font.pointSizeF() / s);
    font.setWeight(75);
    painter.setFont(font);

    QPen solid(QColor(0, 0, 0), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    solid.setCosmetic(true);
    QPen half = solid;
    half.setColor(QColor(0, 0, 0, 128));
    const QBrush light(QColor(224, 224, 224));
    const QBrush lightHalf(QColor(224, 224, 224, 128));

    const auto whole = [](double v) { return double(int(v)); };
    painter.setPen(half);
    painter.drawLine(
        QLineF(whole(m_anchor.x() - 6 / s), whole(m_anchor.y()), whole(m_anchor.x() + 6 / s), whole(m_anchor.y())));
    painter.drawLine(
        QLineF(whole(m_anchor.x()), whole(m_anchor.y() - 6 / s), whole(m_anchor.x()), whole(m_anchor.y() + 6 / s)));

    QPainterPath ring;
    // The odd-even rule leaves the inner circle unfilled, so the cross drawn before it stays
    // visible.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(m_anchor, 10 / s, 10 / s);
    ring.addEllipse(m_anchor, 6 / s, 6 / s);
    painter.setPen(solid);
    painter.setBrush(m_state == AnchorHover || m_state == MovingAnchor ? lightHalf : light);
    painter.drawPath(ring);

    // While rotating, the handle is drawn under the pointer, although the angle itself moves in
    // steps.
    const QPointF handle = m_state == Rotating ? m_dragHandle : handlePosition(s);
    painter.setBrush(m_state == HandleHover || m_state == Rotating ? lightHalf : light);
    painter.drawEllipse(handle, 10 / s, 10 / s);

    const QPointF from = rotateToolToward(m_anchor, handle, 10 / s);
    const QPointF to = rotateToolToward(handle, m_anchor, 10 / s);
    painter.setPen(half);
    painter.drawLine(QLineF(whole(from.x()), whole(from.y()), whole(to.x()), whole(to.y())));

    if (m_state == MovingAnchor || m_state == Rotating) {
        const QString text = m_state == MovingAnchor ? PositionUnitMapper::formatPosition(m_anchor)
                                                     : QString::number(m_angle, 'g', 6) + QStringLiteral("°");
        const QFontMetricsF metrics(font);
        const int width = int(metrics.horizontalAdvance(text) + 2 * 5 / s);
        const double height = metrics.lineSpacing();
        // A negative angle puts the handle on the left, so the label goes to the right of the
        // anchor, clear of it.
        const double left = m_state == Rotating && m_angle < 0 ? m_anchor.x() + 10 / s + 5 / s
                                                               : m_anchor.x() - (width + 10 / s + 5 / s);
        const double top = m_anchor.y() - int(height) / 2;
        const QRectF box(left, top, width, height);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(solid);
        painter.setBrush(light);
        painter.drawRect(box);
        if (mirrored) {
            // Flipped back about the box so the label reads normally in the mirrored view.
            painter.scale(-1, 1);
            // Together with the flip this maps x to 2 * left + width - x, so the box lands on
            // itself: with left 100 and width 40, 100 becomes 140 and 140 becomes 100.
            painter.translate(-(box.width()) - 2 * box.left(), 0);
        }
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

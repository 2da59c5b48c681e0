/*
 * Paints a gradient strip for one colour component and turns mouse and wheel input into levels
 * from 0 to 1, with -1 standing for no level. User input ends in storeAndReport, which stores,
 * repaints and emits; setLevel and clearLevel repaint without emitting, so a level pushed in from
 * outside does not echo back. The gradient is rebuilt from the reference colour when the component
 * or that colour changes, except for components above LastBuiltInComponent, whose stops come from
 * setGradientStops.
 */
#include "vortan_widgets/ColourSlider.h"

#include "vortan_widgets/DominantWheelDelta.h"
#include "zentavo_objects/IconFiles.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned LastBuiltInComponent = 0xFFFF;

float limited(float level)
{
    return std::min(std::max(level, 0.0f), 1.0f);
}

} // namespace

ColourSlider::ColourSlider(ColourComponent::Component component, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_component(component), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
    updateGradient();
}

ColourSlider::ColourSlider(QWidget *parent) : ColourSlider(ColourComponent::None, Qt::Vertical, parent) { }

// The length applies along the strip and one font height across it, so the two orientations swap
// the same pair of numbers.
QSize ColourSlider::hintFor(double length) const
{
    const int along = int(dpiScaled(length));
    const int across = int(QFontMetricsF(font()).height());
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize ColourSlider::sizeHint() const
{
    return hintFor(200);
}

QSize ColourSlider::minimumSizeHint() const
{
    return hintFor(50);
}

void ColourSlider::setComponent(ColourComponent::Component component)
{
    if (component == m_component)
        return;
    m_component = component;
    updateGradient();
    update();
}

void ColourSlider::setLevel(ColourLevel level)
{
    // An empty level removes the marks. A given level is stored without clamping, so callers keep
    // it within 0 to 1.
    if (!level) {
        clearLevel();
        return;
    }
    if (*level == m_level)
        return;
    m_level = *level;
    repaint();
}

void ColourSlider::clearLevel()
{
    if (m_level == -1.0f)
        return;
    m_level = -1.0f;
    repaint();
}

void ColourSlider::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    updateGradient();
    // A hidden slider needs no immediate repaint; it is painted with the new stops when shown.
    if (isVisible())
        repaint();
}

void ColourSlider::setGradientStops(const QGradientStops &stops)
{
    // Stops for a built-in component are ignored, so a caller's component has to be set before its
    // gradient.
    if (unsigned(m_component) <= LastBuiltInComponent)
        return;
    m_stops = stops;
    update();
}

void ColourSlider::updateGradient()
{
    using namespace ColourComponent;
    // Leaves the stops as they are, so a caller's gradient survives a change of the reference
    // colour.
    if (unsigned(m_component) > LastBuiltInComponent)
        return;
    m_stops.clear();
    const int r = m_colour.red();
    const int g = m_colour.green();
    const int b = m_colour.blue();
    int h = 0, s = 0, v = 0;
    // A grey has no hue and yields h = -1, which fromHsv accepts as colourless; its saturation
    // strip is then the same grey from end to end.
    m_colour.getHsv(&h, &s, &v);
    auto rgb = [](int red, int green, int blue) { return QColor(red, green, blue); };
    auto hsv = [](int hue, int saturation, int value) { return QColor::fromHsv(hue, saturation, value, 255); };
    switch (m_component) {
    case Red:
        m_stops = {{0, rgb(0, g, b)}, {1, rgb(255, g, b)}};
        break;
    case Green:
        m_stops = {{0, rgb(r, 0, b)}, {1, rgb(r, 255, b)}};
        break;
    case Blue:
        m_stops = {{0, rgb(r, g, 0)}, {1, rgb(r, g, 255)}};
        break;
    // Cyan, magenta and yellow run opposite to red, green and blue. For the colour (200, 100, 50)
    // the red strip goes from (0, 100, 50) to (255, 100, 50) and the cyan strip the other way.
    case Cyan:
        m_stops = {{0, rgb(255, g, b)}, {1, rgb(0, g, b)}};
        break;
    case Magenta:
        m_stops = {{0, rgb(r, 255, b)}, {1, rgb(r, 0, b)}};
        break;
    case Yellow:
        m_stops = {{0, rgb(r, g, 255)}, {1, rgb(r, g, 0)}};
        break;
    case Saturation:
        m_stops = {{0, hsv(h, 0, v)}, {1, hsv(h, 255, v)}};
        break;
    case Intensity:
        m_stops = {{0, hsv(h, s, 0)}, {1, hsv(h, s, 255)}};
        break;
    case Alpha:
        m_stops = {{0, QColor(r, g, b, 0)}, {1, m_colour}};
        break;
    // Six stops 60 degrees apart, for example hue 120 at 2 / 6. The seventh closes the circle with
    // hue 0, since fromHsv takes hues up to 359.
    case Hue:
        for (int i = 0; i < 6; ++i)
            m_stops.append({i / 6.0, hsv(60 * i, s, v)});
        m_stops.append({1, hsv(0, s, v)});
        break;
    default:
        break;
    }
}

void ColourSlider::storeAndReport(float level)
{
    // Stored before emitting, so slots read the new value from level(), and a setLevel with the
    // same value coming back from them does nothing.
    m_level = level;
    repaint();
    emit levelChanged(level);
    emit levelChanged(m_component, level);
}

void ColourSlider::setLevelFromPosition(const QPointF &position)
{
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int p = qRound(horizontal ? position.x() : position.y());
    // The last pixel is width - 1, so dividing by that lets both ends be reached. With 101 pixels,
    // position 25 gives 0.25 on a horizontal slider and 0.75 on a vertical one; a drag beyond the
    // edge is clamped.
    const int span = (horizontal ? width() : height()) - 1;
    // A slider of one pixel has no span: its only position is the start, not 0 / 0.
    float level = span > 0 ? limited(float(p) / float(span)) : 0.0f;
    if (!horizontal)
        level = 1.0f - level;
    storeAndReport(level);
}

void ColourSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Sent before the first level, so a listener can prepare for the edit that ends with released.
    emit pressed();
    setLevelFromPosition(event->localPos());
}

void ColourSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

void ColourSlider::mouseMoveEvent(QMouseEvent *event)
{
    // An exact comparison: a drag with a second button held down as well does not move the level.
    if (event->buttons() == Qt::LeftButton)
        setLevelFromPosition(event->localPos());
}

void ColourSlider::wheelEvent(QWheelEvent *event)
{
    // Accepted even when the level cannot move, so a surrounding scroll area does not scroll once
    // the slider reaches its end.
    event->accept();
    const float steps = float(dominantWheelDelta(event).first) / 120.0f;
    float step = 0.0f;
    if (m_component == ColourComponent::Hue) {
        // One degree of hue per notch, or a tenth of a degree above 8 bits. Other components move
        // by one code value, 1 / 255 at 8 bits.
        step = m_bitDepth > 8 ? 1.0f / 3600.0f : 1.0f / 360.0f;
    } else {
        const double divisor = std::pow(2.0, m_bitDepth) - 1.0;
        // A bit depth of 0 makes the divisor 0; the step is then 0 rather than infinite.
        step = divisor > 0 ? float(1.0 / divisor) : 0.0f;
    }
    const float level = limited(m_level + steps * step);
    if (level != m_level)
        storeAndReport(level);
}

void ColourSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    // The vertical gradient starts at the bottom, matching setLevelFromPosition, where the top is
    // 1.
    QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, 1, 0) : QLinearGradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(m_stops);
    const double m = dpiScaled(1);
    const QRectF strip = horizontal ? QRectF(0, m, width(), height() - 2 * m) : QRectF(m, 0, width() - 2 * m, height());
    painter.fillRect(strip, gradient);
    if (m_level == -1.0f)
        return;

    const double e = dpiScaled(3);
    QPolygonF dark, light;
    if (horizontal) {
        // Uses the same width - 1 span as setLevelFromPosition, so the mark lands where the user
        // pressed: with a width of 201, level 0.5 is drawn at x = 100. The black triangle points
        // in from the top edge and the white one from the bottom.
        const int x = int((width() - 1) * m_level);
        dark << QPointF(x - e, m) << QPointF(x + e, m) << QPointF(x, m + e);
        light << QPointF(x - e, height() - m) << QPointF(x + e, height() - m) << QPointF(x, height() - m - e);
    } else {
        // Counted from the bottom: with a height of 101, level 0.25 gives 100 - 25 = 75. The
        // triangles sit on the left and right edges here.
        const int y = (height() - 1) - int((height() - 1) * m_level);
        dark << QPointF(m, y - e) << QPointF(m, y + e) << QPointF(m + e, y);
        light << QPointF(width() - m, y - e) << QPointF(width() - m, y + e) << QPointF(width() - m - e, y);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(dark, Qt::OddEvenFill);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawPolygon(light, Qt::OddEvenFill);
}

/*
 * Shows a colour wheel, hue around it and saturation from centre to rim, and lets the left button
 * pick from it. paintEvent() caches the wheel as a pixmap and sets m_radius, which the marker and
 * handleMouse() both rely on. Hue runs clockwise from 0 at the top towards 1 in the wheel, the
 * marker and the mouse code alike, so their formulas must change together.
 */
#include "vortan_widgets/HSPicker.h"

#include "vortan_core/Hsv.h"
#include "vortan_widgets/HSPickerOverlay.h"
#include "zentavo_objects/IconFiles.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

} // namespace

HSPicker::HSPicker(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

HSPicker::~HSPicker() = default;

QSize HSPicker::sizeHint() const
{
    const int side = int(dpiScaled(200));
    return QSize(side, side);
}

QSize HSPicker::minimumSizeHint() const
{
    const int side = int(dpiScaled(100));
    return QSize(side, side);
}

// Emits no colourChanged(), unlike a pick with the mouse. If either value is missing, the marker
// is removed.
void HSPicker::setHueSaturation(std::optional<float> hue, std::optional<float> saturation)
{
    if (!hue || !saturation) {
        clearColour();
        return;
    }
    m_hue = *hue;
    m_saturation = *saturation;
    repaint();
}

void HSPicker::clearColour()
{
    // A hue of -1 means no colour; paintEvent() then leaves out the marker.
    m_hue = -1.0f;
    update();
}

void HSPicker::addOverlay(HSPickerOverlay *overlay)
{
    m_overlays.push_back(overlay);
    connect(overlay, &HSPickerOverlay::changed, this, QOverload<>::of(&QWidget::update));
    update();
}

void HSPicker::removeOverlay(HSPickerOverlay *overlay)
{
    const auto at = std::find(m_overlays.begin(), m_overlays.end(), overlay);
    if (at == m_overlays.end())
        return;
    disconnect(overlay, nullptr, this, nullptr);
    m_overlays.erase(at);
    update();
}

QImage HSPicker::wheelImage(int side)
{
    const int R = side / 2;
    QImage image(side, side, QImage::Format_ARGB32);
    // Pixels outside the circle are skipped below and stay transparent.
    image.fill(Qt::transparent);
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < R; ++j) {
            // Offsets i to the right and j upwards for the pixel at (R + i, R - 1 - j); the four
            // quadrants meet between pixels R - 1 and R.
            const int di = i;
            const int dj = j;
            if (di * di + dj * dj > R * R)
                continue;
            const int a = std::min(di, dj);
            const int b = std::max(di, dj);
            // The angle from the nearer axis in units of 60 degrees, so t runs from 0 to 0.75. On
            // the diagonal t is 0.75 and the four hues, divided by 6, become 0.125, 0.375, 0.625
            // and 0.875.
            const double t = b == 0 ? 0.0 : std::atan(double(a) / b) / Pi * 3.0;
            const int w = int(std::sqrt(double(a * a + b * b)) / R * 255.0);
            // Sextants clockwise from straight up, one octant after another.
            const bool steep = dj >= di; // nearer the vertical axis
            const double upperRight = steep ? t : 1.5 - t;
            const double lowerRight = steep ? 3.0 - t : 1.5 + t;
            const double lowerLeft = steep ? 3.0 + t : 4.5 - t;
            const double upperLeft = steep ? 6.0 - t : 4.5 + t;
            const struct
            {
                int x, y;
                double hue;
            } pixels[] = {{R + i, R - 1 - j, upperRight},
                          {R + i, R + j, lowerRight},
                          {R - 1 - i, R + j, lowerLeft},
                          {R - 1 - i, R - 1 - j, upperLeft}};
            for (const auto &p : pixels) {
                float red = 0, green = 0, blue = 0;
                hsiToRgb(float(p.hue / 6.0), w / 255.0f, 1.0f, red, green, blue);
                image.setPixel(p.x, p.y, qRgba(int(255 * red), int(255 * green), int(255 * blue), 255));
            }
        }
    }
    return image;
}

void HSPicker::paintEvent(QPaintEvent *)
{
    // Drops a nested call, as when an overlay's paint() leads to a repaint of the picker.
    if (m_painting)
        return;
    m_painting = true;
    // An even side lets the four mirrored quadrants fill the image exactly.
    const int side = std::min(width(), height()) & ~1;
    if (m_wheel.isNull() || m_wheel.width() != side) {
        m_radius = side / 2;
        m_wheel = QPixmap::fromImage(wheelImage(side));
    }
    QPainter painter(this);
    painter.drawPixmap((width() - m_wheel.width()) / 2, (height() - m_wheel.height()) / 2, m_wheel);
    if (m_hue != -1.0f) {
        const double d = dpiScaled(9);
        // Widget y grows downwards, hence the minus before the cosine. Hue 0.25 and saturation 0.5
        // at radius 100 put the marker 50 pixels right of the centre.
        const int x = int(width() / 2 + m_saturation * std::sin(2 * Pi * m_hue) * m_radius);
        const int y = int(height() / 2 - std::cos(2 * Pi * m_hue) * m_saturation * m_radius);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(x - d / 2, y - d / 2, d, d));
    }
    for (HSPickerOverlay *overlay : m_overlays)
        overlay->paint(&painter, this);
    m_painting = false;
}

bool HSPicker::handleMouse(QMouseEvent *event, bool press)
{
    // buttons() holds the buttons kept down, so the test works for moves as well as presses.
    if (!(event->buttons() & Qt::LeftButton))
        return true;
    const QPoint p = event->localPos().toPoint();
    int dx = p.x() - width() / 2;
    int dy = p.y() - height() / 2;
    qint64 r2 = qint64(dx) * dx + qint64(dy) * dy;
    const qint64 R = m_radius;
    // A press outside the wheel picks nothing, but a drag beyond the rim is pulled back onto it.
    if (r2 > R * R) {
        if (press)
            return false;
        // At least 1, since r2 exceeds R * R. With R 100, an offset of (300, 400) has length 500
        // and becomes (60, 80).
        const qint64 length = qint64(std::sqrt(double(r2)));
        dx = int(dx * R / length);
        dy = int(dy * R / length);
        QCursor::setPos(mapToGlobal(QPoint(width() / 2 + dx, height() / 2 + dy)));
        r2 = R * R;
        m_warped = true;
    }
    // Covers dy of 0: right of the centre, and the centre itself, give 0.25.
    float hue = 0.25f;
    if (dy != 0) {
        // atan2() is negative in the left half, so a turn is added: (-50, -50) gives -45 degrees,
        // then 315, a hue of 0.875.
        double u = std::atan2(double(dx), double(-dy));
        while (u < 0)
            u += 2 * Pi;
        hue = float(u / (2 * Pi));
    } else if (dx < 0) {
        hue = 0.75f;
    }
    // A wheel not yet drawn has no radius: nothing is picked rather than a division by zero.
    if (R == 0)
        return false;
    m_hue = hue;
    m_saturation = float(std::sqrt(double(r2)) / R);
    emit colourChanged(m_hue, m_saturation);
    repaint();
    return true;
}

void HSPicker::mousePressEvent(QMouseEvent *event)
{
    handleMouse(event, true);
    setCursor(Qt::BlankCursor);
}

void HSPicker::mouseMoveEvent(QMouseEvent *event)
{
    // Moving the cursor back to the rim causes a move event of its own; the flag discards one
    // event so that it is not taken for a pick.
    if (m_warped) {
        m_warped = false;
        event->ignore();
        return;
    }
    handleMouse(event, false);
}

void HSPicker::mouseReleaseEvent(QMouseEvent *)
{
    // Sends the stored pair once more at the end of a drag, without reading the pointer position.
    emit colourChanged(m_hue, m_saturation);
    unsetCursor();
}

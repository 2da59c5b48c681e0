/*
 * Paints the spectra in layers held as pixmaps. The background grid and the colour gradient depend
 * on the size and are rebuilt after a resize; the composed image also depends on the spectra and
 * gains and is dropped whenever those are set. The work waits for paintEvent, which builds what is
 * missing and otherwise just copies the composed pixmap. One wavelength-to-pixel mapping serves
 * grid, gradient, curves and ticks, which keeps them in register.
 */
#include "property_widgets/VeridelPlotDisplay.h"

#include "vortan_core/CubicSplineCurve.h"
#include "vortan_widgets/SplineCurvePath.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace Veridel {

namespace {

// The spectrum colours of the fill, by wavelength (nm).
struct PlotGradientStop
{
    double wavelength;
    QRgb colour;
};
constexpr PlotGradientStop plotGradientStops[] = {
    {380.0, qRgb(0, 0, 0)},     {400.0, qRgb(76, 0, 76)}, {440.0, qRgb(0, 0, 255)},
    {490.0, qRgb(0, 204, 204)}, {510.0, qRgb(0, 255, 0)}, {580.0, qRgb(204, 204, 0)},
    {645.0, qRgb(255, 0, 0)},   {700.0, qRgb(255, 0, 0)}, {780.0, qRgb(0, 0, 0)},
};
// The stroke colours of the weighted spectra: red, green, blue, F.
constexpr QRgb plotCurveColours[EmitterCount] = {qRgb(255, 128, 128), qRgb(128, 255, 128), qRgb(128, 128, 255),
                                                 qRgb(244, 244, 244)};

QPen plotLinePen(const QColor &colour, double width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The rows of the horizontal divisions inside a height: s, 2s, ... below h, s = h / divisions.
std::vector<int> plotDivisionRows(int height, int divisions)
{
    std::vector<int> rows;
    const double step = divisions > 0 ? double(height) / divisions : 0.0;
    // A height of 100 with 4 divisions gives 25, 50 and 75. A step of 0, from no divisions or no
    // height, gives no rows instead of an endless loop.
    for (double y = step; step > 0.0 && y < height; y += step)
        rows.push_back(int(y));
    return rows;
}

} // namespace

std::vector<double> tickWavelengths(const AxisParameters &axis)
{
    std::vector<double> ticks;
    // The extra 0.5 keeps a tick that falls on the maximum: from 400 in steps of 100 up to 700,
    // the tick at 700 is included. An interval of 0 or less gives no ticks.
    for (double nm = axis.firstTick; axis.tickInterval > 0.0 && nm < axis.maximum + 0.5; nm += axis.tickInterval)
        ticks.push_back(nm);
    return ticks;
}

double wavelengthToPixel(const AxisParameters &axis, double wavelength, double width)
{
    const double span = axis.maximum - axis.minimum;
    // On an axis from 380 to 780 and a width of 800, 480 nm lands at 200. An axis without extent
    // maps everything to 0.
    return span > 0.0 ? (wavelength - axis.minimum) / span * width : 0.0;
}

PlotDisplay::PlotDisplay(QWidget *parent, const PlotParameters &parameters) : QWidget(parent), m_parameters(parameters)
{
    setContentsMargins(0, 0, 0, 0);
}

void PlotDisplay::setSpectra(const RgbfSpectra &spectra, double normaliser, const Gains &gains)
{
    m_spectra = spectra;
    m_normaliser = normaliser;
    // setGains also drops the composed image and schedules the repaint, so it comes after the
    // other two fields are stored.
    setGains(gains);
}

void PlotDisplay::setGains(const Gains &gains)
{
    m_gains = gains;
    // A null pixmap tells paintEvent to compose again; the background and gradient remain valid.
    m_composed = QPixmap();
    update();
}

void PlotDisplay::paintEvent(QPaintEvent *)
{
    if (!m_cachesValid) {
        buildCaches();
        m_cachesValid = true;
        // Fresh caches make any earlier composition stale, so it is composed again even when it is
        // not null.
        compose();
    } else if (m_composed.isNull()) {
        compose();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_composed);
}

void PlotDisplay::resizeEvent(QResizeEvent *event)
{
    m_cachesValid = false;
    QWidget::resizeEvent(event);
}

void PlotDisplay::buildCaches()
{
    ++m_counts.builds;
    const int w = width();
    const int h = height();
    const AxisParameters &axis = m_parameters.axis;

    // At least one pixel each way, since a painter cannot open on a null pixmap.
    m_background = QPixmap(std::max(w, 1), std::max(h, 1));
    m_background.fill(palette().color(QPalette::Base));
    {
        QPainter painter(&m_background);
        painter.setPen(plotLinePen(QColor(32, 32, 32), m_parameters.lineWidth));
        for (int y : plotDivisionRows(h, m_parameters.horizontalDivisions))
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        for (double nm : tickWavelengths(axis)) {
            // Cut to a whole pixel just as in paintFrameAndTicks, so each tick sits on its grid
            // line.
            const int x = int(wavelengthToPixel(axis, nm, w));
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        }
    }

    m_gradient = QPixmap(std::max(w, 1), std::max(h, 1));
    m_gradient.fill(Qt::black);
    // Rounding outwards keeps every stop between 0 and 1, the range setColorAt accepts.
    const double x0 = std::floor(wavelengthToPixel(axis, 380.0, w));
    const double x1 = std::ceil(wavelengthToPixel(axis, 780.0, w));
    if (x1 > x0) {
        QLinearGradient gradient(QPointF(x0, 0), QPointF(x1, 0));
        // Stops are fractions of x0 to x1: with one pixel per nanometre from 380 to 780, 580 nm
        // becomes 0.5.
        for (const PlotGradientStop &stop : plotGradientStops)
            gradient.setColorAt((wavelengthToPixel(axis, stop.wavelength, w) - x0) / (x1 - x0), QColor(stop.colour));
        QPainter painter(&m_gradient);
        painter.fillRect(m_gradient.rect(), QBrush(gradient));
    }
}

void PlotDisplay::compose()
{
    ++m_counts.composes;
    // Drawing on a copy keeps the background reusable for the next gains.
    m_composed = m_background.copy();
    QPainter painter(&m_composed);
    // With an empty first spectrum only the grid, frame and ticks appear.
    if (!m_spectra.spectra[0].empty())
        paintSpectra(painter);
    paintFrameAndTicks(painter);
}

QPainterPath PlotDisplay::curvePath(const std::vector<double> &values) const
{
    const int w = width();
    CubicSplineCurve curve;
    for (size_t j = 0; j < values.size(); ++j) {
        const double nm = m_spectra.startWavelength + double(j) * m_spectra.wavelengthStep;
        // Dividing by the width makes x a fraction of it, so the width must not be 0; paintSpectra
        // returns before that can happen.
        curve.addPoint({wavelengthToPixel(m_parameters.axis, nm, w) / w, values[j]});
    }
    return splineCurvePath(curve, QRect(0, 0, w, height()));
}

void PlotDisplay::paintSpectra(QPainter &painter) const
{
    if (m_normaliser <= 0.0 || width() <= 0 || height() <= 0)
        return;
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::Antialiasing, true);

    std::array<std::vector<double>, EmitterCount> weighted;
    for (size_t i = 0; i < EmitterCount; ++i) {
        const std::vector<double> &spectrum = m_spectra.spectra[i];
        weighted[i].resize(spectrum.size());
        // A gain of 0.5 on a sample of 0.8 with a normaliser of 0.4 gives 1.
        for (size_t j = 0; j < spectrum.size(); ++j)
            weighted[i][j] = m_gains.values[i] * spectrum[j] / m_normaliser;
    }
    // The arrays may differ in length: the sum covers the samples all four have.
    std::vector<double> sum(m_spectra.sampleCount(), 0.0);
    for (size_t j = 0; j < sum.size(); ++j) {
        for (const std::vector<double> &emitter : weighted)
            sum[j] += emitter[j];
    }

    const int w = width();
    const int h = height();
    QPainterPath area = curvePath(sum);
    // Closing the curve through both bottom corners turns it into the area beneath it, which then
    // clips the gradient.
    area.lineTo(w, h);
    area.lineTo(0, h);
    area.closeSubpath();
    painter.setClipPath(area, Qt::ReplaceClip);
    painter.drawPixmap(0, 0, m_gradient);
    // Clipping ends here, or the sum's outline would cut into the emitter strokes.
    painter.setClipping(false);

    for (size_t i = 0; i < EmitterCount; ++i) {
        painter.setPen(plotLinePen(QColor(plotCurveColours[i]), m_parameters.lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curvePath(weighted[i]));
    }
    // The frame and ticks use the same painter next and expect the earlier antialiasing setting.
    painter.setRenderHints(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
}

void PlotDisplay::paintFrameAndTicks(QPainter &painter) const
{
    const int w = width();
    const int h = height();
    const QColor text = palette().color(QPalette::WindowText);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(plotLinePen(text, m_parameters.frameWidth));
    // Moves the frame inwards by half its pen: a frame width of 3 gives e = 1, so at w = 100 it
    // runs from 1 to 97.
    const int e = int(std::floor(m_parameters.frameWidth / 2.0));
    painter.drawRect(QRectF(QPointF(e, e), QPointF(w - 2 - e, h - 2 - e)));

    painter.setPen(plotLinePen(text, m_parameters.lineWidth));
    const int tick = int(m_parameters.tickLength);
    for (int y : plotDivisionRows(h, m_parameters.horizontalDivisions))
        painter.drawLine(QPointF(0, y), QPointF(tick, y));
    for (double nm : tickWavelengths(m_parameters.axis)) {
        const int x = int(wavelengthToPixel(m_parameters.axis, nm, w));
        painter.drawLine(QPointF(x, int(h - m_parameters.tickLength)), QPointF(x, h));
    }
}

} // namespace Veridel

/*
 * Draws the curve of black-body colours as short line segments between sampled temperatures. For
 * each sample paint builds a spectrum, takes its chromaticity x and y as the point and its display
 * colour relative to the white spectrum as the tint, then joins it to the previous sample. The
 * setters keep the lowest temperature at or below the highest, so the sampled list is not empty.
 */
#include "vortan_widgets/BlackBodyLayerItem.h"

#include "vortan_core/ColourScience.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A display channel truncated to an integer; the colours of far-off black bodies are not clamped,
// so keep the conversion defined.
int channelOf(double value)
{
    return std::isfinite(value) ? int(std::clamp(value, -1000.0, 1000.0)) : 0;
}

} // namespace

std::vector<uint32_t> blackBodyTemperatures(uint32_t lowestK, uint32_t highestK)
{
    std::vector<uint32_t> temperatures;
    if (lowestK > highestK)
        return temperatures;
    // A range of 0 to 25000 starts at 10, while 0 to 5 starts at 5 and yields that single
    // temperature.
    uint32_t t = std::max<uint32_t>(lowestK, std::min<uint32_t>(10, highestK));
    if (t == 0)
        t = highestK; // the whole range is 0 K: nothing to draw but the one (unusable) point
    for (;;) {
        temperatures.push_back(t);
        if (t >= highestK)
            break;
        const uint32_t next = std::max<uint32_t>(uint32_t(1.1 * t), t + 1);
        // Cutting the step to the upper end makes the loop finish exactly there: 5000 to 6000
        // gives 5000, 5500 and then 6000 instead of 6050.
        t = std::min(next, highestK);
    }
    return temperatures;
}

BlackBodyLayerItem::BlackBodyLayerItem(QGraphicsItem *parent) : XYPickerLayerItem(parent)
{
    makeBlackBodySpectrum(m_white, 6500);
}

void BlackBodyLayerItem::setMinimumTemperature(uint32_t kelvin)
{
    m_lowestK = kelvin;
    // Raising the minimum to 30000 with the maximum at 25000 moves both to 30000, which leaves one
    // temperature and so no line.
    m_highestK = std::max(m_highestK, kelvin);
}

void BlackBodyLayerItem::setMaximumTemperature(uint32_t kelvin)
{
    m_highestK = kelvin;
    m_lowestK = std::min(m_lowestK, kelvin);
}

void BlackBodyLayerItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const std::vector<uint32_t> temperatures = blackBodyTemperatures(m_lowestK, m_highestK);
    // A segment needs two points, and a leading 0 must not reach the spectrum calculation.
    if (temperatures.size() < 2 || temperatures.front() == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen;
    // A cosmetic pen of width 0 stays one pixel wide at any view scale; a width in item units
    // would be scaled along with the chromaticity coordinates.
    pen.setWidth(0);
    pen.setCosmetic(true);

    Spectrum spectrum;
    QPointF previousPoint;
    int previous[3] = {0, 0, 0};
    for (size_t n = 0; n < temperatures.size(); ++n) {
        fillBlackBodySpectrum(spectrum, temperatures[n]);
        const CieYxy yxy = xyzToYxy(spectrumToXyz(spectrum));
        const CieXyz c = spectrumToDisplayRgb(spectrum, m_white);
        const QPointF point(yxy.x, yxy.y);
        const int channels[3] = {channelOf(c.X), channelOf(c.Y), channelOf(c.Z)};
        if (n > 0) {
            // Averages the two end colours and mixes in two parts of white (510 is 2 * 255): two
            // channels of 0 give 85, two of 255 give 170. The clamp catches channels outside the
            // display range, such as two of 1000, which give 418 and become 255.
            const auto tint = [&](int i) { return std::clamp((previous[i] + channels[i] + 510) / 6, 0, 255); };
            pen.setColor(QColor(tint(0), tint(1), tint(2)));
            painter->setPen(pen);
            painter->drawLine(previousPoint, point);
        }
        // The first pass only stores its point and colour, as there is nothing yet to join it to.
        previousPoint = point;
        std::copy(std::begin(channels), std::end(channels), std::begin(previous));
    }
}

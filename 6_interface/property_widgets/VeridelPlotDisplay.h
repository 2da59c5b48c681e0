#pragma once
// The plotting area of the spectral preview: the four emitter spectra, each weighted by its gain
// and divided by the normaliser, over a wavelength axis, the area under their sum filled with the
// colours of the visible spectrum and each weighted spectrum stroked on top, over a grid, inside
// a frame with ticks. It paints from caches: the background (grid) and the spectrum gradient are
// built only after a resize, the composed picture only after new data or gains; a repaint
// without changes only draws the composed picture. The sum runs over the shortest spectrum and
// each curve over its own samples, so arrays of unequal length are never read past their end.
// Main thread only.

#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelRgbfSpectra.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

class QPainter;

namespace Veridel {

// The wavelength axis, in nanometres.
struct AxisParameters
{
    double minimum = 0.0;
    double maximum = 0.0;
    double firstTick = 0.0;
    double tickInterval = 0.0;
};

struct PlotParameters
{
    AxisParameters axis;
    int horizontalDivisions = 0;
    // In pixels.
    double frameWidth = 0.0;
    double lineWidth = 0.0;
    double tickLength = 0.0;
};

// x(lambda) across a width w: 0 at the axis minimum, w at its maximum.
double wavelengthToPixel(const AxisParameters &axis, double wavelength, double width);
// From the first tick every interval while below the maximum + 0.5 nm; none without an interval.
std::vector<double> tickWavelengths(const AxisParameters &axis);

class PlotDisplay : public QWidget
{
    Q_OBJECT

public:
    PlotDisplay(QWidget *parent, const PlotParameters &parameters);

    // Replaces the data; a normaliser of 0 or less draws no spectrum.
    void setSpectra(const RgbfSpectra &spectra, double normaliser, const Gains &gains);
    // Recomposes at the next paint; the background and gradient stay.
    void setGains(const Gains &gains);

    // How often the caches were made since construction (for tests of the caching).
    struct CacheCounts
    {
        int builds = 0;
        int composes = 0;
    };
    CacheCounts cacheCounts() const { return m_counts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildCaches();
    void compose();
    void paintSpectra(QPainter &painter) const;
    void paintFrameAndTicks(QPainter &painter) const;
    QPainterPath curvePath(const std::vector<double> &values) const;

    PlotParameters m_parameters;
    RgbfSpectra m_spectra = RgbfSpectra::empty();
    double m_normaliser = 0.0;
    Gains m_gains;
    QPixmap m_composed;
    QPixmap m_background;
    QPixmap m_gradient;
    bool m_cachesValid = false;
    CacheCounts m_counts;
};

} // namespace Veridel

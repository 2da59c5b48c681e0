/*
 * Lays out the rotated title, the plot and the wavelength strip on a grid and passes new data on
 * to the plot. setSpectra measures the peak first and hands spectra, peak and gains over in one
 * call, and clear sends an empty set with a peak of 0 down the same path. The plot and the strip
 * are built from the same axis values, which keeps the labels under the ticks they name.
 */
#include "property_widgets/VeridelPlotWidget.h"

#include "property_widgets/VeridelPlotDisplay.h"
#include "property_widgets/VeridelWavelengthAxisDisplay.h"

#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <algorithm>

namespace Veridel {

namespace {

// The axis yields seven ticks, 400, 450 and so on up to 700, since 700 is still below the maximum
// + 0.5.
PlotParameters spectralPlotParameters()
{
    PlotParameters parameters;
    parameters.axis = {400.0, 700.0, 400.0, 50.0};
    parameters.horizontalDivisions = 4;
    parameters.frameWidth = dpiScaled(1.0);
    parameters.lineWidth = dpiScaled(2.0);
    parameters.tickLength = dpiScaled(4.0);
    return parameters;
}

} // namespace

PlotWidget::PlotWidget(QWidget *parent) : TranslatableWidget<QWidget, Ui::NoForm>(parent)
{
    const PlotParameters parameters = spectralPlotParameters();
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("spectralRadianceLabel"));
    m_display = new PlotDisplay(this, parameters);
    m_display->setObjectName(QStringLiteral("plotDisplay"));
    m_axis = new WavelengthAxisDisplay(this, parameters.axis);
    m_axis->setObjectName(QStringLiteral("wavelengthAxisDisplay"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_title, 0, 0);
    layout->addWidget(m_display, 0, 1);
    layout->addWidget(m_axis, 1, 1);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

double PlotWidget::normaliser(const RgbfSpectra &spectra)
{
    double peak = 0.0;
    const size_t count = spectra.sampleCount();
    for (size_t j = 0; j < count; ++j) {
        double sum = 0.0;
        for (const std::vector<double> &spectrum : spectra.spectra)
            sum += spectrum[j];
        // The first sum replaces the starting 0 instead of competing with it, so sums of -3 and -1
        // give -1, which the display does not draw.
        peak = j == 0 ? sum : std::max(peak, sum);
    }
    return peak;
}

void PlotWidget::setSpectra(const RgbfSpectra &spectra, const Gains &gains)
{
    // The gains stay out of the peak, so raising one makes its curve taller instead of rescaling
    // the whole plot.
    m_display->setSpectra(spectra, normaliser(spectra), gains);
}

void PlotWidget::clear()
{
    m_display->setSpectra(RgbfSpectra::empty(), 0.0, Gains());
}

void PlotWidget::retranslate()
{
    const QString text = QCoreApplication::translate("QWidget", "Spectral Radiance");
    const QSize size = fontMetrics().size(0, text);
    // A pixmap of zero width or height is null and cannot be painted on, hence at least one pixel
    // each way.
    QPixmap pixmap(std::max(size.width(), 1), std::max(size.height(), 1));
    pixmap.fill(palette().color(QPalette::Base));
    {
        // The inner block ends the painter before the pixmap is read for the rotation.
        QPainter painter(&pixmap);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(QRectF(pixmap.rect()), text, QTextOption());
    }
    m_title->setPixmap(pixmap.transformed(QTransform().rotate(-90), Qt::FastTransformation));
}

} // namespace Veridel

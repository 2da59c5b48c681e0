#pragma once
// The spectral preview of the Veridel section: a vertical title "Spectral Radiance" at the left,
// the plotting area and the wavelength strip under it, over 400 to 700 nm with 4 divisions.
// setSpectra normalises by the peak of the unweighted sum of the four spectra (over the shortest
// of them). Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/VeridelGains.h"
#include "zentavo_objects/VeridelRgbfSpectra.h"

#include <QWidget>

class QGridLayout;
class QLabel;

namespace Veridel {

class PlotDisplay;
class WavelengthAxisDisplay;

class PlotWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit PlotWidget(QWidget *parent = nullptr);

    // The peak of the sample-by-sample sum of the four spectra; 0 without samples.
    static double normaliser(const RgbfSpectra &spectra);
    void setSpectra(const RgbfSpectra &spectra, const Gains &gains);
    void clear();

    void retranslate() override;

    PlotDisplay *display() const { return m_display; }
    WavelengthAxisDisplay *axisDisplay() const { return m_axis; }
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title = nullptr;
    PlotDisplay *m_display = nullptr;
    WavelengthAxisDisplay *m_axis = nullptr;
};

} // namespace Veridel

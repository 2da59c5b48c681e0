#pragma once
// The strip under the spectral plot: the wavelength labels of the first tick and every second
// one after it (kept inside the strip at both ends) and the untranslated title
// "Wavelength (nm)". Its height follows the font; it paints from a cached picture that a resize,
// polish or language change drops. Main thread only.

#include "property_widgets/VeridelPlotDisplay.h"
#include "widgets/base/TranslatableWidget.h"

#include <QPixmap>
#include <QWidget>

namespace Veridel {

class WavelengthAxisDisplay : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    WavelengthAxisDisplay(QWidget *parent, const AxisParameters &axis);

    void retranslate() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawCache();

    AxisParameters m_axis;
    QPixmap m_cache;
};

} // namespace Veridel

/*
 * Keeps a button's swatch and tool tip in step with an optional 64-bit colour. setColour refreshes
 * both, while setBitDepth renews only the tool tip and setSwatchInset only the painting.
 */
#include "widgets/controls/ColourButton.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "vortan_widgets/CheckerboardBrush.h"

#include <QPainter>

#include <algorithm>

namespace {

bool sameColour(const std::optional<QRgba64> &a, const std::optional<QRgba64> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent colours are equal; otherwise the packed values are compared, alpha included.
    return !a || quint64(*a) == quint64(*b);
}

} // namespace

ColourButton::ColourButton(QWidget *parent) : TranslatableWidget<QPushButton, Ui::NoForm>(parent) { }

void ColourButton::setColour(const std::optional<QRgba64> &colour)
{
    if (sameColour(colour, m_colour))
        return;
    m_colour = colour;
    retranslate();
    update();
}

void ColourButton::setBitDepth(uint8_t bitDepth)
{
    if (bitDepth == m_bitDepth)
        return;
    m_bitDepth = bitDepth;
    retranslate();
}

void ColourButton::setSwatchInset(int inset)
{
    if (inset == m_swatchInset)
        return;
    m_swatchInset = inset;
    update();
}

void ColourButton::retranslate()
{
    if (!m_colour) {
        setToolTip(QString());
        return;
    }
    // Reduces 16-bit components to the depth shown: at depth 8 the shift is 8 and 0xFFFF becomes
    // 255, at 12 it is 4 and gives 4095.
    const int shift = 16 - std::clamp(int(m_bitDepth), 8, 16);
    setToolTip(tr("rgb(%1,%2,%3)")
                   .arg(m_colour->red() >> shift)
                   .arg(m_colour->green() >> shift)
                   .arg(m_colour->blue() >> shift));
}

void ColourButton::paintEvent(QPaintEvent *event)
{
    // The plain button is painted first, so the swatch lies on top of it.
    QPushButton::paintEvent(event);
    if (!m_colour)
        return;
    const double m = dpiScaled(m_swatchInset);
    const QRectF swatch(m, m, width() - 2 * m, height() - 2 * m);
    QPainter painter(this);
    if (m_colour->alpha() != 0xFFFF)
        painter.fillRect(swatch, CheckerboardBrush(10));
    painter.fillRect(swatch, colourFromRgba64(*m_colour));
}

void ColourButton::nextCheckState()
{
    // QAbstractButton calls this during a click, before it emits its own clicked.
    emit clicked(false);
    QAbstractButton::nextCheckState();
}

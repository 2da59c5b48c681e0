/*
 * Keeps a slider and a spin box on one value and reports user changes to the owner. Each handler
 * blocks a widget's signals while writing to it, so a change does not come back as a second one.
 * Slider moves and typed values end in valueChanged, steps in valueStepped alone. m_fraction
 * carries the offset from the grid, in grid units, between changes.
 */
#include "widgets/editors/SliderPositionSpinBoxHelper.h"

#include "widgets/editors/PositionSpinBox.h"

#include <QAbstractSlider>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Floor keeps the result from 0 up to 1 for negatives as well: -0.25 gives 0.75.
double fractionalPart(double x)
{
    return x - std::floor(x);
}

} // namespace

SliderPositionSpinBoxHelper::SliderPositionSpinBoxHelper(QAbstractSlider *slider, PositionSpinBox *spinBox,
                                                         QObject *parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderPositionSpinBoxHelper::onSliderChanged);
    connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SliderPositionSpinBoxHelper::onSpinBoxChanged);
    connect(spinBox, &PositionSpinBox::valueStepped, this, &SliderPositionSpinBoxHelper::onSpinBoxStepped);
}

void SliderPositionSpinBoxHelper::setRanges(QPair<int, int> sliderRange, QPair<double, double> valueRange)
{
    m_sliderRange = sliderRange;
    m_valueRange = valueRange;
    m_slider->setRange(sliderRange.first, sliderRange.second);
    m_spinBox->setRange(valueRange.first, valueRange.second);
}

void SliderPositionSpinBoxHelper::setSingleStep(double step)
{
    m_spinBox->setSingleStep(step);
    m_slider->setSingleStep(int(step));
}

void SliderPositionSpinBoxHelper::setValue(double value)
{
    {
        // The owner's own value must not come back to it as a change.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(int(value));
    }
    if (!m_spinBox->hasFocus()) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
}

void SliderPositionSpinBoxHelper::clear()
{
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->clear();
}

void SliderPositionSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}

void SliderPositionSpinBoxHelper::onSliderChanged(int position)
{
    m_fraction = 0.0;
    const double g = grid();
    // On a grid of 8, position 21 gives round(2.625) = 3 and so 24; the slider itself stays at 21.
    const double value = g * std::round(position / g);
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(value);
    }
    emit valueChanged(value);
}

void SliderPositionSpinBoxHelper::onSpinBoxChanged(double value)
{
    m_fraction = fractionalPart(value / grid());
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(int(value));
    }
    emit valueChanged(value);
}

void SliderPositionSpinBoxHelper::onSpinBoxStepped(int steps)
{
    const double g = grid();
    const double v = m_spinBox->value();
    const double c = fractionalPart(v / g);
    // A kept offset that no longer fits the value is dropped, and an offset above 0.009 of a grid
    // unit is taken from the value itself.
    if (std::abs(m_fraction - c) > 0.009)
        m_fraction = 0.0;
    if (c > 0.009)
        m_fraction = c;
    // With grid and single step 8, a value of 13 has offset 0.625: 13 - 5 + 8 = 16 is 2 grid
    // units, and 8 * 2.625 gives 21.
    const double stepped = g * (m_fraction + std::round((v - m_fraction * g + steps * m_spinBox->singleStep()) / g));
    // A step past either end is dropped whole, without a signal.
    if (stepped < m_spinBox->minimum() || stepped > m_spinBox->maximum())
        return;
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(stepped);
    }
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(int(m_spinBox->value()));
    }
    emit valueStepped(steps);
}

/*
 * Couples a slider with a spin box by a linear mapping between their ranges, once for whole
 * numbers and once for doubles. A change made in either widget is mapped onto the other while that
 * one's signals are blocked, which stops the update from bouncing back, and then goes out as a
 * valueChanged carrying the slider position. The stored ranges feed the mappings, so ranges must
 * be set before steps or values; until then both are empty and map to their lower end.
 */
#include "vortan_widgets/SliderSpinBoxHelper.h"

#include "vortan_widgets/VortanSlider.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

namespace {

// Both widgets' clear: the spin box at the lowest value with an empty text, the slider at its
// lowest position without a handle; nothing is emitted.
template<typename SpinBox, typename Value> void clearBoth(VortanSlider *slider, SpinBox *spinBox, Value vmin, int smin)
{
    {
        const QSignalBlocker blocker(spinBox);
        // The later clear only empties the text, so the value is set first to leave vmin behind
        // it.
        spinBox->setValue(vmin);
        spinBox->clear();
    }
    const QSignalBlocker blocker(slider);
    slider->setValue(smin);
    slider->showNoValue();
}

// Stores and applies new ranges: the slider's with its signals live (a value clamped by the new
// range reaches the slider handler while the previous value range is still stored), then the spin
// box's range and value with its signals blocked. Nothing when both ranges are unchanged.
template<typename SpinBox, typename Value, typename ToValue>
void applyRanges(VortanSlider *slider, SpinBox *spinBox, QPair<int, int> &storedSlider,
                 QPair<Value, Value> &storedValue, QPair<int, int> sliderRange, QPair<Value, Value> valueRange,
                 ToValue toValue)
{
    if (sliderRange != storedSlider) {
        // Stored before setRange, because a clamp there runs the slider handler at once, and it
        // maps with this very pair.
        storedSlider = sliderRange;
        slider->setRange(sliderRange.first, sliderRange.second);
    } else if (valueRange == storedValue) {
        return;
    }
    storedValue = valueRange;
    // Read after setRange, so the position is already clamped; the spin box value then follows
    // from it.
    const int position = slider->value();
    // Narrowing the spin box's range may change its value; unblocked, that would come back like a
    // user's change and move the slider.
    const QSignalBlocker blocker(spinBox);
    spinBox->setRange(valueRange.first, valueRange.second);
    spinBox->setValue(toValue(position, storedSlider, storedValue));
}

} // namespace

SliderSpinBoxHelper::SliderSpinBoxHelper(VortanSlider *slider, QSpinBox *spinBox, QObject *parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderSpinBoxHelper::onSliderChanged);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SliderSpinBoxHelper::onSpinBoxChanged);
}

int SliderSpinBoxHelper::toValue(int position, QPair<int, int> sliderRange, QPair<int, int> valueRange)
{
    const qint64 sliderSpan = qint64(sliderRange.second) - sliderRange.first;
    if (sliderSpan <= 0)
        return valueRange.first;
    const qint64 valueSpan = qint64(valueRange.second) - valueRange.first;
    // Adding half the span before dividing rounds to the nearest. With positions 0..100 on values
    // 0..255, position 50 gives (255 * 50 + 50) / 100 = 128.
    return int(valueRange.first +
               (valueSpan * (qint64(position) - sliderRange.first) + (sliderSpan >> 1)) / sliderSpan);
}

int SliderSpinBoxHelper::toPosition(int value, QPair<int, int> sliderRange, QPair<int, int> valueRange)
{
    const qint64 valueSpan = qint64(valueRange.second) - valueRange.first;
    if (valueSpan <= 0)
        return sliderRange.first;
    const qint64 sliderSpan = qint64(sliderRange.second) - sliderRange.first;
    // The same rounding the other way: value 128 gives (100 * 128 + 127) / 255 = 50. On a coarser
    // slider several values share a position, as 0 and 1 both give 0 here.
    return int(sliderRange.first + (sliderSpan * (qint64(value) - valueRange.first) + (valueSpan >> 1)) / valueSpan);
}

void SliderSpinBoxHelper::setRanges(QPair<int, int> sliderRange, QPair<int, int> valueRange)
{
    applyRanges(m_slider, m_spinBox, m_sliderRange, m_valueRange, sliderRange, valueRange,
                &SliderSpinBoxHelper::toValue);
}

void SliderSpinBoxHelper::setRange(QPair<int, int> range)
{
    setRanges(range, range);
}

void SliderSpinBoxHelper::setPageStep(int step)
{
    m_slider->setPageStep(toPosition(step, m_sliderRange, m_valueRange));
}

void SliderSpinBoxHelper::setValue(int position)
{
    m_slider->setValue(position);
    // Needed when the slider already stands at position and so emits nothing: with positions
    // 0..100 on values 0..255, a typed 1 leaves the slider at 0, and setting 0 must still bring
    // the spin box back to 0.
    m_spinBox->setValue(toValue(position, m_sliderRange, m_valueRange));
}

void SliderSpinBoxHelper::clear()
{
    clearBoth(m_slider, m_spinBox, m_valueRange.first, m_sliderRange.first);
}

void SliderSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}

void SliderSpinBoxHelper::onSliderChanged(int position)
{
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(toValue(position, m_sliderRange, m_valueRange));
    }
    emit valueChanged(position);
}

void SliderSpinBoxHelper::onSpinBoxChanged(int value)
{
    const int position = toPosition(value, m_sliderRange, m_valueRange);
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    emit valueChanged(position);
}

SliderDoubleSpinBoxHelper::SliderDoubleSpinBoxHelper(VortanSlider *slider, QDoubleSpinBox *spinBox, QObject *parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderDoubleSpinBoxHelper::onSliderChanged);
    connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SliderDoubleSpinBoxHelper::onSpinBoxChanged);
}

double SliderDoubleSpinBoxHelper::toValue(int position, QPair<int, int> sliderRange, QPair<double, double> valueRange)
{
    const double sliderSpan = double(sliderRange.second) - sliderRange.first;
    if (sliderSpan <= 0)
        return valueRange.first;
    return valueRange.first +
        (valueRange.second - valueRange.first) * (double(position) - sliderRange.first) / sliderSpan;
}

int SliderDoubleSpinBoxHelper::toPosition(double value, QPair<int, int> sliderRange, QPair<double, double> valueRange)
{
    const double valueSpan = valueRange.second - valueRange.first;
    // Written this way so that a NaN span also ends here.
    if (!(valueSpan > 0))
        return sliderRange.first;
    const double sliderSpan = double(sliderRange.second) - sliderRange.first;
    // Positions 0..200 on values 0..1 put 0.333 at (200 * 0.333 + 0.5) / 1 = 67.1, truncated to
    // 67.
    return int(sliderRange.first + std::trunc((sliderSpan * (value - valueRange.first) + valueSpan * 0.5) / valueSpan));
}

void SliderDoubleSpinBoxHelper::setRanges(QPair<int, int> sliderRange, QPair<double, double> valueRange)
{
    applyRanges(m_slider, m_spinBox, m_sliderRange, m_valueRange, sliderRange, valueRange,
                &SliderDoubleSpinBoxHelper::toValue);
}

void SliderDoubleSpinBoxHelper::setSingleStep(double step)
{
    m_spinBox->setSingleStep(step);
    m_slider->setPageStep(toPosition(step, m_sliderRange, m_valueRange));
}

void SliderDoubleSpinBoxHelper::setResolution(double resolution)
{
    if (resolution == m_resolution)
        return;
    m_resolution = resolution;
    // Runs the current position through the new rounding; valueChanged goes out even when the
    // position comes out the same.
    onSliderChanged(m_slider->value());
}

void SliderDoubleSpinBoxHelper::setValue(int position)
{
    m_slider->setValue(position);
    // While the user types in the spin box, the typed text stays.
    if (!m_spinBox->hasFocus())
        m_spinBox->setValue(toValue(position, m_sliderRange, m_valueRange));
}

void SliderDoubleSpinBoxHelper::clear()
{
    clearBoth(m_slider, m_spinBox, m_valueRange.first, m_sliderRange.first);
}

void SliderDoubleSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}

void SliderDoubleSpinBoxHelper::onSliderChanged(int position)
{
    // Takes the spin box's path so that the resolution also binds the slider: with resolution 0.25
    // and positions 0..100 on values 0..1, position 40 means 0.4, is rounded to 0.5 and moves the
    // slider to 50.
    onSpinBoxChanged(toValue(position, m_sliderRange, m_valueRange));
}

void SliderDoubleSpinBoxHelper::onSpinBoxChanged(double value)
{
    if (m_resolution != 1.0)
        value = m_resolution * std::round(value / m_resolution);
    const int position = toPosition(value, m_sliderRange, m_valueRange);
    {
        const QSignalBlocker blocker(m_spinBox);
        // The spin box is written back even when the change came from it, since rounding may have
        // altered its number.
        m_spinBox->setValue(value);
    }
    {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(position);
    }
    emit valueChanged(position);
}

/*
 * Keeps a slider and a rotation spin box on one angle and tells the owner of user changes in whole
 * degrees. m_rightAngles switches the slider's scale between degrees and quarters of a right
 * angle, and sliderPosition() converts to it. The handlers write to a widget with its signals
 * blocked, so they do not set each other off.
 */
#include "widgets/editors/SliderRotationSpinBoxHelper.h"

#include "widgets/editors/RotationSpinBox.h"

#include <QAbstractSlider>
#include <QSignalBlocker>

#include <cmath>

namespace {

// One slider unit is 22.5 degrees in the right-angle mode, so -180 to 180 is -8 to 8.
constexpr int StepsPerRightAngle = 4;

// The nearest right angle, halves (45 degrees) away from zero.
double nearestRightAngle(double degrees)
{
    return std::round(degrees / 90.0) * 90.0;
}

} // namespace

SliderRotationSpinBoxHelper::SliderRotationSpinBoxHelper(QAbstractSlider *slider, RotationSpinBox *spinBox,
                                                         QObject *parent)
    : AbstractSliderSpinBoxHelper(parent), m_slider(slider), m_spinBox(spinBox)
{
    connect(slider, &QAbstractSlider::valueChanged, this, &SliderRotationSpinBoxHelper::onSliderChanged);
    connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SliderRotationSpinBoxHelper::onSpinBoxChanged);
    connect(spinBox, &RotationSpinBox::valueStepped, this, &SliderRotationSpinBoxHelper::onSpinBoxStepped);
}

int SliderRotationSpinBoxHelper::sliderPosition(double degrees) const
{
    return m_rightAngles ? int(degrees / 90.0 * StepsPerRightAngle) : int(degrees);
}

void SliderRotationSpinBoxHelper::showOnSlider(double degrees)
{
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(sliderPosition(degrees));
}

void SliderRotationSpinBoxHelper::setValue(int degrees)
{
    double angle = RotationSpinBox::wrapped(degrees);
    if (m_rightAngles)
        angle = nearestRightAngle(angle);
    // A widget the user is working in keeps what it shows; each of the two is checked by itself.
    if (!m_spinBox->hasFocus()) {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(angle);
    }
    if (!m_slider->hasFocus())
        showOnSlider(angle);
}

void SliderRotationSpinBoxHelper::clear()
{
    const QSignalBlocker blocker(m_spinBox);
    m_spinBox->clear();
}

void SliderRotationSpinBoxHelper::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_spinBox->setEnabled(enabled);
}

void SliderRotationSpinBoxHelper::setVisible(bool visible)
{
    m_slider->setVisible(visible);
    m_spinBox->setVisible(visible);
}

void SliderRotationSpinBoxHelper::setSingleStep(double step)
{
    m_spinBox->setSingleStep(step);
    m_slider->setSingleStep(int(step));
}

void SliderRotationSpinBoxHelper::setSnapToRightAngles(bool on)
{
    // Read first, since the slider's range change below can run onSliderChanged(), which
    // overwrites the spin box. With both at 50 degrees, the clamp to 8 reports 180; the 50 kept
    // here then puts both on 90.
    const double before = m_spinBox->value();
    m_rightAngles = on;
    if (on) {
        // A degree value outside -8..8 is clamped and reported through the slider handler; the
        // angle shown before is then put on its nearest right angle on both widgets below.
        m_slider->setRange(-2 * StepsPerRightAngle, 2 * StepsPerRightAngle);
    } else {
        // Read on the old scale: 4 units become 90 degrees. The mode is already off, so
        // onSliderChanged() takes the new position as plain degrees.
        const int steps = m_slider->value();
        m_slider->setRange(-180, 180);
        m_slider->setValue(steps / StepsPerRightAngle * 90);
    }
    m_spinBox->setSnapToRightAngles(on);
    if (!on)
        return;
    const double angle = nearestRightAngle(RotationSpinBox::wrapped(before));
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(angle);
    }
    showOnSlider(angle);
    if (angle != before)
        emit valueChanged(int(angle));
}

void SliderRotationSpinBoxHelper::onSliderChanged(int position)
{
    double angle = position;
    if (m_rightAngles) {
        // Position 3 is 0.75 of a right angle and rounds to 4, hence 90 degrees; position 1 goes
        // back to 0.
        const int snapped = int(std::round(position / double(StepsPerRightAngle))) * StepsPerRightAngle;
        {
            const QSignalBlocker blocker(m_slider);
            m_slider->setValue(snapped);
        }
        angle = snapped / StepsPerRightAngle * 90;
    }
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(angle);
    }
    emit valueChanged(int(angle));
}

void SliderRotationSpinBoxHelper::onSpinBoxChanged(double degrees)
{
    double angle = RotationSpinBox::wrapped(degrees);
    // Floor leaves an exact right angle as it is, which is how typed angles arrive once the spin
    // box snaps too.
    if (m_rightAngles)
        angle = std::floor(angle / 90.0) * 90.0;
    showOnSlider(angle);
    emit valueChanged(int(angle));
}

void SliderRotationSpinBoxHelper::onSpinBoxStepped(int steps)
{
    // Steps arrive as degrees, already times 90 when the spin box snaps; 180 plus 90 wraps from
    // 270 to -90. The single step plays no part.
    const double angle = RotationSpinBox::wrapped(steps + m_spinBox->value());
    {
        const QSignalBlocker blocker(m_spinBox);
        m_spinBox->setValue(angle);
    }
    showOnSlider(angle);
    emit valueStepped(steps);
}

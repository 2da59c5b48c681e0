/*
 * An angle editor that normalises typed angles and leaves stepping to its owner.
 */
#include "widgets/editors/RotationSpinBox.h"

#include <cmath>

RotationSpinBox::RotationSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setRange(-360.0, 360.0);
    setDecimals(2);
    setWrapping(true);
    setSuffix(QStringLiteral("°"));
    setKeyboardTracking(false);
}

double RotationSpinBox::wrapped(double degrees)
{
    if (degrees > 180.0)
        return degrees - 360.0;
    if (degrees < -180.0)
        return degrees + 360.0;
    return degrees;
}

void RotationSpinBox::setSnapToRightAngles(bool on)
{
    m_rightAngles = on;
    // Rounds to the nearest multiple of 90, halves upward: 44 gives 0, 45 gives 90 and -45 gives
    // 0.
    if (on && std::fmod(value(), 90.0) != 0.0)
        setValue(std::floor((value() + 45.0) / 90.0) * 90.0);
}

void RotationSpinBox::stepBy(int steps)
{
    emit valueStepped(m_rightAngles ? steps * 90 : steps);
}

double RotationSpinBox::valueFromText(const QString &text) const
{
    // Wrapped before snapping: 350 becomes -10 and then 0.
    double angle = wrapped(QDoubleSpinBox::valueFromText(text));
    if (m_rightAngles)
        angle = std::floor((angle + 45.0) / 90.0) * 90.0;
    return angle;
}

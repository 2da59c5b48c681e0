/*
 * Holds an angle whose typed form is normalised in valueFromText(), while steps go out as a signal
 * and leave the value alone. A blank flag, read by textFromValue(), decides whether a number is
 * shown.
 */
#include "widgets/editors/RotationSpinBox.h"

#include "vortan_widgets/DoubleSpinBoxWithFineControl.h"

#include <QLineEdit>

#include <cmath>
#include <limits>

namespace {

const QString DegreeSuffix = QStringLiteral("°");

} // namespace

RotationSpinBox::RotationSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setRange(-360.0, 360.0);
    setDecimals(2);
    setWrapping(true);
    setSuffix(DegreeSuffix);
    setKeyboardTracking(false);
}

// One turn at most is taken off or added, so the result lies in -180 to 180 only for -540 to 540:
// 270 gives -90, 180 stays.
double RotationSpinBox::wrapped(double degrees)
{
    if (degrees > 180.0)
        return degrees - 360.0;
    if (degrees < -180.0)
        return degrees + 360.0;
    return degrees;
}

double RotationSpinBox::nearestRightAngle(double degrees)
{
    return std::floor((degrees + 45.0) / 90.0) * 90.0;
}

void RotationSpinBox::setSnapToRightAngles(bool on)
{
    if (on == m_rightAngles)
        return;
    m_rightAngles = on;
    // The value is not wrapped here: 350 goes to 360, not 0.
    if (on && std::fmod(value(), 90.0) != 0.0)
        setValue(nearestRightAngle(value()));
}

void RotationSpinBox::setBlank(bool on)
{
    if (on == m_blank)
        return;
    const bool wasBlocked = blockSignals(true);
    // Set first, so that the suffix and value changes below already draw by it.
    m_blank = on;
    if (on) {
        setSuffix(QString());
        // The range bounds it.
        setValue(std::numeric_limits<double>::max());
        lineEdit()->clear();
    } else {
        setSuffix(DegreeSuffix);
        lineEdit()->setText(textFromValue(value()) + suffix());
    }
    blockSignals(wasBlocked);
}

void RotationSpinBox::stepBy(int steps)
{
    emit valueStepped(m_rightAngles ? steps * 90 : steps);
}

QAbstractSpinBox::StepEnabled RotationSpinBox::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

double RotationSpinBox::valueFromText(const QString &text) const
{
    // Wrapping comes before snapping: 350 becomes -10 and snaps to 0, where snapping alone would
    // give 360.
    double angle = wrapped(QDoubleSpinBox::valueFromText(text));
    if (m_rightAngles)
        angle = nearestRightAngle(angle);
    return angle;
}

QString RotationSpinBox::textFromValue(double value) const
{
    if (m_blank)
        return QString();
    return withoutTrailingZeros(QString::number(value, 'f', decimals()));
}

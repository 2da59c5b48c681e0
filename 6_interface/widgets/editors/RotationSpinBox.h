#pragma once
// A spin box of an angle in degrees: -360 to 360 with two decimals, wrapping, suffix "°" and
// keyboard tracking off; the text drops trailing zeros. A typed angle is wrapped into -180 to 180
// (and put on a right angle in the right-angle mode). Stepping changes nothing itself: it reports
// the steps through valueStepped, times 90 in the right-angle mode, and its owner moves the value.
// While blank (the model has no single value) the box shows no text and no suffix. Main thread only.

#include <QDoubleSpinBox>

class RotationSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit RotationSpinBox(QWidget *parent = nullptr);

    bool snapsToRightAngles() const { return m_rightAngles; }
    // Nothing when unchanged. On: a value off the right angles goes to the nearest one
    // (valueChanged is emitted).
    void setSnapToRightAngles(bool on);

    // Nothing when unchanged. On: no suffix, the largest value and an empty line; off: the suffix
    // and the value's text again. No signals either way.
    void setBlank(bool on);
    bool isBlank() const { return m_blank; }

    // Subtracts 360 once above 180, adds 360 once below -180.
    static double wrapped(double degrees);
    // The nearest multiple of 90, half-way going up (45 gives 90, -45 gives 0).
    static double nearestRightAngle(double degrees);

    void stepBy(int steps) override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

signals:
    void valueStepped(int steps);

protected:
    StepEnabled stepEnabled() const override;

private:
    bool m_blank = false;
    bool m_rightAngles = false;
};

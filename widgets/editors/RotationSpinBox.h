#pragma once
// A spin box of an angle in degrees: -360 to 360 with two decimals, wrapping, suffix "°" and
// keyboard tracking off. A typed angle is wrapped into -180 to 180 (and put on a right angle in the
// right-angle mode). Stepping changes nothing itself: it reports the steps through valueStepped,
// times 90 in the right-angle mode, and its owner moves the value. Main thread only.

#include <QDoubleSpinBox>

class RotationSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit RotationSpinBox(QWidget *parent = nullptr);

    bool snapsToRightAngles() const { return m_rightAngles; }
    // On: a value off the right angles goes to the nearest one (valueChanged is emitted).
    void setSnapToRightAngles(bool on);

    // Subtracts 360 once above 180, adds 360 once below -180.
    static double wrapped(double degrees);

    void stepBy(int steps) override;
    double valueFromText(const QString &text) const override;

signals:
    void valueStepped(int steps);

private:
    bool m_rightAngles = false;
};

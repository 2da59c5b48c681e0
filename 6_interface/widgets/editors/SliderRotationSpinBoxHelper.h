#pragma once
// Couples a slider with a rotation spin box. In degree mode the slider counts degrees from -180 to
// 180; in right-angle mode it counts steps of 22.5 degrees from -8 to 8 and snaps to multiples of 4
// (right angles). The user's changes are reported in whole degrees through valueChanged, steps
// through valueStepped. Main thread only.

#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

class QAbstractSlider;
class RotationSpinBox;

class SliderRotationSpinBoxHelper : public AbstractSliderSpinBoxHelper
{
    Q_OBJECT

public:
    SliderRotationSpinBoxHelper(QAbstractSlider *slider, RotationSpinBox *spinBox, QObject *parent = nullptr);

    // Degrees; a widget with the keyboard focus is left alone.
    void setValue(int degrees) override;
    void clear() override;
    void setEnabled(bool enabled) override;

    void setVisible(bool visible);
    void setSingleStep(double step);
    // On: the shown angle goes to its nearest right angle, on both widgets.
    void setSnapToRightAngles(bool on);

signals:
    void valueStepped(int steps);

private:
    int sliderPosition(double degrees) const;
    void showOnSlider(double degrees);
    void onSliderChanged(int position);
    void onSpinBoxChanged(double degrees);
    void onSpinBoxStepped(int steps);

    QAbstractSlider *m_slider;
    RotationSpinBox *m_spinBox;
    bool m_rightAngles = false;
};

#pragma once
// Couples a slider with a position spin box: slider moves snap the value to a grid (snapStep, -1
// standing for a grid of 1), typed values are taken as they are, and stepping moves by whole grid
// units keeping the value's offset from the grid. The owner sets values with the double setValue;
// a value the user is typing is not overwritten. Main thread only.

#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

#include <QPair>

class PositionSpinBox;
class QAbstractSlider;

class SliderPositionSpinBoxHelper : public AbstractSliderSpinBoxHelper
{
    Q_OBJECT

public:
    SliderPositionSpinBoxHelper(QAbstractSlider *slider, PositionSpinBox *spinBox, QObject *parent = nullptr);

    // The owning panel writes the grid directly (the array's spacing).
    double snapStep = -1.0;

    // Neither range is blocked: a value clamped by a new range reaches the handlers.
    void setRanges(QPair<int, int> sliderRange, QPair<double, double> valueRange);
    void setSingleStep(double step);
    void setValue(double value);

    // Integer positions are not used here: the owner calls the double form.
    void setValue(int) override { }
    void clear() override;
    void setEnabled(bool enabled) override;

signals:
    void valueStepped(int steps);
    void valueChanged(double value);

private:
    double grid() const { return snapStep == -1.0 ? 1.0 : snapStep; }
    void onSliderChanged(int position);
    void onSpinBoxChanged(double value);
    void onSpinBoxStepped(int steps);

    QAbstractSlider *m_slider;
    PositionSpinBox *m_spinBox;
    QPair<int, int> m_sliderRange{0, 0};
    QPair<double, double> m_valueRange{0.0, 0.0};
    // The offset from the grid that stepping keeps.
    double m_fraction = 0.0;
};

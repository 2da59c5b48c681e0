#pragma once
// Keeps a snapping slider and an integer spin box on one value: the slider's range (smin, smax)
// maps linearly onto the spin box's range (vmin, vmax), rounding to the nearest. A widget being
// updated by the other has its signals blocked for that update; the coupling then emits
// valueChanged with the slider position. Main thread only.

#include "vortan_widgets/AbstractSliderSpinBoxHelper.h"

#include <QPair>

class QDoubleSpinBox;
class QSpinBox;
class VortanSlider;

class SliderSpinBoxHelper : public AbstractSliderSpinBoxHelper
{
    Q_OBJECT

public:
    SliderSpinBoxHelper(VortanSlider *slider, QSpinBox *spinBox, QObject *parent = nullptr);

    void setRanges(QPair<int, int> sliderRange, QPair<int, int> valueRange);
    void setRange(QPair<int, int> range);
    // The slider's page step is the step mapped as if it were a value.
    void setPageStep(int step);

    // The mappings, their products in 64 bits (16-bit ranges on both sides overflow an int).
    static int toValue(int position, QPair<int, int> sliderRange, QPair<int, int> valueRange);
    static int toPosition(int value, QPair<int, int> sliderRange, QPair<int, int> valueRange);

    void setValue(int position) override;
    void clear() override;
    void setEnabled(bool enabled) override;

private:
    void onSliderChanged(int position);
    void onSpinBoxChanged(int value);

    VortanSlider *m_slider;
    QSpinBox *m_spinBox;
    QPair<int, int> m_sliderRange{0, 0};
    QPair<int, int> m_valueRange{0, 0};
};

// The same with a double spin box; a resolution other than 1.0 rounds every shown value to a
// multiple of it.
class SliderDoubleSpinBoxHelper : public AbstractSliderSpinBoxHelper
{
    Q_OBJECT

public:
    SliderDoubleSpinBoxHelper(VortanSlider *slider, QDoubleSpinBox *spinBox, QObject *parent = nullptr);

    void setRanges(QPair<int, int> sliderRange, QPair<double, double> valueRange);
    // The spin box's single step, and the slider's page step mapped from it.
    void setSingleStep(double step);
    void setResolution(double resolution);

    static double toValue(int position, QPair<int, int> sliderRange, QPair<double, double> valueRange);
    static int toPosition(double value, QPair<int, int> sliderRange, QPair<double, double> valueRange);

    void setValue(int position) override;
    void clear() override;
    void setEnabled(bool enabled) override;

private:
    void onSliderChanged(int position);
    void onSpinBoxChanged(double value);

    VortanSlider *m_slider;
    QDoubleSpinBox *m_spinBox;
    QPair<int, int> m_sliderRange{0, 0};
    QPair<double, double> m_valueRange{0.0, 0.0};
    double m_resolution = 1.0;
};

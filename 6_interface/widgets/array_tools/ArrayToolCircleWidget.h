#pragma once
// The circle panel of the array tool: the centre of a ring of fixtures, their count, the radius
// and the rotations of the ring and of each fixture. The radius slider's snap mark is the radius
// at which the fixtures stand side by side (the model's natural radius). The rotation rows follow
// the model's flags of 6 and 7 as the grid panel's do. Main thread only.

#include "widgets/array_tools/AbstractArrayToolWidget.h"
#include "widgets/base/TranslatableWidget.h"

class QGridLayout;
class QHBoxLayout;

namespace Ui {
struct ArrayToolCircleWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *positionLabel = nullptr;
    QLabel *xPositionLabel = nullptr;
    VortanSlider *circleXPositionSlider = nullptr;
    PositionSpinBox *circleXPositionDoubleSpinBox = nullptr;
    QLabel *yPositionLabel = nullptr;
    VortanSlider *circleYPositionSlider = nullptr;
    PositionSpinBox *circleYPositionDoubleSpinBox = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *fixtureCountLabel = nullptr;
    QLabel *arraySizeWarningLabel = nullptr;
    VortanSlider *circleFixtureCountSlider = nullptr;
    QSpinBox *circleFixtureCountSpinBox = nullptr;
    QLabel *radiusLabel = nullptr;
    VortanSlider *circleRadiusSlider = nullptr;
    PositionSpinBox *circleRadiusDoubleSpinBox = nullptr;
    QLabel *rotationLabel = nullptr;
    QLabel *gridRotationLabel = nullptr;
    VortanSlider *circleGridRotationSlider = nullptr;
    RotationSpinBox *circleGridRotationDoubleSpinBox = nullptr;
    QLabel *fixtureRotationLabel = nullptr;
    VortanSlider *circleFixtureRotationSlider = nullptr;
    RotationSpinBox *circleFixtureRotationDoubleSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ArrayToolCircleWidget : public TranslatableWidget<AbstractArrayToolWidget, Ui::ArrayToolCircleWidget>
{
    Q_OBJECT

public:
    explicit ArrayToolCircleWidget(ArrayToolPropertyModel *model, QWidget *parent = nullptr);

    const Ui::ArrayToolCircleWidget &form() const { return *this; }

    void updatePropertyValue(int propertyId, const QVariant &value) override;

private:
    SliderSpinBoxHelper *m_fixtureCount = nullptr;
    SliderPositionSpinBoxHelper *m_radius = nullptr;
};

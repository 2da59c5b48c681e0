#pragma once
// The grid panel of the array tool: position, size in fixtures, column and row spacing (shown as
// the distance from one fixture to the next) and the rotations of the array and of each fixture,
// over the array tool model. The rotation rows follow the model's flags of 6 and 7: hidden without
// rotation support, snapping to right angles where only those are allowed. Main thread only.

#include "widgets/array_tools/AbstractArrayToolWidget.h"
#include "widgets/base/TranslatableWidget.h"

class QGridLayout;
class QHBoxLayout;

namespace Ui {
// Three columns: label, slider, spin box; headings span them.
struct ArrayToolGridWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *positionLabel = nullptr;
    QLabel *xPositionLabel = nullptr;
    VortanSlider *xPositionSlider = nullptr;
    PositionSpinBox *xPositionDoubleSpinBox = nullptr;
    QLabel *yPositionLabel = nullptr;
    VortanSlider *yPositionSlider = nullptr;
    PositionSpinBox *yPositionDoubleSpinBox = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *sizeLabel = nullptr;
    QLabel *arraySizeWarningLabel = nullptr;
    QLabel *widthLabel = nullptr;
    VortanSlider *widthSlider = nullptr;
    QSpinBox *widthSpinBox = nullptr;
    QLabel *heightLabel = nullptr;
    VortanSlider *heightSlider = nullptr;
    QSpinBox *heightSpinBox = nullptr;
    QLabel *spacingLabel = nullptr;
    QLabel *horizontalSpacingLabel = nullptr;
    VortanSlider *horizontalSpacingSlider = nullptr;
    PositionSpinBox *horizontalSpacingDoubleSpinBox = nullptr;
    QLabel *verticalSpacingLabel = nullptr;
    VortanSlider *verticalSpacingSlider = nullptr;
    PositionSpinBox *verticalSpacingDoubleSpinBox = nullptr;
    QLabel *rotationLabel = nullptr;
    QLabel *gridRotationLabel = nullptr;
    VortanSlider *gridSlider = nullptr;
    RotationSpinBox *gridRotationDoubleSpinBox = nullptr;
    QLabel *fixtureRotationLabel = nullptr;
    VortanSlider *fixtureSlider = nullptr;
    RotationSpinBox *fixtureRotationDoubleSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ArrayToolGridWidget : public TranslatableWidget<AbstractArrayToolWidget, Ui::ArrayToolGridWidget>
{
    Q_OBJECT

public:
    explicit ArrayToolGridWidget(ArrayToolPropertyModel *model, QWidget *parent = nullptr);

    const Ui::ArrayToolGridWidget &form() const { return *this; }

    void updatePropertyValue(int propertyId, const QVariant &value) override;

private:
    void updateRanges();

    SliderSpinBoxHelper *m_width = nullptr;
    SliderSpinBoxHelper *m_height = nullptr;
    SliderPositionSpinBoxHelper *m_horizontalSpacing = nullptr;
    SliderPositionSpinBoxHelper *m_verticalSpacing = nullptr;
};

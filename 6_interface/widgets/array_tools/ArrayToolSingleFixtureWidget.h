#pragma once
// The single fixture panel of the array tool: the rotation (property 7) with which one fixture
// will be placed. The row follows the model's flags of 7: hidden without rotation support,
// snapping to right angles where only those are allowed. Main thread only.

#include "widgets/array_tools/AbstractArrayToolWidget.h"
#include "widgets/base/TranslatableWidget.h"

class QGridLayout;

namespace Ui {
struct ArrayToolSingleFixtureWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *rotationLabel = nullptr;
    VortanSlider *rotationSlider = nullptr;
    RotationSpinBox *rotationDoubleSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ArrayToolSingleFixtureWidget
    : public TranslatableWidget<AbstractArrayToolWidget, Ui::ArrayToolSingleFixtureWidget>
{
    Q_OBJECT

public:
    explicit ArrayToolSingleFixtureWidget(ArrayToolPropertyModel *model, QWidget *parent = nullptr);

    const Ui::ArrayToolSingleFixtureWidget &form() const { return *this; }

    void updatePropertyValue(int propertyId, const QVariant &value) override;
};

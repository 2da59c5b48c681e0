#pragma once
// A frameless section over a colour property model: the intensity gain (21) and the red, green and
// blue gains (22 to 24), each 0 to 65535 for 0 to 100 %, as slider and percentage box. The
// couplings send slider positions. Every value shown is the model's. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <array>

class ControlledPropertyLabel;
class QDoubleSpinBox;
class QGridLayout;
class SliderDoubleSpinBoxHelper;
class VortanSlider;

namespace Ui {
// The form of the gain section.
struct ColourGainPropertiesWidget
{
    QGridLayout *colourGainPropertiesLayout = nullptr;
    ControlledPropertyLabel *intensityGainLabel = nullptr;
    VortanSlider *intensityGainSlider = nullptr;
    QDoubleSpinBox *intensityGainSpinBox = nullptr;
    ControlledPropertyLabel *redGainLabel = nullptr;
    VortanSlider *redGainSlider = nullptr;
    QDoubleSpinBox *redGainSpinBox = nullptr;
    ControlledPropertyLabel *greenGainLabel = nullptr;
    VortanSlider *greenGainSlider = nullptr;
    QDoubleSpinBox *greenGainSpinBox = nullptr;
    ControlledPropertyLabel *blueGainLabel = nullptr;
    VortanSlider *blueGainSlider = nullptr;
    QDoubleSpinBox *blueGainSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourGainPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::ColourGainPropertiesWidget>
{
    Q_OBJECT

public:
    explicit ColourGainPropertiesWidget(QWidget *parent = nullptr);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    struct GainRow
    {
        ControlledPropertyLabel *label = nullptr;
        SliderDoubleSpinBoxHelper *helper = nullptr;
    };
    // Intensity, red, green, blue: properties 21 to 24.
    std::array<GainRow, 4> m_rows{};
};

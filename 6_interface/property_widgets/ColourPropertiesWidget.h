#pragma once
// A frameless section over a colour property model: luminance (the embedded luminance editor,
// bound to the same model), colour temperature (25, kelvin 2000 to 11000), gamma (26, the gamma
// times 4096, 0.2 to 4.0), low end boost (27, 0 to 10000 for 0 to 100 %, shown only by the visible
// flag), extended bit depth (29) and the Umbrel (28) and Calvio (30) switches, with a note beside
// Calvio when some panels concerned do not support it (31). The couplings send slider positions,
// the model's integer scale. Every value shown is the model's. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

class ActionCheckBox;
class ColourLuminancePropertiesWidget;
class ControlledPropertyLabel;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class SliderDoubleSpinBoxHelper;
class SliderSpinBoxHelper;
class SpinBoxWithoutZeros;
class VortanSlider;

namespace Ui {
// The form of the colour section.
struct ColourPropertiesWidget
{
    QGridLayout *colourPropertiesLayout = nullptr;
    ColourLuminancePropertiesWidget *luminancePropertiesWidget = nullptr;
    ControlledPropertyLabel *temperatureLabel = nullptr;
    VortanSlider *temperatureSlider = nullptr;
    QSpinBox *temperatureSpinBox = nullptr;
    ControlledPropertyLabel *gammaLabel = nullptr;
    VortanSlider *gammaSlider = nullptr;
    SpinBoxWithoutZeros *gammaSpinBox = nullptr;
    ControlledPropertyLabel *lowEndBoostLabel = nullptr;
    VortanSlider *lowEndBoostSlider = nullptr;
    QDoubleSpinBox *lowEndBoostSpinBox = nullptr;
    QLabel *extendedBitDepthLabel = nullptr;
    QCheckBox *extendedBitDepthEdit = nullptr;
    ControlledPropertyLabel *umbrelLabel = nullptr;
    ActionCheckBox *umbrelEdit = nullptr;
    ControlledPropertyLabel *calvioLabel = nullptr;
    QHBoxLayout *calvioControlsLayout = nullptr;
    ActionCheckBox *calvioEdit = nullptr;
    QLabel *calvioSupportLabel = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::ColourPropertiesWidget>
{
    Q_OBJECT

public:
    explicit ColourPropertiesWidget(QWidget *parent = nullptr);

    void setModel(AbstractPropertyModel *model) override;
    void retranslate() override;

    ColourLuminancePropertiesWidget *luminanceWidget() const { return luminancePropertiesWidget; }

    // The gamma slider position as the gamma it stands for.
    static double gammaFromPosition(int position);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    void setupWidgets();
    // The Calvio note from property 31: hidden without support data, else the text and style of
    // its level.
    void updateSupportText(const QVariant &value);

    SliderSpinBoxHelper *m_temperatureHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_gammaHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_lowEndBoostHelper = nullptr;
};

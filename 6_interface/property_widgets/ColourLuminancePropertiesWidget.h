#pragma once
// Edits the output luminance of a colour property model: the luminance in nits (slider and spin
// box, with a snap mark at each of the achievable luminances 5 and 7, whose tool tips are the
// model's descriptions), overdrive (8), and the brightness limit (9, 10). Properties 4 to 10; the
// range is 0 to property 6. A building block of the Spectrel brightness panel, the colour section
// and the Mirel adjustment panel, bound by whoever holds it. Every value shown is the model's.
// Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

class ActionCheckBox;
class ControlledPropertyLabel;
class QSpinBox;
class SliderSpinBoxHelper;
class VortanSlider;

class ColourLuminancePropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ColourLuminancePropertiesWidget(QWidget *parent = nullptr);

    void setOverdriveVisible(bool visible);
    // Label and check box follow visible; the limit box shows only while the row is shown and
    // property 9 is true (a hidden row never leaves its box alone on screen).
    void setBrightnessLimitVisible(bool visible);

    void retranslate() override;

    VortanSlider *luminanceSlider() const { return m_luminanceSlider; }
    QSpinBox *luminanceSpinBox() const { return m_luminanceSpinBox; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    void setupWidgets();
    void updateLimitBoxVisibility();

    ControlledPropertyLabel *m_luminanceLabel = nullptr;
    VortanSlider *m_luminanceSlider = nullptr;
    QSpinBox *m_luminanceSpinBox = nullptr;
    SliderSpinBoxHelper *m_luminanceHelper = nullptr;
    ControlledPropertyLabel *m_overdriveLabel = nullptr;
    ActionCheckBox *m_overdriveEdit = nullptr;
    ControlledPropertyLabel *m_brightnessLimitLabel = nullptr;
    ActionCheckBox *m_brightnessLimitEdit = nullptr;
    QSpinBox *m_brightnessLimitSpinBox = nullptr;
};

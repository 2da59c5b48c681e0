#pragma once
// The Veridel section of the colour panels: switches spectral light on, edits the spectral
// preference, boost and per-primary balance of the bound colour model (properties 11 to 17), and
// previews one panel batch (19, 20) at a colour temperature (18) as the default emitter spectra
// weighted by the model's preview gains (32). It has no frame, creates no model and no command:
// every edit goes to the bound model. Values from the model are shown with the controls' signals
// blocked, so nothing shown returns as an edit. An invalid (mixed) value of 12, 13 or 15 to 17
// empties the spin box and leaves the slider where it is; nothing is sent until the user edits.
// After each rebuild of the batch list the combo selects the batch of 20, or none when the list
// lacks it, so that it never names a batch other than the one drawn. Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include <vector>

class ActionCheckBox;
class ControlledPropertyLabel;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class SliderDoubleSpinBoxHelper;
class SliderSpinBoxHelper;
class SpinBoxWithoutZeros;
class VortanSlider;

namespace Veridel {
class PlotWidget;
}

namespace Ui {
// The form of the Veridel section.
struct VeridelControlWidget
{
    QGridLayout *veridelControlLayout = nullptr;
    QLabel *veridelLabel = nullptr;
    ActionCheckBox *veridelEdit = nullptr;
    QWidget *veridelContainer = nullptr;
    QGridLayout *containerGridLayout = nullptr;
    ControlledPropertyLabel *spectralPreferenceLabel = nullptr;
    VortanSlider *spectralPreferenceSlider = nullptr;
    SpinBoxWithoutZeros *spectralPreferenceSpinBox = nullptr;
    QHBoxLayout *spectralPreferenceSublayout = nullptr;
    QLabel *narrowLabel = nullptr;
    QLabel *broadLabel = nullptr;
    ControlledPropertyLabel *spectralBoostLabel = nullptr;
    VortanSlider *spectralBoostSlider = nullptr;
    QDoubleSpinBox *spectralBoostSpinBox = nullptr;
    ControlledPropertyLabel *spectralBalanceLabel = nullptr;
    ActionCheckBox *spectralBalanceEdit = nullptr;
    QWidget *spectralBalanceContainer = nullptr;
    QGridLayout *spectralBalanceLayout = nullptr;
    ControlledPropertyLabel *redSpectralLabel = nullptr;
    VortanSlider *redSpectralSlider = nullptr;
    QDoubleSpinBox *redSpectralSpinBox = nullptr;
    ControlledPropertyLabel *greenSpectralLabel = nullptr;
    VortanSlider *greenSpectralSlider = nullptr;
    QDoubleSpinBox *greenSpectralSpinBox = nullptr;
    ControlledPropertyLabel *blueSpectralLabel = nullptr;
    VortanSlider *blueSpectralSlider = nullptr;
    QDoubleSpinBox *blueSpectralSpinBox = nullptr;
    QLabel *previewLabel = nullptr;
    QHBoxLayout *previewControlLayout = nullptr;
    QComboBox *previewTypeEdit = nullptr;
    VortanSlider *previewTemperatureSlider = nullptr;
    QSpinBox *previewTemperatureSpinBox = nullptr;
    Veridel::PlotWidget *previewWidget = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class VeridelControlWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::VeridelControlWidget>
{
    Q_OBJECT

public:
    explicit VeridelControlWidget(QWidget *parent = nullptr);
    ~VeridelControlWidget() override;

    // Label column alignment, then adjustSize.
    void retranslate() override;
    // The section, veridelContainer and spectralBalanceContainer: the widgets whose grid layouts
    // an owning panel takes into its own column alignment.
    std::vector<QWidget *> alignedGridWidgets();

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    void setupWidgets();
    void setupPreviewWidgets();
    void alignColumns();
    // The coupling, label and spin box of properties 12, 13, 15, 16, 17; null for another.
    struct DoubleRow
    {
        SliderDoubleSpinBoxHelper *helper = nullptr;
        ControlledPropertyLabel *label = nullptr;
        QDoubleSpinBox *spinBox = nullptr;
    };
    DoubleRow doubleRow(int property) const;
    void rebuildPreviewTypes(const QVariant &value);

    SliderDoubleSpinBoxHelper *m_preferenceHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_boostHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_redHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_greenHelper = nullptr;
    SliderDoubleSpinBoxHelper *m_blueHelper = nullptr;
    SliderSpinBoxHelper *m_temperatureHelper = nullptr;
};

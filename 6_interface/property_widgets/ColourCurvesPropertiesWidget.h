#pragma once
// The side-column panel of the colour curves stage, over property model 15 (stack group 2): a
// choice of the current curve (White, Red, Green, Blue; the model's property 4, 4294967295 for
// none) above a curve view of the configuration's colour curve model, where the current curve's
// points are edited. The button beside the choice resets the current curve (the model's action
// 2); the model's enable toggle heads the title bar and its "Reset To Defaults" stands beside Pin.
// When the section starts to follow the stack leader the current curve becomes none, when it
// becomes editable again White. Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class CurveView;
class PlatformConfiguration;
class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace Ui {
// The form of the colour curves panel.
struct ColourCurvesPropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *curveLabel = nullptr;
    QComboBox *curveEdit = nullptr;
    QToolButton *resetCurrentButton = nullptr;
    CurveView *curveView = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourCurvesPropertiesWidget : public StackingPropertiesWidgetContainer, private Ui::ColourCurvesPropertiesWidget
{
    Q_OBJECT

public:
    ColourCurvesPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                 QWidget *parent = nullptr);
    ~ColourCurvesPropertiesWidget() override;

    void retranslate() override;
    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void setContentEnabled(bool enabled) override;

private:
    void chooseCurve(int index);
};

#pragma once
// The side-column panel of the 3D look-up-table stage of the edited preset, over property model
// 16: the loaded table's file name, name (its row hidden while the model flags the name not
// visible) and source, the strength (0 to 1000, shown as 0.0 to 100.0 %) on a slider coupled to a
// spin box, and a Browse button that runs the model's import (action 2). The model's stage toggle
// heads the title bar, its "Reset To Defaults" stands beside Pin. Names from the model show as
// plain text; a typed strength goes to the model when it is committed (Enter, focus elsewhere),
// one setValue per change. Values from the model never go back to it. Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <memory>

class PlatformConfiguration;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class SliderDoubleSpinBoxHelper;
class VortanSlider;

namespace Ui {
// The form of the 3D LUT panel.
struct ColourLutPropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *fileNameLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *fileNameEdit = nullptr;
    QToolButton *browseButton = nullptr;
    QLabel *nameLabel = nullptr;
    QLabel *nameDisplay = nullptr;
    QLabel *sourceLabel = nullptr;
    QLabel *sourceDisplay = nullptr;
    QLabel *strengthLabel = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    VortanSlider *strengthSlider = nullptr;
    QDoubleSpinBox *strengthSpinBox = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ColourLutPropertiesWidget : public PropertiesWidgetContainer, private Ui::ColourLutPropertiesWidget
{
    Q_OBJECT

public:
    ColourLutPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~ColourLutPropertiesWidget() override;

    int toolBarActionProperty() const override { return 0; }
    void refreshProperties() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;

private:
    void sendStrength(int position);

    SliderDoubleSpinBoxHelper *m_strengthHelper;
};

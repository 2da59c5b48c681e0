#pragma once
// The side-column panel of the selected presets, over property model 6 of the platform
// configuration: the name (a default name shows as placeholder), the fade time in seconds (the
// model keeps milliseconds) and whether the fade goes through black. The two fade rows exist only
// where the model reports them visible. A name or fade time is sent only when the user changed
// what the panel last showed, so that leaving a field of a mixed selection renames or retimes
// nothing; typed values go on Enter or focus loss. A refused edit shows the model's value again.
// Main thread only.

#include "property_widgets/PropertiesWidgetContainer.h"

#include <memory>

class PlatformConfiguration;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace Ui {
// The form of the preset panel.
struct PresetPropertiesWidget
{
    QGridLayout *gridLayout = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLabel *fadeTimeLabel = nullptr;
    QWidget *fadeTimeContainer = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QDoubleSpinBox *fadeTimeEdit = nullptr;
    QLabel *fadeThroughBlackLabel = nullptr;
    QCheckBox *fadeThroughBlackEdit = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class PresetPropertiesWidget : public PropertiesWidgetContainer, private Ui::PresetPropertiesWidget
{
    Q_OBJECT

public:
    PresetPropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);
    ~PresetPropertiesWidget() override;

    void refreshProperties() override;

public slots:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void setName();
    void setFadeTime();
    void setFadeThroughBlack();

private:
    // The preset model's properties.
    enum Property { Name = 0, FadeTime = 1, Transition = 2 };
    // Flag: the name is the preset's default display name, shown as placeholder.
    static constexpr uint defaultName = 0x0100;

    QString m_lastShownName;
    // The fade box's text as the model last filled it ("s" alone while cleared).
    QString m_lastShownFadeText;
};

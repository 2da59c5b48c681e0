#pragma once
// The "Brightness" panel of the Spectrel mode: a stacking panel holding one luminance editor, both
// bound to property model 21 of the platform configuration (the global colour model), or to none
// for an empty configuration. No stacking toggle, no Close action. Main thread only.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class ColourLuminancePropertiesWidget;
class PlatformConfiguration;

class SpectrelColourPropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    explicit SpectrelColourPropertiesWidget(QWidget *parent = nullptr);

    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);
    void setModel(AbstractPropertyModel *model) override;
    QString title() const override;

    ColourLuminancePropertiesWidget *luminanceWidget() const { return m_luminance; }

private:
    ColourLuminancePropertiesWidget *m_luminance;
};

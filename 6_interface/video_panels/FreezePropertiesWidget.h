#pragma once
// The freeze panel (editor id 19): the stacking frame alone, its title bar holding the model's
// freeze switch, the title, the stacking button, Pin and Close. Main thread.

#include "property_widgets/StackingPropertiesWidgetContainer.h"

#include <memory>

class PlatformConfiguration;

class FreezePropertiesWidget : public StackingPropertiesWidgetContainer
{
    Q_OBJECT

public:
    FreezePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration, QWidget *parent = nullptr);

    int toolBarActionProperty() const override { return 0; }
};

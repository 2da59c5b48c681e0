/*
 * Looks up the freeze property model in the configuration and hands it to the stacking container;
 * without a configuration the panel starts with no model set.
 */
#include "video_panels/FreezePropertiesWidget.h"

#include "appengine/selection/PropertyId.h"
#include "platform_configurations/PlatformConfiguration.h"

FreezePropertiesWidget::FreezePropertiesWidget(const std::shared_ptr<PlatformConfiguration> &configuration,
                                               QWidget *parent)
    : StackingPropertiesWidgetContainer(parent)
{
    setObjectName(QStringLiteral("FreezePropertiesWidget"));
    if (configuration)
        setModel(configuration->propertyModel(PropertyIds::Freeze));
}

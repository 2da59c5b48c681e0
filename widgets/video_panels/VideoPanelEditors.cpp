#include "widgets/video_panels/VideoPanelEditors.h"

#include "widgets/video_panels/BlackoutPropertiesWidget.h"
#include "widgets/video_panels/CameraPropertiesWidget.h"
#include "widgets/video_panels/FreezePropertiesWidget.h"
#include "widgets/video_panels/VideoInputPropertiesWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "widgets/property_widgets/PropertyEditorsWidget.h"

namespace {

template<typename Panel> PropertyEditorsWidget::EditorFactory videoPanelEditorsFactory()
{
    return
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id) -> PropertiesWidgetContainer * {
            if (!configuration || !configuration->propertyModel(id))
                return nullptr;
            return new Panel(configuration, nullptr);
        };
}

} // namespace

void installVideoPanelEditors()
{
    for (PropertyId id = 7; id <= 11; ++id) {
        PropertyEditorsWidget::setEditorFactory(id,
                                                [](const std::shared_ptr<PlatformConfiguration> &configuration,
                                                   PropertyId editorId) -> PropertiesWidgetContainer * {
                                                    if (!configuration || !configuration->propertyModel(editorId))
                                                        return nullptr;
                                                    return new VideoInputPropertiesWidget(int(editorId), configuration);
                                                });
    }
    PropertyEditorsWidget::setEditorFactory(PropertyIds::Freeze, videoPanelEditorsFactory<FreezePropertiesWidget>());
    PropertyEditorsWidget::setEditorFactory(PropertyIds::Blackout,
                                            videoPanelEditorsFactory<BlackoutPropertiesWidget>());
    // The platforms that have the camera panel register its id without a model of its own.
    PropertyEditorsWidget::setEditorFactory(
        PropertyIds::Camera,
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) -> PropertiesWidgetContainer * {
            if (!configuration || !configuration->hasPropertyModel(PropertyIds::Camera))
                return nullptr;
            return new CameraPropertiesWidget(configuration, nullptr);
        });
}

/*
 * Registers the factories that build the video panels, keyed by property id. Nothing is built
 * here: each factory runs later with a configuration and an id, and returns null when the
 * configuration is null or lacks the model it checks for. Freeze, blackout and test pattern share
 * one template, while the inputs and the network panel need lambdas of their own.
 */
#include "widgets/video_panels/VideoPanelEditors.h"

#include "widgets/video_panels/BlackoutPropertiesWidget.h"
#include "widgets/video_panels/FreezePropertiesWidget.h"
#include "widgets/video_panels/NetworkPropertiesWidget.h"
#include "widgets/video_panels/TestPatternPropertiesWidget.h"
#include "widgets/video_panels/VideoInputPropertiesWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "widgets/property_widgets/PropertyEditorsWidget.h"

namespace {

template<typename Panel> PropertyEditorsWidget::EditorFactory videoPanelEditorsFactory()
{
    return
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id) -> PropertiesWidgetContainer * {
            // The null test must come first, as the model lookup dereferences the configuration.
            if (!configuration || !configuration->propertyModel(id))
                return nullptr;
            return new Panel(configuration, nullptr);
        };
}

} // namespace

void installVideoPanelEditors()
{
    // The template does not fit here, because one panel class serves ids 7 to 11 and has to be
    // told which of them it shows.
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
    // Registered without a model: the panel finds the output model itself.
    PropertyEditorsWidget::setEditorFactory(
        PropertyIds::Network,
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) -> PropertiesWidgetContainer * {
            // The passed id is ignored. Only the presence of the network model is asked for, and
            // the panel receives just the configuration.
            if (!configuration || !configuration->hasPropertyModel(PropertyIds::Network))
                return nullptr;
            return new NetworkPropertiesWidget(configuration, nullptr);
        });
    PropertyEditorsWidget::setEditorFactory(PropertyIds::TestPattern,
                                            videoPanelEditorsFactory<TestPatternPropertiesWidget>());
}

/*
 * Registers with PropertyEditorsWidget one factory per editor id, so that the editor column can
 * turn a configuration and an id into a panel. Each factory first questions the configuration and
 * returns null when it cannot serve the id; otherwise it returns a new panel without a parent,
 * which the receiver has to take over. The factories capture nothing, so all they know comes from
 * their two arguments at the time of the call. An id gets its panel from here only after
 * installVideoPanelEditors has run.
 */
#include "video_panels/VideoPanelEditors.h"

#include "video_panels/BlackoutPropertiesWidget.h"
#include "video_panels/CameraPropertiesWidget.h"
#include "video_panels/FreezePropertiesWidget.h"
#include "video_panels/NetworkPropertiesWidget.h"
#include "video_panels/OverridePropertiesWidget.h"
#include "video_panels/TestPatternPropertiesWidget.h"
#include "video_panels/VideoInputPropertiesWidget.h"

#include "platform_configurations/PlatformConfiguration.h"
#include "property_widgets/PropertyEditorsWidget.h"

namespace {

// Serves panels constructed from a configuration and a parent; an id registered with a null model
// gives no panel here.
template<typename Panel> PropertyEditorsWidget::EditorFactory videoPanelEditorsFactory()
{
    return
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id) -> PropertiesWidgetContainer * {
            if (!configuration || !configuration->propertyModel(id))
                return nullptr;
            return new Panel(configuration, nullptr);
        };
}

// Panels whose id the configuration registers without a model: they find their models themselves.
template<typename Panel> PropertyEditorsWidget::EditorFactory registeredPanelFactory()
{
    return
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id) -> PropertiesWidgetContainer * {
            // Asks for the registration, not the model: a propertyModel test would refuse the
            // camera panel, whose id is registered with null.
            if (!configuration || !configuration->hasPropertyModel(id))
                return nullptr;
            return new Panel(configuration, nullptr);
        };
}

} // namespace

void installVideoPanelEditors()
{
    // Five ids share one class, whose constructor needs the id to choose its input, so the
    // templates do not fit. The id is taken from the call, not from the loop variable.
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
    PropertyEditorsWidget::setEditorFactory(PropertyIds::Override,
                                            videoPanelEditorsFactory<OverridePropertiesWidget>());
    PropertyEditorsWidget::setEditorFactory(PropertyIds::Network, registeredPanelFactory<NetworkPropertiesWidget>());
    PropertyEditorsWidget::setEditorFactory(PropertyIds::Camera, registeredPanelFactory<CameraPropertiesWidget>());
    PropertyEditorsWidget::setEditorFactory(PropertyIds::TestPattern,
                                            videoPanelEditorsFactory<TestPatternPropertiesWidget>());
}

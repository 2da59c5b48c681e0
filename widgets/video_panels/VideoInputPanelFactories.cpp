/*
 * Registers the same captureless factory for five ids; the id arrives as an argument when a panel
 * is made, so nothing from the loop is captured.
 */
#include "widgets/video_panels/VideoInputPanelFactories.h"

#include "widgets/property_widgets/PropertyEditorsWidget.h"
#include "widgets/video_panels/VideoInputPropertiesWidget.h"

void installVideoInputPanelFactories()
{
    for (PropertyId id = 7; id <= 11; ++id) {
        PropertyEditorsWidget::setEditorFactory(
            id, [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId editorId) {
                return new VideoInputPropertiesWidget(int(editorId), configuration);
            });
    }
}

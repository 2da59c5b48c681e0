/*
 * Registers with PropertyEditorsWidget how the four colour stage panels are made. Replace and
 * correction bring their own factories, because they need the machine or the editor passed in;
 * curves and LUT share a template that needs only the configuration.
 */
#include "property_widgets/ColourStagePanelEditors.h"

#include "property_widgets/ColourCorrectionPropertiesWidget.h"
#include "property_widgets/ColourCurvesPropertiesWidget.h"
#include "property_widgets/ColourLutPropertiesWidget.h"
#include "property_widgets/ColourReplacePropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"

#include "platform_configurations/PlatformConfiguration.h"

namespace {

template<typename Panel> PropertyEditorsWidget::EditorFactory colourStageFactory()
{
    // The lambda captures nothing, so it can outlive the call that installs it.
    return
        [](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId id) -> PropertiesWidgetContainer * {
            if (!configuration || !configuration->propertyModel(id))
                return nullptr;
            // No parent is passed here, so the caller of the factory has to take the panel over.
            return new Panel(configuration);
        };
}

} // namespace

void installColourStagePanelEditors(PresetEditor *editor, StateMachine *machine)
{
    PropertyEditorsWidget::setEditorFactory(PropertyIds::ColourReplace,
                                            ColourReplacePropertiesWidget::editorFactory(machine));
    PropertyEditorsWidget::setEditorFactory(PropertyIds::ColourCorrection,
                                            ColourCorrectionPropertiesWidget::editorFactory(editor));
    PropertyEditorsWidget::setEditorFactory(PropertyIds::ColourCurves,
                                            colourStageFactory<ColourCurvesPropertiesWidget>());
    PropertyEditorsWidget::setEditorFactory(PropertyIds::ColourLut, colourStageFactory<ColourLutPropertiesWidget>());
}

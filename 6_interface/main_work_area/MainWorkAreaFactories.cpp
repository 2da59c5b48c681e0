/*
 * Constructs the widgets, views and controllers that the main work area is laid out from, and
 * works out from a platform's feature flags how far its canvas can show video. Apart from the
 * canvas transform controller, nothing here is given a parent, so the caller has to adopt or
 * delete what it gets. Some functions set an object name, by which findChild can reach the widget
 * later. installPanelPropertiesEditor instead puts a factory into the table that
 * PropertyEditorsWidget keeps for the whole class, and panels are then built whenever an editor is
 * asked for.
 */
#include "main_work_area/MainWorkAreaFactories.h"
#include "property_widgets/PanelPropertiesWidget.h"
#include "video_panels/VideoPanelEditors.h"

#include "platform_definitions/PlatformDefinition.h"

PropertyEditorsWidgetType *createPropertyEditorsWidget(PropertyWidgetList *list)
{
    // Comes before the constructor, so that whatever it installs is in place when the new widget
    // first needs an editor.
    installVideoPanelEditors();
    auto *editors = new PropertyEditorsWidget(list);
    editors->setObjectName(QStringLiteral("PropertyEditorsWidget"));
    return editors;
}

// The lambda copies both pointers and stays in a class-wide table after this call returns, so what
// they point to has to live until the factory for PropertyIds::Panel is replaced.
void installPanelPropertiesEditor(PanelOsdController *controller, Calvio::OperationDelegate *profileProvider)
{
    PropertyEditorsWidget::setEditorFactory(
        PropertyIds::Panel,
        [controller, profileProvider](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
            return new PanelPropertiesWidget(configuration, nullptr, {controller, profileProvider});
        });
}

PipelineWidgetType *createPipelineWidget(PropertyWidgetList *list)
{
    auto *pipeline = new PipelineWidget(list);
    pipeline->setObjectName(QStringLiteral("PipelineWidget"));
    return pipeline;
}

PipelineTileGroupWidgetType *createPipelineTileGroupWidget(PropertyWidgetList *list)
{
    auto *group = new PipelineTileGroupWidget(list);
    group->setObjectName(QStringLiteral("PipelineTileGroupWidget"));
    return group;
}

AddFixtureWidgetType *createAddFixtureWidget(AddFixtureProxyModel *model, StateMachine *machine,
                                             FixturePainter *painter)
{
    // The model, machine and painter are dereferenced here without a check, so a null pointer is
    // already undefined behaviour before the constructor runs.
    return new AddFixtureWidget(*model, *machine, *painter);
}

FixturePainterWidgetType *createFixturePainterWidget(ArrayToolPropertyModel *model, StateMachine *machine)
{
    return new FixturePainterWidget(model, machine);
}

MirelModeAdjustmentWidgetType *createMirelModeAdjustmentWidget()
{
    return new MirelModeAdjustmentWidget;
}

SpectrelWidgetType *createSpectrelWidget()
{
    return new SpectrelWidget;
}

SpectrelColourPropertiesWidgetType *createSpectrelColourPropertiesWidget()
{
    return new SpectrelColourPropertiesWidget;
}

InputColourSpacePropertiesWidgetType *createInputColourSpacePropertiesWidget()
{
    return new InputColourSpacePropertiesWidget;
}

OutputColourSpacePropertiesWidgetType *createOutputColourSpacePropertiesWidget()
{
    return new OutputColourSpacePropertiesWidget;
}

QWidget *createSpectrelToolBar()
{
    return new SpectrelToolBar;
}

SpectrelTaskWidgetType *createSpectrelTaskWidget()
{
    return new SpectrelTaskWidget;
}

DiscoveredPanelsWidgetType *createDiscoveredPanelsWidget(ZentavoAppEngine &engine)
{
    return new EngineDiscoveredPanelsWidget(engine);
}

MirelModeToolBarWidgetType *createMirelModeToolBarWidget()
{
    return new MirelModeToolBarWidget;
}

CanvasTransformControllerType *createCanvasTransformController(QObject *parent)
{
    return new CanvasTransformController(parent);
}

CanvasViewType *createCanvasView(ZentavoAppEngine &engine)
{
    auto *view = new CanvasView(engine);
    view->setObjectName(QStringLiteral("CanvasView"));
    return view;
}

CanvasNavigator *createCanvasNavigator()
{
    auto *navigator = new CanvasNavigator;
    navigator->setObjectName(QStringLiteral("CanvasNavigator"));
    return navigator;
}

CanvasTemperatureScale *createCanvasTemperatureScale()
{
    auto *scale = new CanvasTemperatureScale;
    scale->setObjectName(QStringLiteral("CanvasTemperatureScale"));
    return scale;
}

CanvasVideoCapability canvasVideoCapability(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // Without a configuration the definition is null as well, so both cases end in the same None
    // below.
    const std::shared_ptr<const PlatformDefinition> definition =
        configuration ? configuration->definition() : std::shared_ptr<const PlatformDefinition>();
    // The canvas shows the video where the platform captures frames; a platform whose Low
    // Latency takes capture away shows it only outside Low Latency.
    if (!definition || !(definition->features & PlatformFeature::FrameCapture))
        return CanvasVideoCapability::None;
    // Reached only when FrameCapture is among the features. If lowLatencyRestrictions holds the
    // same flag, the answer is NormalLatencyOnly; if it holds other flags or none, the bitwise and
    // is zero and the answer is Always.
    return (definition->lowLatencyRestrictions & PlatformFeature::FrameCapture)
        ? CanvasVideoCapability::NormalLatencyOnly
        : CanvasVideoCapability::Always;
}

CanvasPropertiesWidgetType *createCanvasPropertiesWidget()
{
    return new CanvasPropertiesWidget;
}

NetworkTopologyWidgetType *createNetworkTopologyWidget()
{
    auto *page = new NetworkTopologyWidget;
    page->setObjectName(QStringLiteral("NetworkTopologyWidget"));
    return page;
}

OnlinePanelsWidgetType *createOnlinePanelsWidget()
{
    return new OnlinePanelsWidget;
}

PresetDirectoryWidgetType *createPresetDirectoryWidget(StateMachine *machine, PresetEditor *editor,
                                                       PresetHotKeys *hotKeys, KeyboardModifierMonitor *monitor)
{
    return new PresetDirectoryWidget(machine, editor, hotKeys, monitor);
}

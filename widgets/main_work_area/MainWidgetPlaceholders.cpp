#include "widgets/main_work_area/MainWidgetPlaceholders.h"
#include "widgets/property_widgets/PanelPropertiesWidget.h"
#include "widgets/video_panels/VideoPanelEditors.h"

#include "appengine/actions/ContextMenuActions.h"

#include <QKeySequence>

namespace {

// The parent owns the action. The default key sequence is empty, which means no shortcut.
QAction *makeAction(QObject *parent, const QString &text, bool checkable = false,
                    const QKeySequence &shortcut = QKeySequence())
{
    auto *action = new QAction(text, parent);
    action->setCheckable(checkable);
    action->setShortcut(shortcut);
    return action;
}

ConfiguredStandIn *configured(const char *className)
{
    return new ConfiguredStandIn(className);
}

} // namespace

StandInWidget::StandInWidget(const char *className, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(className));
}

void StandInWidget::recordConfiguration(const char *name, const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // Notes only whether a configuration was given, not which one: a name of setPlatform is
    // recorded as setPlatform(configuration) or setPlatform(none).
    record(QLatin1String(name) + (configuration ? QStringLiteral("(configuration)") : QStringLiteral("(none)")));
}

// The engine reference is accepted but not used. All actions are children of the view and go with
// it.
CanvasViewStandIn::CanvasViewStandIn(ZentavoAppEngine &) : StandInWidget("CanvasView")
{
    zoomInAction = makeAction(this, QStringLiteral("Zoom In"), false, QKeySequence::ZoomIn);
    zoomOutAction = makeAction(this, QStringLiteral("Zoom Out"), false, QKeySequence::ZoomOut);
    zoomToFitAction = makeAction(this, QStringLiteral("Zoom To Fit"));
    zoomToSelectionAction = makeAction(this, QStringLiteral("Zoom To Selection"));
    toggleNavigatorAction = makeAction(this, QStringLiteral("Toggle Navigator"), true);
    // A QActionGroup is exclusive by default, so checking one display mode unchecks the others.
    displayModes = new QActionGroup(this);
    for (const char *text :
         {"Edit", "Rear Edit", "Video Only", "Video And Fixtures", "Video On Fixtures Only", "Heat Map"})
        displayModes->addAction(makeAction(this, QLatin1String(text), true));
    // Edit was added first and is the starting mode; a new first entry in the list would change
    // that.
    displayModes->actions().first()->setChecked(true);
    // These stay outside the group, so each overlay can be switched independently. Their order in
    // overlayActions is that of this list.
    for (const char *text :
         {"Show Root Nodes", "Show Topology", "Show Topology Errors", "Show Group Names", "Show Online State"})
        overlayActions.push_back(makeAction(this, QLatin1String(text), true));
    removeLinkAction = makeAction(this, QStringLiteral("Remove Link"));
    reverseTopologyAction = makeAction(this, QStringLiteral("Reverse Topology"));
    // Only these three are registered with the context menus, and they have to exist before this
    // point.
    ContextMenuActions::registerAction(ContextMenuActions::ZoomToFit, zoomToFitAction);
    ContextMenuActions::registerAction(ContextMenuActions::ZoomToSelection, zoomToSelectionAction);
    ContextMenuActions::registerAction(ContextMenuActions::ToggleNavigator, toggleNavigatorAction);
}

void CanvasViewStandIn::setNavigator(QWidget *navigator)
{
    // The view becomes the owner. The pointer must not be null, as it is used without a check.
    navigator->setParent(this);
    navigator->hide();
    record(QStringLiteral("setNavigator"));
}

void CanvasViewStandIn::setCornerWidget(QWidget *widget)
{
    // Takes ownership as well. Changing the parent hides a widget in Qt, and it isn't shown again
    // here.
    widget->setParent(this);
    record(QStringLiteral("setCornerWidget"));
}

void CanvasViewStandIn::canvasScaleChanged(double newScale, double oldScale)
{
    // The new scale comes first: going from 1 to 2 is recorded as canvasScaleChanged(2, 1).
    record(QStringLiteral("canvasScaleChanged(%1, %2)").arg(newScale).arg(oldScale));
}

PropertyEditorsWidgetType *createPropertyEditorsWidget(PropertyWidgetList *list)
{
    // Runs before the widget is constructed, so the video panel editors are already installed when
    // it starts its work.
    installVideoPanelEditors();
    auto *editors = new PropertyEditorsWidget(list);
    editors->setObjectName(QStringLiteral("PropertyEditorsWidget"));
    return editors;
}

void installPanelPropertiesEditor(PanelOsdController *controller)
{
    // Sets the factory on the class, not on one widget. The lambda keeps the raw controller
    // pointer, so the controller has to live as long as panel editors can still be created. The
    // property id isn't needed, since the factory is set for Panel alone.
    PropertyEditorsWidget::setEditorFactory(
        PropertyIds::Panel, [controller](const std::shared_ptr<PlatformConfiguration> &configuration, PropertyId) {
            return new PanelPropertiesWidget(configuration, nullptr, {controller, nullptr});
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
    // The widget takes references, so all three pointers must be valid; none is checked here.
    return new AddFixtureWidget(*model, *machine, *painter);
}

FixturePainterWidgetType *createFixturePainterWidget(ArrayToolPropertyModel *model, StateMachine *machine)
{
    return new FixturePainterWidget(model, machine);
}

MirelModeAdjustmentWidgetType *createMirelModeAdjustmentWidget()
{
    return configured("MirelModeAdjustmentWidget");
}

SpectrelWidgetType *createSpectrelWidget()
{
    return configured("SpectrelWidget");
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
    // Returned as a plain QWidget, so callers can rely on nothing beyond that interface; the
    // navigator and the temperature scale below are handled the same way.
    return new StandInWidget("SpectrelToolBar");
}

SpectrelTaskWidgetType *createSpectrelTaskWidget()
{
    return configured("SpectrelTaskWidget");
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
    // A controller rather than a widget to be placed in a layout, so its parent is given at
    // creation.
    return new CanvasTransformController(parent);
}

CanvasViewType *createCanvasView(ZentavoAppEngine &engine)
{
    return new CanvasViewStandIn(engine);
}

QWidget *createCanvasNavigator()
{
    return new StandInWidget("CanvasNavigator");
}

QWidget *createCanvasTemperatureScale()
{
    return new StandInWidget("CanvasTemperatureScale");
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
    // The four helpers are passed on as they come, without a null check here.
    return new PresetDirectoryWidget(machine, editor, hotKeys, monitor);
}

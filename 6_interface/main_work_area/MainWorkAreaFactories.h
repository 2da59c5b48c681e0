#pragma once
// The factories of the widgets, views and controllers the main work area builds, each reached
// through the type alias beside it, so that the work area's layout names one place per class.
//
// Main thread only.

#include "main_work_area/EngineDiscoveredPanelsWidget.h"
#include "pipeline_strip/PipelineTileGroupWidget.h"
#include "pipeline_strip/PipelineWidget.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_widgets/AddFixtureWidget.h"
#include "property_widgets/CanvasPropertiesWidget.h"
#include "property_widgets/FixturePainterWidget.h"
#include "property_widgets/InputColourSpacePropertiesWidget.h"
#include "property_widgets/MirelModeAdjustmentWidget.h"
#include "property_widgets/OutputColourSpacePropertiesWidget.h"
#include "property_widgets/PropertyEditorsWidget.h"
#include "property_widgets/SpectrelColourPropertiesWidget.h"
#include "property_widgets/SpectrelTaskWidget.h"
#include "property_widgets/SpectrelWidget.h"
#include "widgets/canvas/CanvasNavigator.h"
#include "widgets/canvas/CanvasTemperatureScale.h"
#include "widgets/canvas/CanvasTransformController.h"
#include "widgets/canvas/CanvasView.h"
#include "widgets/canvas/MirelModeToolBarWidget.h"
#include "widgets/devices/OnlinePanelsWidget.h"
#include "widgets/presets/PresetDirectoryWidget.h"
#include "widgets/system_panels/NetworkTopologyWidget.h"

#include <QAction>
#include <QActionGroup>
#include <QObject>
#include <QWidget>

#include <memory>
#include <vector>

class AddFixtureProxyModel;
class ArrayToolPropertyModel;
class CanvasScene;
class FixturePainter;
class KeyboardModifierMonitor;
class PanelOsdController;
namespace Calvio {
class OperationDelegate;
}
class PlatformDefinition;
class PresetEditor;
class PresetHotKeys;
class PropertyWidgetList;
class StateMachine;
struct ZentavoAppEngine;

namespace Archive {
class ArrayChangeSignal;
class ObjectChangeSignal;
} // namespace Archive

using PropertyEditorsWidgetType = PropertyEditorsWidget;
using PipelineWidgetType = PipelineWidget;
using PipelineTileGroupWidgetType = PipelineTileGroupWidget;
using AddFixtureWidgetType = AddFixtureWidget;
using FixturePainterWidgetType = FixturePainterWidget;
using MirelModeAdjustmentWidgetType = MirelModeAdjustmentWidget;
using InputColourSpacePropertiesWidgetType = InputColourSpacePropertiesWidget;
using OutputColourSpacePropertiesWidgetType = OutputColourSpacePropertiesWidget;
using SpectrelWidgetType = SpectrelWidget;
using SpectrelColourPropertiesWidgetType = SpectrelColourPropertiesWidget;
using SpectrelTaskWidgetType = SpectrelTaskWidget;
using MirelModeToolBarWidgetType = MirelModeToolBarWidget;
using DiscoveredPanelsWidgetType = EngineDiscoveredPanelsWidget;
using NetworkTopologyWidgetType = NetworkTopologyWidget;
using OnlinePanelsWidgetType = OnlinePanelsWidget;
using CanvasPropertiesWidgetType = CanvasPropertiesWidget;
using PresetDirectoryWidgetType = PresetDirectoryWidget;
using CanvasTransformControllerType = CanvasTransformController;
using CanvasViewType = CanvasView;

PropertyEditorsWidgetType *createPropertyEditorsWidget(PropertyWidgetList *list);
// The panel properties panels made from now on drive this display controller (not owned; null:
// each panel its own, which reaches no panel).
void installPanelPropertiesEditor(PanelOsdController *controller, Calvio::OperationDelegate *profileProvider);
PipelineWidgetType *createPipelineWidget(PropertyWidgetList *list);
PipelineTileGroupWidgetType *createPipelineTileGroupWidget(PropertyWidgetList *list);
// The real panel; none of the three may be null.
AddFixtureWidgetType *createAddFixtureWidget(AddFixtureProxyModel *model, StateMachine *machine,
                                             FixturePainter *painter);
FixturePainterWidgetType *createFixturePainterWidget(ArrayToolPropertyModel *model, StateMachine *machine);
MirelModeAdjustmentWidgetType *createMirelModeAdjustmentWidget();
// The real gamut chart; made before the tool bar, which shows its actions.
SpectrelWidgetType *createSpectrelWidget();
// The real "Brightness" panel of the Spectrel mode.
SpectrelColourPropertiesWidgetType *createSpectrelColourPropertiesWidget();
// The real colour-space panels, without a parent.
InputColourSpacePropertiesWidgetType *createInputColourSpacePropertiesWidget();
OutputColourSpacePropertiesWidgetType *createOutputColourSpacePropertiesWidget();
// The real tool bar and task strip of the Spectrel mode.
QWidget *createSpectrelToolBar();
SpectrelTaskWidgetType *createSpectrelTaskWidget();
// The discovered-panels browser; its action: "Highlight Strings".
DiscoveredPanelsWidgetType *createDiscoveredPanelsWidget(ZentavoAppEngine &engine);
// The real tool bar of the Mirel mode.
MirelModeToolBarWidgetType *createMirelModeToolBarWidget();
CanvasTransformControllerType *createCanvasTransformController(QObject *parent);
CanvasViewType *createCanvasView(ZentavoAppEngine &engine);
// The canvas's overview; the view takes it over.
CanvasNavigator *createCanvasNavigator();
CanvasTemperatureScale *createCanvasTemperatureScale();
// What the platform of the configuration shows of the video on the canvas (none without one).
CanvasVideoCapability canvasVideoCapability(const std::shared_ptr<PlatformConfiguration> &configuration);
// The real canvas panel.
CanvasPropertiesWidgetType *createCanvasPropertiesWidget();
NetworkTopologyWidgetType *createNetworkTopologyWidget();
// The real page; its actions are the class-wide ones of OnlinePanelsWidget.
OnlinePanelsWidgetType *createOnlinePanelsWidget();
PresetDirectoryWidgetType *createPresetDirectoryWidget(StateMachine *machine, PresetEditor *editor,
                                                       PresetHotKeys *hotKeys, KeyboardModifierMonitor *monitor);

/*
 * Builds the tools in dependency order, handing constructors pointers or references to objects
 * made earlier in the engine or in this set, then links the canvas scene and the tools through
 * setters because they refer to each other. Project, language and platform changes are later
 * passed on member by member, in the order written here. Teardown destroys a tool before those
 * members of the set that its constructor was given. The engine's topologies, preset editor and
 * log model have to outlive the set, since their addresses are handed out here.
 */
#include "engine_record/ToolSet.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/selection/PropertyWidgetList.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "appengine/tools/AcceleratedAssociationTool.h"
#include "appengine/tools/ArrayToolPropertyModel.h"
#include "appengine/tools/AssociationTool.h"
#include "appengine/tools/FixturePainter.h"
#include "appengine/tools/FixtureTopologyCorrectionsTool.h"
#include "appengine/tools/PresetTool.h"
#include "appengine/tools/SpectrelTool.h"
#include "appengine/tools/VideoFrameEyeDropper.h"
#include "appengine/wall/HighlightTool.h"
#include "appengine/wall/PanelOsdController.h"
#include "engine_record/EngineMembers.h"
#include "engine_record/ZentavoAppEngine.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "models/AddFixtureProxyModel.h"
#include "models/CalvioSupportTracker.h"
#include "models/LogFilterModel.h"
#include "platform_definitions/PlatformDefinition.h"
#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/ProfiledTypes.h"
#include "widgets/canvas/CanvasNavigatorScene.h"
#include "widgets/canvas/CanvasScene.h"
#include "widgets/canvas/EditTopologyTool.h"

#include <optional>
#include <utility>

// Null until a set has been initialised, and null again once the set that published its tool is
// torn down.
AcceleratedAssociationTool *ToolSet::acceleratedAssociationAction = nullptr;

using EngineMembers::destroy;
using EngineMembers::forward;
using EngineMembers::replace;

// Defined here rather than in the header, because the unique_ptr members need their complete
// types, which the header only declares.
ToolSet::ToolSet() = default;

ToolSet::~ToolSet()
{
    // Empties the members before their own destructors run, so the declaration order in the header
    // has no effect on the order of destruction.
    tearDown();
}

// The engine's panel topology must exist, as it is dereferenced below. The log model, fixture
// topology and preset editor are passed on as they are, so they have to be created before this
// call too; a null one would be handed to the tools unchecked.
void ToolSet::initialise(ZentavoAppEngine &engine)
{
    PanelTopology *panelTopology = engine.panelTopology.get();
    FixtureTopology *fixtureTopology = engine.fixtureTopology.get();
    PresetEditor *presetEditor = engine.presetEditor.get();

    replace("create PanelOsdController", osdController, ZentavoSelectionManager::instance());
    replace("create LogFilterModel", logFilterModel, engine.logModel.get());
    replace("create UndoStack", undoStack, std::optional<unsigned>(12));
    replace("create AcceleratedAssociationTool", acceleratedAssociationTool, *panelTopology);
    // Published as a raw pointer while the member keeps ownership; tearDown withdraws it.
    acceleratedAssociationAction = acceleratedAssociationTool.get();
    // The undo stack comes before the state machine and the machine before the tools that take it.
    // Moving one of these lines up would hand out a null pointer without any error here.
    replace("create StateMachine", stateMachine, undoStack.get(), panelTopology);
    replace("create PropertyWidgetList", propertyWidgetList, stateMachine.get());
    replace("create PresetTool", presetTool, presetEditor, stateMachine.get());
    replace("create SupportTracker", supportTracker, presetEditor);
    replace("create SpectrelTool", spectrelTool, stateMachine.get());
    replace("create EditTopologyTool", editTopologyTool, fixtureTopology);
    replace("create FixtureTopologyCorrectionsTool", topologyCorrectionsTool, fixtureTopology, panelTopology);
    // The state comes from the machine and the controller from this set, so both have to exist by
    // now; the machine is dereferenced to get the state.
    replace("create HighlightTool", highlightTool, stateMachine->addOnlineFixtureState(), osdController.get(),
            panelTopology);
    // The array model gets the three states together with the event types that belong to them, not
    // the machine itself. A further shape would need its state and its event added as a pair.
    ArrayShapeStates shapes;
    shapes.grid = stateMachine->gridArrayState();
    shapes.circle = stateMachine->circleArrayState();
    shapes.radial = stateMachine->radialArrayState();
    shapes.gridEvent = QEvent::Type(StateMachine::gridArrayShapeEvent);
    shapes.circleEvent = QEvent::Type(StateMachine::circleArrayShapeEvent);
    shapes.radialEvent = QEvent::Type(StateMachine::radialArrayShapeEvent);
    replace("create ArrayToolPropertyModel", arrayToolModel, shapes);
    // Unlike the array model, the association tool gets the machine along with its two event
    // types, so the machine has to outlive it.
    AssociationEvents associationEvents;
    associationEvents.machine = stateMachine.get();
    associationEvents.associateStringEvent = QEvent::Type(StateMachine::associateStringEvent);
    associationEvents.addOnlineFixturesEvent = QEvent::Type(StateMachine::addOnlineFixturesEvent);
    replace("create AssociationTool", associationTool, arrayToolModel.get(), highlightTool.get(), panelTopology,
            associationEvents);
    replace("create FixturePainter", fixturePainter, arrayToolModel.get(), fixtureTopology, associationTool.get(),
            stateMachine.get(), propertyWidgetList.get());
    replace("create AddFixtureProxyModel", addFixtureProxyModel, panelTopology, fixturePainter.get(),
            stateMachine.get());
    replace("create CanvasActiveArea", canvasActiveArea, presetEditor);
    replace("create VideoFrameEyeDropper", eyeDropper, stateMachine.get(), presetEditor, canvasActiveArea.get());
    // The scene sees the engine as const. The tools it works with are not constructor arguments
    // but follow through the setters below.
    replace("create CanvasScene", canvasScene, std::as_const(engine));
    // Both tools were built before the scene, so they learn of it only now, and the scene gets the
    // painter in return. This mutual link cannot be made by constructors alone.
    associationTool->setCanvasScene(canvasScene.get());
    fixturePainter->setCanvasScene(canvasScene.get());
    canvasScene->setFixturePainter(fixturePainter.get());
    canvasScene->attachTools(stateMachine.get(), editTopologyTool.get(), arrayToolModel.get(), canvasActiveArea.get());
    canvasScene->attachOverlayTools(eyeDropper.get(), associationTool.get());
    canvasScene->attachTopologyCorrections(topologyCorrectionsTool.get());
    // Set after the tools are attached, so the scene already has them when it receives the
    // topology.
    canvasScene->setFixtureTopology(fixtureTopology);
    replace("create CanvasNavigatorScene", canvasNavigatorScene, canvasActiveArea.get());
}

// The engine's fixture library must already be the one of the new project, since both profile
// models are built from it before the tools hear of the project.
void ToolSet::projectOpened(ZentavoAppEngine &engine)
{
    // The Calvio profile models are built from the new project's database, replacing the pair of
    // the previous project.
    replace("create ProfiledTypes", profiledTypes, engine.fixtureLibrary);
    replace("create AvailableProfiles", availableProfiles, engine.fixtureLibrary);
    forward("SpectrelTool::projectLoaded", spectrelTool, [](auto &tool) { tool.projectLoaded(); });
    forward("FixtureTopologyCorrectionsTool::scheduleCheck", topologyCorrectionsTool,
            [](auto &tool) { tool.scheduleCheck(); });
}

void ToolSet::projectClosed()
{
    if (supportTracker) {
        EngineTrace::note("SupportTracker::reset");
        // The arrow matters: this resets the tracker and keeps it for the next project, whereas a
        // dot would call the unique_ptr's reset and destroy it.
        supportTracker->reset();
    }
    // The profile models belong to the closing project and go completely; the tools after them
    // stay and are only told to let go of it.
    destroy("destroy ProfiledTypes", profiledTypes);
    destroy("destroy AvailableProfiles", availableProfiles);
    forward("CanvasNavigatorScene::projectClosed", canvasNavigatorScene, [](auto &tool) { tool.projectClosed(); });
    forward("CanvasScene::projectClosed", canvasScene, [](auto &tool) { tool.projectClosed(); });
    forward("CanvasActiveArea::projectClosed", canvasActiveArea, [](auto &tool) { tool.projectClosed(); });
    forward("FixturePainter::projectClosed", fixturePainter, [](auto &tool) { tool.projectClosed(); });
    forward("SpectrelTool::releaseProject", spectrelTool, [](auto &tool) { tool.releaseProject(); });
    forward("FixtureTopologyCorrectionsTool::clearCorrections", topologyCorrectionsTool,
            [](auto &tool) { tool.clearCorrections(); });
}

// Without an open project the two profile models are null and their steps are skipped. The list is
// written by hand: a tool that gains a retranslate function is not reached until it gets a line
// here.
void ToolSet::retranslate()
{
    forward("ProfiledTypes::refreshNames", profiledTypes, [](auto &model) { model.refreshNames(); });
    forward("AvailableProfiles::refreshFixtureNames", availableProfiles,
            [](auto &model) { model.refreshFixtureNames(); });
    forward("CanvasScene::retranslate", canvasScene, [](auto &tool) { tool.retranslate(); });
    forward("SpectrelTool::retranslate", spectrelTool, [](auto &tool) { tool.retranslate(); });
    forward("StateMachine::retranslateActions", stateMachine, [](auto &tool) { tool.retranslateActions(); });
    forward("UndoStack::retranslate", undoStack, [](auto &tool) { tool.retranslate(); });
    forward("FixturePainter::retranslate", fixturePainter, [](auto &tool) { tool.retranslate(); });
    forward("CanvasActiveArea::retranslate", canvasActiveArea, [](auto &tool) { tool.retranslate(); });
    forward("PresetTool::retranslate", presetTool, [](auto &tool) { tool.retranslate(); });
    forward("HighlightTool::retranslate", highlightTool, [](auto &tool) { tool.retranslate(); });
    forward("VideoFrameEyeDropper::retranslate", eyeDropper, [](auto &tool) { tool.retranslate(); });
    forward("EditTopologyTool::retranslate", editTopologyTool, [](auto &tool) { tool.retranslate(); });
    forward("PropertyWidgetList::retranslate", propertyWidgetList, [](auto &tool) { tool.retranslate(); });
    forward("ArrayToolPropertyModel::retranslate", arrayToolModel, [](auto &tool) { tool.retranslate(); });
    forward("FixtureTopologyCorrectionsTool::retranslate", topologyCorrectionsTool,
            [](auto &tool) { tool.retranslate(); });
}

void ToolSet::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    // A null definition leaves the array model's rotation support as it was, though the step is
    // still noted. The other tools, apart from the Spectrel tool, receive the null pointer itself.
    forward("ArrayToolPropertyModel::setRotationSupport", arrayToolModel, [&](auto &tool) {
        if (definition)
            tool.setRotationSupport(*definition);
    });
    forward("PresetTool::setPlatformDefinition", presetTool,
            [&](auto &tool) { tool.setPlatformDefinition(definition); });
    forward("SpectrelTool::setPlatform", spectrelTool, [&](auto &tool) {
        // The null test comes first, so no definition means no support. Otherwise the feature bit
        // is masked out and turned into a bool, whatever its position in the flags.
        tool.setPlatform(definition && (definition->features & PlatformFeature::SpectrelSupport) != 0, variant);
    });
    forward("FixturePainter::setPlatformDefinition", fixturePainter,
            [&](auto &tool) { tool.setPlatformDefinition(definition); });
    forward("VideoFrameEyeDropper::setPlatform", eyeDropper,
            [&](auto &tool) { tool.setPlatform(definition, variant); });
    forward("CanvasScene::setPlatform", canvasScene, [&](auto &tool) { tool.setPlatform(definition, variant); });
    forward("CanvasActiveArea::setPlatform", canvasActiveArea,
            [&](auto &tool) { tool.setPlatform(definition, variant); });
}

// Can run on a partly built or already emptied set, because a null member is skipped.
void ToolSet::tearDown()
{
    // The scenes go first: the canvas scene was given most of the tools through its setters, and
    // both scenes were given the active area.
    destroy("destroy CanvasNavigatorScene", canvasNavigatorScene);
    destroy("destroy CanvasScene", canvasScene);
    destroy("destroy VideoFrameEyeDropper", eyeDropper);
    destroy("destroy CanvasActiveArea", canvasActiveArea);
    destroy("destroy AddFixtureProxyModel", addFixtureProxyModel);
    destroy("destroy FixturePainter", fixturePainter);
    // Compared before the tool is destroyed, since afterwards the member is null and would no
    // longer match. A pointer published by another set is left alone.
    if (acceleratedAssociationAction == acceleratedAssociationTool.get())
        acceleratedAssociationAction = nullptr;
    destroy("destroy AcceleratedAssociationTool", acceleratedAssociationTool);
    destroy("destroy AssociationTool", associationTool);
    destroy("destroy ArrayToolPropertyModel", arrayToolModel);
    destroy("destroy HighlightTool", highlightTool);
    destroy("destroy FixtureTopologyCorrectionsTool", topologyCorrectionsTool);
    destroy("destroy EditTopologyTool", editTopologyTool);
    destroy("destroy SpectrelTool", spectrelTool);
    destroy("destroy SupportTracker", supportTracker);
    // Already empty when the project was closed before teardown; otherwise the models are freed
    // here.
    destroy("destroy ProfiledTypes", profiledTypes);
    destroy("destroy AvailableProfiles", availableProfiles);
    destroy("destroy PresetTool", presetTool);
    destroy("destroy PropertyWidgetList", propertyWidgetList);
    // Follows the tools that were given the machine or its states, and precedes the undo stack,
    // whose address the machine received.
    destroy("destroy StateMachine", stateMachine);
    destroy("destroy UndoStack", undoStack);
    destroy("destroy LogFilterModel", logFilterModel);
    // Has to come after the highlight tool, which was given this controller.
    destroy("destroy PanelOsdController", osdController);
}

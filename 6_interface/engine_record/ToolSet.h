#pragma once
// The engine record's aggregate of the interaction tools, canvas scenes, auxiliary models, the
// interface state machine and the undo stack. The record builds it last in its initialise and
// forwards the project, platform and language hooks; the application object, the main widget,
// the canvas and the platform configurations reach the tools through the record's toolSet.
//
// Every member is owned exclusively and created without a Qt parent; the destructor tears them
// down in a fixed order, emptying each member before its object goes. Once built the set never
// replaces a tool, apart from the two Calvio profile models, which exist only while a project is
// open (built when it opens, destroyed when it closes; null otherwise). A call to a member
// that is null is skipped. Main thread only.

#include <QMetaType>

#include <memory>

class AcceleratedAssociationTool;
class AddFixtureProxyModel;
class ArrayToolPropertyModel;
class AssociationTool;
class CanvasActiveArea;
class CanvasNavigatorScene;
class CanvasScene;
class EditTopologyTool;
class FixturePainter;
class FixtureTopologyCorrectionsTool;
class HighlightTool;
class LogFilterModel;
class PanelOsdController;
class PlatformDefinition;
class PresetTool;
class PropertyWidgetList;
class SpectrelTool;
class StateMachine;
class UndoStack;
class VideoFrameEyeDropper;
struct ZentavoAppEngine;

namespace Calvio {
class SupportTracker;
namespace Models {
class AvailableProfiles;
class ProfiledTypes;
} // namespace Models
} // namespace Calvio

struct ToolSet
{
    // The tool bar action of the typed string-code association, for the main widget; valid while
    // the tool set that created it exists.
    static AcceleratedAssociationTool *acceleratedAssociationAction;

    ToolSet();
    ~ToolSet();
    ToolSet(const ToolSet &) = delete;
    ToolSet &operator=(const ToolSet &) = delete;

    void initialise(ZentavoAppEngine &engine);
    void projectOpened(ZentavoAppEngine &engine);
    void projectClosed();
    void retranslate();
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);

    // In declaration order; the destructor's order is its own.
    std::unique_ptr<PanelOsdController> osdController;
    std::unique_ptr<ArrayToolPropertyModel> arrayToolModel;
    std::unique_ptr<AssociationTool> associationTool;
    std::unique_ptr<AcceleratedAssociationTool> acceleratedAssociationTool;
    std::unique_ptr<AddFixtureProxyModel> addFixtureProxyModel;
    std::unique_ptr<CanvasActiveArea> canvasActiveArea;
    std::unique_ptr<CanvasNavigatorScene> canvasNavigatorScene;
    std::unique_ptr<CanvasScene> canvasScene;
    std::unique_ptr<SpectrelTool> spectrelTool;
    std::unique_ptr<EditTopologyTool> editTopologyTool;
    std::unique_ptr<FixturePainter> fixturePainter;
    std::unique_ptr<FixtureTopologyCorrectionsTool> topologyCorrectionsTool;
    std::unique_ptr<HighlightTool> highlightTool;
    std::unique_ptr<LogFilterModel> logFilterModel;
    std::unique_ptr<PresetTool> presetTool;
    std::unique_ptr<PropertyWidgetList> propertyWidgetList;
    std::unique_ptr<Calvio::Models::ProfiledTypes> profiledTypes;
    std::unique_ptr<Calvio::Models::AvailableProfiles> availableProfiles;
    std::unique_ptr<Calvio::SupportTracker> supportTracker;
    std::unique_ptr<StateMachine> stateMachine;
    std::unique_ptr<UndoStack> undoStack;
    std::unique_ptr<VideoFrameEyeDropper> eyeDropper;

private:
    void tearDown();
};

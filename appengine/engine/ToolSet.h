#pragma once
// The tool set of the application engine record, as far as the platform configurations read it:
// the canvas's state machine, the property widget list the pipeline tiles follow, the canvas's
// active area and the Calvio support tracker. Not owned here. Main thread.

class CanvasActiveArea;
class PropertyWidgetList;
class StateMachine;

namespace Calvio {
class SupportTracker;
} // namespace Calvio

struct ToolSet
{
    StateMachine *stateMachine = nullptr;
    PropertyWidgetList *propertyWidgetList = nullptr;
    CanvasActiveArea *canvasActiveArea = nullptr;
    Calvio::SupportTracker *calvioSupportTracker = nullptr;
};

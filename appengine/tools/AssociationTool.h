#pragma once
// The association tool.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class ArrayToolPropertyModel;
class CanvasScene;
class HighlightTool;
class PanelTopology;
class StateMachine;

class AssociationTool : public QObject
{
public:
    explicit AssociationTool(ArrayToolPropertyModel *arrayToolModel, HighlightTool *highlightTool,
                             PanelTopology *panelTopology, StateMachine *stateMachine, QObject *parent = nullptr)
        : QObject(parent),
          m_arrayToolModel(arrayToolModel),
          m_highlightTool(highlightTool),
          m_panelTopology(panelTopology),
          m_stateMachine(stateMachine)
    { }
    ~AssociationTool() override = default;

    // Null until the tool set has built the canvas scene.
    CanvasScene *canvasScene() const { return m_canvasScene; }
    void setCanvasScene(CanvasScene *scene) { m_canvasScene = scene; }

private:
    ArrayToolPropertyModel *m_arrayToolModel;
    HighlightTool *m_highlightTool;
    PanelTopology *m_panelTopology;
    StateMachine *m_stateMachine;
    CanvasScene *m_canvasScene = nullptr;
};

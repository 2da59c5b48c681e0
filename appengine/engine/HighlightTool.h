#pragma once
// The highlighting of panels on the LED wall.
// Stand-in until the highlight tool lands: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class PanelOsdController;
class PanelTopology;
class StateMachine;

class HighlightTool : public QObject
{
public:
    explicit HighlightTool(StateMachine *stateMachine, PanelOsdController *osdController, PanelTopology *panelTopology,
                           QObject *parent = nullptr)
        : QObject(parent), m_stateMachine(stateMachine), m_osdController(osdController), m_panelTopology(panelTopology)
    { }
    ~HighlightTool() override = default;

    virtual void retranslate() { }

private:
    StateMachine *m_stateMachine;
    PanelOsdController *m_osdController;
    PanelTopology *m_panelTopology;
};

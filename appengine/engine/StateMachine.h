#pragma once
// The interface state machine with its mode actions.
// Stand-in until the state machine lands: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class PanelTopology;
class UndoStack;

class StateMachine : public QObject
{
public:
    explicit StateMachine(UndoStack *undoStack, PanelTopology *panelTopology, QObject *parent = nullptr)
        : QObject(parent), m_undoStack(undoStack), m_panelTopology(panelTopology)
    { }
    ~StateMachine() override = default;

    UndoStack *undoStack() const { return m_undoStack; }
    PanelTopology *panelTopology() const { return m_panelTopology; }
    virtual void retranslateActions() { }

private:
    UndoStack *m_undoStack;
    PanelTopology *m_panelTopology;
};

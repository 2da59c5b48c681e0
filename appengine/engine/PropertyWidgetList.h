#pragma once
// The list of open property widgets that the selection and the pipeline tiles drive.
// Stand-in until the property widget list lands: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class StateMachine;

class PropertyWidgetList : public QObject
{
public:
    explicit PropertyWidgetList(StateMachine *stateMachine, QObject *parent = nullptr)
        : QObject(parent), m_stateMachine(stateMachine)
    { }
    ~PropertyWidgetList() override = default;

    StateMachine *stateMachine() const { return m_stateMachine; }
    virtual void retranslate() { }

private:
    StateMachine *m_stateMachine;
};

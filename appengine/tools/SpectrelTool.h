#pragma once
// The Spectrel tool.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class PlatformConfiguration;
class StateMachine;

class SpectrelTool : public QObject
{
public:
    explicit SpectrelTool(StateMachine *stateMachine, QObject *parent = nullptr)
        : QObject(parent), m_stateMachine(stateMachine)
    { }
    ~SpectrelTool() override = default;

    virtual void setPlatformConfiguration(const PlatformConfiguration &) { }
    virtual void projectClosed() { }
    virtual void retranslate() { }

private:
    StateMachine *m_stateMachine;
};

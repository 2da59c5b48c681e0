#pragma once
// The array tool's property model.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>
#include <memory>

class PlatformDefinition;
class StateMachine;

class ArrayToolPropertyModel : public QObject
{
public:
    explicit ArrayToolPropertyModel(StateMachine *stateMachine, QObject *parent = nullptr)
        : QObject(parent), m_stateMachine(stateMachine)
    { }
    ~ArrayToolPropertyModel() override = default;

    virtual void setRotationSupport(std::shared_ptr<const PlatformDefinition> definition)
    {
        m_definition = std::move(definition);
    }
    virtual void retranslate() { }

private:
    StateMachine *m_stateMachine;
    std::shared_ptr<const PlatformDefinition> m_definition;
};

#pragma once
// The array tool's property model.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include "property_models/AbstractPropertyModel.h"

#include <memory>

class PlatformDefinition;
class StateMachine;

class ArrayToolPropertyModel : public AbstractPropertyModel
{
public:
    explicit ArrayToolPropertyModel(StateMachine *stateMachine, QObject *parent = nullptr)
        : AbstractPropertyModel(parent), m_stateMachine(stateMachine)
    { }
    ~ArrayToolPropertyModel() override = default;

    virtual void setRotationSupport(std::shared_ptr<const PlatformDefinition> definition)
    {
        m_definition = std::move(definition);
    }
    QVariant value(int) const override { return {}; }
    bool setValue(int, const QVariant &) override { return false; }
    QAction *action(int) override { return nullptr; }
    void retranslate() override { }
    void refresh() override { }

private:
    StateMachine *m_stateMachine;
    std::shared_ptr<const PlatformDefinition> m_definition;
};

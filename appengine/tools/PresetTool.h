#pragma once
// The preset tool.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>
#include <memory>

class PlatformDefinition;
class PresetEditor;
class StateMachine;

class PresetTool : public QObject
{
public:
    explicit PresetTool(PresetEditor *presetEditor, StateMachine *stateMachine, QObject *parent = nullptr)
        : QObject(parent), m_presetEditor(presetEditor), m_stateMachine(stateMachine)
    { }
    ~PresetTool() override = default;

    virtual void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
    {
        m_definition = std::move(definition);
    }
    virtual void retranslate() { }

private:
    PresetEditor *m_presetEditor;
    StateMachine *m_stateMachine;
    std::shared_ptr<const PlatformDefinition> m_definition;
};

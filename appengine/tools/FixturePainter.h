#pragma once
// The fixture painter.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>
#include <memory>

class ArrayToolPropertyModel;
class AssociationTool;
class FixtureTopology;
class PlatformDefinition;
class PropertyWidgetList;
class StateMachine;
struct FixTemplateKey;

class FixturePainter : public QObject
{
public:
    explicit FixturePainter(ArrayToolPropertyModel *arrayToolModel, FixtureTopology *fixtureTopology,
                            AssociationTool *associationTool, StateMachine *stateMachine,
                            PropertyWidgetList *propertyWidgetList, QObject *parent = nullptr)
        : QObject(parent),
          m_arrayToolModel(arrayToolModel),
          m_fixtureTopology(fixtureTopology),
          m_associationTool(associationTool),
          m_stateMachine(stateMachine),
          m_propertyWidgetList(propertyWidgetList)
    { }
    ~FixturePainter() override = default;

    virtual void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition)
    {
        m_definition = std::move(definition);
    }
    virtual void projectClosed() { }
    virtual void retranslate() { }
    // Whether the painter may place fixtures of the template; every template for now.
    virtual bool isTemplateAllowed(const FixTemplateKey &) const { return true; }

private:
    ArrayToolPropertyModel *m_arrayToolModel;
    FixtureTopology *m_fixtureTopology;
    AssociationTool *m_associationTool;
    StateMachine *m_stateMachine;
    PropertyWidgetList *m_propertyWidgetList;
    std::shared_ptr<const PlatformDefinition> m_definition;
};

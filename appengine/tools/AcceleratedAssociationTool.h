#pragma once
// The typed string-code association, a tool bar action.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QWidgetAction>

class PanelTopology;

class AcceleratedAssociationTool : public QWidgetAction
{
public:
    explicit AcceleratedAssociationTool(PanelTopology *panelTopology, QObject *parent = nullptr)
        : QWidgetAction(parent), m_panelTopology(panelTopology)
    { }
    ~AcceleratedAssociationTool() override = default;

private:
    PanelTopology *m_panelTopology;
};

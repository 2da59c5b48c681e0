#pragma once
// The seam adjustment interface of the engine.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class PanelTopology;

class MirelInterface : public QObject
{
public:
    explicit MirelInterface(PanelTopology *panelTopology, QObject *parent = nullptr)
        : QObject(parent), m_panelTopology(panelTopology)
    { }
    ~MirelInterface() override = default;

private:
    PanelTopology *m_panelTopology;
};

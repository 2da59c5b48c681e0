#pragma once
// The fixture topology corrections tool.
// Stand-in until the class itself is built: the constructor and the calls that the engine record and its tool set
// make, doing nothing. Main thread.

#include <QObject>

class FixtureTopology;
class PanelTopology;

class FixtureTopologyCorrectionsTool : public QObject
{
public:
    explicit FixtureTopologyCorrectionsTool(FixtureTopology *fixtureTopology, PanelTopology *panelTopology,
                                            QObject *parent = nullptr)
        : QObject(parent), m_fixtureTopology(fixtureTopology), m_panelTopology(panelTopology)
    { }
    ~FixtureTopologyCorrectionsTool() override = default;

    // The id of the check timer that the tool set starts; -1 while it does not run.
    int checkTimerId = -1;

    virtual void projectClosed() { }
    virtual void retranslate() { }

private:
    FixtureTopology *m_fixtureTopology;
    PanelTopology *m_panelTopology;
};

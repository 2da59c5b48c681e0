#pragma once
// Compares the wiring that the project describes with the panel network that discovery found and
// turns the differences into proposed corrections: project links that discovery does not confirm
// and discovered links the project lacks (TopologyCorrections, "Correct Topology"), fixtures that
// should drive another discovered panel (AssociationCorrections), and root nodes whose configured
// sub-fixture types differ from the project (RootNodeConfigurationCorrections, "Configure Root
// Nodes").
//
// A check runs from a coalescing one-second coarse timer: any number of triggers (a change of the
// discovered network, a project loaded, fixtures removed) within the second before it fires cause
// one check, after which topologyErrorsChanged() tells the canvas to redraw its link error marks.
//
// The tool set creates it without a parent and owns it; neither topology is owned. Main thread
// only.

#include "appengine/tools/AssociationCorrections.h"
#include "appengine/tools/RootNodeConfigurationCorrections.h"
#include "appengine/tools/TopologyCheck.h"
#include "appengine/tools/TopologyCorrections.h"

#include "archive/ArrayChange.h"

#include <QObject>

#include <set>

class Fixture;
class FixtureTopology;
class PanelTopology;

class FixtureTopologyCorrectionsTool : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckDelayMs = 1000;

    FixtureTopologyCorrectionsTool(FixtureTopology *fixtureTopology, PanelTopology *panelTopology,
                                   QObject *parent = nullptr);
    ~FixtureTopologyCorrectionsTool() override;

    // Starts the one-second timer unless a check is pending (a pending check is not postponed).
    void scheduleCheck();
    // The pending check's timer, -1 when none is pending.
    int checkTimerId() const { return m_checkTimerId; }
    // The check itself, at once.
    void detectTopologyErrors();
    // Empties the three stores; the project closed.
    void clearCorrections();
    // Drops the association corrections of the removed fixtures at once and schedules a check.
    void fixturesRemoved(const Archive::ArrayChange<Fixture> &changes);
    void retranslate();

    // What the check reads from the project and the discovered network now.
    TopologyCheck::Inputs gatherInputs() const;

    TopologyCorrections &topologyCorrections() { return m_topologyCorrections; }
    AssociationCorrections &associationCorrections() { return m_associationCorrections; }
    RootNodeConfigurationCorrections &rootNodeConfigurationCorrections() { return m_rootNodeCorrections; }

signals:
    // After every check.
    void topologyErrorsChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    FixtureTopology *m_fixtureTopology;
    PanelTopology *m_panelTopology;
    TopologyCorrections m_topologyCorrections;
    AssociationCorrections m_associationCorrections;
    RootNodeConfigurationCorrections m_rootNodeCorrections;
    int m_checkTimerId = -1;
    // Root fixtures without ports already logged.
    std::set<quint32> m_reportedRoots;
};

#pragma once
// What a development run of the program on the simulated unit (scripts/run-unit, the end-to-end
// tests) asks of it through its environment, installed before the application object exists:
// - CORVANE_STATUS_LOG_SECONDS (1 to 3600): once a second the panel controller's node table is
//   counted and a line logged when the counts change ("Panels: 208 found, 208 in the project, 12
//   assigned to fixtures"); the engine logs its tick statistics every that many seconds
//   (EngineTickStatistics). The nodes found and in the project include the distribution units,
//   which announce themselves like panels; those assigned to fixtures are the panels only: a
//   distribution unit's fixture is the one the unit's manager makes for it in every project, not
//   one placed for it.
// - CORVANE_PROJECT_AT_START (a file name, no folder): once the launch has ended with no project
//   open and none counting down to auto-load, the project of that name in the projects folder is
//   opened, or created when there is none, as an operator would on the start page; once it is
//   open, the end-to-end hooks that act on a project run (LocalManagementApp::applyEndToEndProjectHooks).
//
// Threads: main thread.

#include "panel_comms/PanelController.h"

#include <QString>

#include <vector>

struct PanelCounts
{
    int found = 0;
    int inProject = 0;
    int assigned = 0;
};

// The counts of the node states (PanelController::nodeState), as above.
PanelCounts countPanels(const std::vector<PanelController::NodeState> &states);
PanelCounts countPanels(const PanelController &controller);

// The file name of CORVANE_PROJECT_AT_START, with ".zvb" added when it has no suffix; empty when
// unset or when it names a folder or a path.
QString projectAtStartName();

// Installs what the environment asks for; called before the application object is made.
void installDevelopmentRunFromEnvironment();

// The application program of the unit. With CORVANE_SIMULATED_UNIT set it runs on a simulated
// unit (hardware/simulation) instead of the hardware.
#include "management_app_local/ProgramEntry.h"
#include "management_app_local/ProgramLogEcho.h"
#include "management_app_local/SimulatedManagementNetwork.h"

#include "hardware/simulation/Unit.h"

#include <cstdio>

int main(int argc, char **argv)
{
    echoLogToStandardErrorFromEnvironment();
    QString message;
    LocalProcessorCommsSettings comms;
    switch (Simulation::installSimulatedUnitFromEnvironment(&message)) {
    case Simulation::Selection::Invalid:
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    case Simulation::Selection::Installed:
        std::fprintf(stderr, "%s\n", qPrintable(message));
        // Management clients on this machine reach the simulated unit over loopback; its service
        // announcement stays off the host's network.
        comms.network = std::make_shared<SimulatedManagementNetwork>();
        comms.slpPort = 0;
        break;
    case Simulation::Selection::NotSelected:
        break;
    }
    return runProgram(argc, argv, comms);
}

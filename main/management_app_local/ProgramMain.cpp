// The application program of the unit. With CORVANE_SIMULATED_UNIT set it runs on a simulated
// unit (hardware/simulation) instead of the hardware.
#include "management_app_local/ProgramEntry.h"

#include "management_app_local/DevelopmentRun.h"
#include "management_app_local/SimulatedManagementNetwork.h"

#include "hardware/simulation/Unit.h"
#include "vortan_core/Log.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QString message;
    LocalProcessorCommsSettings comms;
    switch (Simulation::installSimulatedUnitFromEnvironment(&message)) {
    case Simulation::Selection::Invalid:
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    case Simulation::Selection::Installed:
        std::fprintf(stderr, "%s\n", qPrintable(message));
        // Management clients on this machine reach the simulated unit over loopback, and only
        // there: its ports stay off the host's other interfaces, its service announcement off the
        // host's network.
        comms.network = std::make_shared<SimulatedManagementNetwork>();
        comms.transport.listenAddress = SimulatedManagementNetwork::LoopbackAddress;
        comms.slpPort = 0;
        // A development machine has no system log of the unit: the log goes to standard error.
        addLogSink(standardErrorSink, nullptr);
        installDevelopmentRunFromEnvironment();
        break;
    case Simulation::Selection::NotSelected:
        break;
    }
    return runProgram(argc, argv, comms);
}

// The application program of the unit. With CORVANE_SIMULATED_UNIT set it runs on a simulated
// unit (hardware_simulation) instead of the hardware.
#include "management_app_local/ProgramEntry.h"

#include "hardware_simulation/Unit.h"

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
        comms = prepareSimulatedUnitProgram();
        break;
    case Simulation::Selection::NotSelected:
        break;
    }
    return runProgram(argc, argv, comms);
}

// corvane_crash_reporter [crash information file]: shows and saves the report of a crash, or,
// without an argument, prepares the unit for switching off. With CORVANE_SIMULATED_UNIT set it
// runs on a simulated unit (hardware_simulation) instead of the hardware.
#include "crash_reporter/ZentavoCrashReporterApplication.h"

#include "hardware_simulation/Unit.h"

#include <cstdio>

int main(int argc, char **argv)
{
    QString message;
    // The monitor starts it after the application's end, in the same boot: the unit's partitions
    // stay mounted where the application mounted them (the crash-dump folder, the working folder).
    if (Simulation::installSimulatedUnitFromEnvironment(&message, Simulation::Start::SameBoot) ==
        Simulation::Selection::Invalid) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    }
    auto *application = new ZentavoCrashReporterApplication(argc, argv);
    application->start();
    const int result = application->exec();
    delete application;
    return result;
}

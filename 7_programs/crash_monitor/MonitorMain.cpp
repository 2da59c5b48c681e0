// corvane-crash-monitor <program> [arguments...]: runs the program under the crash-dump server
// until the monitor is terminated.
#include "crash_monitor/ZentavoCrashMonitorApplication.h"

int main(int argc, char **argv)
{
    auto *application = new ZentavoCrashMonitorApplication(argc, argv);
    const int result = application->exec();
    delete application;
    return result;
}

// The monitor's application object for one crash and then its end: runs the program of the
// arguments under it as corvane-crash-monitor does, ends the event loop once a crash has been
// handed over, destroys the object and prints "dump=<path>" (the dump the crash left, empty
// without one).
#include "crash_monitor/ZentavoCrashMonitorApplication.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QString dumpPath;
    {
        ZentavoCrashMonitorApplication application(argc, argv);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &application, [&] {
            if (!application.crashTime().isValid())
                return;
            dumpPath = application.dumpPath();
            application.quit();
        });
        poll.start(50);
        if (application.exec() != 0)
            return 1;
    }
    std::printf("dump=%s\n", qPrintable(dumpPath));
    return 0;
}

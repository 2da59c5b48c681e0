#pragma once
// The crash monitor (corvane-crash-monitor): keeps the shared client information attached for its
// whole run, so that it outlives a crashed application, and starts the crash reporter
// ("<own folder>/corvane_crash_reporter") detached ReporterDelayMs after the application's end:
// with the path of a new crash information file after a crash, without arguments after a clean
// exit. The information file is left for the reporter, which deletes it. Main thread.

#include "crash_monitor/CrashReporterApplication.h"

struct SharedClientInfo;

class ZentavoCrashMonitorApplication : public CrashReporterApplication
{
public:
    static constexpr int ReporterDelayMs = 500;

    ZentavoCrashMonitorApplication(int &argc, char **argv);

    bool initialise() override;
    void handleCrash() override;

    bool doShutdown() override;

    static QString reporterProgram();

private:
    void startReporter(const QStringList &arguments);

    SharedClientInfo *m_clientInfo = nullptr;
};

#pragma once
// The application object of the crash monitor: a QCoreApplication that starts the application
// program under a CrashReporter when its event loop runs (the command line: the program, then its
// arguments) and hands a crash (CrashDumpEvent: the dump path is kept and the crash time taken)
// and a clean end (SafeShutdownEvent: doShutdown) to the overrides. A start-up failure ends the
// event loop with -1. The destructor deletes the dump that a crash left. Main thread.

#include "crash_monitor/CrashHandlerInterface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

class CrashReporter;

class CrashReporterApplication : public QCoreApplication, public CrashHandlerInterface
{
public:
    CrashReporterApplication(int &argc, char **argv);
    ~CrashReporterApplication() override;

    bool event(QEvent *event) override;

    virtual bool initialise();
    virtual void handleCrash();

    bool doSend() override { return false; }
    bool doSave() override { return false; }
    bool doAutoSave() override { return false; }
    bool doRestart() override { return false; }
    bool doShutdown() override { return false; }
    bool doExit() override { return false; }

    CrashReporter *crashReporter() const { return m_reporter; }
    QString dumpPath() const { return m_dumpPath; }
    QDateTime crashTime() const { return m_crashTime; }

private:
    void launch();

    CrashReporter *m_reporter;
    QString m_dumpPath;
    QDateTime m_crashTime;
};

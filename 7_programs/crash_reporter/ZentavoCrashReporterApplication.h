#pragma once
// The application object of the crash reporter (corvane_crash_reporter): holds the report (what
// the crash information file gave, the comments of the report form, the unsaved-report flag and
// the project snapshot; CrashReport.h) and builds crash report packages from it with the shared
// client information. start() brings the program up on the unit: the coprocessor link, the
// watchdog, the style, the full-screen window with the switch-off page, and the launch event,
// whose handling shows the switch-off page or the report (CrashReporterSession.h). The six
// actions of CrashHandlerInterface are its slots. Main thread.

#include "crash_monitor/CrashHandlerInterface.h"
#include "crash_monitor/CrashInformation.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class CrashReport;
class CrashReporterSession;
class ReporterDialogs;
class ReporterHardware;

class ZentavoCrashReporterApplication : public QApplication, public CrashHandlerInterface
{
    Q_OBJECT
public:
    ZentavoCrashReporterApplication(int &argc, char **argv);
    // Stops the disk hot-plug watcher and removes the snapshot file.
    ~ZentavoCrashReporterApplication() override;

    // The program's start-up on the unit's hardware and widgets; ends by posting the launch event.
    void start();

    void setCrashInformation(const CrashInformation &information);
    void setComments(const QString &comments);
    void setUnsavedReport(bool unsaved);
    bool unsavedReport() const;

    QString dumpPath() const;
    QDateTime crashTime() const;
    QList<QString> outputLines() const;
    // The snapshot's path; empty without one.
    QString projectSnapshotPath() const;

    // Makes the project snapshot (replacing an earlier one) when the shared client information
    // names a working folder; none otherwise.
    void createProjectSnapshot();
    // Builds the package at the path; true on success, which clears the unsaved-report flag.
    bool createReportPackage(const QString &targetPath);

    bool event(QEvent *event) override;

public slots:
    bool doSend() override;
    bool doSave() override;
    bool doAutoSave() override;
    bool doRestart() override;
    bool doShutdown() override;
    bool doExit() override;

private:
    std::unique_ptr<CrashReport> m_report;
    std::unique_ptr<ReporterHardware> m_hardware;
    std::unique_ptr<ReporterDialogs> m_dialogs;
    std::unique_ptr<CrashReporterSession> m_session;
    bool m_diskWatcherStarted = false;
};

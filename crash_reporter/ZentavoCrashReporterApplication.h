#pragma once
// The application object of the crash reporter (corvane_crash_reporter): holds what the crash
// information file gave (dump path, crash time, output lines), the comments of the report form,
// the unsaved-report flag and the project snapshot, and builds crash report packages from them
// with the shared client information (CrashReportPackage.h). The report screens, the watchdog and
// the actions of CrashHandlerInterface come with the reporter program; until then the actions do
// nothing and answer false. Main thread.

#include "crash_monitor/CrashHandlerInterface.h"
#include "crash_monitor/CrashInformation.h"

#include <QApplication>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

struct SharedClientInfo;
class QTemporaryFile;

class ZentavoCrashReporterApplication : public QApplication, public CrashHandlerInterface
{
    Q_OBJECT
public:
    ZentavoCrashReporterApplication(int &argc, char **argv);
    // Removes the snapshot file.
    ~ZentavoCrashReporterApplication() override;

    void setCrashInformation(const CrashInformation &information);
    void setComments(const QString &comments) { m_comments = comments; }
    void setUnsavedReport(bool unsaved) { m_unsavedReport = unsaved; }
    bool unsavedReport() const { return m_unsavedReport; }

    QString dumpPath() const { return m_dumpPath; }
    QDateTime crashTime() const { return m_crashTime; }
    QList<QString> outputLines() const { return m_outputLines; }
    // The snapshot's path; empty without one.
    QString projectSnapshotPath() const;

    // Makes the project snapshot (replacing an earlier one) when the shared client information
    // names a working folder; none otherwise.
    void createProjectSnapshot();
    // Builds the package at the path; true on success, which clears the unsaved-report flag.
    bool createReportPackage(const QString &targetPath);

public slots:
    bool doSend() override { return false; }
    bool doSave() override { return false; }
    bool doAutoSave() override { return false; }
    bool doRestart() override { return false; }
    bool doShutdown() override { return false; }
    bool doExit() override { return false; }

private:
    SharedClientInfo *clientInfo() const;

    bool m_unsavedReport = false;
    std::unique_ptr<QTemporaryFile> m_projectSnapshot;
    QString m_dumpPath;
    QDateTime m_crashTime;
    QList<QString> m_outputLines;
    QString m_comments;
};

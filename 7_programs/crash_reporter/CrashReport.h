#pragma once
// The report the reporter holds: what the crash information file gave (dump path, crash time,
// output lines), the comments of the report form, the unsaved-report flag and the project
// snapshot, and the packages built from them with the shared client information
// (CrashReportPackage.h). Main thread.

#include "crash_monitor/CrashInformation.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct SharedClientInfo;
class QTemporaryFile;

class CrashReport
{
public:
    // clientInfo: the shared client information, asked at each use (null: not available).
    explicit CrashReport(std::function<SharedClientInfo *()> clientInfo);
    // Removes the snapshot file.
    ~CrashReport();

    SharedClientInfo *clientInfo() const { return m_clientInfo(); }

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
    // When the reporter leaves the report (the unit restarts or switches off, which on the unit
    // empties the temporary folder): removes the project snapshot and, once a package holds it,
    // the dump that the crash monitor left in the system's temporary folder.
    void removeTemporaryFiles();

private:
    std::function<SharedClientInfo *()> m_clientInfo;
    bool m_unsavedReport = false;
    bool m_packaged = false;
    std::unique_ptr<QTemporaryFile> m_projectSnapshot;
    QString m_dumpPath;
    QDateTime m_crashTime;
    QList<QString> m_outputLines;
    QString m_comments;
};

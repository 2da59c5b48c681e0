#pragma once
// The crash report package (".cdp"): a gzip-compressed GNU tar archive holding, in this order, the
// minidump under its own file name, "report.xml" (CrashReportXml.h) and, when a project was open,
// the project snapshot under the dump's base name followed by ".zvb" (without a dump: the
// package's base name).
//
// The project snapshot is a project file (ZentavoProject.h): the 22-byte header with the project
// id of the shared client information, then a gzip-compressed GNU tar archive of a copy of the
// working folder's project database "archive.zvb" under that name, with the credentials blanked
// (ProjectSnapshotCopy.h); a database that cannot be copied so is left out.
//
// A package is written to a temporary name beside the target and put in place by a rename once
// whole: a failed package leaves nothing behind and the earlier file at the target stays as it
// was. A crash that left no dump (the crash information names none) gets a package without the
// dump; a dump that is named but gone fails the package. Failures are one line on the Qt debug
// output. Main thread (the reporter's).

#include "crash_reporter/CrashReportXml.h"

#include <QString>

#include <memory>

struct SharedClientInfo;
class QTemporaryFile;

// The report data that the shared client information gives (name, version, revision and, when
// its kind byte is 0, the processor status, which stays in the record), with the crash's own.
CrashReportData crashReportData(const SharedClientInfo &info, const QDateTime &crashTime,
                                const QList<QString> &outputLines, const QString &comments);

// The snapshot of the project that the shared client information names, open for reading and
// writing and removed when the pointer goes; null when no project is open or the file cannot be
// written whole. When the project database cannot be packed the snapshot holds only its header
// and an empty archive.
std::unique_ptr<QTemporaryFile> createProjectSnapshotFile(const SharedClientInfo *info);

struct CrashReportPackageInputs
{
    const SharedClientInfo *info = nullptr; // null: the segment is not available
    QString dumpPath; // empty: the crash left no dump
    CrashReportData report;
    QString snapshotPath; // empty: no snapshot
};

// Builds the package at the target path, replacing a file there; true when it is whole.
bool buildCrashReportPackage(const CrashReportPackageInputs &inputs, const QString &targetPath);

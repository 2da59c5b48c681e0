#pragma once
// The copy of a project database that goes into a crash report: the working folder's database
// folder copied file by file, then opened as a project database of its own, with the credentials
// that a report must not carry blanked (the camera-control password of the camera synchronisation
// settings) and saved again in place. The project that the application stored is not touched.
//
// Uses a project database of its own, made current for the time of the call and destroyed after
// it; the caller's current database comes back. Main thread, outside every edit transaction.

#include <QString>

// Copies sourceFolder (a project database folder, "archive.zvb") to targetFolder, which must not
// exist, and blanks the credentials in the copy. False with a reason when the copy cannot be made
// whole or its database cannot be read, changed or saved; the target may then hold a partial copy
// that must not be used.
bool copyProjectDatabaseWithoutCredentials(const QString &sourceFolder, const QString &targetFolder,
                                           QString *error = nullptr);

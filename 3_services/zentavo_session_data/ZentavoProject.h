#pragma once
// The application's project file and its working folder. A ".zvb" file is a 22-byte header and
// then a gzip stream at level 0 (stored, not deflated) of a GNU tar archive of the working
// folder's "archive.zvb" folder (the project database, whose index file ".corvane_project" is
// written last on every database save) and its "resources" folder when there is one:
//
//   offset 0   4  magic, int32 big-endian 0x4376516A ("CvQj", first letter most significant)
//   offset 4   2  version, int16 big-endian, 0
//   offset 6  16  the project database's UUID, RFC 4122 byte order
//   offset 22     the archive
//
// Working folders lie below storageDirectory + "/working_folder/", are not locked, and are
// deleted when the object is destroyed; creating a folder first clears every stale dated folder
// that no live project of this process is bound to (maxFolders 1).
//
// One object per open project, owned by the application object; one thread at a time.

#include "archive/ArchiveTypes.h"
#include "zentavo_session_data/ProjectWorkingFolder.h"

#include <QString>

#include <functional>

class ZentavoProject : public ProjectWorkingFolder
{
public:
    static constexpr qint32 Magic = 0x4376516A; // "CvQj"
    static constexpr qint16 Version = 0;
    static constexpr int HeaderBytes = 22;

    ZentavoProject();

    // "zvb", the extension of project files.
    static QString fileExtension();
    // The 22-byte project file header with the project's UUID, at the device's position; false
    // when the device takes it not.
    static bool writeProjectHeader(QIODevice *device, const QUuid &uuid);

    // The project database built for this project; INVALID_ID when there is none, and then the
    // current database gives the identity.
    Archive::DatabaseId databaseId = Archive::INVALID_ID;
    // Where the project was opened from or last saved to; set by the application object.
    QString projectFilePath;
    // Called by a save on its thread once "archive.zvb" is in the file, before the resources.
    std::function<void()> databaseArchived;

protected:
    bool usesLockFile() const override;
    QUuid projectUuid() const override;
    QString workingFoldersRoot() const override;
    // The time of "archive.zvb/.corvane_project"; null when the database was never saved there.
    QDateTime folderTimestamp(const QString &folderPath) const override;
    // Removes "archive.zvb": "Failed to remove old cached data" when it cannot.
    bool clearCachedData(const QString &folderPath, QString &errorText) override;
    // False when the stream failed.
    bool writeHeader(QIODevice *device, const QUuid &uuid) override;
    // HeaderBytes; -2 for a file shorter than a header; -1 with "Unrecognised file format",
    // "File format is too new" or "Error parsing file header".
    int readHeader(QIODevice *device, QUuid &uuid, QString &errorText) override;
    // "archive.zvb" must be packed whole; "resources" too when it exists (only its absence is
    // not an error).
    bool writeContent(QIODevice *device, ProgressReporter *progress) override;
};

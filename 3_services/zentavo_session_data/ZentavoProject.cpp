/*
 * Supplies the project file format to the working-folder base class: a fixed binary header
 * followed by a tar.gz body packed from the folder. The base class drives the hooks; on a save the
 * header goes to the device before writeContent() appends the database and then the resources.
 * Reading checks magic, version and UUID in file order and stops at the first that fails. Failures
 * travel as return values and error texts, and the time of the database's index file serves as the
 * folder's age.
 */
#include "zentavo_session_data/ZentavoProject.h"

#include "archive/Archive.h"
#include "os/files/FileSystem.h"
#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/FileType.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const char ProjectDatabaseFolder[] = "archive.zvb";
const char ProjectResourcesFolder[] = "resources";
const char ProjectIndexFile[] = ".corvane_project";

QString projectFileText(const char *text)
{
    return QCoreApplication::translate("ZentavoProject", text);
}

// Test hook: with CORVANE_TEST_PAUSE_SAVE_BETWEEN_FILES_MS set, every project save stops for that
// many milliseconds once the database is in the file and before the rest follows, and says so on
// stderr, so that a test can end the program in the middle of a save.
void pauseSaveBetweenFilesForTests()
{
    // Being static, the variable is read once, at the first save that gets here; later changes to
    // the environment have no effect. Unset gives 0, so a normal run returns at once.
    static const int pauseMs = qEnvironmentVariableIntValue("CORVANE_TEST_PAUSE_SAVE_BETWEEN_FILES_MS");
    if (pauseMs <= 0)
        return;
    std::fprintf(stderr, "Project save paused between files for %d ms\n", pauseMs);
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
}

} // namespace

ZentavoProject::ZentavoProject() : ProjectWorkingFolder(false, 1) { }

QString ZentavoProject::fileExtension()
{
    return fileTypeExtension(FileType::Project);
}

bool ZentavoProject::usesLockFile() const
{
    return false;
}

QUuid ZentavoProject::projectUuid() const
{
    // The archive layer reports a missing database by throwing, while the base class promises that
    // nothing throws, so the exception ends here and becomes a null UUID.
    try {
        return Archive::databaseUuid(databaseId == Archive::INVALID_ID ? Archive::CURRENT_DATABASE : databaseId);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Critical, "ZentavoProject: no project database: %s", error.what());
        return QUuid();
    }
}

QString ZentavoProject::workingFoldersRoot() const
{
    return storageDirectory() + "/working_folder/";
}

QDateTime ZentavoProject::folderTimestamp(const QString &folderPath) const
{
    // The index is written last in a database save, so a folder whose first save was cut short has
    // none and counts as undated, which makes it eligible for clearing.
    const QFileInfo index(folderPath + "/" + ProjectDatabaseFolder + "/" + ProjectIndexFile);
    return index.exists() ? index.lastModified() : QDateTime();
}

bool ZentavoProject::clearCachedData(const QString &folderPath, QString &errorText)
{
    const QString database = folderPath + "/" + ProjectDatabaseFolder;
    // The result is inverted, true meaning failure, so a database folder that is not there counts
    // as success. Only the database is removed; resources stay.
    if (!QFileInfo::exists(database))
        return false;
    if (!deletePath(database)) {
        errorText = projectFileText("Failed to remove old cached data");
        return true;
    }
    return false;
}

bool ZentavoProject::writeHeader(QIODevice *device, const QUuid &uuid)
{
    return writeProjectHeader(device, uuid);
}

bool ZentavoProject::writeProjectHeader(QIODevice *device, const QUuid &uuid)
{
    QDataStream out(device);
    out.setByteOrder(QDataStream::BigEndian);
    // The constants' types set the field widths: 4 bytes for the qint32 and 2 for the qint16. The
    // UUID goes out raw because streaming a QByteArray would put a 4-byte length before it, and
    // the header would no longer be 4 + 2 + 16 = 22 bytes.
    out << Magic << Version;
    const QByteArray uuidBytes = uuid.toRfc4122();
    if (out.writeRawData(uuidBytes.constData(), uuidBytes.size()) != uuidBytes.size())
        return false;
    return out.status() == QDataStream::Ok;
}

int ZentavoProject::readHeader(QIODevice *device, QUuid &uuid, QString &errorText)
{
    QDataStream in(device);
    in.setByteOrder(QDataStream::BigEndian);
    // Short reads are a file cut before the end of its header: no message, the caller decides.
    const auto failed = [&in, &errorText]() -> int {
        if (in.status() == QDataStream::ReadPastEnd)
            return -2;
        errorText = projectFileText("Error parsing file header");
        return -1;
    };
    qint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok)
        return failed();
    if (magic != Magic) {
        errorText = projectFileText("Unrecognised file format");
        return -1;
    }
    qint16 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok)
        return failed();
    if (version != Version) {
        errorText = projectFileText("File format is too new");
        return -1;
    }
    char uuidBytes[16];
    // Here the byte count, not the stream status, reveals a cut file: one of 10 bytes passes magic
    // and version, then yields 4 of the 16 UUID bytes and ends in -2.
    const int read = in.readRawData(uuidBytes, sizeof uuidBytes);
    if (read < 0) {
        errorText = projectFileText("Error parsing file header");
        return -1;
    }
    if (read < int(sizeof uuidBytes))
        return -2;
    uuid = QUuid::fromRfc4122(QByteArray(uuidBytes, sizeof uuidBytes));
    return HeaderBytes;
}

bool ZentavoProject::writeContent(QIODevice *device, ProgressReporter *progress)
{
    FileArchive archive;
    archive.setProgressReporter(progress);
    if (!archive.open(FileArchive::Write, device, FileArchive::TarGzip, FileArchive::Store)) {
        setErrorText(archive.errorString());
        return false;
    }
    bool written = archive.addPath(workingFolder() + "/" + ProjectDatabaseFolder);
    // Called whether or not the database was packed, but not when the archive failed to open.
    if (databaseArchived)
        databaseArchived();
    if (written)
        pauseSaveBetweenFilesForTests();
    const QString resources = workingFolder() + "/" + ProjectResourcesFolder;
    if (written && QFileInfo::exists(resources))
        written = archive.addPath(resources);
    // Taken before close(), and the branch below sets a text only if all went well until then, so
    // the first error is the one reported.
    if (!written)
        setErrorText(archive.errorString());
    // The archive is closed after a failed addPath() too, and a failure to finish it turns an
    // otherwise good save into false.
    if (!archive.close()) {
        if (written)
            setErrorText(archive.errorString());
        written = false;
    }
    return written;
}

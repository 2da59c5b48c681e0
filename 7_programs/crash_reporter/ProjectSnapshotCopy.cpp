/*
 * Copies a project database folder and then blanks a stored password in the copy, by opening it as
 * a second database beside the caller's. The file copy comes first and has to succeed in full,
 * since the edit and the save work in place on the target. A small guard object creates that
 * second database, makes it current and puts the caller's back on every way out. Failures of both
 * stages end as false with a reason.
 */
#include "crash_reporter/ProjectSnapshotCopy.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/EditTransaction.h"
#include "main/ProjectDatabase.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

// Always returns false, so a caller can report and leave in one statement; a null error only drops
// the text.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Files and folders below source, links passed over (a database folder holds none).
bool copyFolder(const QString &source, const QString &target, QString *error)
{
    if (!QFileInfo(source).isDir())
        return fail(error, QStringLiteral("no project database at %1").arg(source));
    // An existing target is refused, so files of an earlier copy cannot mix with the new ones.
    if (QFileInfo::exists(target) || !QDir().mkpath(target))
        return fail(error, QStringLiteral("cannot create %1").arg(target));
    const QDir from(source);
    QDirIterator entries(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info = entries.fileInfo();
        // The path below the source is kept: "db/x/1" copied from "db" to "out" becomes "out/x/1".
        const QString copy = target + QLatin1Char('/') + from.relativeFilePath(path);
        // Tested before isDir(), which follows a link and would take one to a folder for a folder.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(copy))
                return fail(error, QStringLiteral("cannot create %1").arg(copy));
        } else if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(path, copy)) {
            return fail(error, QStringLiteral("cannot copy %1").arg(path));
        }
    }
    return true;
}

// The reporter's own project database for the time of one copy.
class OwnDatabase
{
public:
    // The caller's id is remembered before anything changes. If creating the database throws, the
    // current one has not been switched and the destructor does not run.
    OwnDatabase() : m_previous(Archive::currentDatabaseId())
    {
        ZentavoObjects::registerTypes();
        m_id = Archive::createDatabase(projectDatabaseSettings(), projectDirectoryTable());
        Archive::setCurrentDatabaseId(m_id);
    }
    // Also runs when opening, editing or saving throws, before the handler reports the failure.
    ~OwnDatabase()
    {
        Archive::destroyDatabase(m_id);
        Archive::setCurrentDatabaseId(m_previous);
    }
    OwnDatabase(const OwnDatabase &) = delete;
    OwnDatabase &operator=(const OwnDatabase &) = delete;

    Archive::DatabaseId id() const { return m_id; }

private:
    Archive::DatabaseId m_previous;
    Archive::DatabaseId m_id = Archive::INVALID_ID;
};

} // namespace

bool copyProjectDatabaseWithoutCredentials(const QString &sourceFolder, const QString &targetFolder, QString *error)
{
    if (!copyFolder(sourceFolder, targetFolder, error))
        return false;
    try {
        // Declared first so that it is destroyed last: the object pointer taken below is gone
        // before its database is.
        const OwnDatabase database;
        Archive::DatabaseFileSettings settings;
        settings.path = targetFolder;
        settings.streamVersion = ProjectStreamVersion;
        settings.openExisting = true;
        Archive::openDatabase(settings, database.id());
        const Archive::ConstObjectPtr stored = Archive::getObject(videoPropertiesRef);
        const auto *properties = stored.as<VideoProperties>();
        // With no such object or an empty password the copy is neither edited nor saved, and stays
        // as the files were copied.
        if (properties && !properties->quentSettings.cameraPassword.isEmpty()) {
            Archive::EditTransaction transaction;
            Archive::editObject(videoPropertiesRef).as<VideoProperties>()->quentSettings.cameraPassword.clear();
            transaction.commit();
            // Only what changed is written again: the other arrays stay as the project stored them.
            Archive::saveDatabase(false, database.id());
        }
    } catch (const std::exception &failure) {
        return fail(error,
                    QStringLiteral("cannot prepare the project copy: %1").arg(QString::fromLocal8Bit(failure.what())));
    }
    return true;
}

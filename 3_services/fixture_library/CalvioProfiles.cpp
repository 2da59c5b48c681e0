/*
 * Keeps database objects for the bundle files of a folder. Each object is built by loading its
 * file, and it holds the path and the metadata but not the curves, which are read from the file
 * again on demand. Adding writes the file before the object and removing deletes the file before
 * the object, so the folder leads and the database follows. Archive exceptions are caught here and
 * turned into an empty or false result, or into no objects at all.
 */
#include "fixture_library/CalvioProfiles.h"

#include "fixture_library/CalvioProfileBundle.h"

#include "archive/Archive.h"
#include "archive/EditTransaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace Calvio {

bool CachedProfile::loadFromFile(const QString &path)
{
    QFile file(path);
    ProfileBundle bundle;
    if (!bundle.load(file))
        return false;
    // Reached only after the whole bundle has loaded, so a failed load leaves the object as it
    // was. The curves go away with the local bundle.
    this->path = path;
    metadata = bundle.metadata;
    return true;
}

Archive::ObjectPtr CachedProfile::create(const QString &path)
{
    auto profile = std::make_unique<CachedProfile>();
    if (!profile->loadFromFile(path))
        return Archive::ObjectPtr();
    return Archive::ObjectPtr(std::move(profile));
}

void loadCachedProfiles(const QString &folder)
{
    try {
        Archive::EditTransaction transaction;
        const QFileInfoList files =
            QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &file : files) {
            const Archive::ObjectPtr profile = CachedProfile::create(file.filePath());
            // A file that does not load is passed over; it ends neither the scan nor the
            // transaction.
            if (!profile)
                continue;
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(CachedProfilesArrayId, id, profile);
        }
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        // The transaction is abandoned: no object is added.
    }
}

Archive::ObjectPtr addCachedProfile(const QString &folder, const QByteArray &bundle)
{
    QTemporaryFile file(folder + QStringLiteral("/profile-XXXXXX.kvp"));
    // Comparing the count with the size catches a short write, and flush an error that shows up
    // only when the buffer is written out.
    if (!file.open() || file.write(bundle) != qint64(bundle.size()) || !file.flush())
        return Archive::ObjectPtr();
    // create opens the same path again, and fileName stays valid after close. Loading back from
    // disk means that only bytes that read as a bundle get an object.
    file.close();
    const Archive::ObjectPtr profile = CachedProfile::create(file.fileName());
    if (!profile)
        return Archive::ObjectPtr();
    try {
        Archive::EditTransaction transaction;
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(CachedProfilesArrayId, id, profile);
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        return Archive::ObjectPtr();
    }
    // Only now, with the object committed, may the file outlive this call; on every return above,
    // the destructor of QTemporaryFile deletes it.
    file.setAutoRemove(false);
    return profile;
}

bool removeCachedProfile(Archive::ObjectId id)
{
    const Archive::ConstObjectPtr object = Archive::getObject(CachedProfilesArrayId, id);
    const CachedProfile *profile = object.as<CachedProfile>();
    if (!profile)
        return false;
    // The file goes first because it is the lasting record: if only the object were removed, the
    // next loadCachedProfiles would bring the profile back.
    if (!QFile::remove(profile->path))
        return false;
    try {
        Archive::EditTransaction transaction;
        Archive::removeObject(CachedProfilesArrayId, object);
        transaction.commit();
    } catch (const Archive::archive_exception &) {
        return false;
    }
    return true;
}

QByteArray readProfileCurves(const CachedProfile &profile)
{
    QFile file(profile.path);
    ProfileBundle bundle;
    // The whole bundle is loaded again, so a file whose metadata no longer reads gives no curves
    // either.
    if (!bundle.load(file))
        return QByteArray();
    return bundle.curves;
}

} // namespace Calvio

/*
 * Gives each project a folder on disk to be unpacked into, and saves project files through a
 * durable replacement. Opening reads the header, derives the folder name from it, then takes up a
 * folder left from earlier or unpacks the archive afresh; creating makes an empty folder. A lock
 * file guards a folder against other processes, and a mutex-guarded table of bindings stops
 * objects of this process from deleting each other's folders. Header, content, time stamp and lock
 * breaking are separate steps with neutral defaults.
 */
#include "zentavo_session_data/ProjectWorkingFolder.h"

#include "os/files/DurableFile.h"
#include "os/files/FileSystem.h"
#include "vortan_core/FileArchive.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

const char WorkingFolderLockName[] = ".lock";
// Stands in a folder while a project file is unpacked into it: a folder that still holds it was
// left by a run that died mid-unpack, holds part of the file and no edits, and is unpacked afresh.
const char UnpackingMarkerName[] = ".unpacking";

QString workingFolderText(const char *text)
{
    return QCoreApplication::translate("ProjectWorkingFolder", text);
}

QString errnoText(const char *format, int error)
{
    return workingFolderText(format).arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

// The folders that live objects of this process are bound to, with the number of objects bound
// to each: the stale-folder clean-up and the removal of a failed open pass them over, so that a
// Save As or the open of another file never takes the open project's folder away.
struct BoundWorkingFolders
{
    std::mutex mutex;
    std::map<QString, int> counts;
};

BoundWorkingFolders &boundWorkingFolders()
{
    static BoundWorkingFolders bound;
    return bound;
}

// Spellings of one path must share a count: "/a/b/" and "/a//b" both become "/a/b". Symbolic links
// are not resolved.
QString boundFolderKey(const QString &path)
{
    return QDir::cleanPath(path);
}

// An empty path stands for "no folder" and is ignored. A count that drops to zero is erased, so
// the table holds just the folders in use.
void changeFolderBinding(const QString &path, int change)
{
    if (path.isEmpty())
        return;
    BoundWorkingFolders &bound = boundWorkingFolders();
    std::lock_guard<std::mutex> lock(bound.mutex);
    int &count = bound.counts[boundFolderKey(path)];
    count += change;
    if (count <= 0)
        bound.counts.erase(boundFolderKey(path));
}

// How many live objects are bound to the folder.
int folderBindings(const QString &path)
{
    BoundWorkingFolders &bound = boundWorkingFolders();
    std::lock_guard<std::mutex> lock(bound.mutex);
    const auto found = bound.counts.find(boundFolderKey(path));
    return found == bound.counts.end() ? 0 : found->second;
}

// Hidden entries are not asked for, so the lock file and the unpacking marker, whose names start
// with a dot, do not make a folder count as filled.
bool folderHasVisibleEntries(const QString &path)
{
    return !QDir(path).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort).isEmpty();
}

} // namespace

// The limit is at least 1 because removeStaleFolders loops while size - oldest >= limit; with 0
// that would stay true past the end of the list.
ProjectWorkingFolder::ProjectWorkingFolder(bool persistent, uint32_t maxFolders)
    : m_persistent(persistent), m_maxFolders(std::max<uint32_t>(maxFolders, 1))
{ }

// A persistent folder stays on disk for a later open, but its lock and its binding are given up.
// For the other kind removeWorkingFolder has already unbound it, and the last call does nothing.
ProjectWorkingFolder::~ProjectWorkingFolder()
{
    dropLock();
    if (!m_persistent)
        removeWorkingFolder();
    bindFolder(QString());
}

// The path digest separates copies of one project that carry the same identifier: each file path
// gets its own folder. A project without a file yet is named by the identifier alone.
QString ProjectWorkingFolder::folderName(const QString &projectFilePath, const QUuid &uuid)
{
    const QString uuidText = uuid.toString(QUuid::WithBraces);
    if (projectFilePath.isEmpty())
        return uuidText;
    const QByteArray digest = QCryptographicHash::hash(projectFilePath.toUtf8(), QCryptographicHash::Md5);
    return uuidText + "-" + QString::fromLatin1(digest.toHex());
}

bool ProjectWorkingFolder::usesLockFile() const
{
    return true;
}

// A null time makes a folder undated, and removeStaleFolders deletes undated folders whatever the
// limit is.
QDateTime ProjectWorkingFolder::folderTimestamp(const QString &) const
{
    return QDateTime();
}

// The result is inverted compared with its neighbours: openProjectFile treats true as a failure.
bool ProjectWorkingFolder::clearCachedData(const QString &, QString &)
{
    return false;
}

bool ProjectWorkingFolder::mayBreakLock() const
{
    return false;
}

bool ProjectWorkingFolder::writeHeader(QIODevice *, const QUuid &)
{
    return true;
}

// A negative result stops the open. This default leaves the identifier null, so the path digest in
// the folder name is what tells projects apart.
int ProjectWorkingFolder::readHeader(QIODevice *, QUuid &, QString &)
{
    return 0;
}

bool ProjectWorkingFolder::afterExtract(const QString &)
{
    return true;
}

// With this default a save fails, and saveToFile discards what was begun.
bool ProjectWorkingFolder::writeContent(QIODevice *, ProgressReporter *)
{
    return false;
}

// Callers append folder names directly, hence the closing slash. An empty root stays empty so that
// they can detect it.
QString ProjectWorkingFolder::folderRoot() const
{
    QString root = workingFoldersRoot();
    if (!root.isEmpty() && !root.endsWith('/'))
        root += '/';
    return root;
}

// Moves this object's count from the old folder to the new one. Binding the same path again
// returns early and is not counted twice.
void ProjectWorkingFolder::bindFolder(const QString &path)
{
    if (path == m_workingFolder)
        return;
    changeFolderBinding(m_workingFolder, -1);
    m_workingFolder = path;
    changeFolderBinding(m_workingFolder, +1);
}

void ProjectWorkingFolder::dropLock()
{
    m_lockFile.reset();
}

bool ProjectWorkingFolder::createAndLock(const QString &path)
{
    const bool existed = QFileInfo::exists(path);
    if (!existed) {
        errno = 0;
        if (!QDir().mkpath(path)) {
            m_errorText = errnoText("Unable to create working folder - error %1 (%2)", errno);
            return false;
        }
    }
    if (!usesLockFile())
        return true;
    m_lockFile = std::make_unique<QLockFile>(path + "/" + WorkingFolderLockName);
    if (!m_lockFile->lock()) {
        m_errorText = workingFolderText("Failed to lock the working folder - error %1").arg(int(m_lockFile->error()));
        m_lockFile.reset();
        // Only a folder made by this call is taken away again; one that was there before may hold
        // someone's edits.
        if (!existed)
            deletePath(path);
        return false;
    }
    return true;
}

// Gives 0 with the lock held, 2 when another owner has it and it may not be broken, and 1 when
// breaking failed. openProjectFile passes a non-zero value on as its own result; only 1 comes with
// an error text.
int ProjectWorkingFolder::tryLockOrBreak(const QString &path)
{
    m_lockFile = std::make_unique<QLockFile>(path + "/" + WorkingFolderLockName);
    // Stale only when the owner process no longer runs.
    m_lockFile->setStaleLockTime(0);
    if (m_lockFile->tryLock(0))
        return 0;
    if (!mayBreakLock()) {
        m_lockFile.reset();
        return 2;
    }
    // The outcome of the removal is not looked at: the second attempt decides.
    m_lockFile->removeStaleLockFile();
    if (m_lockFile->tryLock(0))
        return 0;
    m_lockFile.reset();
    m_errorText = workingFolderText("The lock couldn't be broken.");
    return 1;
}

// Folders bound in this process or locked by a running owner are passed over; the rest are sorted
// into dated and undated ones before anything is deleted.
void ProjectWorkingFolder::removeStaleFolders(const QString &root)
{
    struct DatedFolder
    {
        QString path;
        QDateTime time;
    };
    std::vector<DatedFolder> dated;
    std::vector<QString> undated;
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        const QString folder = root + name;
        if (folderBindings(folder) > 0)
            continue;
        const QString lockPath = folder + "/" + WorkingFolderLockName;
        if (QFileInfo::exists(lockPath)) {
            QLockFile testLock(lockPath);
            testLock.setStaleLockTime(0);
            if (!testLock.tryLock(0))
                continue; // a running owner holds it
        }
        const QDateTime time = folderTimestamp(folder);
        if (time.isNull())
            undated.push_back(folder);
        else
            dated.push_back({folder, time});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const DatedFolder &a, const DatedFolder &b) { return a.time < b.time; });
    // Leaves one place free for the folder about to be made. With a limit of 3 and five dated
    // folders the three oldest go and two remain.
    size_t oldest = 0;
    while (dated.size() - oldest >= m_maxFolders)
        deletePath(dated[oldest++].path);
    for (const QString &folder : undated)
        deletePath(folder);
}

// The clean-up runs first, while the new folder does not exist yet: without a time stamp or a
// binding it would itself be taken for a stale one.
bool ProjectWorkingFolder::createWorkingFolder(const QUuid &uuid, const QString &projectFilePath)
{
    m_errorText.clear();
    const QString root = folderRoot();
    if (root.isEmpty())
        return false;
    removeStaleFolders(root);
    const QString path = root + folderName(projectFilePath, uuid);
    if (!createAndLock(path))
        return false;
    bindFolder(path);
    return true;
}

// An existing folder with content and no marker is kept, edits included, unless the callback
// agrees to discard it; without a callback it is kept. An empty root fails with no error text.
int ProjectWorkingFolder::openProjectFile(const QString &path, const DiscardExisting &discardExisting,
                                          ProgressReporter *progress)
{
    m_errorText.clear();
    const QString root = folderRoot();
    if (root.isEmpty())
        return OpenFailed;

    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        m_errorText = errnoText("Error %1 (%2)", errno);
        return OpenFailed;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        m_errorText = errnoText("Error %1 (%2)", EIO);
        return OpenFailed;
    }

    QUuid uuid;
    if (readHeader(&file, uuid, m_errorText) < 0) {
        file.close();
        removeWorkingFolder();
        dropLock();
        return OpenFailed;
    }

    // The name needs the identifier, so the header is read before any folder is looked for.
    const QString target = root + folderName(path, uuid);
    if (QFileInfo::exists(target)) {
        if (usesLockFile()) {
            const int locked = tryLockOrBreak(target);
            if (locked != 0)
                return locked;
        }
        // Looked at once the lock is held, so a marker found here is not from another process
        // still unpacking.
        const bool unfinished = QFileInfo::exists(target + "/" + UnpackingMarkerName);
        if (!unfinished && folderHasVisibleEntries(target) && !(discardExisting && discardExisting())) {
            bindFolder(target);
            return Opened;
        }
        if (clearCachedData(target, m_errorText)) {
            dropLock();
            return OpenFailed;
        }
    } else {
        removeStaleFolders(root);
        if (!createAndLock(target))
            return OpenFailed;
    }

    // The marker must be on disk before the first extracted file, or a run cut short would leave a
    // partial folder that looks like one with edits.
    const QString marker = target + "/" + UnpackingMarkerName;
    if (!writeFileDurably(marker, QByteArray())) {
        m_errorText = errnoText("Error %1 (%2)", errno ? errno : EIO);
        dropLock();
        return OpenFailed;
    }
    // The file stands right behind the header; the archive's seeks are relative to that place.
    FileArchive archive;
    archive.setProgressReporter(progress);
    // The order matters: the marker goes only after every file is out and afterExtract has agreed,
    // and the directory is synced so that its removal lasts. The first step that fails skips the
    // rest.
    const bool unpacked = archive.open(FileArchive::Read, &file, FileArchive::TarGzip) && archive.extractAll(target) &&
        archive.close() && afterExtract(target) && QFile::remove(marker) && syncDirectory(target);
    // Bound before the result is checked, because removeWorkingFolder acts on the bound folder.
    bindFolder(target);
    file.close();
    if (!unpacked) {
        removeWorkingFolder();
        dropLock();
        if (archive.isDamaged()) {
            m_errorText = archive.errorString();
            return OpenDamaged;
        }
        return OpenFailed;
    }
    return Opened;
}

// The header comes first, since openProjectFile expects the archive right behind it.
bool ProjectWorkingFolder::writeProjectFile(QIODevice *device, ProgressReporter *progress)
{
    m_errorText.clear();
    if (!writeHeader(device, projectUuid()))
        return false;
    return writeContent(device, progress);
}

bool ProjectWorkingFolder::saveToFile(const QString &path, ProgressReporter *progress)
{
    DurableFile file(path);
    // Cleared so that an old error is not reported; if the failed open sets none, EIO stands in.
    errno = 0;
    if (!file.open()) {
        m_errorText = errnoText("Error %1 (%2)", errno ? errno : EIO);
        return false;
    }
    if (!writeProjectFile(&file.device(), progress)) {
        file.discard();
        return false;
    }
    // A project file whose folder entry a power loss could still take back is not saved: the
    // caller hears of it, and the next save writes it again.
    const bool committed = file.commit() == DurableFile::CommitResult::Written;
    // A text already set by the writing steps is kept, being closer to the cause.
    if (!committed && m_errorText.isEmpty())
        m_errorText = file.errorString();
    syncToDisk();
    return committed;
}

// The object's own binding is part of the count, so 1 means that nobody else uses the folder. The
// object is unbound in either case.
void ProjectWorkingFolder::removeWorkingFolder()
{
    if (m_workingFolder.isEmpty())
        return;
    // Another live object bound to the same folder (the open project, while the same file is
    // opened again) keeps it.
    if (folderBindings(m_workingFolder) <= 1)
        deletePath(m_workingFolder);
    syncToDisk();
    bindFolder(QString());
}

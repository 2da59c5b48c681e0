#include "zentavo_session_data/ProjectLibrary.h"

#include "zentavo_session_data/StorageLocations.h"

#include "os/files/FileSystem.h"
#include "vortan_core/MessageHandler.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "zentavo_objects/FileType.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

ProjectLibrary *theLibrary = nullptr;

QStringList nameFilter()
{
    return {QStringLiteral("*.%1").arg(fileTypeExtension(FileType::Project))};
}

// Runs the work on the object's thread: at once there, else as a queued call that the caller waits
// for. The watchdog override and the list belong to the main thread.
void onThreadOf(QObject *object, const std::function<void()> &work)
{
    if (QThread::currentThread() == object->thread())
        work();
    else
        QMetaObject::invokeMethod(object, work, Qt::BlockingQueuedConnection);
}

} // namespace

void ProjectLibrary::create()
{
    if (!theLibrary)
        theLibrary = new ProjectLibrary();
}

ProjectLibrary *ProjectLibrary::instance()
{
    return theLibrary;
}

void ProjectLibrary::destroy()
{
    delete theLibrary;
    theLibrary = nullptr;
}

ProjectLibrary::ProjectLibrary()
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ProjectLibrary::onFileChanged);
    prepareFolder();
    const QFileInfoList files = m_folder.entryInfoList(nameFilter(), QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        m_entries.push_back({file.fileName(), file.lastModified()});
        m_watcher.addPath(file.absoluteFilePath());
    }
    sortEntries();
}

ProjectLibrary::~ProjectLibrary() = default;

void ProjectLibrary::prepareFolder()
{
    m_folder.setPath(projectsDirectory());
    if (!m_folder.exists())
        m_folder.mkpath(QStringLiteral("."));
}

void ProjectLibrary::sortEntries()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.name < b.name; });
}

int ProjectLibrary::rowOf(const QString &name) const
{
    for (std::size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(row);
    }
    return -1;
}

int ProjectLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ProjectLibrary::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() < 0 || index.column() > 1)
        return QVariant();
    const Entry &entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return entry.name;
    case ModifiedRole:
        return entry.modified;
    default:
        return QVariant();
    }
}

bool ProjectLibrary::exists(const QString &name) const
{
    const QString path = filePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString ProjectLibrary::filePath(const QString &name) const
{
    if (!isPlainFileName(name))
        return QString();
    return m_folder.absoluteFilePath(name);
}

void ProjectLibrary::addFile(const QString &absolutePath)
{
    onThreadOf(this, [this, absolutePath] { registerFile(absolutePath); });
}

void ProjectLibrary::registerFile(const QString &absolutePath)
{
    const QFileInfo file(absolutePath);
    if (!file.exists())
        return;
    updateEntry(file.fileName(), file.lastModified());
    m_watcher.addPath(file.absoluteFilePath());
}

void ProjectLibrary::updateEntry(const QString &name, const QDateTime &modified)
{
    const int row = rowOf(name);
    if (row >= 0 && m_entries[std::size_t(row)].name == name) {
        // The listed file written again (or written anew after it was deleted): its row keeps its
        // place and takes the file's time.
        setModified(row, modified);
        return;
    }
    beginResetModel();
    if (row < 0) {
        m_entries.push_back({name, modified});
    } else {
        m_entries[std::size_t(row)] = {name, modified};
    }
    sortEntries();
    endResetModel();
}

bool ProjectLibrary::importFile(const QString &sourcePath)
{
    const QString destination = filePath(QFileInfo(sourcePath).fileName());
    if (destination.isEmpty())
        return false;
    onThreadOf(this, [] { beginWatchdogOverride(LongOperationWatchdogSeconds); });
    // QFile::copy never replaces an existing file, and writes through a temporary file that only
    // a complete copy is renamed from.
    const bool copied = QFile::copy(sourcePath, destination);
    if (copied) {
        syncToDisk();
        // Access and modification time: now.
        ::utimensat(AT_FDCWD, QFile::encodeName(destination).constData(), nullptr, 0);
        addFile(destination);
    }
    onThreadOf(this, [] { endWatchdogOverride(); });
    return copied;
}

bool ProjectLibrary::removeFile(const QString &name)
{
    const QString path = filePath(name);
    if (path.isEmpty() || !QFile::remove(path))
        return false;
    m_watcher.removePath(path);
    const int row = rowOf(name);
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.erase(m_entries.begin() + row);
        endRemoveRows();
    }
    return true;
}

QStringList ProjectLibrary::removeFiles(const QStringList &names, MessageHandler *handler)
{
    QStringList removed;
    for (const QString &name : names) {
        if (removeFile(name)) {
            removed << name;
        } else if (handler) {
            handler->reportWithContext(QCoreApplication::translate("ProjectLibrary", "Delete Projects"),
                                       QCoreApplication::translate("ProjectLibrary", "Failed to remove %1").arg(name));
        }
    }
    return removed;
}

void ProjectLibrary::reset()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
    const QStringList watched = m_watcher.files();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    prepareFolder();
}

void ProjectLibrary::onFileChanged(const QString &path)
{
    const QFileInfo file(path);
    const int row = rowOf(file.fileName());
    if (row < 0)
        return;
    // Every save writes a new file and renames it over the old one: the watcher then lets go of
    // the path with the old file, and follows the new one only when it is given the path again.
    // Watched again before the time is read, so that a write after the read is heard of.
    if (file.exists() && !m_watcher.files().contains(path))
        m_watcher.addPath(path);
    // A file that is gone gives an invalid time; its row stays until it is removed.
    const QFileInfo now(path);
    setModified(row, now.exists() ? now.lastModified() : QDateTime());
}

void ProjectLibrary::setModified(int row, const QDateTime &modified)
{
    Entry &entry = m_entries[std::size_t(row)];
    if (entry.modified == modified)
        return;
    entry.modified = modified;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed);
}

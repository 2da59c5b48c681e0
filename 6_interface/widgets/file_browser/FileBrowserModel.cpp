/*
 * Reads a folder, or the watcher's drives, into a vector of entries whose position is the model
 * row. refresh rebuilds that vector inside one model reset; data, flags and setData reach it only
 * after isEntry has accepted the index. createFolder makes a folder on disk, refreshes and marks
 * the new row editable, and setData then renames the entry on disk and updates its row.
 */
#include "widgets/file_browser/FileBrowserModel.h"

#include "os/mounts/DiskNotification.h"
#include "vortan_core/NaturalCompare.h"
#include "widgets/file_browser/FileBrowserPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

// Natural order, case kept. Names the natural order takes as equal ("a01" and "a1", runs of white
// space of different length) keep both entries, in code-unit order, so no file is hidden.
struct NaturalLess
{
    bool operator()(const QString &a, const QString &b) const
    {
        if (whitespaceInsensitiveLess(a, b))
            return true;
        if (whitespaceInsensitiveLess(b, a))
            return false;
        // For "a01" and "a1" neither test above decides, so code units do: '0' sorts before '1'
        // and "a01" comes first. A set drops elements that compare equal, so without this step one
        // of the two would vanish.
        return a < b;
    }
};

bool existsInFolder(const QDir &folder, const QString &name)
{
    const QFileInfo info(folder.absoluteFilePath(name));
    // exists follows a link, so a link whose target is gone reads as missing; isSymLink still
    // counts its name as taken.
    return info.exists() || info.isSymLink();
}

} // namespace

FileBrowserModel::FileBrowserModel(QObject *parent) : QAbstractListModel(parent)
{
    qRegisterMetaType<FileBrowserModel::Type>("FileBrowserModel::Type");
}

FileBrowserModel::~FileBrowserModel() = default;

void FileBrowserModel::setDirectory(const QString &path)
{
    m_directory = path;
    refresh();
}

void FileBrowserModel::setNameFilters(const QStringList &patterns)
{
    m_nameFilters = patterns;
    refresh();
}

void FileBrowserModel::refresh()
{
    beginResetModel();
    m_entries.clear();
    if (!m_directory.isEmpty()) {
        // AllDirs lists folders whatever the patterns say, so a filter such as "*.zvb" still
        // leaves folders to walk into.
        const QFileInfoList found =
            QDir(m_directory)
                .entryInfoList(m_nameFilters, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                               QDir::Name | QDir::DirsFirst | QDir::IgnoreCase);
        // Separate sets allow the folders to be appended before the files; their natural order
        // replaces the one entryInfoList gave.
        std::set<QString, NaturalLess> folders;
        std::set<QString, NaturalLess> files;
        for (const QFileInfo &info : found)
            (info.isDir() ? folders : files).insert(info.fileName());
        m_entries.reserve(folders.size() + files.size());
        const QDir folder(m_directory);
        const auto append = [&](const std::set<QString, NaturalLess> &names, Type type) {
            for (const QString &name : names)
                m_entries.push_back(
                    {name, name, m_iconProvider.icon(QFileInfo(folder.absoluteFilePath(name))), type, false});
        };
        append(folders, Directory);
        append(files, File);
    } else {
        const int count = DiskNotification::diskCount();
        for (int i = 0; i < count; ++i) {
            // A drive removed since the count reads as a null name; it is listed all the same and
            // cannot be entered. A name that is not one entry of "/dev" is never listed.
            const QString name = DiskNotification::diskAt(i);
            // A refused name comes back null and an altered one differs, so one comparison skips
            // both.
            if (!name.isEmpty() && FileBrowserPaths::cleanEntryName(name) != name)
                continue;
            m_entries.push_back(
                {QStringLiteral("USB"), name, m_iconProvider.icon(QFileIconProvider::Drive), Drive, false});
        }
    }
    endResetModel();
}

int FileBrowserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

bool FileBrowserModel::isEntry(const QModelIndex &index) const
{
    // The row is checked against the vector because callers use it as a subscript straight
    // afterwards.
    return index.isValid() && index.model() == this && index.column() == 0 && index.row() >= 0 &&
        index.row() < int(m_entries.size());
}

QVariant FileBrowserModel::data(const QModelIndex &index, int role) const
{
    if (!isEntry(index))
        return QVariant();
    const Entry &entry = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::DecorationRole:
        return entry.icon;
    case Qt::EditRole:
    case FileNameRole:
        return entry.fileName;
    case PathRole:
        // An empty QDir path would mean the working directory, so the list of drives builds its
        // paths on "/" instead.
        return QDir(m_directory.isEmpty() ? QStringLiteral("/") : m_directory).absoluteFilePath(entry.fileName);
    case TypeRole:
        return QVariant::fromValue(entry.type);
    default:
        return QVariant();
    }
}

Qt::ItemFlags FileBrowserModel::flags(const QModelIndex &index) const
{
    if (!isEntry(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_entries[size_t(index.row())].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FileBrowserModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isEntry(index))
        return QAbstractListModel::setData(index, value, role);
    Entry &entry = m_entries[size_t(index.row())];
    // Cleared ahead of the checks, so that each early return below leaves it cleared too.
    entry.editable = false;
    if (m_directory.isEmpty() || entry.type == Drive)
        return false;
    const QString typed = value.toString();
    if (typed.isEmpty())
        return false;
    const QString newName = FileBrowserPaths::cleanEntryName(typed);
    if (newName.isNull())
        return false;
    QDir folder(m_directory);
    // The entry's own name counts as taken as well: confirming "New Folder" unchanged returns
    // false and the folder keeps that name.
    if (existsInFolder(folder, newName))
        return false;
    const QString from = folder.absoluteFilePath(entry.fileName);
    const QString to = folder.absoluteFilePath(newName);
    // QDir::rename takes names relative to the folder, QFile::rename the full paths.
    const bool renamed = entry.type == Directory ? folder.rename(entry.fileName, newName) : QFile::rename(from, to);
    if (!renamed)
        return false;
    // The row stays where it is even if the new name sorts elsewhere; the next refresh puts it in
    // order.
    entry.name = newName;
    entry.fileName = newName;
    emit dataChanged(index, index);
    return true;
}

QModelIndex FileBrowserModel::createFolder()
{
    if (m_directory.isEmpty())
        return QModelIndex();
    QDir folder(m_directory);
    if (!folder.exists())
        return QModelIndex();
    const QString base = QStringLiteral("New Folder");
    // With "New Folder" and "New Folder 2" present, numbers 1 and 2 are passed over and "New
    // Folder 3" is made. A failed mkdir ends the search, so a folder that cannot be written does
    // not keep the loop running.
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? base : QStringLiteral("%1 %2").arg(base).arg(number);
        if (existsInFolder(folder, name))
            continue;
        if (!folder.mkdir(name))
            return QModelIndex();
        refresh();
        // The refresh replaced the entries, so the new row is looked up by name and its editable
        // flag set only now.
        const QModelIndex index = indexOfName(name);
        if (index.isValid())
            m_entries[size_t(index.row())].editable = true;
        return index;
    }
}

QModelIndex FileBrowserModel::indexOfName(const QString &name) const
{
    for (size_t row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].name == name)
            return index(int(row));
    return QModelIndex();
}

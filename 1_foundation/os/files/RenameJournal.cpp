#include "os/files/RenameJournal.h"

#include "os/files/DurableFile.h"
#include "os/files/FileCalls.h"
#include "os/files/FileSystem.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr quint32 JournalMagic = 0x434A524E; // "CJRN"
// Version 1 named the renames only; version 2 adds what each staged file was.
constexpr quint32 JournalVersion = 2;
// A file's modification time kept at a whole second and compared within FAT's two seconds: a
// file system that stores coarser times than it reports keeps no finer ones across a remount.
constexpr qint64 ModifiedToleranceS = 2;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool existsOrIsLink(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A path the journal may name: relative, below its folder.
bool isInside(const QString &relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return false;
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) && clean != QLatin1String(".");
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString absoluteOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool syncFolders(const std::set<QString> &folders, QString &error)
{
    for (const QString &folder : folders) {
        if (!syncDirectory(folder)) {
            error = QStringLiteral("Cannot sync the folder %1: %2").arg(folder, errnoText(errno));
            return false;
        }
    }
    return true;
}

} // namespace

RenameJournal::RenameJournal(const QString &folder, const QString &name)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), m_journalPath(QDir(m_folder).filePath(name))
{ }

RenameJournal::~RenameJournal()
{
    if (!m_committed)
        removeTemporaries();
}

RenameJournal::Staged RenameJournal::Staged::of(const QString &path)
{
    // Only a regular file keeps its size and time through a rename; a folder's change with what
    // moves in and out of it.
    const QFileInfo info(path);
    Staged staged;
    if (info.isFile() && !info.isSymLink()) {
        staged.known = true;
        staged.size = info.size();
        staged.modifiedS = info.lastModified().toSecsSinceEpoch();
    }
    return staged;
}

bool RenameJournal::Staged::mayBe(const QString &path) const
{
    if (!known)
        return existsOrIsLink(path);
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == size &&
        std::abs(info.lastModified().toSecsSinceEpoch() - modifiedS) <= ModifiedToleranceS;
}

void RenameJournal::stage(const QString &temporary, const QString &target)
{
    m_plan.renames.push_back(Rename{absoluteOf(temporary), absoluteOf(target), {}});
}

void RenameJournal::addRemoval(const QString &path)
{
    m_plan.removals.push_back(absoluteOf(path));
}

void RenameJournal::removeTemporaries()
{
    // Only the temporaries made for this save; a staged-away folder is the old one and stays.
    for (const Rename &rename : m_plan.renames) {
        if (DurableFile::isTemporaryName(QFileInfo(rename.from).fileName()))
            removeTree(rename.from);
    }
}

bool RenameJournal::removeTree(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    FileCalls &calls = fileCalls();
    if (info.isDir() && !info.isSymLink()) {
        const QDir folder(path);
        const QStringList entries =
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool removed = true;
        for (const QString &entry : entries)
            removed = removeTree(folder.filePath(entry)) && removed;
        return removed && calls.rmdir(QFile::encodeName(path).constData()) == 0;
    }
    return calls.unlink(QFile::encodeName(path).constData()) == 0;
}

bool RenameJournal::carryOut(const QString &journalPath, const Plan &plan, const std::vector<bool> &made,
                             QString &error)
{
    FileCalls &calls = fileCalls();
    std::set<QString> touched;
    for (size_t n = 0; n < plan.renames.size(); ++n) {
        if (made[n])
            continue;
        const Rename &rename = plan.renames[n];
        if (calls.rename(QFile::encodeName(rename.from).constData(), QFile::encodeName(rename.to).constData()) != 0) {
            error = QStringLiteral("Cannot rename %1 to %2: %3").arg(rename.from, rename.to, errnoText(errno));
            return false;
        }
        touched.insert(parentOf(rename.from));
        touched.insert(parentOf(rename.to));
    }
    if (!syncFolders(touched, error))
        return false;
    // The removals must be durable before the journal goes: an old file of the other kind that
    // came back would be read instead of the new one.
    std::set<QString> emptied;
    for (const QString &removal : plan.removals) {
        if (!removeTree(removal)) {
            error = QStringLiteral("Cannot remove %1: %2").arg(removal, errnoText(errno));
            return false;
        }
        emptied.insert(parentOf(removal));
    }
    if (!syncFolders(emptied, error))
        return false;
    if (calls.unlink(QFile::encodeName(journalPath).constData()) != 0) {
        error = QStringLiteral("Cannot remove %1: %2").arg(journalPath, errnoText(errno));
        return false;
    }
    // A journal that a power loss brings back names only finished work: finishing it again
    // changes nothing, so this sync's failure does not matter.
    syncDirectory(parentOf(journalPath));
    return true;
}

bool RenameJournal::moveInTemporaryFolder()
{
    m_committed = true;
    for (const Rename &rename : m_plan.renames) {
        if (fileCalls().rename(QFile::encodeName(rename.from).constData(), QFile::encodeName(rename.to).constData()) !=
            0) {
            m_error = QStringLiteral("Cannot rename %1 to %2: %3").arg(rename.from, rename.to, errnoText(errno));
            return false;
        }
    }
    return true;
}

RenameJournal::Result RenameJournal::commit()
{
    m_error.clear();
    const QDir folder(m_folder);
    // A new journal must not take the place of one whose renames are not all made.
    if (!recover(m_folder, QFileInfo(m_journalPath).fileName(), &m_error)) {
        removeTemporaries();
        m_committed = true;
        return Result::NotWritten;
    }
    const auto refuse = [this] {
        removeTemporaries();
        m_committed = true;
        return Result::NotWritten;
    };
    // The journal can name only what lies inside its folder, and what it names is what recovery
    // finds: a path it could not follow must not be written at all.
    const auto outside = [&](const QString &path) {
        if (isInside(folder.relativeFilePath(path)))
            return false;
        m_error = QStringLiteral("Cannot save %1 with the files of %2").arg(path, m_folder);
        return true;
    };
    for (const Rename &rename : m_plan.renames) {
        if (outside(rename.from) || outside(rename.to))
            return refuse();
    }
    for (const QString &removal : m_plan.removals) {
        if (outside(removal))
            return refuse();
    }
    // Every staged temporary, and every entry of a staged new folder, must be durable before the
    // journal names it.
    std::set<QString> holders;
    for (Rename &rename : m_plan.renames) {
        holders.insert(parentOf(rename.from));
        if (QFileInfo(rename.from).isDir())
            holders.insert(rename.from);
        rename.staged = Staged::of(rename.from);
    }
    if (!syncFolders(holders, m_error))
        return refuse();

    QByteArray bytes;
    {
        QDataStream data(&bytes, QIODevice::WriteOnly);
        data << JournalMagic << JournalVersion << quint32(m_plan.renames.size());
        for (const Rename &rename : m_plan.renames)
            data << folder.relativeFilePath(rename.from) << folder.relativeFilePath(rename.to) << rename.staged.known
                 << rename.staged.size << rename.staged.modifiedS;
        data << quint32(m_plan.removals.size());
        for (const QString &removal : m_plan.removals)
            data << folder.relativeFilePath(removal);
    }
    DurableFile journal(m_journalPath);
    DurableFile::CommitResult written = DurableFile::CommitResult::NotWritten;
    if (journal.open() && journal.device().write(bytes) == bytes.size())
        written = journal.commit();
    m_committed = true;
    if (written != DurableFile::CommitResult::Written) {
        m_error = journal.errorString();
        // A journal that may not survive a power loss cannot be relied on: take it back.
        if (written == DurableFile::CommitResult::WrittenFolderNotSynced &&
            (fileCalls().unlink(QFile::encodeName(m_journalPath).constData()) != 0 || !syncDirectory(m_folder)))
            return Result::Pending;
        removeTemporaries();
        return Result::NotWritten;
    }
    return carryOut(m_journalPath, m_plan, std::vector<bool>(m_plan.renames.size(), false), m_error) ? Result::Written
                                                                                                     : Result::Pending;
}

bool RenameJournal::recover(const QString &folderPath, const QString &name, QString *error)
{
    const QDir folder(QDir::cleanPath(QFileInfo(folderPath).absoluteFilePath()));
    const QString journalPath = folder.filePath(name);
    DurableFile::removeLeftovers(journalPath);
    QFile file(journalPath);
    if (!file.exists())
        return true;
    QString failure;
    auto failed = [&](const QString &text) {
        failure = text;
        if (error)
            *error = failure;
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Cannot read %1: %2").arg(journalPath, file.errorString()));
    QDataStream data(&file);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    data >> magic >> version >> count;
    const auto corrupt = [&] { return failed(QStringLiteral("The save journal %1 is damaged").arg(journalPath)); };
    if (data.status() != QDataStream::Ok || magic != JournalMagic || version < 1 || version > JournalVersion ||
        count > uint32_t(file.size()))
        return corrupt();
    Plan plan;
    auto readPath = [&](QString &path) {
        QString relative;
        data >> relative;
        if (data.status() != QDataStream::Ok || !isInside(relative))
            return false;
        path = folder.filePath(relative);
        return true;
    };
    for (quint32 n = 0; n < count; ++n) {
        Rename rename;
        if (!readPath(rename.from) || !readPath(rename.to))
            return corrupt();
        if (version >= 2) {
            data >> rename.staged.known >> rename.staged.size >> rename.staged.modifiedS;
            if (data.status() != QDataStream::Ok)
                return corrupt();
        }
        plan.renames.push_back(rename);
    }
    data >> count;
    if (data.status() != QDataStream::Ok || count > uint32_t(file.size()))
        return corrupt();
    for (quint32 n = 0; n < count; ++n) {
        QString removal;
        if (!readPath(removal))
            return corrupt();
        plan.removals.push_back(removal);
    }
    file.close();
    std::vector<bool> made;
    if (!findMade(plan, made, failure))
        return failed(QStringLiteral("The save journal %1 cannot be finished: %2").arg(journalPath, failure));
    if (!carryOut(journalPath, plan, made, failure))
        return failed(failure);
    return true;
}

bool RenameJournal::findMade(const Plan &plan, std::vector<bool> &made, QString &error)
{
    const size_t count = plan.renames.size();
    made.assign(count, false);
    // From the last rename back: one whose source is still there is yet to be made, unless a
    // later rename that is made put a new file or folder at that name (an old folder moved away
    // for a new one in its place).
    for (size_t n = count; n > 0; --n) {
        const Rename &rename = plan.renames[n - 1];
        if (!existsOrIsLink(rename.from)) {
            made[n - 1] = true;
            continue;
        }
        for (size_t later = n; later < count; ++later) {
            if (made[later] && plan.renames[later].to == rename.from) {
                made[n - 1] = true;
                break;
            }
        }
    }
    // A source that is gone is a rename made only when its target is what was staged: a target
    // that still holds another file means the staged file is lost, and finishing the rest would
    // mix old files with new ones.
    for (size_t n = 0; n < count; ++n) {
        const Rename &rename = plan.renames[n];
        if (!made[n] || existsOrIsLink(rename.from))
            continue;
        bool replacedLater = false;
        for (size_t later = n + 1; later < count; ++later)
            replacedLater = replacedLater || (made[later] && plan.renames[later].from == rename.to);
        if (!replacedLater && !rename.staged.mayBe(rename.to)) {
            error = QStringLiteral("%1 is gone, and %2 is not the file saved in its place").arg(rename.from, rename.to);
            return false;
        }
    }
    return true;
}

void RenameJournal::removeLeftovers(const QString &folderPath)
{
    const QDir folder(folderPath);
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QString path = folder.filePath(entry);
        if (DurableFile::isTemporaryName(entry)) {
            removeTree(path);
            continue;
        }
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            const QDir inner(path);
            for (const QString &name :
                 inner.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (DurableFile::isTemporaryName(name))
                    removeTree(inner.filePath(name));
            }
        }
    }
}

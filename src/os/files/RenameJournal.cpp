/*
 * Moves a set of prepared files and folders into place as one step that survives a crash. The
 * caller stages renames and removals, and commit() syncs the sources, writes the plan to a journal
 * file and only then carries it out. The journal is deleted last, so as long as it exists
 * recover() can read the plan and finish the remaining work. Both paths run through carryOut(),
 * and commit() first finishes any journal left from before.
 */
#include "os/files/RenameJournal.h"

#include "os/files/DurableFile.h"
#include "os/files/FileCalls.h"
#include "os/files/FileSystem.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>

namespace {

constexpr quint32 JournalMagic = 0x434A524E; // "CJRN"
constexpr quint32 JournalVersion = 1;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// QFileInfo::exists() follows links and is false for a dangling one, so the link itself is asked
// for too.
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
    // Cleaning first uncovers a detour: a/../../b becomes ../b and is refused. The folder itself
    // is refused as well, since a removal naming it would delete everything.
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) && clean != QLatin1String(".");
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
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

// Paths are made absolute here, so a later change of the working directory does not move the
// journal.
RenameJournal::RenameJournal(const QString &folder, const QString &name)
    : m_folder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), m_journalPath(QDir(m_folder).filePath(name))
{ }

// commit() and moveInTemporaryFolder() set the flag however they end, so this cleans up only after
// a save that was given up before either ran.
RenameJournal::~RenameJournal()
{
    if (!m_committed)
        removeTemporaries();
}

// The order of the calls matters: renames are made in this order, and recover() works out from it
// how far they got.
void RenameJournal::stage(const QString &temporary, const QString &target)
{
    m_plan.renames.emplace_back(temporary, target);
}

void RenameJournal::addRemoval(const QString &path)
{
    m_plan.removals.push_back(path);
}

void RenameJournal::removeTemporaries()
{
    // Only the temporaries made for this save; a staged-away folder is the old one and stays.
    for (const auto &rename : m_plan.renames) {
        if (DurableFile::isTemporaryName(QFileInfo(rename.first).fileName()))
            removeTree(rename.first);
    }
}

// A path that is already gone counts as removed, which lets recovery repeat a removal. Links are
// unlinked and not followed, so what they point to stays.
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
        // The call comes before the && so that the remaining entries are still removed after one
        // fails.
        for (const QString &entry : entries)
            removed = removeTree(folder.filePath(entry)) && removed;
        return removed && calls.rmdir(QFile::encodeName(path).constData()) == 0;
    }
    return calls.unlink(QFile::encodeName(path).constData()) == 0;
}

// Makes the renames from firstRename on, then the removals, then deletes the journal, with a
// folder sync after each of the first two steps. Any failure returns before the journal is
// deleted, so the rest can be finished later by recover().
bool RenameJournal::carryOut(const QString &journalPath, const Plan &plan, size_t firstRename, QString &error)
{
    FileCalls &calls = fileCalls();
    std::set<QString> touched;
    for (size_t n = firstRename; n < plan.renames.size(); ++n) {
        const auto &rename = plan.renames[n];
        if (calls.rename(QFile::encodeName(rename.first).constData(), QFile::encodeName(rename.second).constData()) !=
            0) {
            error = QStringLiteral("Cannot rename %1 to %2: %3").arg(rename.first, rename.second, errnoText(errno));
            return false;
        }
        // A rename between two folders changes the entries of both, so both need the sync. The set
        // keeps each folder once.
        touched.insert(parentOf(rename.first));
        touched.insert(parentOf(rename.second));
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

// Makes the staged renames without journal or syncs, so a crash or a failure in the middle leaves
// some of them made. The flag is set first, which also keeps the destructor from removing the
// temporaries after a failure.
bool RenameJournal::moveInTemporaryFolder()
{
    m_committed = true;
    for (const auto &rename : m_plan.renames) {
        if (fileCalls().rename(QFile::encodeName(rename.first).constData(),
                               QFile::encodeName(rename.second).constData()) != 0) {
            m_error = QStringLiteral("Cannot rename %1 to %2: %3").arg(rename.first, rename.second, errnoText(errno));
            return false;
        }
    }
    return true;
}

// NotWritten means that no staged rename was made and the temporaries are removed. Pending means
// that the journal may still be there and recover() has to finish or retry the work; the
// temporaries are then left alone, because the journal names them.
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
    // Every staged temporary, and every entry of a staged new folder, must be durable before the
    // journal names it.
    std::set<QString> holders;
    for (const auto &rename : m_plan.renames) {
        holders.insert(parentOf(rename.first));
        if (QFileInfo(rename.first).isDir())
            holders.insert(rename.first);
    }
    if (!syncFolders(holders, m_error)) {
        removeTemporaries();
        m_committed = true;
        return Result::NotWritten;
    }

    QByteArray bytes;
    {
        QDataStream data(&bytes, QIODevice::WriteOnly);
        // Layout: magic, version, the number of renames with a source and target each, then the
        // number of removals with one path each. Paths are stored relative to the folder, so the
        // journal still holds after the folder is moved, and recover() accepts no others.
        data << JournalMagic << JournalVersion << quint32(m_plan.renames.size());
        for (const auto &rename : m_plan.renames)
            data << folder.relativeFilePath(rename.first) << folder.relativeFilePath(rename.second);
        data << quint32(m_plan.removals.size());
        for (const QString &removal : m_plan.removals)
            data << folder.relativeFilePath(removal);
    }
    DurableFile journal(m_journalPath);
    DurableFile::CommitResult written = DurableFile::CommitResult::NotWritten;
    if (journal.open() && journal.device().write(bytes) == bytes.size())
        written = journal.commit();
    // From here on the temporaries are either named by a journal or removed explicitly below, so
    // the destructor must keep off them.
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
    return carryOut(m_journalPath, m_plan, 0, m_error) ? Result::Written : Result::Pending;
}

// Finishes the work of a journal left by an interrupted save; true also when there is none. A
// damaged journal is refused before anything is renamed or removed, because the whole plan is read
// and checked first.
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
    // Each path takes at least four bytes in the stream, so a count above the file size can only
    // come from damage; refusing it avoids a long loop over missing data.
    if (data.status() != QDataStream::Ok || magic != JournalMagic || version != JournalVersion ||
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
        std::pair<QString, QString> rename;
        if (!readPath(rename.first) || !readPath(rename.second))
            return corrupt();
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
    // The renames were made in order: the last one whose source is gone was the last made.
    size_t first = 0;
    // Searched from the end because an earlier source can exist again. With the renames X to X.old
    // and then X.tmp to X both made, X is back, but the missing X.tmp shows that both are done and
    // first becomes 2. If only the first was made, X.tmp still exists, X is gone, and first
    // becomes 1.
    for (size_t n = plan.renames.size(); n > 0; --n) {
        if (!existsOrIsLink(plan.renames[n - 1].first)) {
            first = n;
            break;
        }
    }
    if (!carryOut(journalPath, plan, first, failure))
        return failed(failure);
    return true;
}

// Removes temporaries in the folder and in its direct subfolders, but no deeper, and ignores
// failures. Run it only after recover() has succeeded: a temporary that a journal still names
// would be lost, and its missing source would then count as a rename already made.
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

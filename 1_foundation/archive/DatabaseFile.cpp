#include "archive/Database.h"

#include "archive/ArchiveException.h"
#include "archive/StreamFiles.h"
#include "archive/TypeCodes.h"
#include "archive/VersionException.h"

#include "os/files/DurableFile.h"
#include "os/files/FileCalls.h"
#include "os/files/FileSystem.h"
#include "os/files/RenameJournal.h"
#include "os/threads/WaitClock.h"

#include "vortan_core/FileArchive.h"
#include "vortan_core/Log.h"
#include "vortan_core/ProgressReporter.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The file layer of the database: attaching, loading and saving its files, copies and packed
// exports, and the auto-save timers.

namespace Archive {

namespace {

// The index file of a directory: the header bytes, then the UUID, in Qt 5's default data-stream
// form.
QByteArray indexFileBytes(const QByteArray &header, const QUuid &uuid)
{
    QByteArray bytes;
    QDataStream data(&bytes, QIODevice::WriteOnly);
    data << header << uuid;
    return bytes;
}

bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool existsOrIsLink(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Sets an array's file kind for the length of a copy and puts it back however the copy ends.
class ArrayKindOverride
{
public:
    ArrayKindOverride(Array &array, std::optional<bool> binary) : m_array(array)
    {
        if (binary) {
            m_previous = m_array.setBinary(*binary);
            m_restore = true;
        }
    }
    ~ArrayKindOverride()
    {
        if (m_restore)
            m_array.setBinary(m_previous);
    }
    ArrayKindOverride(const ArrayKindOverride &) = delete;
    ArrayKindOverride &operator=(const ArrayKindOverride &) = delete;

private:
    Array &m_array;
    bool m_restore = false;
    bool m_previous = false;
};

} // namespace

Database::FileChoices Database::resolveChoices(int binaryChoice, int layoutChoice) const
{
    return FileChoices{binaryChoice == 0 ? m_binary : binaryChoice == 1,
                       layoutChoice == 0 ? m_singleFile : layoutChoice == 1};
}

void Database::setFile(DatabaseFileSettings &settings)
{
    if (!m_initialised)
        fail(DatabaseNotInitialised);
    AllLocks locks(*this);
    m_filePath = settings.path;
    m_header = settings.header;
    if (settings.openExisting)
        open(settings.progress, settings.streamVersion, settings.versionsSeen, settings.header);
    else
        createFile();
    if (settings.callbacks)
        m_callbacks = *settings.callbacks;
}

void Database::createFile()
{
    if (existsOrIsLink(m_filePath))
        fail(FileOpenError);
    // A stream file is opened in the encoding its suffix names: a new one is saved in it too.
    if (m_singleFile) {
        const QString suffix = QFileInfo(m_filePath).suffix();
        if (suffix == m_binarySuffix)
            m_binary = true;
        else if (suffix == m_textSuffix)
            m_binary = false;
    }
    setUuid(QUuid::createUuid());
}

void Database::setLoadedUuid(const QUuid &uuid)
{
    std::lock_guard<std::mutex> lock(m_uuidMutex);
    m_uuid = uuid;
}

void Database::open(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen, QByteArray &header)
{
    const QFileInfo info(m_filePath);
    if (!info.exists())
        fail(FileOpenError);
    if (progress) {
        progress->setText(tr("Open Project"));
        progress->setDetailText(tr("Opening %1...").arg(info.baseName()));
    }
    ProgressReporter::ScopedStage stage(progress, m_arrayOrder.size());
    try {
        if (info.isDir())
            openDirectory(progress, streamVersion, versionsSeen, header);
        else
            openStreamFile(progress, streamVersion, versionsSeen, header);
    } catch (const version_exception &) {
        throw;
    } catch (const std::runtime_error &) {
        // Archive errors of the arrays (codes 6 and 9) included: the caller learns that the file
        // could not be opened.
        fail(FileOpenError);
    }
}

void Database::openDirectory(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen,
                             QByteArray &header)
{
    const QDir directory(m_filePath);
    QString error;
    if (!RenameJournal::recover(m_filePath, journalFileName(), &error)) {
        logQString(LogPriorities::Error, QStringLiteral("Cannot open database %1: %2").arg(m_filePath, error));
        fail(FileOpenError);
    }
    RenameJournal::removeLeftovers(m_filePath);
    QFile index(directory.filePath(m_indexFileName));
    if (!QFileInfo(index.fileName()).isFile() || !index.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(FileOpenError);
    QDataStream data(&index);
    QUuid uuid;
    data >> header >> uuid;
    if (data.status() != QDataStream::Ok || uuid.isNull())
        fail(FileOpenError);
    setLoadedUuid(uuid);
    m_singleFile = false;
    uint64_t position = 0;
    for (ArrayId arrayId : m_arrayOrder) {
        if (progress)
            progress->setPosition(position++);
        m_arrays[arrayId]->load(directory, streamVersion, versionsSeen);
    }
}

void Database::openStreamFile(ProgressReporter *progress, uint16_t streamVersion, VersionsSeen &versionsSeen,
                              QByteArray &header)
{
    const QString suffix = QFileInfo(m_filePath).suffix();
    if (suffix == m_binarySuffix)
        m_binary = true;
    else if (suffix == m_textSuffix)
        m_binary = false;
    else
        fail(FileOpenError);
    DurableFile::removeLeftovers(m_filePath);
    std::unique_ptr<InStream> in = openInStreamFile(m_filePath, m_binary, streamVersion, &header);
    in->beginType(TypeCode::ArchiveDatabase);
    QUuid uuid;
    *in >> uuid;
    setLoadedUuid(uuid);
    m_singleFile = true;
    uint64_t arraysRead = 0;
    for (;;) {
        quint32 arrayId = 0;
        *in >> arrayId;
        if (arrayId == INVALID_ID)
            break;
        Array *array = findArray(arrayId);
        if (!array)
            fail(UnknownArray, arrayId);
        if (progress)
            progress->setPosition(arraysRead);
        ++arraysRead;
        array->loadFromStream(in.get());
        versionsSeen[in->version()].insert(arrayId);
    }
    in->endType(TypeCode::ArchiveDatabase);
}

void Database::writeStreamFile(const QString &path, bool binary, uint16_t version, const QUuid &uuid, bool keepChanged,
                               std::optional<bool> arrayBinary)
{
    std::unique_ptr<OutStream> out = openOutStreamFile(path, binary, version, true, &m_header);
    out->beginType(TypeCode::ArchiveDatabase, true);
    *out << uuid;
    for (ArrayId arrayId : m_arrayOrder) {
        Array &array = *m_arrays[arrayId];
        ArrayKindOverride kind(array, arrayBinary);
        *out << quint32(arrayId);
        array.saveToStream(out.get(), keepChanged, &m_callbacks);
    }
    *out << quint32(INVALID_ID);
    out->endType(TypeCode::ArchiveDatabase);
    out->checkStatus();
    out->close();
}

void Database::writeDirectory(const QString &given, uint16_t version, bool saveAll, const QUuid &uuid,
                              bool rewriteAllowed, std::optional<bool> arrayBinary)
{
    // Every file the save stages, and the journal that names them, are taken from one absolute
    // folder: a relative one would name in the journal files that recovery looks for elsewhere.
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    if (!QFileInfo(path).isDir()) {
        // A new folder's entry is made durable before anything is put in it.
        if (fileCalls().mkdir(QFile::encodeName(path).constData(), 0777) != 0 || !QFileInfo(path).isDir() ||
            !syncDirectory(QFileInfo(path).absolutePath()))
            fail(FileSaveError);
    }
    const QDir directory(path);
    RenameJournal journal(path, journalFileName());
    std::vector<std::pair<Array *, Array::StagedSave>> staged;
    for (ArrayId arrayId : m_arrayOrder) {
        Array &array = *m_arrays[arrayId];
        ArrayKindOverride kind(array, arrayBinary);
        staged.emplace_back(&array,
                            array.stageSave(journal, version, directory, saveAll, &m_callbacks, rewriteAllowed));
    }
    // The index is staged last: its rename, the last one made, completes the save.
    DurableFile index(directory.filePath(m_indexFileName));
    const QByteArray bytes = indexFileBytes(m_header, uuid);
    QString temporary;
    if (index.open() && index.device().write(bytes) == bytes.size())
        temporary = index.finishTemporary();
    if (temporary.isEmpty()) {
        logQString(LogPriorities::Error, QStringLiteral("Cannot save database %1: %2").arg(path, index.errorString()));
        fail(FileSaveError);
    }
    journal.stage(temporary, index.replacedPath());
    const RenameJournal::Result result = journal.commit();
    if (result != RenameJournal::Result::Written) {
        logQString(LogPriorities::Error,
                   QStringLiteral("Cannot save database %1%2: %3")
                       .arg(path,
                            result == RenameJournal::Result::Pending
                                ? QStringLiteral(" (finished at the next open or save)")
                                : QString(),
                            journal.errorString()));
        fail(FileSaveError);
    }
    for (const auto &array : staged)
        array.first->finishSave(array.second, saveAll);
}

bool Database::save(bool force)
{
    if (!m_initialised)
        fail(DatabaseNotInitialised);
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    if (!m_modified && !force) {
        m_modified = false;
        return false;
    }
    // A stream file whose suffix does not name its encoding could never be opened again.
    if (m_singleFile && QFileInfo(m_filePath).suffix() != (m_binary ? m_binarySuffix : m_textSuffix))
        fail(FileSaveError);
    if (m_callbacks.saveNotify)
        m_callbacks.saveNotify(m_id, true);
    // The end is told on every path: a failed write must not leave what the start began (the
    // application's long watchdog override) open.
    const auto notifyEnd = [this] {
        if (m_callbacks.saveNotify)
            m_callbacks.saveNotify(m_id, false);
    };
    try {
        if (m_singleFile)
            writeStreamFile(m_filePath, m_binary, m_streamVersion, uuid(), force, std::nullopt);
        else
            writeDirectory(m_filePath, m_streamVersion, force, uuid(), true, std::nullopt);
    } catch (const std::runtime_error &) {
        notifyEnd();
        fail(FileSaveError);
    } catch (...) {
        notifyEnd();
        throw;
    }
    notifyEnd();
    // Still under writeLock: a commit that comes after the save marks the database again.
    m_modified = false;
    return true;
}

QUuid Database::saveCopy(const QString &target, uint16_t version, int binaryChoice, int layoutChoice, const QUuid *uuid)
{
    return writeCopy(target, version, resolveChoices(binaryChoice, layoutChoice), uuid);
}

QUuid Database::writeCopy(const QString &target, uint16_t version, FileChoices choices, const QUuid *uuid)
{
    if (samePath(target, m_filePath))
        fail(FileSaveError);
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    const QUuid written = uuid ? *uuid : this->uuid();
    const bool binary = choices.binary;
    if (choices.singleFile) {
        if (QFileInfo(target).suffix() != (binary ? m_binarySuffix : m_textSuffix))
            fail(FileSaveError);
        writeStreamFile(target, binary, version, written, true, binary);
    } else {
        if (!QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            fail(FileSaveError);
        // Every file is written into the empty target; the arrays' mismatch marks describe the
        // database's own files and stay for their next save.
        writeDirectory(target, version, true, written, false, binary);
    }
    return written;
}

QUuid Database::saveAs(const QString &target, uint16_t version, int binaryChoice, int layoutChoice)
{
    if (samePath(target, m_filePath))
        fail(FileSaveError);
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    const FileChoices choices = resolveChoices(binaryChoice, layoutChoice);
    const QUuid written = writeCopy(target, version, choices);
    const bool binary = choices.binary;
    setLoadedUuid(written);
    m_filePath = target;
    m_binary = choices.binary;
    m_singleFile = choices.singleFile;
    m_streamVersion = version;
    // The new directory holds every array in the copy's file kind: an array configured for the
    // other kind rewrites all of its files at its next save, or older files of one kind would
    // stand beside newer ones of the other.
    for (ArrayId arrayId : m_arrayOrder) {
        Array &array = *m_arrays[arrayId];
        array.formatMismatch = !m_singleFile && ((array.format() & Array::BinaryFiles) != 0) != binary;
    }
    m_modified = false;
    return written;
}

bool Database::exportPacked(const QString &target, uint16_t version, int binaryChoice, int layoutChoice)
{
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    const FileChoices choices = resolveChoices(binaryChoice, layoutChoice);
    const bool singleFile = choices.singleFile;
    const QString suffix = choices.binary ? m_binarySuffix : m_textSuffix;

    QString temporary;
    if (singleFile) {
        // Only a free name is wanted; the copy is written under it.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/XXXXXX.") + suffix);
        if (file.open())
            temporary = file.fileName();
    } else {
        temporary = createUniqueDirectory(QStringLiteral("dp"));
    }
    if (temporary.isEmpty())
        return false;

    bool packed = false;
    try {
        writeCopy(temporary, version, choices);
        // An export cut by a crash left its temporary file beside the target.
        DurableFile::removeLeftovers(target);
        DurableFile file(target);
        if (file.open()) {
            FileArchive archive;
            bool added = archive.open(FileArchive::Write, &file.device(), FileArchive::TarGzip);
            if (singleFile) {
                added = added && archive.addPathAs(temporary, QFileInfo(target).completeBaseName() + '.' + suffix);
            } else {
                const QStringList entries = QDir(temporary).entryList(
                    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString &entry : entries)
                    added = added && archive.addPath(QDir(temporary).filePath(entry));
            }
            // Closing flushes the compressor and the last block: a failure there is a truncated
            // archive, reported like any other.
            added = archive.close() && added;
            packed = added && isWritten(file.commit());
        }
    } catch (const std::runtime_error &e) {
        debugPrintf("Packed copy of database %u failed: %s\n", unsigned(m_id), e.what());
    }
    if (singleFile)
        QFile::remove(temporary);
    else
        deletePath(temporary);
    return packed;
}

uint32_t Database::lastModified() const
{
    const QString path = m_singleFile ? m_filePath : QDir(m_filePath).filePath(m_indexFileName);
    return uint32_t(QFileInfo(path).lastModified().toSecsSinceEpoch());
}

void Database::startAutoSaveTimer()
{
    if (m_autoSaveDelayMs == DatabaseSettings::AutoSaveOff)
        return;
    const uint64_t nowMs = m_clock->nowMs();
    m_quietDeadlineMs = nowMs + uint64_t(m_autoSaveDelayMs);
    if (!m_autoSaveArmed)
        m_maxDeadlineMs =
            m_autoSaveMaxDelayMs == DatabaseSettings::AutoSaveOff ? UINT64_MAX : nowMs + uint64_t(m_autoSaveMaxDelayMs);
    m_autoSaveArmed = true;
    armAutoSaveTimer();
}

void Database::armAutoSaveTimer()
{
    const int blockingMs = m_clock->blockingMsUntil(std::min(m_quietDeadlineMs, m_maxDeadlineMs));
    // A clock that runs only when advanced calls checkAutoSave through its wake-up instead.
    if (blockingMs < 0)
        m_autoSaveTimer.stop();
    else
        m_autoSaveTimer.start(blockingMs);
}

void Database::stopAutoSaveTimers()
{
    m_autoSaveTimer.stop();
    m_autoSaveArmed = false;
}

void Database::checkAutoSave()
{
    if (!m_autoSaveArmed)
        return;
    if (m_clock->nowMs() < std::min(m_quietDeadlineMs, m_maxDeadlineMs)) {
        armAutoSaveTimer();
        return;
    }
    std::lock_guard<RecursiveMutex> write(m_writeLock);
    // A database without a file (never attached) has nowhere to save to.
    if (!m_filePath.isEmpty()) {
        try {
            save(false);
        } catch (const std::runtime_error &) {
            logMessage(LogPriorities::AutoSaveFailure, "Error autosaving database\n");
        }
    }
    stopAutoSaveTimers();
}

} // namespace Archive

/*
 * Replaces files through QSaveFile and adds the syncs that make the replacement last. A write goes
 * through open(), device() and commit(), and each early exit ends in discard(). The folder sync
 * after the rename is either done at once or handed to the innermost batch of the calling thread,
 * which a thread-local pointer names.
 */
#include "os/files/DurableFile.h"

#include "os/files/FileSystem.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// One pointer per thread, so a batch never collects folders from commits made on other threads.
thread_local DurableFile::FolderSyncBatch *currentBatch = nullptr;

} // namespace

DurableFile::FolderSyncBatch::FolderSyncBatch() : m_outer(currentBatch)
{
    currentBatch = this;
}

DurableFile::FolderSyncBatch::~FolderSyncBatch()
{
    finish();
}

bool DurableFile::FolderSyncBatch::finish()
{
    // The destructor calls this again after an explicit finish(); the second call must not touch
    // currentBatch, which may by then name another batch.
    if (m_finished)
        return true;
    m_finished = true;
    // Hands later commits back to the enclosing batch, so nested batches have to finish innermost
    // first.
    currentBatch = m_outer;
    bool synced = true;
    // The sync stands before the && so that one failing folder does not keep the others from being
    // synced.
    for (const QString &folder : m_folders)
        synced = syncDirectory(folder) && synced;
    m_folders.clear();
    return synced;
}

DurableFile::DurableFile(const QString &path) : m_file(path) { }

DurableFile::~DurableFile()
{
    discard();
}

void DurableFile::setFileName(const QString &path)
{
    discard();
    m_file.setFileName(path);
}

QString DurableFile::fileName() const
{
    return m_file.fileName();
}

bool DurableFile::open()
{
    discard();
    m_error.clear();
    // Writing in place when the folder refuses new files would bring back the truncated target
    // this class exists to avoid.
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool DurableFile::isOpen() const
{
    return m_file.isOpen();
}

bool DurableFile::commit()
{
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("File not open");
        return false;
    }
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        m_error = m_file.errorString();
        discard();
        return false;
    }
    // The data must be on disk before the rename: otherwise a power loss could leave the new name
    // on an empty or partial file.
    if (::fsync(m_file.handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        return false;
    }
    // The rename is only durable once the folder's entry is.
    const QString folder = QFileInfo(m_file.fileName()).absolutePath();
    if (currentBatch) {
        // True here means renamed but not yet durable; the batch's finish() reports whether the
        // folder was synced.
        currentBatch->m_folders.insert(folder);
        return true;
    }
    if (!syncDirectory(folder)) {
        m_error = QStringLiteral("Unable to sync the folder of %1").arg(m_file.fileName());
        return false;
    }
    return true;
}

void DurableFile::discard()
{
    if (!m_file.isOpen())
        return;
    // A cancelled QSaveFile removes its temporary file when committed.
    m_file.cancelWriting();
    m_file.commit();
}

bool writeFileDurably(const QString &path, const QByteArray &data)
{
    DurableFile file(path);
    if (!file.open())
        return false;
    if (file.device().write(data) != data.size()) {
        file.discard();
        return false;
    }
    return file.commit();
}

/*
 * Collects written bytes in a buffer, passes them to a temporary file and moves that file over the
 * target. The descriptor is held by both DurableFile and its Device, so the two copies are set and
 * reset together. A non-empty m_temporary means that discard still has a file to remove;
 * finishTemporary clears it when it hands the file on, and from then on commit or the caller
 * answers for it. Failures before the rename go through fail, which records the message and
 * discards.
 */
#include "os/files/DurableFile.h"

#include "os/files/FileCalls.h"
#include "os/files/FileSystem.h"

#include "vortan_core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough to keep the number of write calls small without holding much of a large file.
constexpr int DeviceBufferBytes = 64 * 1024;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Clears the error and buffer of an earlier file, so one DurableFile can be opened again after a
// failure. Unbuffered keeps QIODevice from adding a buffer to m_buffer.
void DurableFile::Device::start(int fd)
{
    m_fd = fd;
    m_errno = 0;
    m_buffer.clear();
    m_buffer.reserve(DeviceBufferBytes);
    setErrorString(QString());
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DurableFile::Device::writeData(const char *data, qint64 size)
{
    if (m_errno != 0 || m_fd == -1)
        return -1;
    // With 60000 bytes held, a write of 10000 would pass 65536, so the held bytes go out first and
    // the new ones are kept. A write of 100000 also flushes first, to keep the order, and then
    // goes straight to the file.
    if (m_buffer.size() + size > DeviceBufferBytes) {
        if (!flush())
            return -1;
        if (size >= DeviceBufferBytes)
            return writeOut(data, size_t(size)) ? size : -1;
    }
    m_buffer.append(data, int(size));
    return size;
}

bool DurableFile::Device::flush()
{
    if (m_errno != 0)
        return false;
    const bool written = writeOut(m_buffer.constData(), size_t(m_buffer.size()));
    // Cleared after a failure too; m_errno then refuses further writes, so a partly written buffer
    // is never sent again.
    m_buffer.clear();
    return written;
}

// Repeats until all bytes are taken, since write may accept only some of them, and retries when a
// signal interrupts it.
bool DurableFile::Device::writeOut(const char *data, size_t size)
{
    FileCalls &calls = fileCalls();
    while (size > 0) {
        const ssize_t written = calls.write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that stores nothing without an error is a full disk all the same.
            m_errno = written < 0 ? errno : ENOSPC;
            setErrorString(errorText(m_errno));
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

DurableFile::DurableFile(const QString &path) : m_target(path) { }

DurableFile::~DurableFile()
{
    discard();
}

void DurableFile::setFileName(const QString &path)
{
    discard();
    m_target = path;
}

bool DurableFile::isTemporaryName(const QString &fileName)
{
    // Six letters or digits between dots, then tmp, after a name of at least one character:
    // "a.txt.Ab12Cd.tmp" matches.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[A-Za-z0-9]{6}\\.tmp$"));
    return pattern.match(fileName).hasMatch();
}

QString DurableFile::temporaryPathFor(const QString &path)
{
    // The array's size includes the terminating zero, so one less gives the 62 usable characters.
    // Whether the name is taken is not checked here; open finds that out through O_EXCL.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int n = 0; n < 6; ++n)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return path + QLatin1Char('.') + suffix + QStringLiteral(".tmp");
}

void DurableFile::removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QStringList names = folder.entryList({prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // The suffix is exactly 10 characters, six random ones and ".tmp". For the target "a" the
        // wildcard also finds "a.b.Ab12Cd.tmp", which belongs to "a.b"; the length check spares
        // it.
        if (isTemporaryName(name) && name.size() == prefix.size() + 10)
            fileCalls().unlink(QFile::encodeName(folder.filePath(name)).constData());
    }
}

// The error number comes in as a value because the calls in discard may change errno. With 0 the
// message has no system text.
bool DurableFile::fail(const QString &what, int error)
{
    m_error = error ? QStringLiteral("%1 %2: %3").arg(what, m_target, errorText(error))
                    : QStringLiteral("%1 %2").arg(what, m_target);
    discard();
    return false;
}

bool DurableFile::open()
{
    discard();
    m_error.clear();
    // A link keeps pointing at the file it names: the file it leads to is the one replaced.
    const QFileInfo info(m_target);
    m_written = info.isSymLink() ? info.symLinkTarget() : m_target;
    const QByteArray target = QFile::encodeName(m_written);
    struct stat existing = {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(QStringLiteral("Cannot replace the folder"), EISDIR);
    // A replaced file keeps its permissions; a new one gets the usual ones under the umask.
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    // O_EXCL refuses a name that exists, even a link, and only that case is tried again with
    // another name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = temporaryPathFor(m_written);
        const int fd =
            fileCalls().open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            // open applies the umask to the mode: under 022 a file of 0664 would come out as 0644.
            // fchmod restores the old bits.
            if (exists)
                ::fchmod(fd, mode);
            m_temporary = temporary;
            m_fd = fd;
            m_device.start(fd);
            return true;
        }
        if (errno != EEXIST)
            return fail(QStringLiteral("Cannot create a file beside"), errno);
    }
    return fail(QStringLiteral("No free temporary name beside"), EEXIST);
}

QString DurableFile::finishTemporary()
{
    if (!isOpen()) {
        fail(QStringLiteral("File not open:"), 0);
        return QString();
    }
    FileCalls &calls = fileCalls();
    if (!m_device.flush()) {
        fail(QStringLiteral("Cannot write"), m_device.m_errno);
        return QString();
    }
    // A write-back error may be reported by fsync or only by close: either fails the save.
    if (calls.fsync(m_fd) != 0) {
        fail(QStringLiteral("Cannot sync"), errno);
        return QString();
    }
    // The descriptor is forgotten before close, so that discard, which fail calls, cannot close
    // the same number a second time after a failed close.
    const int fd = m_fd;
    m_fd = -1;
    m_device.m_fd = -1;
    m_device.close();
    if (calls.close(fd) != 0) {
        // Saved because unlink may overwrite errno.
        const int error = errno;
        calls.unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        fail(QStringLiteral("Cannot close"), error);
        return QString();
    }
    // From here discard no longer removes the file; it belongs to whoever receives the path.
    QString temporary = m_temporary;
    m_temporary.clear();
    return temporary;
}

DurableFile::CommitResult DurableFile::commit()
{
    const QString temporary = finishTemporary();
    if (temporary.isEmpty())
        return CommitResult::NotWritten;
    FileCalls &calls = fileCalls();
    const QByteArray from = QFile::encodeName(temporary);
    // Both names are in one folder, so rename swaps the content in a single step and readers see
    // either the old file or the new one.
    if (calls.rename(from.constData(), QFile::encodeName(m_written).constData()) != 0) {
        const int error = errno;
        // finishTemporary has already cleared m_temporary, so fail would not remove the file.
        calls.unlink(from.constData());
        fail(QStringLiteral("Cannot replace"), error);
        return CommitResult::NotWritten;
    }
    // The rename is only durable once the folder's entry is.
    if (!syncDirectory(QFileInfo(m_written).absolutePath())) {
        // The target is already replaced, so this records the error without fail and reports a
        // separate result.
        m_error = QStringLiteral("Cannot sync the folder of %1: %2").arg(m_target, errorText(errno));
        logQString(LogPriorities::Error, QStringLiteral("Saved, but %1").arg(m_error));
        return CommitResult::WrittenFolderNotSynced;
    }
    return CommitResult::Written;
}

// Can be called at any time and repeatedly: with nothing open and no temporary file it does
// nothing. The error text and m_written are kept for the caller.
void DurableFile::discard()
{
    FileCalls &calls = fileCalls();
    if (m_fd != -1) {
        calls.close(m_fd);
        m_fd = -1;
        m_device.m_fd = -1;
        m_device.close();
    }
    if (!m_temporary.isEmpty()) {
        calls.unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool writeFileDurably(const QString &path, const QByteArray &data)
{
    DurableFile file(path);
    if (!file.open())
        return false;
    // Small data only reaches the buffer here, so a full disk may first show up in commit.
    if (file.device().write(data) != data.size()) {
        file.discard();
        return false;
    }
    // A failed folder sync still counts as written, because the new content is in place.
    return isWritten(file.commit());
}

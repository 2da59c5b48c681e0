#include "vortan_core/FileArchive.h"

#include "vortan_core/Check.h"
#include "vortan_core/ProgressReporter.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

// Where the last byte other than zero of a tar stream lies, and how long the stream is: after the
// tar end marker only the zero padding to the end of its record may follow (a tar record is 20
// blocks of 512 bytes), not a second archive appended.
class TarTail
{
public:
    static constexpr uint64_t RecordSize = 10240;

    // The bytes that start at the offset into the stream.
    void take(const unsigned char *bytes, size_t length, uint64_t offset)
    {
        for (size_t n = length; n > 0; --n) {
            if (bytes[n - 1] != 0) {
                m_dataEnd = std::max(m_dataEnd, offset + n);
                break;
            }
        }
        m_length = std::max(m_length, offset + length);
    }
    // Whether what was taken past the offset of the tar archive's end is only its padding.
    bool endsAt(uint64_t tarEnd) const { return m_dataEnd <= tarEnd && m_length <= tarEnd + RecordSize; }

private:
    uint64_t m_length = 0;
    uint64_t m_dataEnd = 0;
};

const char *const DataAfterTheEnd = "data follows the end of the archive";

// The check of a gzip stream that libarchive reads. Its gzip filter inflates without looking at a
// member's trailer and its tar reader stops at the end marker, so a damaged stream whose blocks
// still inflate would read as other content. This inflates the same raw bytes once more and checks
// every member's CRC-32 and length; after the last member only zero bytes may follow (padding, as
// gzip itself allows), at most a tar record of them. The inflated stream's tail tells whether a
// second archive follows the tar end marker, also one appended as a gzip member of its own.
class FileArchiveGzipCheck
{
public:
    FileArchiveGzipCheck() { m_ready = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~FileArchiveGzipCheck() { inflateEnd(&m_stream); }
    FileArchiveGzipCheck(const FileArchiveGzipCheck &) = delete;
    FileArchiveGzipCheck &operator=(const FileArchiveGzipCheck &) = delete;

    // Takes the next raw bytes; false once the stream is known damaged.
    bool take(const char *data, size_t length)
    {
        if (!m_ready)
            return damaged("its decompressor could not start");
        if (m_start.size() < 3)
            m_start.append(data, int(std::min<size_t>(length, size_t(3 - m_start.size()))));
        auto *next = reinterpret_cast<const unsigned char *>(data);
        while (length > 0 && m_damage.isEmpty()) {
            if (!m_inMember) {
                if (m_membersEnded > 0 && (m_inPadding || *next == 0)) {
                    if (*next != 0 || ++m_paddingBytes > TarTail::RecordSize)
                        return damaged("bytes follow its end");
                    m_inPadding = true;
                    ++next;
                    --length;
                    continue;
                }
                if (inflateReset(&m_stream) != Z_OK)
                    return damaged("its decompressor could not start");
                m_inMember = true;
            }
            m_stream.next_in = const_cast<unsigned char *>(next);
            m_stream.avail_in = uInt(std::min<size_t>(length, 1u << 30));
            const uInt given = m_stream.avail_in;
            int result = Z_OK;
            do {
                m_stream.next_out = m_scratch;
                m_stream.avail_out = sizeof m_scratch;
                result = inflate(&m_stream, Z_NO_FLUSH);
                const size_t produced = sizeof m_scratch - m_stream.avail_out;
                m_inflated.take(m_scratch, produced, m_inflatedBytes);
                m_inflatedBytes += produced;
            } while (result == Z_OK && (m_stream.avail_in > 0 || m_stream.avail_out == 0));
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return damaged(m_stream.msg ? QString::fromLatin1(m_stream.msg)
                                            : QStringLiteral("its data is invalid"));
            const size_t used = given - m_stream.avail_in;
            next += used;
            length -= used;
            if (result == Z_STREAM_END) {
                m_inMember = false;
                ++m_membersEnded;
            }
        }
        return m_damage.isEmpty();
    }

    // Whether the first bytes taken are the magic and method of a gzip member.
    bool startsAsGzip() const { return m_start.startsWith(QByteArray("\x1F\x8B\x08", 3)); }

    // After the last byte: true when every member ended with a matching trailer.
    bool finish()
    {
        if (m_damage.isEmpty() && (m_inMember || m_membersEnded == 0))
            damaged("it ends before its compressed data does");
        return m_damage.isEmpty();
    }

    // After finish: true when the inflated bytes after the tar archive's end (an offset into the
    // inflated stream) are only its padding.
    bool endsAt(uint64_t tarEnd)
    {
        if (m_damage.isEmpty() && !m_inflated.endsAt(tarEnd))
            damaged(DataAfterTheEnd);
        return m_damage.isEmpty();
    }

    // "The archive is damaged (<reason>)", or empty while nothing is wrong.
    const QString &damage() const { return m_damage; }

private:
    bool damaged(const QString &reason)
    {
        if (m_damage.isEmpty())
            m_damage = QStringLiteral("The archive is damaged (%1)").arg(reason);
        return false;
    }
    bool damaged(const char *reason) { return damaged(QString::fromLatin1(reason)); }

    z_stream m_stream{};
    bool m_ready = false;
    bool m_inMember = false;
    bool m_inPadding = false;
    uint64_t m_paddingBytes = 0;
    uint64_t m_inflatedBytes = 0;
    TarTail m_inflated;
    int m_membersEnded = 0;
    QString m_damage;
    QByteArray m_start;
    unsigned char m_scratch[16384];
};

struct FileArchive::State
{
    QIODevice *device = nullptr;
    int64_t startPosition = 0;
    std::vector<char> readBuffer = std::vector<char>(ReadBufferSize);
    uint64_t bytesAdded = 0;
    uint64_t blockSize = 4096;
    uint64_t blockBytesAdded = 0;
    ProgressReporter *reporter = nullptr;
    ReadFunction readFunction;
    WriteFunction writeFunction;
    ExtractionLimits limits;
    QString lastError;
    // Reading a gzip-compressed tar: every raw byte read passes the check. While the archive
    // opens the stream may still turn out to be an uncompressed tar; damage then counts only once
    // libarchive has taken it as gzip (gzipConfirmed).
    std::unique_ptr<FileArchiveGzipCheck> gzipCheck;
    bool gzipConfirmed = false;
    // Reading a tar that is not compressed (Tar, or TarGzip that turned out plain): the raw
    // stream's position (relative to the start) and tail, and the damage its end showed.
    int format = TarGzip;
    uint64_t rawPosition = 0;
    TarTail rawTail;
    QString tailDamage;

    // Hands the raw bytes to the checks; false when they show the stream damaged.
    bool checkRead(const void *buffer, int64_t length)
    {
        if (length <= 0)
            return true;
        rawTail.take(static_cast<const unsigned char *>(buffer), size_t(length), rawPosition);
        rawPosition += uint64_t(length);
        if (!gzipCheck)
            return true;
        return gzipCheck->take(static_cast<const char *>(buffer), size_t(length)) || !gzipConfirmed;
    }
    bool isPlainTar() const { return format == Tar || (format == TarGzip && !gzipConfirmed); }
    // Reads the next raw bytes after libarchive stopped: their length, 0 at the end, -1 on failure.
    int64_t readRaw(const void **buffer)
    {
        if (!device)
            return readFunction(buffer);
        *buffer = readBuffer.data();
        return device->read(readBuffer.data(), qint64(readBuffer.size()));
    }

    static constexpr size_t ReadBufferSize = 1024;
};

namespace {

constexpr qint64 CopyChunkSize = 8192;

// libarchive converts entry names through the character set of the calling thread's locale: in
// the C locale a name outside ASCII is lost. Archives of this system hold UTF-8 names, so every
// call into libarchive runs with a UTF-8 character type on its thread (the process locale is left
// alone).
class Utf8Names
{
public:
    Utf8Names()
    {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        if (utf8)
            m_previous = uselocale(utf8);
    }
    ~Utf8Names()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    Utf8Names(const Utf8Names &) = delete;
    Utf8Names &operator=(const Utf8Names &) = delete;

private:
    locale_t m_previous = locale_t(0);
};

// What is left of an extraction's limits.
struct ExtractionBudget
{
    uint64_t entriesLeft = 0;
    uint64_t bytesLeft = 0;
    uint64_t inodesLeft = 0;
    // Why the budget refused an entry, for the archive's error text.
    QString refusal;
};

uint64_t leftAbove(uint64_t available, uint64_t reserve)
{
    return available > reserve ? available - reserve : 0;
}

// The budget for extracting below the target; the free space is that of the nearest existing
// folder on the way to it.
ExtractionBudget budgetFor(const QString &targetDirectory, const FileArchive::ExtractionLimits &limits)
{
    ExtractionBudget budget{limits.maxEntries, limits.maxBytes, UINT64_MAX, QString()};
    QString existing = QFileInfo(targetDirectory).absoluteFilePath();
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).absolutePath();
    struct statvfs fs
    { };
    if (::statvfs(QFile::encodeName(existing).constData(), &fs) != 0)
        return budget;
    budget.bytesLeft =
        std::min(budget.bytesLeft, leftAbove(uint64_t(fs.f_bavail) * fs.f_frsize, limits.reservedFreeBytes));
    // File systems without an inode count report none at all.
    if (fs.f_files != 0)
        budget.inodesLeft = leftAbove(fs.f_favail, limits.reservedFreeInodes);
    return budget;
}

bool takeInode(ExtractionBudget &budget)
{
    if (budget.inodesLeft == 0) {
        budget.refusal = QStringLiteral("no free file entries are left on the disk");
        return false;
    }
    if (budget.inodesLeft != UINT64_MAX)
        --budget.inodesLeft;
    return true;
}

// The entry's destination strictly below the target directory, or a null string when the entry
// is absolute, climbs out through "..", or passes through a symbolic link already there (links in
// the target could otherwise lead a later entry anywhere).
QString destinationFor(const QString &targetDirectory, const QString &entryPath)
{
    if (entryPath.startsWith(QLatin1Char('/')))
        return QString();
    const QString cleaned = QDir::cleanPath(entryPath);
    if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../")))
        return QString();
    QString destination = QDir::cleanPath(targetDirectory);
    const QStringList components = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component == QLatin1String("."))
            continue;
        destination += QLatin1Char('/') + component;
        if (QFileInfo(destination).isSymLink())
            return QString();
    }
    return destination;
}

bool isLink(archive_entry *entry)
{
    return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) != nullptr;
}

QString wideEntryPath(archive_entry *entry)
{
    const wchar_t *wide = archive_entry_pathname_w(entry);
    if (wide)
        return QString::fromWCharArray(wide);
    return QString::fromUtf8(archive_entry_pathname(entry));
}

QString narrowEntryPath(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    return QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(entry));
}

bool writeAll(int fd, const char *data, size_t length, int64_t offset)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, data, length, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= size_t(written);
        offset += written;
    }
    return true;
}

// Copies the current entry's data into the file; sparse holes stay holes. Every byte of the
// file's length is charged to the budget before it is written.
bool copyEntryData(archive *handle, archive_entry *entry, int fd, ExtractionBudget &budget)
{
    uint64_t charged = 0;
    auto charge = [&](uint64_t end) {
        if (end <= charged)
            return true;
        if (end - charged > budget.bytesLeft) {
            budget.refusal =
                QStringLiteral("it needs more space than the %1 bytes left to extract into").arg(budget.bytesLeft);
            return false;
        }
        budget.bytesLeft -= end - charged;
        charged = end;
        return true;
    };
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(handle, &block, &size, &offset);
        if (result == ARCHIVE_EOF)
            break;
        if (result != ARCHIVE_OK || offset < 0)
            return false;
        if (!charge(uint64_t(offset) + size))
            return false;
        if (size && !writeAll(fd, static_cast<const char *>(block), size, offset))
            return false;
    }
    // A sparse file may end in a hole: the header's size is the file's length.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0) {
        const uint64_t size = uint64_t(archive_entry_size(entry));
        if (size > charged) {
            if (!charge(size) || ::ftruncate(fd, off_t(size)) != 0)
                return false;
        }
    }
    return true;
}

// Whether a file is synced as soon as it is written, or left to the extraction's one sync at the
// end.
enum class FileSync { Now, Later };

// Writes a regular-file entry to its destination: created without following a link, filled,
// given the entry's permission bits, synced now or later. A failed file is
// removed rather than left looking complete.
bool writeRegularFile(archive *handle, archive_entry *entry, const QString &destination, ExtractionBudget &budget,
                      FileSync sync)
{
    if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
        budget.refusal = QStringLiteral("its folder cannot be made");
        return false;
    }
    if (!takeInode(budget))
        return false;
    const QByteArray name = QFile::encodeName(destination);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        budget.refusal = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    errno = 0;
    bool written = copyEntryData(handle, entry, fd, budget);
    written = written && ::fchmod(fd, archive_entry_perm(entry) & 0777) == 0;
    if (sync == FileSync::Now)
        written = written && ::fsync(fd) == 0;
    written = (::close(fd) == 0) && written;
    if (!written) {
        if (budget.refusal.isEmpty() && errno != 0)
            budget.refusal = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(name.constData());
    }
    return written;
}

// The one sync of an extraction, after its last entry: the file system that holds the target
// writes out every file and folder the extraction made (and whatever else was waiting), so that
// a caller's rename that publishes the tree comes after all of it is on the disk. A sync per
// file cost a journal commit and a flush of the disk's cache each. False with the reason.
bool syncExtractedTree(const QString &targetDirectory, QString &reason)
{
    const int fd = ::open(QFile::encodeName(targetDirectory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = fd >= 0 && ::syncfs(fd) == 0;
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        reason =
            QStringLiteral("it could not be written to the disk: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    return synced;
}

QString joinEntryPath(const QString &parent, const QString &name)
{
    return parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
}

QString nameOrFileName(const QString &name, const QString &path)
{
    return name.isEmpty() ? QFileInfo(QDir::cleanPath(path)).fileName() : name;
}

// Device callbacks; the client data is the state.
int deviceOpenCallback(archive *handle, void *data)
{
    auto *state = static_cast<FileArchive::State *>(data);
    if (state->device && state->device->isOpen())
        return ARCHIVE_OK;
    archive_set_error(handle, 9, "IO device isn't open");
    return ARCHIVE_FATAL;
}

la_ssize_t deviceReadCallback(archive *handle, void *data, const void **buffer)
{
    auto *state = static_cast<FileArchive::State *>(data);
    *buffer = state->readBuffer.data();
    const qint64 n = state->device->read(state->readBuffer.data(), qint64(state->readBuffer.size()));
    if (n < 0) {
        archive_set_error(handle, errno, "IO device read error");
        return -1;
    }
    if (!state->checkRead(*buffer, n)) {
        archive_set_error(handle, EILSEQ, "%s", qUtf8Printable(state->gzipCheck->damage()));
        return -1;
    }
    return la_ssize_t(n);
}

la_int64_t deviceSeekCallback(archive *handle, void *data, la_int64_t offset, int whence)
{
    auto *state = static_cast<FileArchive::State *>(data);
    QIODevice *device = state->device;
    int64_t target = 0;
    switch (whence) {
    case SEEK_SET:
        target = state->startPosition + offset;
        break;
    case SEEK_CUR:
        target = device->pos() + offset;
        break;
    case SEEK_END:
        if (device->size() <= 0) {
            archive_set_error(handle, ARCHIVE_FATAL, "File device reported zero or negative size");
            return ARCHIVE_FATAL;
        }
        target = device->size() + offset;
        break;
    default:
        return ARCHIVE_FATAL;
    }
    if (target < state->startPosition) {
        archive_set_error(handle, ARCHIVE_FATAL, "Tried to seek off start of file");
        return ARCHIVE_FATAL;
    }
    if (target > device->size()) {
        archive_set_error(handle, ARCHIVE_FATAL, "Tried to seek off end of file");
        return ARCHIVE_FATAL;
    }
    state->rawPosition = uint64_t(target - state->startPosition);
    if (!device->seek(target)) {
        archive_set_error(handle, errno, "File seek failed");
        return ARCHIVE_FATAL;
    }
    return target - state->startPosition;
}

la_ssize_t deviceWriteCallback(archive *handle, void *data, const void *buffer, size_t length)
{
    auto *state = static_cast<FileArchive::State *>(data);
    const qint64 n = state->device->write(static_cast<const char *>(buffer), qint64(length));
    if (n < 0) {
        archive_set_error(handle, errno, "IO device write error");
        return -1;
    }
    return la_ssize_t(n);
}

int deviceCloseCallback(archive *, void *)
{
    return ARCHIVE_OK;
}

la_ssize_t functionReadCallback(archive *handle, void *data, const void **buffer)
{
    auto *state = static_cast<FileArchive::State *>(data);
    const int64_t n = state->readFunction(buffer);
    if (n == -1)
        return ARCHIVE_FATAL;
    if (!state->checkRead(*buffer, n)) {
        archive_set_error(handle, EILSEQ, "%s", qUtf8Printable(state->gzipCheck->damage()));
        return ARCHIVE_FATAL;
    }
    return la_ssize_t(n);
}

la_ssize_t functionWriteCallback(archive *, void *data, const void *buffer, size_t length)
{
    const int64_t n = static_cast<FileArchive::State *>(data)->writeFunction(buffer, length);
    return n == -1 ? ARCHIVE_FATAL : la_ssize_t(n);
}

std::atomic<FileArchive::EntryWrittenHook> entryWrittenHook{nullptr};

} // namespace

void FileArchive::setEntryWrittenHook(EntryWrittenHook hook)
{
    entryWrittenHook.store(hook);
}

bool FileArchive::formatSupportsCompressionMode(int format, int compression)
{
    switch (compression) {
    case Default:
        return true;
    case Lzma2:
        return format == SevenZip;
    case Store:
        return format == TarGzip;
    default:
        return false;
    }
}

QFileDevice::Permissions FileArchive::entryPermissions(unsigned mode)
{
    const struct
    {
        unsigned bit;
        QFileDevice::Permission permission;
    } bits[] = {
        {0400, QFileDevice::ReadUser},  {0200, QFileDevice::WriteUser},  {0100, QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther},
    };
    QFileDevice::Permissions permissions;
    for (const auto &b : bits) {
        if (mode & b.bit)
            permissions |= b.permission;
    }
    return permissions;
}

FileArchive::FileArchive() : m_state(std::make_unique<State>()) { }

FileArchive::~FileArchive()
{
    close();
}

void FileArchive::setProgressReporter(ProgressReporter *reporter)
{
    m_state->reporter = reporter;
}

void FileArchive::setExtractionLimits(const ExtractionLimits &limits)
{
    m_state->limits = limits;
}

bool FileArchive::open(int mode, QIODevice *device, int format, int compression)
{
    Utf8Names utf8;
    if (m_handle || !device || (mode != Read && mode != Write))
        return false;
    m_state->device = device;
    m_state->startPosition = device->isSequential() ? 0 : device->pos();
    return mode == Read ? openReadHandle(format, true) : openWriteHandle(format, compression, true);
}

bool FileArchive::openRead(ReadFunction read, int format)
{
    Utf8Names utf8;
    if (m_handle || !read)
        return false;
    m_state->device = nullptr;
    m_state->readFunction = std::move(read);
    return openReadHandle(format, false);
}

bool FileArchive::openWrite(WriteFunction write, int format, int compression)
{
    Utf8Names utf8;
    if (m_handle || !write || !formatSupportsCompressionMode(format, compression))
        return false;
    m_state->device = nullptr;
    m_state->writeFunction = std::move(write);
    return openWriteHandle(format, compression, false);
}

bool FileArchive::prepareRead(int format)
{
    m_state->bytesAdded = 0;
    m_state->blockBytesAdded = 0;
    m_state->lastError.clear();
    m_state->gzipCheck.reset(format == TarGzip ? new FileArchiveGzipCheck : nullptr);
    m_state->gzipConfirmed = false;
    m_state->format = format;
    m_state->rawPosition = 0;
    m_state->rawTail = TarTail();
    m_state->tailDamage.clear();
    m_mode = Read;
    m_handle = archive_read_new();
    if (!m_handle)
        return false;
    switch (format) {
    case TarGzip:
        archive_read_support_filter_gzip(m_handle);
        archive_read_support_format_tar(m_handle);
        return true;
    case Tar:
        archive_read_support_format_tar(m_handle);
        return true;
    case Zip:
        archive_read_support_format_zip(m_handle);
        return true;
    case SevenZip:
        archive_read_support_format_7zip(m_handle);
        archive_read_support_filter_lzma(m_handle);
        return true;
    default:
        freeHandle();
        return false;
    }
}

bool FileArchive::openReadHandle(int format, bool withDevice)
{
    if (!prepareRead(format))
        return false;
    int result = ARCHIVE_OK;
    if (withDevice) {
        // A pipe or socket cannot seek; formats that need seeking then fail on their own. A gzip
        // stream is read from start to end, and its check must see every byte in order.
        if (!m_state->device->isSequential() && !m_state->gzipCheck &&
            archive_read_set_seek_callback(m_handle, deviceSeekCallback) != ARCHIVE_OK) {
            freeHandle();
            return false;
        }
        result =
            archive_read_open(m_handle, m_state.get(), deviceOpenCallback, deviceReadCallback, deviceCloseCallback);
    } else {
        result = archive_read_open(m_handle, m_state.get(), nullptr, functionReadCallback, nullptr);
    }
    if (result == ARCHIVE_OK && m_state->gzipCheck) {
        // An uncompressed tar read as TarGzip has nothing to check.
        m_state->gzipConfirmed = archive_filter_code(m_handle, 0) == ARCHIVE_FILTER_GZIP;
        if (!m_state->gzipConfirmed)
            m_state->gzipCheck.reset();
        else if (!m_state->gzipCheck->damage().isEmpty())
            result = ARCHIVE_FATAL;
    }
    if (result != ARCHIVE_OK) {
        // libarchive refuses to open a gzip stream that ends early, often without a text.
        if (m_state->gzipCheck && m_state->gzipCheck->startsAsGzip())
            m_state->gzipConfirmed = true;
        keepError();
        freeHandle();
        return false;
    }
    return true;
}

bool FileArchive::readToTheEnd()
{
    // libarchive's tar reader stopped after the end marker: what it took from its filter (the
    // gzip filter's output, or the raw stream) so far is the whole tar archive.
    const uint64_t tarEnd = uint64_t(std::max<la_int64_t>(archive_filter_bytes(m_handle, 0), 0));
    if (!m_state->gzipCheck) {
        if (m_state->format == SevenZip)
            return sevenZipEndsThere();
        if (!m_state->isPlainTar())
            return true;
        // Read on only as far as the padding may go.
        for (;;) {
            if (!m_state->rawTail.endsAt(tarEnd)) {
                m_state->tailDamage = QStringLiteral("The archive is damaged (%1)").arg(QLatin1String(DataAfterTheEnd));
                m_state->lastError = m_state->tailDamage;
                return false;
            }
            const void *buffer = nullptr;
            const int64_t n = m_state->readRaw(&buffer);
            if (n < 0) {
                m_state->lastError = QStringLiteral("Unable to read the end of the archive");
                return false;
            }
            if (n == 0)
                return true;
            m_state->checkRead(buffer, n);
        }
    }
    if (!checkTheRest() || !m_state->gzipCheck->endsAt(tarEnd)) {
        const QString &damage = m_state->gzipCheck->damage();
        m_state->lastError = damage.isEmpty() ? QStringLiteral("Unable to read the end of the archive") : damage;
        return false;
    }
    return true;
}

bool FileArchive::sevenZipEndsThere()
{
    // The signature header: the signature, the version, a CRC, then where the next header starts
    // (after the 32 bytes) and its size, little-endian. The archive ends with that header; libarchive
    // reads no further. An archive found after a stub (self-extracting) is not checked.
    QIODevice *device = m_state->device;
    if (!device || device->isSequential() || !device->seek(m_state->startPosition))
        return true;
    const QByteArray start = device->read(32);
    if (start.size() != 32 || !start.startsWith(QByteArray("7z\xBC\xAF\x27\x1C", 6)))
        return true;
    const auto littleEndian = [&start](int offset) {
        uint64_t value = 0;
        for (int n = 7; n >= 0; --n)
            value = (value << 8) | uint8_t(start[offset + n]);
        return value;
    };
    const uint64_t nextOffset = littleEndian(12);
    const uint64_t nextSize = littleEndian(20);
    const uint64_t length = uint64_t(device->size() - m_state->startPosition);
    if (nextOffset > length || nextSize > length || 32 + nextOffset + nextSize > length)
        return true;
    const uint64_t end = 32 + nextOffset + nextSize;
    bool padding = length - end <= TarTail::RecordSize && device->seek(m_state->startPosition + qint64(end));
    while (padding && !device->atEnd()) {
        const QByteArray bytes = device->read(qint64(m_state->readBuffer.size()));
        padding = !bytes.isEmpty() && bytes.count('\0') == bytes.size();
    }
    if (padding)
        return true;
    m_state->tailDamage = QStringLiteral("The archive is damaged (%1)").arg(QLatin1String(DataAfterTheEnd));
    m_state->lastError = m_state->tailDamage;
    return false;
}

bool FileArchive::checkTheRest()
{
    FileArchiveGzipCheck *check = m_state->gzipCheck.get();
    // libarchive has stopped at the tar end marker, or at a failure; the rest of the stream is
    // read here, so that the last member's trailer is checked too.
    for (bool more = check->damage().isEmpty(); more;) {
        const void *buffer = nullptr;
        const int64_t n = m_state->readRaw(&buffer);
        if (n < 0)
            return false;
        more = n > 0 && check->take(static_cast<const char *>(buffer), size_t(n));
    }
    return check->finish();
}

bool FileArchive::prepareWrite(int format, int compression)
{
    // Callers pass constant, supported pairs: another pair is a programming error, reported but
    // not allowed to take the unit down.
    if (!VORTAN_CHECK(formatSupportsCompressionMode(format, compression)))
        return false;
    m_state->bytesAdded = 0;
    m_state->blockBytesAdded = 0;
    m_state->lastError.clear();
    m_state->gzipCheck.reset();
    m_state->gzipConfirmed = false;
    m_mode = Write;
    m_handle = archive_write_new();
    if (!m_handle)
        return false;
    int result = ARCHIVE_OK;
    switch (format) {
    case TarGzip:
        result = archive_write_add_filter_gzip(m_handle);
        if (result == ARCHIVE_OK)
            result = archive_write_set_format_gnutar(m_handle);
        if (result == ARCHIVE_OK && compression == Store)
            result = archive_write_set_filter_option(m_handle, "gzip", "compression-level", "0");
        break;
    case Tar:
        result = archive_write_set_format_gnutar(m_handle);
        break;
    case Zip:
        result = archive_write_set_format_zip(m_handle);
        break;
    case SevenZip:
        result = archive_write_set_format_7zip(m_handle);
        if (result == ARCHIVE_OK && compression == Lzma2)
            result = archive_write_set_format_option(m_handle, "7zip", "compression", "lzma2");
        break;
    default:
        result = ARCHIVE_FATAL;
        break;
    }
    // The last block is written without padding.
    if (result == ARCHIVE_OK)
        result = archive_write_set_bytes_in_last_block(m_handle, 1);
    if (result != ARCHIVE_OK) {
        keepError();
        freeHandle();
        return false;
    }
    return true;
}

bool FileArchive::openWriteHandle(int format, int compression, bool withDevice)
{
    if (!prepareWrite(format, compression))
        return false;
    const int result = withDevice
        ? archive_write_open(m_handle, m_state.get(), deviceOpenCallback, deviceWriteCallback, deviceCloseCallback)
        : archive_write_open(m_handle, m_state.get(), nullptr, functionWriteCallback, nullptr);
    if (result != ARCHIVE_OK) {
        keepError();
        freeHandle();
        return false;
    }
    return true;
}

bool FileArchive::close()
{
    Utf8Names utf8;
    if (!m_handle)
        return true;
    bool closed = true;
    if (m_mode == Write) {
        closed = archive_write_close(m_handle) == ARCHIVE_OK;
        if (!closed)
            keepError();
        closed = archive_write_free(m_handle) == ARCHIVE_OK && closed;
    } else {
        closed = archive_read_free(m_handle) == ARCHIVE_OK;
    }
    m_handle = nullptr;
    return closed;
}

void FileArchive::freeHandle()
{
    if (!m_handle)
        return;
    if (m_mode == Write)
        archive_write_free(m_handle);
    else
        archive_read_free(m_handle);
    m_handle = nullptr;
}

bool FileArchive::refuse(const QString &entryPath, const QString &reason)
{
    m_state->lastError = QStringLiteral("Refused to extract %1: %2").arg(entryPath, reason);
    return false;
}

bool FileArchive::refuseOrKeepError(const QString &entryPath, const QString &reason)
{
    // A failure of the archive itself (a damaged stream) has the library's text.
    const char *text = m_handle ? archive_error_string(m_handle) : nullptr;
    if ((reason.isEmpty() && text) || isDamaged())
        keepError();
    else
        refuse(entryPath, reason.isEmpty() ? QStringLiteral("it could not be written") : reason);
    return false;
}

void FileArchive::keepError()
{
    // A damaged gzip stream makes libarchive fail with a text of its own ("truncated gzip input"),
    // or none; the check of the rest of the stream tells whether it is damaged.
    if (m_mode == Read && m_state->gzipConfirmed && m_state->gzipCheck->damage().isEmpty())
        checkTheRest();
    if (isDamaged()) {
        m_state->lastError = m_state->tailDamage.isEmpty() ? m_state->gzipCheck->damage() : m_state->tailDamage;
        return;
    }
    const char *text = m_handle ? archive_error_string(m_handle) : nullptr;
    if (text)
        m_state->lastError = QString::fromUtf8(text);
}

uint64_t FileArchive::bytesAdded() const
{
    return m_state->bytesAdded;
}

uint64_t FileArchive::blockBytesAdded() const
{
    return m_state->blockBytesAdded;
}

QString FileArchive::errorString() const
{
    return m_state->lastError;
}

bool FileArchive::isDamaged() const
{
    return !m_state->tailDamage.isEmpty() || (m_state->gzipConfirmed && !m_state->gzipCheck->damage().isEmpty());
}

bool FileArchive::listEntries(QStringList &entries)
{
    Utf8Names utf8;
    entries.clear();
    if (!canRead())
        return false;
    archive_entry *entry = nullptr;
    HeaderResult result;
    while ((result = nextHeader(&entry)) == HeaderResult::Entry)
        entries.append(wideEntryPath(entry));
    return result == HeaderResult::End && readToTheEnd();
}

FileArchive::HeaderResult FileArchive::nextHeader(archive_entry **entry)
{
    const int result = archive_read_next_header(m_handle, entry);
    if (result == ARCHIVE_OK)
        return HeaderResult::Entry;
    if (result == ARCHIVE_EOF)
        return HeaderResult::End;
    keepError();
    return HeaderResult::Failed;
}

bool FileArchive::extractAll(const QString &targetDirectory)
{
    Utf8Names utf8;
    if (!canRead())
        return false;
    ProgressReporter::ScopedStage stage(m_state->reporter);
    ExtractionBudget budget = budgetFor(targetDirectory, m_state->limits);
    for (;;) {
        archive_entry *entry = nullptr;
        const HeaderResult result = nextHeader(&entry);
        if (result != HeaderResult::Entry) {
            if (result != HeaderResult::End || !readToTheEnd())
                return false;
            QString reason;
            return syncExtractedTree(targetDirectory, reason) || refuse(targetDirectory, reason);
        }
        if (m_state->reporter)
            m_state->reporter->advance(1);
        const QString entryPath = wideEntryPath(entry);
        if (budget.entriesLeft == 0)
            return refuse(entryPath,
                          QStringLiteral("the archive holds more than the %1 entries an extraction may")
                              .arg(m_state->limits.maxEntries));
        --budget.entriesLeft;
        const QString destination = destinationFor(targetDirectory, narrowEntryPath(entry));
        if (destination.isNull())
            return refuse(entryPath, QStringLiteral("its path leads out of the target folder or through a link"));
        if (isLink(entry))
            continue;
        const unsigned type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            if (!takeInode(budget))
                return refuse(entryPath, budget.refusal);
            if (!QDir().mkpath(destination))
                return refuse(entryPath, QStringLiteral("the folder cannot be made"));
        } else if (type == AE_IFREG) {
            if (!writeRegularFile(m_handle, entry, destination, budget, FileSync::Later))
                return refuseOrKeepError(entryPath, budget.refusal);
        }
        if (const EntryWrittenHook hook = entryWrittenHook.load())
            hook(entryPath);
        // Devices, fifos and sockets are passed over; the next header read skips their data.
    }
}

bool FileArchive::extractFile(const QString &entryName, const QString &targetDirectory)
{
    Utf8Names utf8;
    if (!canRead())
        return false;
    for (;;) {
        archive_entry *entry = nullptr;
        if (nextHeader(&entry) != HeaderResult::Entry)
            return false;
        if (wideEntryPath(entry) != entryName)
            continue;
        if (archive_entry_filetype(entry) != AE_IFREG || isLink(entry))
            return false;
        const QString destination = destinationFor(targetDirectory, narrowEntryPath(entry));
        if (destination.isNull())
            return refuse(entryName, QStringLiteral("its path leads out of the target folder or through a link"));
        ExtractionBudget budget = budgetFor(targetDirectory, m_state->limits);
        if (!writeRegularFile(m_handle, entry, destination, budget, FileSync::Now))
            return refuseOrKeepError(entryName, budget.refusal);
        // The file counts only when the whole stream checks, up to its end; a damaged one takes it
        // away again.
        HeaderResult rest;
        while ((rest = nextHeader(&entry)) == HeaderResult::Entry) { }
        if (rest != HeaderResult::End || !readToTheEnd()) {
            QFile::remove(destination);
            return false;
        }
        return true;
    }
}

bool FileArchive::writeHeader(const QString &entryPath, unsigned type, unsigned permissions, int64_t size, bool stamped)
{
    Utf8Names utf8;
    archive_entry *entry = archive_entry_new();
    if (!entry)
        return false;
    archive_entry_set_pathname_utf8(entry, entryPath.toUtf8().constData());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, permissions);
    archive_entry_set_size(entry, size);
    if (stamped) {
        const time_t now = time_t(QDateTime::currentSecsSinceEpoch());
        archive_entry_set_birthtime(entry, now, 0);
        archive_entry_set_mtime(entry, now, 0);
    }
    const int result = archive_write_header(m_handle, entry);
    archive_entry_free(entry);
    if (result != ARCHIVE_OK) {
        keepError();
        return false;
    }
    return true;
}

void FileArchive::countAdded(uint64_t bytes)
{
    m_state->bytesAdded += bytes;
    m_state->blockBytesAdded += (bytes + m_state->blockSize - 1) / m_state->blockSize * m_state->blockSize;
}

bool FileArchive::addPath(const QString &path)
{
    return addPathAs(path, QString());
}

bool FileArchive::addPathAs(const QString &path, const QString &nameInArchive)
{
    const QFileInfo info(path);
    if (info.isFile())
        return addFile(path, QString(), nameInArchive);
    if (info.isDir())
        return addDirectory(path, QString(), nameInArchive);
    return false;
}

bool FileArchive::addDirectoryUnder(const QString &directoryPath, const QString &parentInArchive)
{
    if (!QFileInfo(directoryPath).isDir())
        return false;
    return addDirectory(directoryPath, parentInArchive, QString());
}

bool FileArchive::addFile(const QString &filePath, const QString &parentInArchive, const QString &nameInArchive)
{
    if (!canWrite())
        return false;
    const QFileInfo info(filePath);
    if (!info.isFile())
        return false;
    const QString entryPath = joinEntryPath(parentInArchive, nameOrFileName(nameInArchive, filePath));
    ProgressReporter::ScopedStage stage(m_state->reporter);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_state->lastError = QStringLiteral("Unable to open %1: %2").arg(filePath, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (!writeHeader(entryPath, AE_IFREG, 0644, size, false))
        return false;
    std::vector<char> chunk(CopyChunkSize);
    qint64 copied = 0;
    // The header promised size bytes: a file that grows meanwhile is cut there, one that cannot
    // be read to the end fails rather than being padded silently.
    while (copied < size) {
        const qint64 n = file.read(chunk.data(), std::min(CopyChunkSize, size - copied));
        if (n <= 0) {
            m_state->lastError = QStringLiteral("Unable to read %1").arg(filePath);
            return false;
        }
        if (archive_write_data(m_handle, chunk.data(), size_t(n)) < 0) {
            keepError();
            return false;
        }
        copied += n;
        if (m_state->reporter)
            m_state->reporter->advance(1);
    }
    countAdded(uint64_t(copied));
    return true;
}

bool FileArchive::addDirectory(const QString &directoryPath, const QString &parentInArchive,
                               const QString &nameInArchive)
{
    if (!canWrite())
        return false;
    const QString entryPath = joinEntryPath(parentInArchive, nameOrFileName(nameInArchive, directoryPath));
    if (!writeHeader(entryPath, AE_IFDIR, 0755, 0, false))
        return false;
    QDirIterator children(directoryPath, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (children.hasNext()) {
        const QString child = children.next();
        const QFileInfo info = children.fileInfo();
        bool added = true;
        if (info.isDir() && !info.isSymLink())
            added = addDirectory(child, entryPath, QString());
        else if (info.isFile())
            added = addFile(child, entryPath, QString());
        // Links to directories (a way into a loop), and what is neither file nor directory, are
        // passed over.
        if (!added)
            return false;
    }
    return true;
}

bool FileArchive::addData(const QByteArray &data, const QString &nameInArchive)
{
    if (!canWrite() || !writeHeader(nameInArchive, AE_IFREG, 0644, data.size(), true))
        return false;
    if (data.isEmpty()) {
        countAdded(0);
        return true;
    }
    const la_ssize_t written = archive_write_data(m_handle, data.constData(), size_t(data.size()));
    if (written != la_ssize_t(data.size())) {
        keepError();
        return false;
    }
    countAdded(uint64_t(data.size()));
    return true;
}

bool FileArchive::addEmptyFile(const QString &nameInArchive)
{
    return canWrite() && writeHeader(nameInArchive, AE_IFREG, 0644, 0, false);
}

bool FileArchive::listArchive(const QString &archivePath, QStringList &entries)
{
    entries.clear();
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FileArchive archive;
    const bool listed = archive.open(Read, &file, TarGzip) && archive.listEntries(entries);
    archive.close();
    if (!listed)
        entries.clear();
    return listed;
}

bool FileArchive::extractArchive(const QString &targetDirectory, const QString &archivePath, int format)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return extractArchive(targetDirectory, &file, format);
}

bool FileArchive::extractArchive(const QString &targetDirectory, QIODevice *device, int format)
{
    FileArchive archive;
    const bool extracted = archive.open(Read, device, format) && archive.extractAll(targetDirectory);
    return archive.close() && extracted;
}

bool FileArchive::extractArchive(const QString &targetDirectory, const ReadFunction &read, int format)
{
    FileArchive archive;
    const bool extracted = archive.openRead(read, format) && archive.extractAll(targetDirectory);
    return archive.close() && extracted;
}

bool FileArchive::extractArchiveFile(const QString &archivePath, const QString &entryName,
                                     const QString &targetDirectory)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FileArchive archive;
    const bool extracted = archive.open(Read, &file, TarGzip) && archive.extractFile(entryName, targetDirectory);
    return archive.close() && extracted;
}

#include "hardware/KernelSystemFiles.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Hardware {

namespace {

constexpr size_t copyChunkBytes = size_t(1) << 20;

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // close(2) reports a write that failed late (NFS, a full disk); 0 or its errno.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

int writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        length -= size_t(written);
    }
    return 0;
}

int copyByReading(int from, int to)
{
    const std::unique_ptr<char[]> buffer(new char[copyChunkBytes]);
    for (;;) {
        const ssize_t count = ::read(from, buffer.get(), copyChunkBytes);
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int error = writeAll(to, buffer.get(), size_t(count)))
            return error;
    }
}

// copy_file_range until the end of the source; the file systems of the two files may not support
// it (EXDEV before Linux 5.3, ENOSYS, EINVAL, EOPNOTSUPP), which only the first call can say.
int copyContents(int from, int to)
{
    bool copiedAny = false;
    for (;;) {
        const ssize_t count = ::copy_file_range(from, nullptr, to, nullptr, copyChunkBytes * 64, 0);
        if (count == 0)
            return 0;
        if (count > 0) {
            copiedAny = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!copiedAny && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return copyByReading(from, to);
        return errno;
    }
}

} // namespace

int KernelSystemFiles::remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 ? 0 : errno;
}

int KernelSystemFiles::copy(const QString &source, const QString &target)
{
    Descriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return errno;
    Descriptor to(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (to.get() < 0)
        return errno;
    if (const int error = copyContents(from.get(), to.get()))
        return error;
    return to.close();
}

int KernelSystemFiles::rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

void KernelSystemFiles::sync()
{
    std::fflush(nullptr);
    ::sync();
}

} // namespace Hardware

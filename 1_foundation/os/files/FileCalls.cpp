/*
 * Forwards each call unchanged to the POSIX function of the same name, leaving errno as that
 * function set it, and keeps the process-wide pointer behind fileCalls().
 */
#include "os/files/FileCalls.h"

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileCalls kernelCalls;
std::atomic<FileCalls *> installedCalls{&kernelCalls};

} // namespace

int FileCalls::open(const char *path, int flags, mode_t mode)
{
    // Without the leading :: the method would call itself.
    return ::open(path, flags, mode);
}

ssize_t FileCalls::write(int fd, const void *data, size_t size)
{
    return ::write(fd, data, size);
}

int FileCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int FileCalls::close(int fd)
{
    return ::close(fd);
}

int FileCalls::rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

int FileCalls::unlink(const char *path)
{
    return ::unlink(path);
}

int FileCalls::mkdir(const char *path, mode_t mode)
{
    return ::mkdir(path, mode);
}

int FileCalls::rmdir(const char *path)
{
    return ::rmdir(path);
}

FileCalls &fileCalls()
{
    return *installedCalls.load();
}

// The scope only borrows calls, which must outlive it. Nested scopes must end in reverse order, or
// a destructor would reinstall the wrong object.
ScopedFileCalls::ScopedFileCalls(FileCalls &calls) : m_previous(installedCalls.exchange(&calls)) { }

ScopedFileCalls::~ScopedFileCalls()
{
    installedCalls.store(m_previous);
}

#pragma once
// The system calls through which every durable write of the system changes the disk: creating,
// writing, syncing, closing, renaming and removing files and folders. Production code uses the
// kernel's; a test installs its own for the length of a ScopedFileCalls to fail a chosen call or
// to stop the process at one, and so checks that a save survives a crash or an error at any step.
//
// The calls keep the POSIX contract: -1 with errno set on failure. The installed calls are
// process-wide; install them before the threads that save start, and remove them after.

#include <sys/types.h>

class FileCalls
{
public:
    virtual ~FileCalls() = default;

    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void *data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char *from, const char *to);
    virtual int unlink(const char *path);
    virtual int mkdir(const char *path, mode_t mode);
    virtual int rmdir(const char *path);
};

// The calls in use: the kernel's unless a test installed its own.
FileCalls &fileCalls();

// Installs calls for its lifetime; scopes nest.
class ScopedFileCalls
{
public:
    explicit ScopedFileCalls(FileCalls &calls);
    ~ScopedFileCalls();
    ScopedFileCalls(const ScopedFileCalls &) = delete;
    ScopedFileCalls &operator=(const ScopedFileCalls &) = delete;

private:
    FileCalls *m_previous;
};

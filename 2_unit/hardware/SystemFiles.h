#pragma once
// The file operations that install system files on the unit's partitions: remove, copy, rename
// and flush to disk. Paths are host paths (a unit path goes through the storage roots first).
// Results are 0 or the errno of the failed call. Any thread may call; each call blocks until the
// data has been handed to the kernel (sync: until it is on disk).

#include <QString>

namespace Hardware {

class SystemFiles
{
public:
    virtual ~SystemFiles() = default;

    // unlink(2): ENOENT when there is nothing to remove.
    virtual int remove(const QString &path) = 0;
    // Copies the file's contents into a new file at target, which must not exist yet (EEXIST),
    // so that a link left there is never followed. A failed copy may leave part of the new file.
    virtual int copy(const QString &source, const QString &target) = 0;
    // rename(2): replaces target in one step.
    virtual int rename(const QString &from, const QString &to) = 0;
    // Flushes the process's output streams, then writes every cached file system change to disk.
    virtual void sync() = 0;
};

} // namespace Hardware

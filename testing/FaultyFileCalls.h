#pragma once
// File calls for tests of crash-safe saves: they count the calls, fail a chosen one (with EIO or
// ENOSPC) or kill the process at it, and keep a model of what a power loss could still take
// back: data written but not synced, and folder entries created or renamed but not synced.
// From the model they report the slips that no outcome shows: a file renamed into place before
// its data is synced (or after its fsync or close failed), a folder moved before its entries
// are synced, a journal put in place before what it names is durable, and, at the end, folders
// whose renames a save left unsynced. Header-only; install with ScopedFileCalls.

#include "os/files/FileCalls.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

class FaultyFileCalls : public FileCalls
{
public:
    // Call number `call` (from 1) fails with the error, or kills the process with SIGKILL.
    void failAt(int call, int error = EIO)
    {
        m_failAt = call;
        m_error = error;
    }
    void killAt(int call) { m_killAt = call; }

    int calls() const { return m_calls; }
    // "rename a -> b" and so on, one per call, in order.
    const std::vector<std::string> &trace() const { return m_trace; }
    // The call that failed or was to be killed: its trace entry, or empty.
    std::string injected() const { return m_injected; }
    const std::vector<std::string> &violations() const { return m_violations; }
    // Folders holding entries that a power loss could still take back.
    std::vector<std::string> unsyncedFolders() const
    {
        std::vector<std::string> folders;
        for (const auto &folder : m_unsyncedEntries) {
            if (!folder.second.empty())
                folders.push_back(folder.first);
        }
        return folders;
    }

    int open(const char *path, int flags, mode_t mode) override
    {
        const std::string file = absolute(path);
        if (inject("open " + file))
            return -1;
        const bool existed = ::access(path, F_OK) == 0;
        const int fd = FileCalls::open(path, flags, mode);
        if (fd >= 0) {
            m_open[fd] = file;
            if ((flags & O_ACCMODE) != O_RDONLY)
                m_writable.insert(fd);
            if (!existed && (flags & O_CREAT))
                m_unsyncedEntries[parent(file)].insert(file);
        }
        return fd;
    }
    ssize_t write(int fd, const void *data, size_t size) override
    {
        if (inject("write " + pathOf(fd)))
            return -1;
        const ssize_t written = FileCalls::write(fd, data, size);
        if (written > 0)
            m_unsyncedData.insert(pathOf(fd));
        return written;
    }
    int fsync(int fd) override
    {
        const std::string file = pathOf(fd);
        if (inject("fsync " + file))
            return -1;
        const int result = FileCalls::fsync(fd);
        if (result == 0) {
            m_unsyncedData.erase(file);
            struct stat info = {};
            if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
                m_unsyncedEntries.erase(file);
        }
        return result;
    }
    int close(int fd) override
    {
        const std::string file = pathOf(fd);
        const bool writable = m_writable.erase(fd) > 0;
        m_open.erase(fd);
        if (inject("close " + file)) {
            // The descriptor is gone all the same; what it wrote may not have reached the disk.
            FileCalls::close(fd);
            if (writable)
                m_unsyncedData.insert(file);
            errno = m_error;
            return -1;
        }
        return FileCalls::close(fd);
    }
    int rename(const char *from, const char *to) override
    {
        const std::string source = absolute(from);
        const std::string target = absolute(to);
        if (inject("rename " + source + " -> " + target))
            return -1;
        checkRename(source, target);
        const int result = FileCalls::rename(from, to);
        if (result == 0) {
            moveState(source, target);
            m_unsyncedEntries[parent(source)].insert(source);
            m_unsyncedEntries[parent(target)].insert(target);
        }
        return result;
    }
    int unlink(const char *path) override
    {
        const std::string file = absolute(path);
        if (inject("unlink " + file))
            return -1;
        const int result = FileCalls::unlink(path);
        if (result == 0)
            forget(file);
        return result;
    }
    int mkdir(const char *path, mode_t mode) override
    {
        const std::string folder = absolute(path);
        if (inject("mkdir " + folder))
            return -1;
        const int result = FileCalls::mkdir(path, mode);
        if (result == 0)
            m_unsyncedEntries[parent(folder)].insert(folder);
        return result;
    }
    int rmdir(const char *path) override
    {
        const std::string folder = absolute(path);
        if (inject("rmdir " + folder))
            return -1;
        const int result = FileCalls::rmdir(path);
        if (result == 0)
            forget(folder);
        return result;
    }

private:
    static std::string absolute(const char *path)
    {
        return QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath()).toStdString();
    }
    static std::string parent(const std::string &path)
    {
        return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    }
    static bool isInside(const std::string &path, const std::string &folder)
    {
        return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
    }
    std::string pathOf(int fd) const
    {
        const auto found = m_open.find(fd);
        return found == m_open.end() ? std::string("fd ") + std::to_string(fd) : found->second;
    }

    bool inject(const std::string &call)
    {
        m_trace.push_back(call);
        ++m_calls;
        if (m_calls == m_killAt) {
            m_injected = call;
            ::kill(::getpid(), SIGKILL);
        }
        if (m_calls != m_failAt)
            return false;
        m_injected = call;
        errno = m_error;
        return true;
    }

    void violation(const std::string &text) { m_violations.push_back(text); }

    void checkRename(const std::string &source, const std::string &target)
    {
        if (m_unsyncedData.count(source))
            violation("renamed before its data was synced: " + source);
        for (const std::string &file : m_unsyncedData) {
            if (isInside(file, source))
                violation("folder moved before its file was synced: " + file);
        }
        const auto entries = m_unsyncedEntries.find(source);
        if (entries != m_unsyncedEntries.end() && !entries->second.empty())
            violation("folder moved before its entries were synced: " + source);
        // A journal names files that must all survive a power loss once it is in place.
        if (QString::fromStdString(target).endsWith(QLatin1String(".journal"))) {
            if (!m_unsyncedData.empty())
                violation("journal in place before a file was synced: " + *m_unsyncedData.begin());
            for (const auto &folder : m_unsyncedEntries) {
                for (const std::string &entry : folder.second) {
                    if (entry != source)
                        violation("journal in place before this entry was synced: " + entry);
                }
            }
        }
    }

    void moveState(const std::string &source, const std::string &target)
    {
        std::set<std::string> moved;
        for (const std::string &file : m_unsyncedData) {
            if (file == source)
                moved.insert(target);
            else if (isInside(file, source))
                moved.insert(target + file.substr(source.size()));
            else
                moved.insert(file);
        }
        m_unsyncedData = moved;
        const auto entries = m_unsyncedEntries.find(source);
        if (entries != m_unsyncedEntries.end()) {
            std::set<std::string> renamed;
            for (const std::string &entry : entries->second)
                renamed.insert(target + entry.substr(source.size()));
            m_unsyncedEntries.erase(entries);
            m_unsyncedEntries[target].insert(renamed.begin(), renamed.end());
        }
    }

    // A removed file's data and entries no longer matter; the removal itself need not be durable.
    void forget(const std::string &path)
    {
        m_unsyncedData.erase(path);
        m_unsyncedEntries.erase(path);
        for (auto &folder : m_unsyncedEntries)
            folder.second.erase(path);
    }

    int m_failAt = 0;
    int m_killAt = 0;
    int m_error = EIO;
    int m_calls = 0;
    std::string m_injected;
    std::vector<std::string> m_trace;
    std::vector<std::string> m_violations;
    std::map<int, std::string> m_open;
    std::set<int> m_writable;
    std::set<std::string> m_unsyncedData;
    std::map<std::string, std::set<std::string>> m_unsyncedEntries;
};

// Runs the body in a forked child whose file calls are killed at call `call`. True when the child
// died there; false when the body ended first (the call number lies beyond the save), or the
// child failed otherwise.
inline bool runKilledAt(int call, const std::function<void()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        FaultyFileCalls calls;
        calls.killAt(call);
        {
            ScopedFileCalls installed(calls);
            body();
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every file below the folder, by path relative to it, with its bytes; folders as "<name>/".
inline std::map<QString, QByteArray> folderSnapshot(const QString &folder)
{
    std::map<QString, QByteArray> snapshot;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            snapshot[relative + QLatin1Char('/')] = QByteArray();
        } else {
            QFile file(path);
            snapshot[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
    }
    return snapshot;
}

inline std::string describeSnapshot(const std::map<QString, QByteArray> &snapshot)
{
    std::string text;
    for (const auto &entry : snapshot)
        text += entry.first.toStdString() + "=" + entry.second.left(20).toStdString() + " ";
    return text;
}

} // namespace testing_support

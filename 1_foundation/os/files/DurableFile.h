#pragma once
// Writes a file so that it is either entirely the old content or entirely the new one, also
// across a crash, a power loss or a full disk: the data goes to a temporary file
// "<target>.XXXXXX.tmp" in the target's folder; commit writes out what is buffered, fsyncs and
// closes it (each call checked), renames it over the target and fsyncs the folder. Until the
// rename the old file is untouched; a commit that fails before it, or a DurableFile dropped
// without commit, removes the temporary file and leaves the old file as it was.
//
// Every save path of the system writes through this class, and through FileCalls, so that tests
// can fail or stop any step. One thread at a time.

#include <QIODevice>
#include <QString>

#include <cstdint>

class DurableFile
{
public:
    enum class CommitResult {
        // The target holds its old content (or still does not exist); errorString() says why.
        NotWritten,
        Written,
        // The target holds the new content, but the folder's sync failed: a power loss may still
        // bring the old file back. Logged by commit; errorString() says why.
        WrittenFolderNotSynced,
    };

    // The write side of the temporary file: buffered, sequential, write-only. The first failed
    // write to the disk (a full disk, an I/O error) is kept: every later write fails, and so
    // does commit.
    class Device : public QIODevice
    {
    public:
        bool isSequential() const override { return true; }
        // Writes out what is buffered. False after any failed write.
        bool flush();
        bool failed() const { return m_errno != 0; }

    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override;

    private:
        friend class DurableFile;
        void start(int fd);
        bool writeOut(const char *data, size_t size);
        int m_fd = -1;
        int m_errno = 0;
        QByteArray m_buffer;
    };

    DurableFile() = default;
    explicit DurableFile(const QString &path);
    // Discards an uncommitted write.
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    void setFileName(const QString &path);
    QString fileName() const { return m_target; }

    // Creates the temporary file. False when the folder does not exist or refuses new files, or
    // the target is a directory. A target that is a symbolic link stays one: the file it leads to
    // is replaced.
    bool open();
    bool isOpen() const { return m_fd != -1; }
    // The device to write to while open.
    Device &device() { return m_device; }

    // Puts the written content in place; the file is closed after, whatever the result.
    CommitResult commit();
    // Writes out, fsyncs and closes the temporary file without putting it in place, for a caller
    // that renames it later (a RenameJournal) onto replacedPath(). Returns the temporary file's
    // path, or an empty string with the temporary file removed when a step failed.
    QString finishTemporary();
    // While open and after: the file that commit replaces.
    const QString &replacedPath() const { return m_written; }
    // Drops the temporary file; the target stays as it was.
    void discard();

    QString errorString() const { return m_error; }

    // The temporary files' names: "<name>.XXXXXX.tmp".
    static bool isTemporaryName(const QString &fileName);
    // A free temporary name beside the path (for files and folders that callers create).
    static QString temporaryPathFor(const QString &path);
    // Removes the temporary files of the target that a crash left beside it.
    static void removeLeftovers(const QString &target);

private:
    bool fail(const QString &what, int error);
    QString m_target;
    // The file replaced: the target, or the file a link at the target leads to.
    QString m_written;
    QString m_temporary;
    int m_fd = -1;
    Device m_device;
    QString m_error;
};

inline bool isWritten(DurableFile::CommitResult result)
{
    return result != DurableFile::CommitResult::NotWritten;
}

// Writes the bytes to the path through a DurableFile. False when the old file is still in place.
bool writeFileDurably(const QString &path, const QByteArray &data);

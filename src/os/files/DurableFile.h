#pragma once
// Writes a file so that it is either entirely the old content or entirely the new one, also
// across a crash, a power loss or a full disk: the data goes to a temporary file in the target's
// folder; commit flushes and fsyncs it, renames it over the target and fsyncs the folder. Until
// commit succeeds the old file is untouched; a failed commit or a DurableFile dropped without
// commit removes the temporary file and leaves the old file as it was.
//
// Every save path of the system writes through this class. One thread at a time.

#include <QSaveFile>
#include <QString>

#include <set>

class DurableFile
{
public:
    DurableFile() = default;
    explicit DurableFile(const QString &path);
    // Discards an uncommitted write.
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    void setFileName(const QString &path);
    QString fileName() const;

    // Creates the temporary file (write-only). False when the folder does not exist or refuses
    // new files, or the target is a directory or cannot be replaced.
    bool open();
    bool isOpen() const;
    // The device to write to while open; failed writes (a full disk) are remembered by it and
    // make commit fail. A write that stores fewer bytes than asked is not an error of the
    // device: the writer checks what write() returns (QDataStream and QTextStream do) and
    // discards instead of committing.
    QFileDevice &device() { return m_file; }

    // Flushes, fsyncs, renames over the target and fsyncs the folder. False, with the target
    // untouched and the temporary file removed, when any step fails. The file is closed after.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void discard();

    QString errorString() const { return m_error; }

    // While a batch lives on the calling thread, commits leave the sync of their folder to it:
    // finish() syncs each folder that took a rename once. For saves of many files into a few
    // folders (chunk files), where a folder sync per file would double the syncs; the files
    // themselves are still synced one by one before their rename. Batches nest; the destructor
    // finishes an unfinished batch, ignoring the result.
    class FolderSyncBatch
    {
    public:
        FolderSyncBatch();
        ~FolderSyncBatch();
        FolderSyncBatch(const FolderSyncBatch &) = delete;
        FolderSyncBatch &operator=(const FolderSyncBatch &) = delete;

        // False when a folder could not be synced.
        bool finish();

    private:
        friend class DurableFile;
        std::set<QString> m_folders;
        FolderSyncBatch *m_outer;
        bool m_finished = false;
    };

private:
    QSaveFile m_file;
    QString m_error;
};

// Writes the bytes to the path through a DurableFile. False when any step fails; the old file is
// then intact.
bool writeFileDurably(const QString &path, const QByteArray &data);

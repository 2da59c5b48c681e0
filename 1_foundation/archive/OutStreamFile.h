#pragma once
// The file under a file out-stream (binary or text): written through a DurableFile, so the
// previous file stays whole until the stream is closed successfully.
//
// close() commits and throws "Error writing to file" when the data did not reach the disk. A
// stream destroyed without close commits too, unless it is destroyed by an exception unwinding
// the writer: a half-written file then never replaces the old one.
//
// One thread at a time.

#include "os/files/DurableFile.h"

class RenameJournal;

#include <QString>

class OutStreamFile
{
public:
    OutStreamFile() = default;
    OutStreamFile(const OutStreamFile &) = delete;
    OutStreamFile &operator=(const OutStreamFile &) = delete;

    // Starts a new version of the file; throws "Unable to open file". With a journal, commit
    // leaves the new version as a durable temporary file staged in the journal, which puts it in
    // place with the rest of its save.
    void open(const QString &path, RenameJournal *journal = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    DurableFile::Device &device() { return m_file.device(); }
    const DurableFile::Device &device() const { return const_cast<DurableFile &>(m_file).device(); }

    // Replaces the file with what was written (or stages it); throws "Error writing to file" on
    // failure (the old file is then intact). A folder that could not be synced after the rename
    // leaves the file saved (and logged). writerOk is the writer's own status (a QDataStream or QTextStream
    // that saw a short write): the device alone does not report every lost byte. Does nothing
    // when not open.
    void commit(bool writerOk);
    // An exception is unwinding past the writer that opened the file.
    bool unwinding() const;
    // For destructors: commits unless an exception is unwinding past the writer or the writer
    // failed, else discards; a staged file is only ever staged by commit, and discarded here. Never throws; a failed
    // commit is reported on standard error.
    void finish(bool writerOk) noexcept;
    void discard() { m_file.discard(); }

private:
    DurableFile m_file;
    RenameJournal *m_journal = nullptr;
    int m_uncaughtAtOpen = 0;
};

/*
 * Decides whether a written file replaces the old one, is staged in a journal or is thrown away.
 * commit reports failures by exception, while finish serves destructors and only logs them.
 */
#include "archive/OutStreamFile.h"

#include "os/files/RenameJournal.h"

#include "vortan_core/Log.h"

#include <exception>
#include <stdexcept>

void OutStreamFile::open(const QString &path, RenameJournal *journal)
{
    m_journal = journal;
    m_file.setFileName(path);
    if (!m_file.open())
        throw std::runtime_error("Unable to open file");
    // Kept as a baseline, so a stream opened in a destructor during unwinding can still be saved:
    // with 1 at open, a count of 1 is normal and 2 means a new exception.
    m_uncaughtAtOpen = std::uncaught_exceptions();
}

void OutStreamFile::commit(bool writerOk)
{
    if (!m_file.isOpen())
        return;
    if (!writerOk) {
        m_file.discard();
        throw std::runtime_error("Error writing to file");
    }
    if (m_journal) {
        const QString temporary = m_file.finishTemporary();
        if (temporary.isEmpty())
            throw std::runtime_error("Error writing to file");
        // Nothing is renamed here; the journal gets both the temporary path and the path it is to
        // replace.
        m_journal->stage(temporary, m_file.replacedPath());
        return;
    }
    if (!isWritten(m_file.commit()))
        throw std::runtime_error("Error writing to file");
}

bool OutStreamFile::unwinding() const
{
    return std::uncaught_exceptions() > m_uncaughtAtOpen;
}

void OutStreamFile::finish(bool writerOk) noexcept
{
    if (!m_file.isOpen())
        return;
    if (unwinding() || !writerOk || m_journal) {
        m_file.discard();
        return;
    }
    if (!isWritten(m_file.commit()))
        debugPrintf("Stream file %s not saved: %s\n", qPrintable(m_file.fileName()), qPrintable(m_file.errorString()));
}

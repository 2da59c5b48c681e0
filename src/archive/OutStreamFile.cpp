/*
 * Ties a file's fate to how its stream ends: commit reports a failed write by throwing, while
 * finish, which must not throw, logs it.
 */
#include "archive/OutStreamFile.h"

#include "vortan_core/Log.h"

#include <exception>
#include <stdexcept>

void OutStreamFile::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open())
        throw std::runtime_error("Unable to open file");
    m_uncaughtAtOpen = std::uncaught_exceptions();
}

void OutStreamFile::commit()
{
    if (!m_file.isOpen())
        return;
    if (!m_file.commit())
        throw std::runtime_error("Error writing to file");
}

void OutStreamFile::finish() noexcept
{
    if (!m_file.isOpen())
        return;
    // Comparing with the count taken at open lets a stream used wholly during unwinding still
    // commit; only an exception begun since then discards the file.
    if (std::uncaught_exceptions() > m_uncaughtAtOpen) {
        m_file.discard();
        return;
    }
    if (!m_file.commit())
        debugPrintf("Stream file %s not saved: %s\n", qPrintable(m_file.fileName()), qPrintable(m_file.errorString()));
}

/*
 * Registers the object itself as a sink's user data, so log messages reach write one at a time
 * under the log's mutex.
 */
#include "vortan_core/LogFile.h"

#include "vortan_core/Log.h"

namespace {

void logFileSink(LogPriority, time_t time, const char *text, void *userData)
{
    static_cast<LogFile *>(userData)->write(time, text);
}

} // namespace

LogFile::LogFile(const QString &fileName, bool append) : m_file(fileName)
{
    QIODevice::OpenMode mode = QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (m_file.open(mode)) {
        m_stream.setDevice(&m_file);
        addLogSink(logFileSink, this);
        m_attached = true;
    }
}

LogFile::~LogFile()
{
    // Detached before the stream and the file close, so that no other thread's message reaches a
    // closed file.
    if (m_attached)
        removeLogSink(logFileSink, this);
    m_stream.setDevice(nullptr);
    m_file.close();
}

void LogFile::write(time_t time, const char *text)
{
    char stamp[20];
    struct tm local;
    localtime_r(&time, &local);
    // When the date does not fit, the buffer's content is undefined, hence the empty stamp.
    if (strftime(stamp, sizeof stamp, "%x %X", &local) == 0)
        stamp[0] = '\0';
    m_stream << stamp << " - " << text;
    m_stream.flush();
}

#pragma once
// A log sink that appends "<local date> <local time> - <text>" lines to a file. Attached from a
// successful construction to destruction; a file that cannot be opened stays silent.

#include <QFile>
#include <QString>
#include <QTextStream>

#include <ctime>

class LogFile
{
public:
    LogFile(const QString &fileName, bool append);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    bool isAttached() const { return m_attached; }
    void write(time_t time, const char *text);

private:
    QFile m_file;
    QTextStream m_stream;
    bool m_attached = false;
};

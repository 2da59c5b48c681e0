#include "vortan_core/SystemLog.h"

#include <syslog.h>

#include <atomic>
#include <cstring>

namespace {

char ident[32] = "";
bool logOpen = false;
std::atomic<LogPriority> threshold{192};

void writeToSyslog(int priority, const char *text)
{
    syslog(priority, "%s", text);
}

std::atomic<SystemLogWriter> writer{writeToSyslog};

} // namespace

void setSystemLogIdent(const char *newIdent, LogPriority newThreshold)
{
    strncpy(ident, newIdent ? newIdent : "", sizeof ident - 1);
    ident[sizeof ident - 1] = '\0';
    threshold = newThreshold;
}

bool openSystemLog()
{
    if (logOpen)
        closeSystemLog();
    openlog(ident, 0, LOG_USER);
    addLogSink(systemLogSink, nullptr);
    logOpen = true;
    return true;
}

void closeSystemLog()
{
    if (!logOpen)
        return;
    removeLogSink(systemLogSink, nullptr);
    closelog();
    logOpen = false;
}

bool isSystemLogOpen()
{
    return logOpen;
}

void setSystemLogThreshold(LogPriority newThreshold)
{
    threshold = newThreshold;
}

LogPriority systemLogThreshold()
{
    return threshold;
}

void systemLogSink(LogPriority priority, time_t, const char *text, void *)
{
    if (priority <= threshold)
        writer.load()(int(priority), text);
}

void setSystemLogWriter(SystemLogWriter newWriter)
{
    writer = newWriter ? newWriter : writeToSyslog;
}

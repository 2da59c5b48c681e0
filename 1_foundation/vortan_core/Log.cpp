/*
 * Formats each message into a fixed buffer on the caller's stack and hands it to the attached
 * sinks while holding the registry's mutex. Attaching and detaching take the same mutex, so a sink
 * that did either, or logged, would lock it twice. The debug and error reports bypass the registry
 * and write straight to standard error, which lets a sink use them.
 */
#include "vortan_core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

namespace {

struct SinkRegistration
{
    LogSink sink;
    void *userData;

    // Ordered by callback address, then user data.
    bool operator<(const SinkRegistration &other) const
    {
        // Relational operators on unrelated pointers give no guaranteed order, so the addresses
        // are compared as integers.
        auto a = reinterpret_cast<uintptr_t>(sink), b = reinterpret_cast<uintptr_t>(other.sink);
        if (a != b)
            return a < b;
        return reinterpret_cast<uintptr_t>(userData) < reinterpret_cast<uintptr_t>(other.userData);
    }
};

// Created on first use (safe against concurrent first use), destroyed at exit.
struct SinkRegistry
{
    std::mutex mutex;
    std::set<SinkRegistration> sinks;
};

SinkRegistry &registry()
{
    static SinkRegistry instance;
    return instance;
}

void deliver(LogPriority priority, const char *format, va_list args)
{
    char buffer[MaxLogMessageLength + 1];
    int formatted = vsnprintf(buffer, sizeof buffer, format, args);
    // After a formatting error the buffer's content cannot be relied on; the sinks still run, with
    // an empty text.
    if (formatted < 0)
        buffer[0] = '\0';

    if ((priority >> 3) != TraceFacility) {
        // A text of 510 characters just fits: the newline goes to index 510 and the terminator to
        // 511, the last of the 512 bytes.
        size_t length = strlen(buffer);
        // An empty text and a text of the full 511 characters get no newline.
        if (length >= 1 && length <= MaxLogMessageLength - 1 && buffer[length - 1] != '\n') {
            buffer[length] = '\n';
            buffer[length + 1] = '\0';
        }
    }

    // One time stamp for all sinks, taken before any wait for the lock.
    time_t now = time(nullptr);
    SinkRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const SinkRegistration &registration : r.sinks)
        registration.sink(priority, now, buffer, registration.userData);
}

} // namespace

void logMessageV(LogPriority priority, const char *format, va_list args)
{
    deliver(priority, format, args);
}

void logMessage(LogPriority priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    deliver(priority, format, args);
    va_end(args);
}

void logTraceV(uint32_t level, const char *format, va_list args)
{
    // Levels 0 to 7 stay within facility 13; level 8 would give 112, facility 14, and be handled
    // as an ordinary message.
    deliver(LogPriorities::TraceBase + level, format, args);
}

void logTrace(uint32_t level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    deliver(LogPriorities::TraceBase + level, format, args);
    va_end(args);
}

void logQString(LogPriority priority, const QString &text)
{
    logMessage(priority, "%s", text.toLatin1().constData());
}

void addLogSink(LogSink sink, void *userData)
{
    SinkRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sinks.insert({sink, userData});
}

// Waits out a delivery in progress: once this returns, the pair is no longer called unless it is
// attached again.
void removeLogSink(LogSink sink, void *userData)
{
    SinkRegistry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sinks.erase({sink, userData});
}

void debugVPrintf(const char *format, va_list args)
{
    char buffer[MaxLogMessageLength + 1];
    if (vsnprintf(buffer, sizeof buffer, format, args) < 0)
        return;
    fputs(buffer, stderr);
}

void debugPrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    debugVPrintf(format, args);
    va_end(args);
}

void reportInternalError(const std::string &text, unsigned line, const char *file)
{
    debugPrintf("Error %s at line %d in file %s\n", text.c_str(), int(line), file);
}

void reportFatalError(const std::string &text, unsigned line, const char *file)
{
    reportInternalError(text, line, file);
    abort();
}

const char *logLevelName(LogPriority priority)
{
    static const char *const names[8] = {"emergency", "alert",  "critical", "error",
                                         "warning",   "notice", "info",     "debug"};
    // The mask keeps the index within the eight names for any priority: 132 & 7 is 4, "warning".
    return names[priority & 7];
}

void standardErrorSink(LogPriority priority, time_t, const char *text, void *)
{
    if ((priority >> 3) == TraceFacility) {
        if ((priority & 7) == 0)
            debugPrintf("TRACE %s", text);
        else
            debugPrintf("%s", text);
        return;
    }
    debugPrintf("Log[%s] %s", logLevelName(priority), text);
}

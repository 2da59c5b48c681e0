#pragma once
// The process-wide log: one log function with syslog-style priorities, delivered to any number of
// attached sinks, plus the plain debug print to standard error and the two invariant-check reports.
//
// Any thread may log. Sinks run on the logging thread, one message at a time, under one
// non-recursive mutex: a sink must return quickly and must not log, attach or detach sinks.

#include <QString>

#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <string>

// Syslog encoding: facility * 8 + level (0 emergency ... 7 debug).
using LogPriority = uint32_t;

namespace LogPriorities {
constexpr LogPriority Critical = 130;
constexpr LogPriority Error = 131;
constexpr LogPriority Warning = 132;
constexpr LogPriority Notice = 133;
constexpr LogPriority Info = 134;
constexpr LogPriority Debug = 135;
constexpr LogPriority TraceBase = 104; // facility 13: trace lines, printed without newline handling
constexpr LogPriority AutoSaveFailure = 114;
} // namespace LogPriorities

// Facility 13 marks trace lines.
constexpr uint32_t TraceFacility = 13;

// Longest formatted message; longer results are cut.
constexpr int MaxLogMessageLength = 511;

// (priority, time of the message in whole seconds, text, user data)
using LogSink = void (*)(LogPriority priority, time_t time, const char *text, void *userData);

void logMessage(LogPriority priority, const char *format, ...) __attribute__((format(printf, 2, 3)));
void logMessageV(LogPriority priority, const char *format, va_list args) __attribute__((format(printf, 2, 0)));

// Trace lines at priority 104 + level. Callers end their texts with their own newline.
void logTrace(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
void logTraceV(uint32_t level, const char *format, va_list args) __attribute__((format(printf, 2, 0)));

// Logs the Latin-1 form of the text verbatim; a percent sign in it is an ordinary character.
void logQString(LogPriority priority, const QString &text);

// Attaching a (callback, user data) pair that is already attached changes nothing; removing
// detaches every registration equal to the pair.
void addLogSink(LogSink sink, void *userData);
void removeLogSink(LogSink sink, void *userData);

// Formats into a 512-byte buffer and writes it to standard error; no newline, no sinks, no lock.
void debugPrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void debugVPrintf(const char *format, va_list args) __attribute__((format(printf, 1, 0)));

// Writes "Error <text> at line <line> in file <file>" to standard error and returns.
void reportInternalError(const std::string &text, unsigned line, const char *file);
// Writes the same line, then aborts.
[[noreturn]] void reportFatalError(const std::string &text, unsigned line, const char *file);

// A sink that prints to standard error: "TRACE <text>" for trace level 0, the text alone for the
// other trace levels, "Log[<level name>] <text>" otherwise. Nothing attaches it by default.
void standardErrorSink(LogPriority priority, time_t time, const char *text, void *userData);

// The name of a syslog level (the low three bits of a priority): "emergency" ... "debug".
const char *logLevelName(LogPriority priority);

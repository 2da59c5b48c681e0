#pragma once
// The system-log sink: forwards log lines whose priority number is at or below a threshold to
// syslog. The processor communication opens it with the ident "corvane" and threshold 192.

#include "vortan_core/Log.h"

// Keeps at most 31 characters of the ident and sets the threshold.
void setSystemLogIdent(const char *ident, LogPriority threshold);
// (Re)opens the system log with the ident and attaches the sink; returns true.
bool openSystemLog();
// Detaches the sink and closes the system log, when it is open.
void closeSystemLog();
bool isSystemLogOpen();
void setSystemLogThreshold(LogPriority threshold);
LogPriority systemLogThreshold();

// Calls syslog for a priority at or below the threshold (an unsigned comparison of the whole
// encoded number, facility included).
void systemLogSink(LogPriority priority, time_t time, const char *text, void *userData);

// Where the sink's lines go: syslog by default. Tests put a recorder in its place.
using SystemLogWriter = void (*)(int priority, const char *text);
void setSystemLogWriter(SystemLogWriter writer);

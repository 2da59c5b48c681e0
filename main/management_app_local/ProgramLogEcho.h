#pragma once
// The program's log lines on standard error, for a developer's terminal and the end-to-end tests
// that follow the unit's steps: with CORVANE_LOG_STDERR set to a syslog level (0 to 7; empty or
// anything else means 6, informational) every line at that level or more urgent is written to
// standard error as it is logged, trace lines excepted. Without the variable nothing changes.

// Reads the variable once; call at start-up, before the first line worth seeing. Any thread.
void echoLogToStandardErrorFromEnvironment();

#pragma once
// What a test program says when a signal ends it: the signal's name and the running case, so that
// a case that died says why instead of ending after its "[ RUN ]" line with no word.

namespace testing_support {

// Installs, once, a handler for the signals that end a process with a core or at once (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGPIPE, SIGSYS, SIGXCPU, SIGXFSZ) and a listener that records
// each case's name as it starts. The handler writes one line to standard error with write(2), puts
// back the action it replaced (the default, or a sanitizer's) and lets that end the process: the
// exit status still names the signal, so death tests and crashing children see what they expect.
// A signal that the parent left ignored stays ignored; a child forked from the program (a death
// test's, or one a case makes crash) and a death test's child program end without the line, since
// what watches them reads their output. Call after InitGoogleTest, before any
// thread starts.
void reportFatalSignals();

} // namespace testing_support

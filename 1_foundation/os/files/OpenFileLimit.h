#pragma once
// The process's limit of open files (RLIMIT_NOFILE). A program that serves many clients raises
// its soft limit to the hard one at start, as servers do: the usual soft limit of 1024 is a
// default for programs that still use select(), which this code base never does.
//
// Any thread; raiseOpenFileLimit before the program starts its threads.

#include <cstdint>

// The soft limit now; 1024 when it cannot be read, uint64_t's maximum when unlimited.
uint64_t openFileLimit();
// Raises the soft limit to the hard limit; the soft limit in effect afterwards.
uint64_t raiseOpenFileLimit();

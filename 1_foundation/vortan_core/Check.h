#pragma once
// Invariant checks. A failed check prints "Error Assert: '<condition>' is FALSE at line <n> in file
// <source>" (or "Logic error: ..." for logic checks) on standard error; the fatal forms then abort.

#include "vortan_core/Log.h"

#define VORTAN_CHECK(condition)                                                                                        \
    ((condition) ? true : (reportInternalError("Assert: '" #condition "' is FALSE", __LINE__, __FILE__), false))

#define VORTAN_LOGIC_CHECK(condition)                                                                                  \
    ((condition) ? true : (reportInternalError("Logic error: '" #condition "' is FALSE", __LINE__, __FILE__), false))

#define VORTAN_FATAL_CHECK(condition)                                                                                  \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            reportFatalError("Assert: '" #condition "' is FALSE", __LINE__, __FILE__);                                 \
    } while (false)

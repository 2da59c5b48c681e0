/*
 * Wraps getrlimit and setrlimit, turning the system's marker for "unlimited" into the largest
 * uint64_t so that callers can compare results as plain numbers.
 */
#include "os/files/OpenFileLimit.h"

#include <sys/resource.h>

#include <limits>

namespace {

uint64_t limitValue(rlim_t value)
{
    return value == RLIM_INFINITY ? std::numeric_limits<uint64_t>::max() : uint64_t(value);
}

} // namespace

uint64_t openFileLimit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 1024;
    return limitValue(files.rlim_cur);
}

uint64_t raiseOpenFileLimit()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 1024;
    if (files.rlim_cur != files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max;
        // The kernel refuses more than its nr_open even to a hard limit of infinity.
        if (setrlimit(RLIMIT_NOFILE, &raised) != 0)
            return limitValue(files.rlim_cur);
    }
    // Read again, so the result is what the kernel now applies.
    return openFileLimit();
}

/*
 * Gives each thread, on its first call, the next number from 1.
 */
#include "archive/ThreadKey.h"

#include <atomic>

namespace Archive {

ThreadKey currentThreadKey()
{
    static std::atomic<ThreadKey> lastKey{0};
    thread_local const ThreadKey key = ++lastKey;
    return key;
}

} // namespace Archive

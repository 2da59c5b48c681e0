#pragma once
// A number that names the calling thread for the life of the process: distinct threads never
// share one, not even after one has ended (unlike pthread_t or std::thread::id). Open
// transactions and pending edits are keyed by it.

#include <cstdint>

namespace Archive {

using ThreadKey = uint64_t;

ThreadKey currentThreadKey();

} // namespace Archive

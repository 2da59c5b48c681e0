#pragma once
// Waiting for several sockets at once, with poll(): descriptors of any value are accepted.
//
// A readable wait (mode 0) can be ended by Socket::close from another thread: each socket waited
// on for reading gets a wake pipe in a process-wide table, which close() writes to. A wake-up
// is not a ready socket. Only one readable wait per socket may be in progress at a time.

#include <atomic>
#include <cstdint>
#include <vector>

namespace SocketWaitMode {
constexpr int Readable = 0;
constexpr int Writable = 1;
constexpr int Exception = 2; // out-of-band data
} // namespace SocketWaitMode

// Time-out that waits without limit.
constexpr int SocketWaitForever = 2147483647;

// Waits up to timeoutMs for the descriptors in the list. Returns the number of ready sockets
// (the list is compacted in place to them, keeping their order), 0 on time-out (empty list) or -1
// on error (empty list). A list holding -1 returns -1 at once and is left as it is. An empty list
// still sleeps for the time-out.
int waitForSockets(int mode, std::vector<int> &descriptors, int timeoutMs);
int waitReadableSockets(std::vector<int> &descriptors, int timeoutMs);
int waitWritableSockets(std::vector<int> &descriptors, int timeoutMs);
int waitExceptionSockets(std::vector<int> &descriptors, int timeoutMs);

// The wait of one socket whose descriptor lives in holder (SocketData): as waitForSockets on it
// alone, but a socket closed through closeSocketDescriptor at any moment, even before its wait is
// registered, ends or refuses the wait (-1) instead of leaving it blocked.
int waitForSocket(int mode, const std::atomic<int> &holder, int timeoutMs);
// Sets holder to -1, closes the descriptor it held and ends a readable wait on it. True when
// there was nothing to close or close() succeeded.
bool closeSocketDescriptor(std::atomic<int> &holder);

#pragma once
// The kinds of replication message, the 32-bit number behind the database UUID of every
// message. The numbers are the wire format.

#include <cstdint>

namespace Comm {

enum MessageKind : uint32_t {
    CommitMessage = 0,
    IdAllocatedMessage = 1,
    IdReleasedMessage = 2,
    StateRequest = 3,
    StateReply = 4,
    ObjectExchange = 5,
    ObjectExchangeReply = 6,
    SyncComplete = 7,
    SyncCompleteReply = 8,
    LastMessageKind = SyncCompleteReply,
};

} // namespace Comm

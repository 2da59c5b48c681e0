#pragma once
// One synchronisation request waiting for its reply. The receiver copies the first reply in,
// positioned after the request id, and sets the event; later copies of the same reply (a
// duplicating link) are dropped, so the waiting step reads a message nobody changes under it.
// Shared between the controller's table of waiting requests and the waiting step, so that a
// reply or a wake-up after the step gave up does no harm.

#include "comm/ReceivedMessage.h"

#include "os/threads/Event.h"

namespace Comm {

struct PendingReply
{
    Event event;
    ReceivedMessage reply;
    // Set under the controller's pending lock when the reply was copied in.
    bool answered = false;
};

} // namespace Comm

#pragma once
// What a message conduit hands each complete received message to: the replication receiver, or
// a test's recorder.

#include <QVariant>

namespace Comm {

class ReceivedMessage;

class MessageReceiver
{
public:
    virtual ~MessageReceiver() = default;

    // Called once per complete message, on the conduit's receiving thread, with the message
    // positioned at its first byte. peer names the connection the message came in on; it is
    // what the replicated database must have been enabled for.
    virtual void receiveMessage(ReceivedMessage &message, const QVariant &peer) = 0;
};

} // namespace Comm

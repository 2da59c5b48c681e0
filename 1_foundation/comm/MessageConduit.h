#pragma once
// The transport of replication messages to and from one connected peer. The processor
// communication implements it over its packet connection; tests use an in-process pair and a
// loopback TCP connection.
//
// send may be called from any thread. Received messages go to the attached receiver on the
// conduit's receiving thread; messages that arrive while none is attached are dropped.

#include "comm/ReceivedMessage.h"

#include <QByteArray>
#include <QVariant>

#include <mutex>

namespace Comm {

class MessageReceiver;
class MessageWriter;

class MessageConduit
{
public:
    virtual ~MessageConduit();

    // Sends the writer's finished message to the connected peer (the peer argument names it for
    // transports with several). Returns false without sending anything when the message's stream
    // reports an error, and false when the message could not be sent whole.
    virtual bool send(const QVariant &peer, MessageWriter &message) = 0;

    // Attaches (or, with null, detaches) the receiver. When this returns, no delivery to the
    // previous receiver is running any more. Not to be called from the receiving thread.
    void setReceiver(MessageReceiver *receiver);
    bool hasReceiver() const;

protected:
    // Hands one complete message, which came in from the peer of that name, to the receiver;
    // drops it when none is attached. Called on the receiving thread.
    void deliver(const QByteArray &message, const QVariant &peer);

private:
    // Guards the receiver and the message below; lock order: before the receiver's own locks.
    mutable std::mutex m_receiverMutex;
    MessageReceiver *m_receiver = nullptr;
    // Every delivery loads its message into this one object (built on the conduit's owning thread,
    // used under the receiver lock): a buffer and a stream per message cost more than reading it.
    ReceivedMessage m_received;
};

} // namespace Comm

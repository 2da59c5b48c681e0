#pragma once
// The unit's conduit of replication messages: each outgoing message goes to the connected peer
// as one CommMessagePacket per block of its buffer (one message id, the message's total length),
// and the pieces that come from the peer are joined again by a Comm::MessageReassembler and
// handed on whole, with an invalid QVariant as their peer (the peer the replicated databases are
// enabled for).
//
// Unlike the interface's general rule that a message is "sent whole" or send fails: with no
// connected peer, or a system-only peer, send drops the message and returns true, since the
// replication has nobody to keep in step then.
//
// The reassembler bounds what a peer can make the unit hold: announced totals (64 MiB at most),
// pending messages (the longest idle of 32 gives way), and a piece whose total disagrees with
// its message's, or that runs past the total, drops that message. Pending messages are forgotten
// when the peer changes.
//
// Owned by ProcessorComms. send may be called from any thread. receive and forgetPending run on
// the main thread inside packet handling, and so does delivery: attach the receiver (setReceiver,
// Comm::attachMessageConduit) on the main thread outside packet handling, since delivery holds
// the receiver lock.

#include "processor_comms/ProcessorCommsDelegate.h"

#include "comm/MessageConduit.h"
#include "comm/MessageReassembler.h"

class ProcessorComms;

class CommMessageConduit : public Comm::MessageConduit, public CommMessageReceiver
{
public:
    // Each wait for the connection to take more of a message may last this long.
    static constexpr int PieceTimeoutMs = 10000;
    // Pieces are written in batches of about this many bytes.
    static constexpr int BatchBytes = 64 * 1024;

    explicit CommMessageConduit(ProcessorComms &comms);
    ~CommMessageConduit() override;

    // True when every piece was sent (or the message dropped, see above); false when the message
    // is not valid or a piece could not be sent ("Failed to send comm message", priority 135),
    // which leaves the peer with an incomplete message.
    bool send(const QVariant &peer, Comm::MessageWriter &message) override;

    // One piece from the connected peer; dropped while no receiver is attached.
    void receive(const QUuid &messageId, uint32_t totalLength, const QByteArray &piece) override;
    void forgetPending();
    int pendingCount() const { return m_reassembler.pendingCount(); }

private:
    ProcessorComms &m_comms;
    Comm::MessageReassembler m_reassembler;
};

#pragma once
// Joins the pieces of replication messages that a peer sends as message packets, one
// transaction per message id, into whole messages.
//
// A peer chooses the lengths it announces, so nothing is reserved on its word: a message may
// announce at most maxMessageBytes (at most 1 GiB; larger ones are refused at their first piece), the bytes of
// a transaction grow only as pieces arrive, and at most maxPendingMessages transactions wait at
// once (the one idle longest gives way to a new one). A piece that announces another total than
// its transaction, or that runs past the total, ends the transaction: the message is dropped.
//
// Used on one thread, the one on which the conduit receives.

#include <QByteArray>
#include <QUuid>

#include <cstdint>
#include <map>

namespace Comm {

class MessageReassembler
{
public:
    static constexpr uint32_t DefaultMaxMessageBytes = 64u << 20;
    static constexpr int DefaultMaxPendingMessages = 32;

    enum class Result {
        Incomplete, // the piece was kept; more are needed
        Complete, // the piece completed its message
        Rejected, // the piece (and its transaction, if any) was dropped
    };

    explicit MessageReassembler(uint32_t maxMessageBytes = DefaultMaxMessageBytes,
                                int maxPendingMessages = DefaultMaxPendingMessages);

    // Adds one piece. On Complete the whole message is moved into message and the transaction is
    // forgotten.
    Result addPiece(const QUuid &messageId, uint32_t totalLength, const QByteArray &piece, QByteArray &message);
    // Forgets every incomplete message (the peer went away).
    void clear();
    int pendingCount() const { return int(m_pending.size()); }
    uint32_t maxMessageBytes() const { return m_maxMessageBytes; }

private:
    struct Transaction
    {
        uint32_t totalLength = 0;
        QByteArray bytes;
        uint64_t lastUse = 0;
    };

    void dropIdlest();

    uint32_t m_maxMessageBytes;
    int m_maxPendingMessages;
    uint64_t m_useCounter = 0;
    std::map<QUuid, Transaction> m_pending;
};

} // namespace Comm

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
// A peer that opens message after message makes one drop each: the drops of a burst (drops with
// no quiet spell of DropQuietMs between them) are logged at the first, with their count every
// DropReportIntervalMs while the burst lasts, and once more with the whole count at the first
// piece after the quiet spell or when the reassembler is cleared or destroyed.
//
// Used on one thread, the one on which the conduit receives.

#include "os/threads/WaitClock.h"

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

    static constexpr uint64_t DropQuietMs = 2000;
    static constexpr uint64_t DropReportIntervalMs = 10000;

    // The clock times the bursts of drops.
    explicit MessageReassembler(uint32_t maxMessageBytes = DefaultMaxMessageBytes,
                                int maxPendingMessages = DefaultMaxPendingMessages,
                                WaitClock &clock = systemWaitClock());
    ~MessageReassembler();
    MessageReassembler(const MessageReassembler &) = delete;
    MessageReassembler &operator=(const MessageReassembler &) = delete;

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

    struct DropBurst
    {
        uint64_t count = 0;
        uint64_t lastMs = 0;
        uint64_t loggedMs = 0;
    };

    void dropIdlest();
    // Logs the count of a burst of more than one drop and starts a new one.
    void endDropBurst();

    uint32_t m_maxMessageBytes;
    int m_maxPendingMessages;
    WaitClock *m_clock;
    uint64_t m_useCounter = 0;
    std::map<QUuid, Transaction> m_pending;
    DropBurst m_drops;
};

} // namespace Comm

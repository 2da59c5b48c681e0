/*
 * Joins the pieces of each message, kept in m_pending by message id, until the announced total is
 * reached. When too many messages are unfinished, the one that has gone longest without a new
 * piece gives way to a new one. Such drops are counted as a burst, so that a flood of them gives
 * few log lines. No lock is taken here, so calls must not overlap.
 */
#include "comm/MessageReassembler.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Comm {

namespace {

// Room reserved for a new transaction before its bytes arrive: enough for most messages, small
// enough that announced lengths cost nothing.
constexpr int InitialReserveBytes = 16 * 1024;
// A whole message must fit one byte array.
constexpr uint32_t LargestMessageBytes = 1u << 30;

} // namespace

// The limit is capped at 1 GiB so that lengths fit an int. At least one pending message is
// allowed, even if 0 is passed.
MessageReassembler::MessageReassembler(uint32_t maxMessageBytes, int maxPendingMessages, WaitClock &clock)
    : m_maxMessageBytes(std::min(maxMessageBytes, LargestMessageBytes)),
      m_maxPendingMessages(std::max(1, maxPendingMessages)),
      m_clock(&clock)
{ }

MessageReassembler::~MessageReassembler()
{
    endDropBurst();
}

MessageReassembler::Result MessageReassembler::addPiece(const QUuid &messageId, uint32_t totalLength,
                                                        const QByteArray &piece, QByteArray &message)
{
    // Checked on each piece, so the summary of a past burst is logged even if no further drop
    // follows.
    if (m_drops.count > 0 && m_clock->nowMs() - m_drops.lastMs >= DropQuietMs)
        endDropBurst();
    auto found = m_pending.find(messageId);
    if (found == m_pending.end()) {
        if (totalLength > m_maxMessageBytes) {
            logMessage(LogPriorities::Critical, "Comm message of %u bytes exceeds the limit of %u bytes", totalLength,
                       m_maxMessageBytes);
            return Result::Rejected;
        }
        // A message in one piece never enters m_pending and so pushes nothing out; an empty piece
        // with total 0 is complete here too.
        if (uint64_t(piece.size()) == totalLength) {
            message = piece;
            return Result::Complete;
        }
        if (uint64_t(piece.size()) > totalLength) {
            logMessage(LogPriorities::Critical, "Comm message piece longer than its message");
            return Result::Rejected;
        }
        // Dropping before the insert keeps the new message from being picked itself.
        if (int(m_pending.size()) >= m_maxPendingMessages)
            dropIdlest();
        found = m_pending.emplace(messageId, Transaction()).first;
        found->second.totalLength = totalLength;
        found->second.bytes.reserve(int(std::min<uint32_t>(totalLength, InitialReserveBytes)));
    } else if (found->second.totalLength != totalLength) {
        logMessage(LogPriorities::Critical, "Total length changed in comm transaction");
        m_pending.erase(found);
        return Result::Rejected;
    }

    Transaction &transaction = found->second;
    // Summed in 64 bits. With 8 of 10 bytes held, a piece of 3 makes 11 and discards the whole
    // message.
    if (uint64_t(transaction.bytes.size()) + uint64_t(piece.size()) > transaction.totalLength) {
        logMessage(LogPriorities::Critical, "Comm message piece longer than its message");
        m_pending.erase(found);
        return Result::Rejected;
    }
    transaction.bytes.append(piece);
    transaction.lastUse = ++m_useCounter;
    if (uint64_t(transaction.bytes.size()) < transaction.totalLength)
        return Result::Incomplete;
    // Moved out before the erase, which destroys the transaction.
    message = std::move(transaction.bytes);
    m_pending.erase(found);
    return Result::Complete;
}

void MessageReassembler::clear()
{
    m_pending.clear();
    endDropBurst();
}

void MessageReassembler::dropIdlest()
{
    auto idlest = std::min_element(m_pending.begin(), m_pending.end(),
                                   [](const auto &a, const auto &b) { return a.second.lastUse < b.second.lastUse; });
    if (idlest == m_pending.end())
        return;
    m_pending.erase(idlest);
    const uint64_t nowMs = m_clock->nowMs();
    if (m_drops.count > 0 && nowMs - m_drops.lastMs >= DropQuietMs)
        endDropBurst();
    // The first drop is logged at once, later ones at most once per DropReportIntervalMs; the
    // increment comes first, so the logged total includes this drop.
    if (m_drops.count++ == 0) {
        m_drops.loggedMs = nowMs;
        logMessage(LogPriorities::Warning, "Dropped an incomplete comm message: too many messages pending");
    } else if (nowMs - m_drops.loggedMs >= DropReportIntervalMs) {
        m_drops.loggedMs = nowMs;
        logMessage(LogPriorities::Warning, "Dropped %llu incomplete comm messages so far: too many messages pending",
                   static_cast<unsigned long long>(m_drops.count));
    }
    m_drops.lastMs = nowMs;
}

void MessageReassembler::endDropBurst()
{
    // A single drop was already reported when it happened, so only two or more need a closing
    // total.
    if (m_drops.count > 1)
        logMessage(LogPriorities::Warning, "Dropped %llu incomplete comm messages in all: too many messages pending",
                   static_cast<unsigned long long>(m_drops.count));
    m_drops = DropBurst();
}

} // namespace Comm

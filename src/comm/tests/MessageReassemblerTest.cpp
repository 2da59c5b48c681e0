/*
 * Feeds pieces to a MessageReassembler and checks each result, the joined bytes and the number of
 * messages still waiting. The totals and pieces are a few bytes long, so that one piece more or
 * less decides between Incomplete, Complete and Rejected. Each test builds its own reassembler,
 * since the outcome of a piece depends on those before it.
 */
#include "comm/MessageReassembler.h"

#include <gtest/gtest.h>

namespace {

using Result = Comm::MessageReassembler::Result;

const QUuid First("{11111111-1111-1111-1111-111111111111}");
const QUuid Second("{22222222-2222-2222-2222-222222222222}");

TEST(MessageReassemblerTest, PiecesOfInterleavedMessagesJoinEachWhenComplete)
{
    Comm::MessageReassembler reassembler;
    QByteArray message;
    EXPECT_EQ(reassembler.addPiece(First, 6, "ab", message), Result::Incomplete);
    EXPECT_EQ(reassembler.addPiece(Second, 4, "12", message), Result::Incomplete);
    EXPECT_EQ(reassembler.addPiece(First, 6, "cd", message), Result::Incomplete);
    EXPECT_EQ(reassembler.pendingCount(), 2);
    // Second completes at 2 + 2 = 4 bytes although First began earlier and still waits with 4 of
    // its 6.
    EXPECT_EQ(reassembler.addPiece(Second, 4, "34", message), Result::Complete);
    EXPECT_EQ(message, QByteArray("1234"));
    EXPECT_EQ(reassembler.addPiece(First, 6, "ef", message), Result::Complete);
    EXPECT_EQ(message, QByteArray("abcdef"));
    EXPECT_EQ(reassembler.pendingCount(), 0);
}

TEST(MessageReassemblerTest, AOnePieceMessageLeavesNoTransaction)
{
    Comm::MessageReassembler reassembler;
    QByteArray message;
    EXPECT_EQ(reassembler.addPiece(First, 3, "abc", message), Result::Complete);
    EXPECT_EQ(message, QByteArray("abc"));
    EXPECT_EQ(reassembler.pendingCount(), 0);
}

TEST(MessageReassemblerTest, PeersCannotPickTheAllocationOrCorruptAMessage)
{
    struct Case
    {
        const char *name;
        uint32_t firstTotal;
        QByteArray firstPiece;
        uint32_t secondTotal;
        QByteArray secondPiece;
        Result firstResult;
        Result secondResult;
    };
    // Both pieces of a case carry the same id. In the last case 2 bytes overrun a total of 1 and
    // are refused, yet the following "c" completes a message by itself, which shows that the
    // refusal left nothing behind.
    const Case cases[] = {
        // A total beyond the limit is refused at its first piece; no transaction is made.
        {"4 GiB announced", 0xFFFFFFFF, "ab", 0xFFFFFFFF, "cd", Result::Rejected, Result::Rejected},
        {"one past the limit", 1025, "ab", 1025, "cd", Result::Rejected, Result::Rejected},
        {"at the limit", 1024, "ab", 1024, "cd", Result::Incomplete, Result::Incomplete},
        // A piece announcing another total ends the transaction.
        {"total changed", 10, "ab", 12, "cd", Result::Incomplete, Result::Rejected},
        // Pieces that run past the total end it too.
        {"overshoot", 3, "ab", 3, "cd", Result::Incomplete, Result::Rejected},
        {"first piece too long", 1, "ab", 1, "c", Result::Rejected, Result::Complete},
    };
    for (const Case &c : cases) {
        // A new reassembler for each case, because "at the limit" ends with 4 of 1024 bytes
        // waiting under First, and the next case would meet that transaction with another total.
        Comm::MessageReassembler reassembler(1024);
        QByteArray message;
        EXPECT_EQ(reassembler.addPiece(First, c.firstTotal, c.firstPiece, message), c.firstResult) << c.name;
        EXPECT_EQ(reassembler.addPiece(First, c.secondTotal, c.secondPiece, message), c.secondResult) << c.name;
        // A refusal must drop the bytes kept earlier too: in "overshoot" the 2 bytes of the first
        // piece go when the second makes 4 of 3.
        if (c.secondResult == Result::Rejected) {
            EXPECT_EQ(reassembler.pendingCount(), 0) << c.name;
        }
    }
}

TEST(MessageReassemblerTest, TheIdlestTransactionGivesWayWhenTooManyWait)
{
    Comm::MessageReassembler reassembler(1024, 2);
    QByteArray message;
    const QUuid third("{33333333-3333-3333-3333-333333333333}");
    EXPECT_EQ(reassembler.addPiece(First, 4, "a", message), Result::Incomplete);
    EXPECT_EQ(reassembler.addPiece(Second, 4, "b", message), Result::Incomplete);
    EXPECT_EQ(reassembler.addPiece(First, 4, "a", message), Result::Incomplete); // First is fresher now
    // Two transactions already wait, which is the limit, so the third id pushes out Second, now
    // the one idle longest.
    EXPECT_EQ(reassembler.addPiece(third, 4, "c", message), Result::Incomplete);
    EXPECT_EQ(reassembler.pendingCount(), 2);
    // Second was dropped: its next piece starts a new transaction that is short of its total.
    EXPECT_EQ(reassembler.addPiece(First, 4, "aa", message), Result::Complete);
    // 1 + 1 + 2 bytes: First kept both earlier pieces while Second was dropped.
    EXPECT_EQ(message, QByteArray("aaaa"));
    // Had the "b" survived, these 3 bytes would have completed the total of 4.
    EXPECT_EQ(reassembler.addPiece(Second, 4, "bbb", message), Result::Incomplete);
}

TEST(MessageReassemblerTest, ClearForgetsIncompleteMessages)
{
    Comm::MessageReassembler reassembler;
    QByteArray message;
    reassembler.addPiece(First, 4, "ab", message);
    reassembler.clear();
    EXPECT_EQ(reassembler.pendingCount(), 0);
    // "ab" and "cd" together would reach the total of 4, so Incomplete proves that the first piece
    // is gone.
    EXPECT_EQ(reassembler.addPiece(First, 4, "cd", message), Result::Incomplete);
}

} // namespace

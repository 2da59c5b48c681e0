#include "comm/MessageReassembler.h"

#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        Comm::MessageReassembler reassembler(1024);
        QByteArray message;
        EXPECT_EQ(reassembler.addPiece(First, c.firstTotal, c.firstPiece, message), c.firstResult) << c.name;
        EXPECT_EQ(reassembler.addPiece(First, c.secondTotal, c.secondPiece, message), c.secondResult) << c.name;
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
    EXPECT_EQ(reassembler.addPiece(third, 4, "c", message), Result::Incomplete);
    EXPECT_EQ(reassembler.pendingCount(), 2);
    // Second was dropped: its next piece starts a new transaction that is short of its total.
    EXPECT_EQ(reassembler.addPiece(First, 4, "aa", message), Result::Complete);
    EXPECT_EQ(message, QByteArray("aaaa"));
    EXPECT_EQ(reassembler.addPiece(Second, 4, "bbb", message), Result::Incomplete);
}

// A peer that opens 2,000 messages and completes none makes 1,968 drops: one line when they start,
// one with their count every 10 s while they go on, and one with the whole count once they stop.
TEST(MessageReassemblerTest, AFloodOfDropsIsLoggedOnceWithItsCount)
{
    ManualWaitClock clock;
    testing_support::LogCapture log;
    const auto dropLines = [&] {
        const auto lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
            return line.find("incomplete comm message") != std::string::npos;
        });
    };
    QByteArray message;
    {
        Comm::MessageReassembler reassembler(1024, Comm::MessageReassembler::DefaultMaxPendingMessages, clock);
        const auto open = [&](int count) {
            for (int i = 0; i < count; ++i)
                reassembler.addPiece(QUuid::createUuid(), 4, "a", message);
        };
        open(2000);
        EXPECT_EQ(dropLines(), 1) << log.text();
        EXPECT_TRUE(log.contains("Dropped an incomplete comm message: too many messages pending")) << log.text();

        // Going on for 12 s, a drop a second: one line with the count so far.
        for (int second = 1; second <= 12; ++second) {
            clock.advanceMs(1000);
            open(1);
        }
        EXPECT_EQ(dropLines(), 2) << log.text();
        EXPECT_TRUE(log.contains("Dropped 1978 incomplete comm messages so far")) << log.text();

        // After a quiet spell the next piece closes the burst; a message completes as ever.
        clock.advanceMs(Comm::MessageReassembler::DropQuietMs);
        EXPECT_EQ(reassembler.addPiece(First, 2, "ab", message), Result::Complete);
        EXPECT_TRUE(log.contains("Dropped 1980 incomplete comm messages in all")) << log.text();
        EXPECT_EQ(dropLines(), 3) << log.text();

        // A new burst starts with its own first line; destroying the reassembler ends it.
        open(3);
        EXPECT_EQ(dropLines(), 4) << log.text();
    }
    EXPECT_TRUE(log.contains("Dropped 3 incomplete comm messages in all")) << log.text();
    EXPECT_EQ(dropLines(), 5) << log.text();
}

TEST(MessageReassemblerTest, ClearForgetsIncompleteMessages)
{
    Comm::MessageReassembler reassembler;
    QByteArray message;
    reassembler.addPiece(First, 4, "ab", message);
    reassembler.clear();
    EXPECT_EQ(reassembler.pendingCount(), 0);
    EXPECT_EQ(reassembler.addPiece(First, 4, "cd", message), Result::Incomplete);
}

} // namespace

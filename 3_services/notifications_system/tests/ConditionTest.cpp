/*
 * Checks the notification conditions against a table of their names, traits and numbers. Each row
 * is taken through the trait queries, the conversions to and from text and number, and a write and
 * read of its one-byte form. Two further tests cover input that names no condition: such texts and
 * numbers give an empty optional, while such a byte in a stream throws.
 */
#include "notifications_system/Condition.h"

#include "StreamBytes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A condition in its one-byte stream form.
struct ConditionByte
{
    Condition condition;
};

OutStream &operator<<(OutStream &out, const ConditionByte &value)
{
    writeCondition(out, value.condition);
    return out;
}

// The wrapper gives the condition functions the stream operators' shape, so that the byte helpers
// can be used with them.
InStream &operator>>(InStream &in, ConditionByte &value)
{
    readCondition(in, value.condition);
    return in;
}

struct ConditionRow
{
    Condition condition;
    const char *name;
    bool timeBased;
    bool reversible;
    bool aggregable;
};

// The flags stand in the order time-based, reversible, aggregable. The overtemperature row is the
// only one where they differ: it can be reversed but is neither time-based nor aggregable.
const ConditionRow conditionRows[] = {
    {Condition::ProcessorBoot, "Processor Boot", false, false, false},
    {Condition::ActiveVideoSourceLost, "Video Source Lost", true, true, true},
    {Condition::ActiveTimingSourceLost, "Timing Source Lost", true, true, true},
    {Condition::PanelOffline, "Panel Offline", true, true, true},
    {Condition::DeviceError, "Device Error Event", true, true, true},
    {Condition::OvertempStateIncreased, "Overtemp State Increased", false, true, false},
    {Condition::ProcessorFanFailure, "Processor Fan Failure", true, true, true},
    {Condition::CableRedundantLoopError, "Cable Redundant Loop Error", true, true, true},
    {Condition::RedundantPartnerLoss, "Redundant Partner Lost", true, true, true},
    {Condition::Failover, "Failover", false, false, false},
    {Condition::TestNotification, "Test Notification Event", false, false, false},
};

TEST(ConditionTest, EveryConditionWithItsTraitsNamesAndByte)
{
    // A condition added to the range without a row fails here: values 0 to 10 need 11 rows.
    ASSERT_EQ(std::size(conditionRows), size_t(LastCondition - FirstCondition + 1));
    for (const ConditionRow &row : conditionRows) {
        const int value = int(row.condition);
        SCOPED_TRACE(value);
        EXPECT_EQ(isNotificationConditionTimeBased(row.condition), row.timeBased);
        EXPECT_EQ(isNotificationConditionReversible(row.condition), row.reversible);
        EXPECT_EQ(isNotificationConditionAggregable(row.condition), row.aggregable);
        EXPECT_EQ(notificationConditionString(row.condition), QString(row.name));
        // No translator is installed: the display name is the internal one.
        EXPECT_EQ(notificationConditionDisplayString(row.condition), QString(row.name));
        EXPECT_EQ(notificationConditionFromString(QString(row.name)), row.condition);
        EXPECT_EQ(conditionFromNumber(value), row.condition);

        const QByteArray bytes = streamBytes(ConditionByte{row.condition});
        // The stream form is the condition's number itself, so Failover must give the single byte
        // 9.
        EXPECT_BYTES(bytes, testing_support::bytes({value}));
        ConditionByte read{Condition::ProcessorBoot};
        EXPECT_EQ(readStreamBytes(bytes, read), 0u);
        EXPECT_EQ(read.condition, row.condition);
    }
}

TEST(ConditionTest, NamesThatAreNoConditionNames)
{
    // The lookup is exact: names of clearing events, another letter case, an empty text and
    // surrounding blanks all find nothing.
    for (const char *text : {"Panel Online", "panel offline", "Video Source Found", "Device Error Cleared", "",
                             " Panel Offline", "Panel Offline "})
        EXPECT_EQ(notificationConditionFromString(QString(text)), std::nullopt) << text;
    // The two numbers just outside the valid range of 0 to 10.
    EXPECT_EQ(conditionFromNumber(-1), std::nullopt);
    EXPECT_EQ(conditionFromNumber(11), std::nullopt);
}

TEST(ConditionTest, BytesAboveTenAreRefusedAndLeaveTheCondition)
{
    // From the first value past the range up to the largest a byte can hold.
    for (int value : {11, 12, 127, 255}) {
        SCOPED_TRACE(value);
        // Starts from a value that none of the bytes stands for, so an assignment made before the
        // throw would show.
        ConditionByte read{Condition::Failover};
        EXPECT_THROW(readStreamBytes(testing_support::bytes({value}), read), std::runtime_error);
        EXPECT_EQ(read.condition, Condition::Failover);
    }
}

} // namespace

#include "notifications_system/NotificationPayload.h"

#include "StreamBytes.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing_support::bytes;

TEST(PayloadStreamTest, PartnerLossFieldsByteForByte)
{
    const RedundantPartnerLossEventPayload payload(QStringLiteral("A"), QStringLiteral(""), true);
    const QByteArray expected = bytes({
        0x00, 0x00, 0x00, 0x02, 0x00, 0x41, // partnerSerial "A": byte length, UTF-16
        0x00, 0x00, 0x00, 0x00, // partnerName, empty
        0x00, 0x25, // optional element (37)
        0x01, //   present
        0x01, //   role: backup
    });
    EXPECT_BYTES(streamBytes(payload), expected);

    RedundantPartnerLossEventPayload read(QStringLiteral("x"), QStringLiteral("y"), false);
    readStreamBytes(expected, read);
    EXPECT_EQ(read.partnerSerial, "A");
    EXPECT_EQ(read.partnerName, "");
    EXPECT_EQ(read.partnerIsBackup, std::optional<bool>(true));

    const RedundantPartnerLossEventPayload unknownRole(QStringLiteral("A"), QStringLiteral(""), std::nullopt);
    EXPECT_BYTES(streamBytes(unknownRole),
                 bytes({0x00, 0x00, 0x00, 0x02, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0x00}));
}

TEST(PayloadStreamTest, FanFailureFieldsByteForByte)
{
    const ProcessorFanFailureEventPayload payload({{1, 0}, {0, 1}});
    const QByteArray expected = bytes({
        0x00, 0x06, // vector element (6)
        0x00, 0x00, 0x00, 0x02, //   two fans
        0x01, 0x00, //   fan 1: status error
        0x00, 0x01, //   fan 2: speed error
    });
    EXPECT_BYTES(streamBytes(payload), expected);

    ProcessorFanFailureEventPayload read({{1, 1}, {1, 1}, {1, 1}});
    readStreamBytes(expected, read);
    EXPECT_EQ(read.fans, Hardware::FanHealth({{1, 0}, {0, 1}}));
}

TEST(PayloadStreamTest, ProcessorBootInTheRecordForm)
{
    const NotificationPayload payload = ProcessorBootEventPayload(QStringLiteral("U"), 0x0A000001, 12, 0x10040);
    const QByteArray expected = bytes({
        0x00, 0x27, // variant element (39)
        0x00, 0x00, 0x00, 0x00, //   index 0, processor boot
        0x00, 0x00, 0x00, 0x02, 0x00, 0x55, //   processorName "U"
        0x0A, 0x00, 0x00, 0x01, //   managementAddress 10.0.0.1
        0x0C, //   bootReason, one byte
        0x00, 0x01, 0x00, 0x40, //   initErrors
    });
    EXPECT_BYTES(streamBytes(payload), expected);
}

TEST(PayloadStreamTest, AnIndexWithoutAClassGivesADefaultBootPayload)
{
    NotificationPayload payload = TestNotificationEventPayload(QStringLiteral("a"), QStringLiteral("b"));
    readStreamBytes(bytes({0x00, 0x27, 0x00, 0x00, 0x00, 0x13}), payload);
    ASSERT_EQ(payload.index(), 0u);
    EXPECT_TRUE(payloadBase(payload).isSameEvent(ProcessorBootEventPayload()));
}

TEST(PayloadStreamTest, AWrongElementFailsTheRead)
{
    ProcessorFanFailureEventPayload fans;
    EXPECT_THROW(readStreamBytes(bytes({0x00, 0x07, 0x00, 0x00, 0x00, 0x00}), fans), std::runtime_error);
    NotificationPayload payload;
    EXPECT_THROW(readStreamBytes(bytes({0x00, 0x06, 0x00, 0x00, 0x00, 0x00}), payload), std::runtime_error);
}

// A count of 0xFFFFFFFF from a file or a peer fails as the stream's error before anything is
// sized on its word (the address sanitizer build would report an allocation of gigabytes).
TEST(PayloadStreamTest, ACountLargerThanTheDataFailsWithoutAllocating)
{
    AbstractOvertempStateEventPayload::Temperatures none;
    OvertempStateIncreasedEventPayload overtemp(QStringLiteral("Hot"), none);
    EXPECT_THROW(readStreamBytes(bytes({0xFF, 0xFF, 0xFF, 0xFF, // state, null
                                        0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, // vector of 0xFFFFFFFF readings
                                        0x00, 0x10, 0x00, 0x00, 0x00, 0x00}),
                                 overtemp),
                 std::runtime_error);
    EXPECT_TRUE(overtemp.temperatures.empty());

    ProcessorFanFailureEventPayload fans;
    EXPECT_THROW(readStreamBytes(bytes({0x00, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}), fans), std::runtime_error);
    EXPECT_TRUE(fans.fans.empty());

    // The count is checked against what is left, so a count that fits is read.
    readStreamBytes(bytes({0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01}), fans);
    EXPECT_EQ(fans.fans, Hardware::FanHealth({{1, 1}}));
}

} // namespace

#include "comm/MessagePacket.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testing_support::bytes;

const QUuid MessageId("{01020304-0506-0708-090a-0b0c0d0e0f10}");

TEST(MessagePacketTest, FrameHoldsTheHeaderAndThePayload)
{
    const QByteArray frame = Comm::MessagePacket::frame(MessageId, 300, "xyz", 3);
    EXPECT_BYTES(frame, bytes({0x23, 0x05, 0x25, 0x11, // magic
                               0x00, 0x8D, // type 141
                               0x00, 0x1B, // payload length 27
                               0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // message id
                               0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, //
                               0x00, 0x00, 0x01, 0x2C, // total length 300
                               0x00, 0x00, 0x00, 0x03, // piece length
                               'x',  'y',  'z'})); // piece
}

TEST(MessagePacketTest, PayloadParsesBackAndChecksThePieceLength)
{
    const QByteArray frame = Comm::MessagePacket::frame(MessageId, 300, "xyz", 3);
    const QByteArray payload = frame.mid(Comm::MessagePacket::FrameHeaderBytes);

    Comm::MessagePacket packet;
    ASSERT_TRUE(Comm::MessagePacket::parsePayload(payload, packet));
    EXPECT_EQ(packet.messageId, MessageId);
    EXPECT_EQ(packet.totalLength, 300u);
    EXPECT_BYTES(packet.piece, QByteArray("xyz"));

    EXPECT_FALSE(Comm::MessagePacket::parsePayload(payload.left(23), packet)); // shorter than the header
    EXPECT_FALSE(Comm::MessagePacket::parsePayload(payload.left(26), packet)); // piece cut short
    EXPECT_FALSE(Comm::MessagePacket::parsePayload(payload + "!", packet)); // bytes beyond the piece
}

// Every message gets an id of its own, a random UUID (version 4, RFC 4122 variant) as a peer that
// checks its ids expects.
TEST(MessagePacketTest, NewMessageIdsAreRandomUuidsOfTheirOwn)
{
    std::set<QUuid> ids;
    for (int i = 0; i < 10000; ++i) {
        const QUuid id = Comm::MessagePacket::newMessageId();
        ASSERT_EQ(id.version(), QUuid::Random) << id.toString().toStdString();
        ASSERT_EQ(id.variant(), QUuid::DCE) << id.toString().toStdString();
        ASSERT_TRUE(ids.insert(id).second) << "repeated " << id.toString().toStdString();
    }
}

} // namespace

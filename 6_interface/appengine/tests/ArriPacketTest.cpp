/*
 * Pins the bytes of the camera protocol in both directions. ArriPacket is checked against complete
 * hex dumps, decodeValues() and resultCode() against hand-written payloads, and MessageReader
 * against messages split over several reads. Some payloads are cut short or announce too much,
 * since decoding must stop there and keep what came before.
 */
#include "appengine/camera/ArriPacket.h"

#include <gtest/gtest.h>

using namespace arri;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The header is the payload length in four bytes, high byte first, then the kind, a byte left at
// zero and the command in two bytes.
QByteArray message(uint8_t kind, uint16_t command, const QByteArray &payload)
{
    QByteArray bytes(HeaderSize, '\0');
    const uint32_t length = uint32_t(payload.size());
    bytes[0] = char(length >> 24);
    bytes[1] = char(length >> 16);
    bytes[2] = char(length >> 8);
    bytes[3] = char(length);
    bytes[4] = char(kind);
    bytes[6] = char(command >> 8);
    bytes[7] = char(command);
    return bytes + payload;
}

TEST(ArriPacket, WritesHeaderAndValues)
{
    ArriPacket variables(RequestVariables);
    variables.appendWord(97);
    variables.appendWord(99);
    // Length 8, kind 1, the command, then two tag-4 words: 0x61 is 97 and 0x63 is 99.
    EXPECT_EQ(variables.bytes().toHex(), QByteArray("00000008010000840004006100040063"));
    ArriPacket name(ClientName);
    name.appendText("LX");
    EXPECT_EQ(name.bytes().toHex(),
              QByteArray("0000000801000083000900000002"
                         "4c58"));
    EXPECT_EQ(ArriPacket(Live).bytes().toHex(), QByteArray("0000000001000080"));
}

TEST(ArriPacket, DecodesEveryTag)
{
    // Tags 1 to 10 give the ten values. The unknown tag 0x63 and the cut-short word after it add
    // none.
    const QVariantList values = decodeValues(hex("0001ff"
                                                 "0002ff"
                                                 "00030102"
                                                 "00040304"
                                                 "0005fffffffe"
                                                 "00060000000a"
                                                 "00073fc00000"
                                                 "00084004000000000000"
                                                 "000900000002"
                                                 "6869"
                                                 "000a00000000"
                                                 "0063"
                                                 "000401"));
    ASSERT_EQ(values.size(), 10);
    EXPECT_EQ(values[0], QVariant(-1));
    EXPECT_EQ(values[1], QVariant(255));
    EXPECT_EQ(values[2], QVariant(0x0102));
    EXPECT_EQ(values[3], QVariant(0x0304));
    EXPECT_EQ(values[4], QVariant(0xFFFFFFFEu));
    EXPECT_EQ(values[5], QVariant(10u));
    EXPECT_EQ(values[6].toFloat(), 1.5f);
    EXPECT_EQ(values[7].toDouble(), 2.5);
    EXPECT_EQ(values[8].toByteArray(), QByteArray("hi"));
    EXPECT_EQ(values[9].toByteArray(), QByteArray());
}

TEST(ArriPacket, ValueRunningPastTheEndEndsDecoding)
{
    const struct
    {
        const char *name;
        const char *payload;
        // The number of values decoded before the one that does not fit; those are kept.
        int count;
    } cases[] = {
        {"short word",
         "00040001"
         "0004ff",
         1},
        {"text longer than the payload",
         "0002ff"
         "000900000005"
         "6869",
         1},
        {"huge text length",
         "000affffffff"
         "00",
         0},
        {"lone tag byte", "00", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodeValues(hex(c.payload)).size(), c.count) << c.name;
    }
}

TEST(ArriPacket, ResultCode)
{
    // 256 marks a missing result, so that it cannot be mistaken for 0, which is success.
    EXPECT_EQ(resultCode({}), 256);
    EXPECT_EQ(resultCode(decodeValues(hex("00040008"))), 8);
    // Only the low part of a wider number counts: 0x00010004 gives 4. A text gives 0, the same as
    // success.
    EXPECT_EQ(resultCode(decodeValues(hex("000500010004"))), 4);
    EXPECT_EQ(resultCode(decodeValues(hex("000900000001"
                                          "41"))),
              0);
    EXPECT_EQ(resultCode({QVariant(-1.0)}), 0);
}

TEST(ArriMessageReader, CutsMessagesAcrossReads)
{
    MessageReader reader;
    const QByteArray first = message(Reply, Welcome, hex("000400000004010a"));
    const QByteArray second = message(Event, None,
                                      hex("00040063"
                                          "00073f800000"));
    const QByteArray both = first + second;
    reader.append(both.left(5));
    Message got;
    EXPECT_FALSE(reader.next(&got));
    // After 5 bytes, not even a header, these 16 complete the first message and leave 5 bytes of
    // the second in the reader.
    reader.append(both.mid(5, first.size()));
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got.kind, Reply);
    EXPECT_EQ(got.command, Welcome);
    EXPECT_EQ(got.payload, hex("000400000004010a"));
    EXPECT_FALSE(reader.next(&got));
    reader.append(both.mid(5 + first.size()));
    ASSERT_TRUE(reader.next(&got));
    EXPECT_EQ(got.kind, Event);
    EXPECT_EQ(got.payload.size(), 10);
    EXPECT_FALSE(reader.next(&got));
}

TEST(ArriMessageReader, OversizedPayloadFailsTheReader)
{
    MessageReader reader;
    QByteArray huge = message(Reply, Welcome, QByteArray());
    huge[1] = char(0x01); // 65536 bytes
    huge[3] = char(0x01);
    reader.append(huge);
    Message got;
    // The announced length is 0x00010001, 65537, and is refused from the header alone.
    EXPECT_FALSE(reader.next(&got));
    EXPECT_TRUE(reader.failed());
    // Once failed, the reader ignores even a valid message until clear().
    reader.append(message(Reply, Welcome, QByteArray()));
    EXPECT_FALSE(reader.next(&got));
    reader.clear();
    // A payload of exactly MaxPayload is still accepted.
    reader.append(message(Reply, Welcome, QByteArray(int(MaxPayload), 'x')));
    EXPECT_TRUE(reader.next(&got));
}

} // namespace

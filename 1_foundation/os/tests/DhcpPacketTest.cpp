/*
 * Checks the DHCP message layout, the option reader and writer, the Internet checksum, and the raw
 * IPv4/UDP packets that carry the messages. Messages are built with clientMessage() and
 * addDhcpOption() and compared byte by byte with the wire format. Packets from
 * buildDhcpRawPacket() are then fed to dhcpPayloadFromRawPacket(), intact or with one detail
 * changed; it returns the payload length, or 0 for a packet it refuses. Several cases sit exactly
 * at a size limit and one byte past it.
 */
#include "os/net/DhcpMessage.h"
#include "os/net/DhcpTransport.h"
#include "os/net/InternetChecksum.h"

#include "TestAddresses.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::bytes;

namespace {

QByteArray asBytes(const uint8_t *data, size_t length)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(length));
}

QByteArray options(const DhcpMessage &message, int length)
{
    return asBytes(message.data() + DhcpMessage::OptionsOffset, size_t(length));
}

TEST(DhcpMessageTest, ClientMessageHeader)
{
    const DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Discover, 0x01020304, Mac);
    // Starts from zeros, so the comparison also proves that the header fields not set below are
    // zero.
    QByteArray expected(DhcpMessage::OptionsOffset, '\0');
    expected[0] = 1; // op: request
    expected[1] = 1; // htype: Ethernet
    expected[2] = 6; // hlen
    // xid: the host-order value's bytes as they lie in memory
    const uint32_t xid = 0x01020304;
    std::memcpy(expected.data() + 4, &xid, 4);
    for (int i = 0; i < 6; ++i)
        expected[28 + i] = char(Mac[size_t(i)]); // chaddr
    expected[236] = char(99); // magic cookie
    expected[237] = char(130);
    expected[238] = char(83);
    expected[239] = char(99);
    EXPECT_BYTES(asBytes(message.data(), DhcpMessage::OptionsOffset), expected);
    EXPECT_BYTES(options(message, 13),
                 bytes({53, 1, 1, // message type
                        61, 7, 1, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, // client id
                        255}));
    EXPECT_EQ(message.xid(), 0x01020304u);
    EXPECT_TRUE(message.chaddrIs(Mac));
    EXPECT_TRUE(message.hasMagicCookie());
}

TEST(DhcpMessageTest, OptionsAreAppendedBeforeTheEndMarkerUntilTheAreaIsFull)
{
    DhcpMessage message;
    // Only the first byte is 7 and the rest are zero, which is why the 3-byte option reads 7, 0,
    // 0.
    const uint8_t data[255] = {7};
    addDhcpOption(message, 12, 3, data); // the empty area takes it first
    EXPECT_BYTES(options(message, 6), bytes({12, 3, 7, 0, 0, 255}));
    // Code 254, since 255 is the end marker itself. Each option adds two bytes for code and
    // length, and its first byte overwrites the old end marker.
    addDhcpOption(message, 255 - 1, 255, data); // 5 + 257 + 1 = 263 of 340
    addDhcpOption(message, 40, 75, data); // 263 - 1 + 77 + 1 = 340: fits exactly
    // The last byte of the 340-byte area: the end marker still has its place when the area is
    // full.
    EXPECT_EQ(message.data()[DhcpMessage::OptionsOffset + 339], 255);
    uint8_t length = 0;
    EXPECT_NE(message.findOption(40, DhcpMessage::OptionsSize, &length), nullptr);
    EXPECT_EQ(length, 75);
    // Even an option without data needs two bytes for its code and length. The refusal must leave
    // the end marker where it is.
    addDhcpOption(message, 41, 0, data); // no room left: silently left out
    EXPECT_EQ(message.findOption(41, DhcpMessage::OptionsSize, &length), nullptr);
    EXPECT_EQ(message.data()[DhcpMessage::OptionsOffset + 339], 255);
}

TEST(DhcpMessageTest, FindOptionStaysInsideTheReceivedArea)
{
    DhcpMessage message;
    // Two padding bytes, message type 5, a lease time of 0x0E10 = 3600, and a subnet mask that
    // claims 4 bytes where only 3 follow.
    const QByteArray area = bytes({0, 0, 53, 1, 5, 51, 4, 0, 0, 0x0E, 0x10, 1, 4, 255, 255, 255});
    std::memcpy(message.data() + DhcpMessage::OptionsOffset, area.constData(), size_t(area.size()));
    uint32_t value = 0;
    EXPECT_TRUE(message.addressOption(51, size_t(area.size()), &value));
    EXPECT_EQ(value, 3600u);
    // The subnet mask runs past the 16 bytes received.
    EXPECT_FALSE(message.addressOption(1, size_t(area.size()), &value));
    // A walk limited to 8 bytes stops inside the lease time option.
    EXPECT_FALSE(message.addressOption(51, 8, &value));
    uint8_t length = 0;
    // Option 53 occupies bytes 2 to 4, so a limit of 5 just includes its value and a limit of 4
    // cuts it off.
    EXPECT_NE(message.findOption(53, 5, &length), nullptr);
    EXPECT_EQ(message.findOption(53, 4, &length), nullptr);
    // A 1-byte option is not an address.
    EXPECT_FALSE(message.addressOption(53, size_t(area.size()), &value));
}

TEST(InternetChecksumTest, KnownSums)
{
    // The example of RFC 1071, 4.1: the sum of these words is 0xDDF2, so the checksum is 0x220D.
    const QByteArray data = bytes({0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7});
    // The words add up to 0x2DDF0. Folding the carry back in gives 0xDDF0 + 2 = 0xDDF2, and the
    // result is its complement.
    InternetChecksum sum;
    sum.add(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    EXPECT_EQ(sum.result(), 0x220D);
    InternetChecksum odd;
    const uint8_t one = 0x12;
    odd.add(&one, 1); // padded to 0x1200
    EXPECT_EQ(odd.result(), 0xEDFF);
}

// Has the op code of a reply, as a server would send it, for the tests of the receiving side.
DhcpMessage offerLikeMessage()
{
    DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Offer, 77, Mac);
    message.data()[0] = 2;
    return message;
}

TEST(DhcpRawPacketTest, HeadersOfASentPacket)
{
    const DhcpMessage message = DhcpMessage::clientMessage(DhcpMessageType::Discover, 77, Mac);
    const auto packet = buildDhcpRawPacket(message, 0, 68, 0xFFFFFFFF, 67);
    const QByteArray headers = asBytes(packet.data(), 28);
    QByteArray expected = bytes({0x45, 0x00, // version 4, 5 words; type of service
                                 0x01, 0x48, // total length 328
                                 0x00, 0x00, 0x00, 0x00, // identification, flags, fragment offset
                                 0x40, 0x11, // time to live 64, protocol UDP
                                 0x79, 0xA6, // header checksum
                                 0,    0,    0,    0, // source 0.0.0.0
                                 255,  255,  255,  255, // destination 255.255.255.255
                                 0x00, 0x44, 0x00, 0x43, // ports 68 -> 67
                                 0x01, 0x34}); // UDP length 308
    // Stops at byte 26: the two bytes after it hold the UDP checksum, which is tested through the
    // receive path below.
    EXPECT_BYTES(headers.left(26), expected);
    // Only the first 300 bytes of the message are sent, which makes 328 with the headers.
    EXPECT_BYTES(asBytes(packet.data() + 28, 300), asBytes(message.data(), 300));

    // What was built is what the receive path accepts (after turning the ports round).
    auto reply = buildDhcpRawPacket(offerLikeMessage(), 0x0A000001, 67, 0x0A000032, 68);
    DhcpMessage received;
    EXPECT_EQ(dhcpPayloadFromRawPacket(reply.data(), reply.size(), received), 300);
    EXPECT_BYTES(asBytes(received.data(), 300), asBytes(offerLikeMessage().data(), 300));
}

void setChecksum(uint8_t *field, uint16_t value)
{
    // High byte first, the network order. The tests use this for length and port fields as well.
    field[0] = uint8_t(value >> 8);
    field[1] = uint8_t(value);
}

// Recomputes the IPv4 header checksum after a test changed a header field.
void fixIpChecksum(uint8_t *packet)
{
    // The checksum field lies inside the 20 bytes summed, so it must be zero while the sum is
    // taken.
    setChecksum(packet + 10, 0);
    InternetChecksum sum;
    sum.add(packet, 20);
    setChecksum(packet + 10, sum.result());
}

TEST(DhcpRawPacketTest, ReceivedPacketsAreChecked)
{
    // Cases that change other IP header fields repair the header checksum afterwards, so that a
    // stale checksum is not what gets the packet refused.
    struct Case
    {
        const char *what;
        // May edit the packet or lower the length passed as received; the lengths written in the
        // headers then stay as they were.
        void (*change)(std::array<uint8_t, DhcpRawPacketSize> &packet, size_t &length);
        ssize_t expected;
    } cases[] = {
        {"as sent", [](auto &, size_t &) {}, 300},
        {"no UDP checksum", [](auto &p, size_t &) { setChecksum(&p[26], 0); }, 300},
        {"bad UDP checksum", [](auto &p, size_t &) { p[27] ^= 1; }, 0},
        {"payload changed", [](auto &p, size_t &) { p[100] ^= 0x40; }, 0},
        {"bad header checksum", [](auto &p, size_t &) { p[11] ^= 1; }, 0},
        {"IP options", [](auto &p, size_t &) { p[0] = 0x46, fixIpChecksum(p.data()); }, 0},
        {"not UDP", [](auto &p, size_t &) { p[9] = 6, fixIpChecksum(p.data()); }, 0},
        {"other port", [](auto &p, size_t &) { p[23] = 69; }, 0},
        {"UDP length disagrees", [](auto &p, size_t &) { p[25] = 0x33; }, 0},
        {"total length beyond the read", [](auto &, size_t &length) { length = 327; }, 0},
        {"shorter than the headers", [](auto &, size_t &length) { length = 27; }, 0},
        {"total length shorter than the headers",
         [](auto &p, size_t &) {
             // A total length of 20 leaves no room for the UDP header. A zero UDP checksum means
             // none was computed, so it cannot be the cause of the refusal.
             setChecksum(&p[2], 20), setChecksum(&p[24], 0);
             fixIpChecksum(p.data());
         },
         0},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so one change does not carry over into the next.
        auto packet = buildDhcpRawPacket(offerLikeMessage(), 0x0A000001, 67, 0x0A000032, 68);
        size_t length = packet.size();
        c.change(packet, length);
        DhcpMessage message;
        EXPECT_EQ(dhcpPayloadFromRawPacket(packet.data(), length, message), c.expected) << c.what;
    }
}

TEST(DhcpRawPacketTest, LongestAcceptedPacketFillsTheMessage)
{
    // 608 bytes of IP: 580 bytes of payload, the whole message buffer.
    uint8_t packet[DhcpRawReceiveSize + 1] = {};
    packet[0] = 0x45;
    setChecksum(packet + 2, DhcpRawReceiveSize);
    packet[9] = 17;
    setChecksum(packet + 22, 68);
    setChecksum(packet + 24, DhcpRawReceiveSize - 20);
    fixIpChecksum(packet);
    for (size_t i = 28; i < DhcpRawReceiveSize; ++i)
        packet[i] = uint8_t(i);
    DhcpMessage message;
    EXPECT_EQ(dhcpPayloadFromRawPacket(packet, DhcpRawReceiveSize, message), ssize_t(DhcpMessage::Size));
    // The last message byte, 579, comes from packet byte 28 + 579 = 607, whose low eight bits are
    // 95.
    EXPECT_EQ(message.data()[DhcpMessage::Size - 1], uint8_t(DhcpRawReceiveSize - 1));
    // One byte more is refused.
    setChecksum(packet + 2, DhcpRawReceiveSize + 1);
    // Both lengths grow together and the header checksum is renewed, so the packet is consistent
    // and only its size is wrong.
    setChecksum(packet + 24, DhcpRawReceiveSize + 1 - 20);
    fixIpChecksum(packet);
    EXPECT_EQ(dhcpPayloadFromRawPacket(packet, sizeof packet, message), 0);
}

} // namespace

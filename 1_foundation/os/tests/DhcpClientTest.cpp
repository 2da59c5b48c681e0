/*
 * Drives a DHCP client through its states against a fake backend, without a network or real
 * waiting. Tests feed packets in through receive() and let timers expire through timeout(), then
 * compare the returned state and next timeout with the frames, datagrams and interface operations
 * the backend recorded. Time moves when a test changes backend.nowSeconds. Where a test starts
 * from a lease, bind() usually takes the client there and clears the records, so later checks see
 * only what followed.
 */
#include "FakeNetworkBackend.h"
#include "TestAddresses.h"

#include "os/net/DhcpClient.h"
#include "os/net/DhcpTransport.h"
#include "os/net/Interface.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>

using testing_support::bytes;

// Names in assertion messages.
void PrintTo(DhcpState state, std::ostream *out)
{
    // Indexed by the state's number, so the order must follow DhcpState. The 9 in the check below
    // is the length of this table; a larger value prints as "?".
    static const char *const names[] = {"INIT",      "SELECTING", "REQUESTING", "BOUND",  "RENEWING",
                                        "REBINDING", "RELEASED",  "FAILED",     "INVALID"};
    *out << (uint32_t(state) < 9 ? names[uint32_t(state)] : "?");
}

namespace {

constexpr uint32_t Server = ip(10, 99, 0, 1);
constexpr uint32_t Offered = ip(10, 99, 0, 50);
constexpr uint32_t Router = ip(10, 99, 0, 254);
// Queued as the backend's first random value, which makes the client's transaction id known, so
// that prepared replies can match it.
constexpr int Xid = 0x1234567;

// The defaults describe an offer the client accepts, so a test changes only the field it is about.
// The type must stay the first member, because Reply{DhcpMessageType::Ack} sets it by position.
struct Reply
{
    uint8_t type = DhcpMessageType::Offer;
    uint32_t xid = Xid;
    MacAddress mac = Mac;
    bool serverId = true;
    bool leaseTime = true;
    uint32_t lease = 600;
    bool router = true;
};

DhcpMessage replyMessage(const Reply &reply)
{
    DhcpMessage message = DhcpMessage::clientMessage(reply.type, reply.xid, reply.mac);
    // clientMessage() writes op 1, a request; 2 marks the message as a server's reply.
    message.data()[0] = 2;
    message.writeAddress(DhcpMessage::YiaddrOffset, Offered);
    if (reply.serverId)
        addDhcpAddressOption(message, DhcpOptionCode::ServerIdentifier, Server);
    // The lease time is a 32-bit number stored like an address, in four bytes, so the same helper
    // writes it.
    if (reply.leaseTime)
        addDhcpAddressOption(message, DhcpOptionCode::LeaseTime, reply.lease);
    addDhcpAddressOption(message, DhcpOptionCode::SubnetMask, ip(255, 255, 255, 0));
    if (reply.router)
        addDhcpAddressOption(message, DhcpOptionCode::Router, Router);
    return message;
}

// A reply as the packet socket delivers it: an IPv4/UDP packet.
QByteArray rawReply(const Reply &reply)
{
    // The ports run from server 67 to client 68, the direction the receiving side expects.
    const auto packet = buildDhcpRawPacket(replyMessage(reply), Server, 67, Offered, 68);
    return QByteArray(reinterpret_cast<const char *>(packet.data()), int(packet.size()));
}

// A reply as the bound client's UDP socket delivers it.
QByteArray udpReply(const Reply &reply)
{
    const DhcpMessage message = replyMessage(reply);
    return QByteArray(reinterpret_cast<const char *>(message.data()), int(DhcpMessage::Size));
}

// The DHCP message inside a raw frame the client sent.
DhcpMessage sentMessage(const FakeNetworkBackend::Frame &frame)
{
    // The first 28 bytes are the IPv4 header (20) and the UDP header (8). The frame must be at
    // least that long, since the copy length is unsigned. A 328-byte frame gives 300 bytes of
    // message.
    DhcpMessage message;
    std::memcpy(message.data(), frame.bytes.constData() + 28, size_t(frame.bytes.size()) - 28);
    return message;
}

// A datagram from the UDP socket carries no headers, so its bytes are the message from the start.
DhcpMessage sentMessage(const FakeNetworkBackend::Datagram &datagram)
{
    DhcpMessage message;
    std::memcpy(message.data(), datagram.bytes.constData(), size_t(datagram.bytes.size()));
    return message;
}

QByteArray optionBytes(const DhcpMessage &message, int length)
{
    return QByteArray(reinterpret_cast<const char *>(message.data()) + DhcpMessage::OptionsOffset, length);
}

class DhcpClientTest : public ::testing::Test
{
protected:
    // The first value becomes the xid of the discovery, the second the new id that release() draws
    // after a bind.
    DhcpClientTest() { backend.randomValues = {Xid, 0x7777}; }

    DhcpState timeout()
    {
        // Reset before the call, so that -1 afterwards means the client armed no timer.
        timeoutMs = -1;
        return client.onTimeout(socket, timeoutMs);
    }

    DhcpState receive(const QByteArray &packet)
    {
        // The client reads its packet from the backend rather than taking it as an argument, so it
        // has to be queued before onReceive().
        backend.received.push_back(packet);
        timeoutMs = -1;
        return client.onReceive(socket, timeoutMs);
    }

    // INIT -> SELECTING -> REQUESTING -> BOUND with the given acknowledgement.
    void bind(const Reply &ack)
    {
        // The ASSERT macros need a function returning void. A failure ends only this helper, and
        // the calling test goes on.
        int64_t startTimeout = -1;
        ASSERT_EQ(client.start(socket, startTimeout), DhcpState::INIT);
        ASSERT_EQ(startTimeout, 500);
        ASSERT_EQ(timeout(), DhcpState::SELECTING);
        ASSERT_EQ(receive(rawReply(Reply{})), DhcpState::REQUESTING);
        ASSERT_EQ(receive(rawReply(ack)), DhcpState::BOUND);
        // Drops the frames, operations and opened sockets of the handshake, so that a test's
        // counts start at the bound state.
        backend.clearRecords();
    }

    // The order of these members matters: the interface is built on the backend and the client on
    // the interface, and destruction runs the other way.
    FakeNetworkBackend backend;
    Interface interface {
        0, "eth0", 7, Mac, backend
    };
    DhcpClient client{interface};
    // The client sets this when it opens its protocol socket and puts it back to -1 on closing it.
    int socket = -1;
    int64_t timeoutMs = -1;
};

TEST_F(DhcpClientTest, DiscoverOfferRequestAck)
{
    int64_t startTimeout = -1;
    EXPECT_EQ(client.start(socket, startTimeout), DhcpState::INIT);
    EXPECT_EQ(startTimeout, 500);

    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    EXPECT_EQ(timeoutMs, 1200);
    EXPECT_EQ(client.xid(), uint32_t(Xid));
    ASSERT_NE(socket, -1);
    EXPECT_EQ(backend.opened, (std::vector<std::string>{"raw 0x0800", "raw 0x0800"})); // protocol socket, send
    ASSERT_EQ(backend.frames.size(), 1u);
    EXPECT_EQ(backend.frames[0].ethertype, 0x0800);
    EXPECT_EQ(backend.frames[0].destination, BroadcastMac);
    // 20 bytes of IPv4 header, 8 of UDP header and 300 of DHCP message.
    EXPECT_EQ(backend.frames[0].bytes.size(), 328);
    const DhcpMessage discover = sentMessage(backend.frames[0]);
    EXPECT_EQ(discover.xid(), uint32_t(Xid));
    // The options take 3 + 9 + 4 + 7 bytes and the end marker one, 24 in all; the last 6 of the 30
    // compared are zero padding. The maximum size 0x012C is 300.
    EXPECT_BYTES(optionBytes(discover, 30), bytes({53,  1, 1, // DISCOVER
                                                   61,  7, 1,    0x02, 0x11, 0x22, 0x33, 0x44, 0x55, // client id
                                                   57,  2, 0x01, 0x2C, // max size 300
                                                   55,  5, 1,    3,    7,    28,   42, // requests
                                                   255, 0, 0,    0,    0,    0,    0}));

    EXPECT_EQ(receive(rawReply(Reply{})), DhcpState::REQUESTING);
    EXPECT_EQ(timeoutMs, 1200);
    EXPECT_EQ(client.server(), Server);
    EXPECT_EQ(client.address(), Offered);
    ASSERT_EQ(backend.frames.size(), 2u);
    const DhcpMessage request = sentMessage(backend.frames[1]);
    // Unlike the DISCOVER, the REQUEST names the offered address and the chosen server, and leaves
    // out the maximum size: 3 + 9 + 6 + 6 + 7 bytes, the end marker and one zero.
    EXPECT_BYTES(optionBytes(request, 33), bytes({53, 1, 3, // REQUEST
                                                  61, 7, 1,  0x02, 0x11, 0x22, 0x33, 0x44, 0x55, // client id
                                                  50, 4, 10, 99,   0,    50, // requested
                                                  54, 4, 10, 99,   0,    1, // server id
                                                  55, 5, 1,  3,    7,    28,   42,   255,  0}));
    // The client address field stays zero because the offered address is not yet in use; it goes
    // in option 50 instead.
    EXPECT_EQ(request.readAddress(DhcpMessage::CiaddrOffset), 0u);

    // Kept because binding resets socket to -1, and the check below needs the old descriptor to
    // see that the backend closed it.
    const int protocolSocket = socket;
    EXPECT_EQ(receive(rawReply(Reply{DhcpMessageType::Ack})), DhcpState::BOUND);
    // The next timeout is the renewal, half of the 600 s lease, in milliseconds.
    EXPECT_EQ(timeoutMs, 300000);
    EXPECT_EQ(backend.operations,
              (std::vector<std::string>{"setInterfaceIp eth0 10.99.0.50 255.255.255.0",
                                        "setDefaultRoute add eth0 10.99.0.254"}));
    EXPECT_EQ(socket, -1);
    EXPECT_EQ(backend.openDescriptors.count(protocolSocket), 0u);
    EXPECT_EQ(interface.dhcpServer(), Server);
    EXPECT_EQ(client.gateway(), Router);
    EXPECT_EQ(client.lease(), 600u);
    EXPECT_EQ(client.renewTime(), 300);
    // Seven eighths of the lease: 600 * 7 / 8 = 525.
    EXPECT_EQ(client.rebindTime(), 525);
    EXPECT_EQ(client.leaseStart(), backend.nowSeconds);
}

TEST_F(DhcpClientTest, UnansweredDiscoversFailAndCloseTheSocket)
{
    // A new client is already in INIT, so a timeout sends the first DISCOVER even without start().
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    // With the first wait of 1200 ms these make four DISCOVERs. The fifth timeout sends nothing
    // more and fails.
    for (int64_t expected : {1800, 3000, 4400}) {
        EXPECT_EQ(timeout(), DhcpState::SELECTING);
        EXPECT_EQ(timeoutMs, expected);
    }
    EXPECT_EQ(backend.frames.size(), 4u);
    for (const auto &frame : backend.frames)
        EXPECT_EQ(sentMessage(frame).xid(), uint32_t(Xid)); // the same transaction throughout
    EXPECT_EQ(timeout(), DhcpState::FAILED);
    EXPECT_EQ(timeoutMs, -1);
    EXPECT_EQ(socket, -1);
    EXPECT_TRUE(backend.openDescriptors.empty());
    // FAILED is a final state: a further timeout is answered with INVALID.
    EXPECT_EQ(timeout(), DhcpState::INVALID);
}

TEST_F(DhcpClientTest, UnansweredRequestsFail)
{
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    EXPECT_EQ(receive(rawReply(Reply{})), DhcpState::REQUESTING);
    for (int64_t expected : {1800, 3000, 4400}) {
        // Moving the time shows that the lease start follows the latest REQUEST sent, not the
        // first one.
        backend.nowSeconds += 2;
        EXPECT_EQ(timeout(), DhcpState::REQUESTING);
        EXPECT_EQ(timeoutMs, expected);
        uint32_t server = 0;
        EXPECT_TRUE(sentMessage(backend.frames.back()).addressOption(DhcpOptionCode::ServerIdentifier, 340, &server));
        EXPECT_EQ(server, Server);
        EXPECT_EQ(client.leaseStart(), backend.nowSeconds);
    }
    EXPECT_EQ(timeout(), DhcpState::FAILED);
    EXPECT_TRUE(backend.openDescriptors.empty());
}

TEST_F(DhcpClientTest, RepliesThatAreNotForUsAreIgnored)
{
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    Reply otherXid;
    otherXid.xid = Xid + 1;
    Reply otherMac;
    otherMac.mac = OtherMac;
    Reply noServerId;
    noServerId.serverId = false;
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    QByteArray noType = udpReply(Reply{});
    // Overwrites the first option, the message type, with the end marker, so the walk through the
    // options finds no type at all.
    noType[int(DhcpMessage::OptionsOffset)] = char(DhcpOptionCode::End);
    const auto noTypePacket = buildDhcpRawPacket(
        [&] {
            DhcpMessage m;
            std::memcpy(m.data(), noType.constData(), DhcpMessage::Size);
            return m;
        }(),
        Server, 67, Offered, 68);
    QByteArray corrupted = rawReply(Reply{});
    // Byte 40 lies 12 bytes into the DHCP message, after the 28 header bytes. One flipped bit
    // makes the UDP checksum wrong.
    corrupted[40] = char(corrupted[40] ^ 1);

    // In order: another transaction, another hardware address, an offer without server id, an ACK
    // before a REQUEST was made, no message type, a bad checksum, and a packet shorter than its
    // headers.
    const QByteArray ignored[] = {rawReply(otherXid),
                                  rawReply(otherMac),
                                  rawReply(noServerId),
                                  rawReply(ack),
                                  QByteArray(reinterpret_cast<const char *>(noTypePacket.data()), 328),
                                  corrupted,
                                  QByteArray(20, '\0')};
    for (const QByteArray &packet : ignored) {
        EXPECT_EQ(receive(packet), DhcpState::SELECTING);
        // An ignored packet sets no new timeout, so stray traffic does not put off the next
        // DISCOVER.
        EXPECT_EQ(timeoutMs, -1);
    }
    // A failed read changes nothing either.
    timeoutMs = -1;
    EXPECT_EQ(client.onReceive(socket, timeoutMs), DhcpState::SELECTING);
    EXPECT_EQ(backend.frames.size(), 1u); // the DISCOVER alone
    EXPECT_EQ(client.server(), 0u);
    // The DISCOVERs go on.
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    EXPECT_EQ(backend.frames.size(), 2u);
}

TEST_F(DhcpClientTest, AckWithoutLeaseTimeGivesAnHour)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    ack.leaseTime = false;
    ack.router = false;
    bind(ack);
    // Without a lease time option the client assumes 3600 s, from which follow renewal at 1800 and
    // rebinding at 3600 * 7 / 8 = 3150. Without a router option the gateway stays 0.
    EXPECT_EQ(client.lease(), 3600u);
    EXPECT_EQ(client.renewTime(), 1800);
    EXPECT_EQ(client.rebindTime(), 3150);
    EXPECT_EQ(client.gateway(), 0u);
}

TEST_F(DhcpClientTest, InfiniteLeaseIsNeverRenewed)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    ack.lease = DhcpClient::InfiniteLease;
    int64_t startTimeout = -1;
    client.start(socket, startTimeout);
    timeout();
    receive(rawReply(Reply{}));
    EXPECT_EQ(receive(rawReply(ack)), DhcpState::BOUND);
    // No timer is armed at all, so the client stays bound without a renewal.
    EXPECT_EQ(timeoutMs, -1);
    EXPECT_EQ(client.address(), Offered);
}

TEST_F(DhcpClientTest, LongLeaseTimesDoNotOverflow)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    ack.lease = 4000000000u; // about 127 years
    int64_t startTimeout = -1;
    client.start(socket, startTimeout);
    timeout();
    receive(rawReply(Reply{}));
    EXPECT_EQ(receive(rawReply(ack)), DhcpState::BOUND);
    EXPECT_EQ(client.renewTime(), 2000000000);
    // This is above the largest signed 32-bit value, 2147483647, and the product 4000000000 * 7
    // does not fit in 32 bits even unsigned.
    EXPECT_EQ(client.rebindTime(), 3500000000);
    // The renewal time in milliseconds needs 64 bits as well.
    EXPECT_EQ(timeoutMs, 2000000000000);
}

TEST_F(DhcpClientTest, RenewThenRebindThenLoseTheLease)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    bind(ack); // lease 600: renew at 300, rebind at 525
    const int64_t start = backend.nowSeconds;

    // Renewing: unicast to the server from the leased address, halving the time to rebinding.
    struct Step
    {
        // Seconds since the lease began. Each row's time is the previous one plus its timeout: 300
        // + 112 = 412.
        int64_t at;
        DhcpState state;
        int64_t timeoutMs;
        // A renewal goes out as a UDP datagram to the server, a rebind as a raw broadcast frame,
        // so each is counted in a different record.
        bool renewSent, rebindSent;
    } steps[] = {
        {300, DhcpState::RENEWING, 112000, true, false}, // renew at 300 + 225/2 = 412
        {412, DhcpState::RENEWING, 56000, true, false}, // 468
        {468, DhcpState::RENEWING, 28000, true, false}, // 496
        {496, DhcpState::RENEWING, 14000, true, false}, // 510
        {510, DhcpState::RENEWING, 7000, true, false}, // 517
        {517, DhcpState::RENEWING, 4000, true, false}, // 521 (8/2)
        {521, DhcpState::RENEWING, 2000, true, false}, // 523
        {523, DhcpState::RENEWING, 1000, true, false}, // 524
        {524, DhcpState::REBINDING, 1000, false, false}, // 525 - 524 = 1: rebinding in 1 s
        {525, DhcpState::REBINDING, 37000, false, true}, // rebind at 525 + 75/2 = 562
        {562, DhcpState::REBINDING, 19000, false, true}, // 581
        {581, DhcpState::REBINDING, 9000, false, true}, // 590
        {590, DhcpState::REBINDING, 5000, false, true}, // 595
        {595, DhcpState::REBINDING, 2000, false, true}, // 597
        {597, DhcpState::REBINDING, 1000, false, true}, // 598
        {598, DhcpState::REBINDING, 1000, false, true}, // 599
        {599, DhcpState::INIT, 500, false, false}, // run out: discover again
    };
    // The rows depend on their order, each timeout carrying on from the state the last one left.
    // Half the remaining time is rounded down to whole seconds: at 412 there are 113 s left until
    // 525, which gives 56. With 1 s left there is nothing to halve, and the client changes state
    // without sending.
    for (const Step &step : steps) {
        backend.nowSeconds = start + step.at;
        // Cleared for each row, so the counts below cover a single timeout, and the operations
        // checked after the loop come from the last row alone.
        backend.clearRecords();
        EXPECT_EQ(timeout(), step.state) << "at " << step.at;
        EXPECT_EQ(timeoutMs, step.timeoutMs) << "at " << step.at;
        EXPECT_EQ(backend.datagrams.size(), step.renewSent ? 1u : 0u) << "at " << step.at;
        EXPECT_EQ(backend.frames.size(), step.rebindSent ? 1u : 0u) << "at " << step.at;
        if (step.renewSent) {
            const auto &datagram = backend.datagrams[0];
            EXPECT_EQ(datagram.sourceAddress, Offered);
            EXPECT_EQ(datagram.sourcePort, 68);
            EXPECT_EQ(datagram.destinationAddress, Server);
            EXPECT_EQ(datagram.destinationPort, 67);
            // The UDP socket sends the whole 580-byte message, where a raw frame carries only its
            // first 300 bytes.
            EXPECT_EQ(datagram.bytes.size(), 580);
            const DhcpMessage renew = sentMessage(datagram);
            EXPECT_EQ(renew.readAddress(DhcpMessage::CiaddrOffset), Offered);
            // A renewal carries neither the requested address (50) nor the server id (54); the
            // leased address stands in the client address field.
            EXPECT_BYTES(optionBytes(renew, 20),
                         bytes({53, 1, 3, 61, 7, 1, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 55, 5, 1, 3, 7, 28, 42, 255}));
        }
        if (step.rebindSent) {
            EXPECT_EQ(backend.frames[0].destination, BroadcastMac);
            EXPECT_EQ(sentMessage(backend.frames[0]).readAddress(DhcpMessage::CiaddrOffset), Offered);
        }
    }
    // When the lease runs out, the route goes first and then the address it depends on.
    EXPECT_EQ(backend.operations,
              (std::vector<std::string>{"setDefaultRoute delete eth0 10.99.0.254", "clearInterfaceIp eth0"}));
    EXPECT_EQ(client.address(), 0u);
    EXPECT_EQ(socket, -1);
    EXPECT_TRUE(backend.openDescriptors.empty());
    // The next DISCOVER no longer asks for the lost address.
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    uint8_t length = 0;
    // Option 50 is the requested address. An expired lease is forgotten, unlike one given up
    // through stop().
    EXPECT_EQ(sentMessage(backend.frames.back()).findOption(50, 340, &length), nullptr);
}

TEST_F(DhcpClientTest, AckWhileRenewingOrRebindingBindsAgain)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    bind(ack);
    const int64_t start = backend.nowSeconds;
    backend.nowSeconds = start + 300;
    EXPECT_EQ(timeout(), DhcpState::RENEWING);
    // bind() cleared the earlier raw sockets from the record, so the UDP socket is the only one
    // opened since.
    EXPECT_EQ(backend.opened, (std::vector<std::string>{"udp eth0"}));
    // Bound replies come through the UDP socket as plain messages.
    backend.nowSeconds = start + 301;
    EXPECT_EQ(receive(udpReply(ack)), DhcpState::BOUND);
    EXPECT_EQ(timeoutMs, 300000);
    // The new lease counts from second 301, when the ACK was read, not from 300, when the renewal
    // was sent.
    EXPECT_EQ(client.leaseStart(), start + 301);
    EXPECT_TRUE(backend.openDescriptors.empty());

    // The rebind time of the second lease, which began at 301. The clock stands still here while
    // timeouts are run until the client reports REBINDING.
    backend.nowSeconds = start + 301 + 525;
    while (timeout() != DhcpState::REBINDING) { }
    // A message without the magic cookie is dropped.
    QByteArray noCookie = udpReply(ack);
    // Byte 236 is the first of the four cookie bytes that stand just before the options.
    noCookie[236] = 0;
    EXPECT_EQ(receive(noCookie), DhcpState::REBINDING);
    EXPECT_EQ(receive(udpReply(ack)), DhcpState::BOUND);
}

TEST_F(DhcpClientTest, NakRestartsDiscovery)
{
    // While requesting: the interface has no address yet and is left alone.
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    EXPECT_EQ(receive(rawReply(Reply{})), DhcpState::REQUESTING);
    backend.clearRecords();
    Reply nak;
    nak.type = DhcpMessageType::Nak;
    EXPECT_EQ(receive(rawReply(nak)), DhcpState::INIT);
    // Discovery starts over after the same 500 ms delay that start() gives.
    EXPECT_EQ(timeoutMs, 500);
    EXPECT_TRUE(backend.operations.empty());
    EXPECT_EQ(client.address(), 0u);
    EXPECT_EQ(socket, -1);

    // While renewing: the address and route go.
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    // The new discovery draws another transaction id; queueing Xid again lets the prepared replies
    // match it.
    backend.randomValues = {Xid};
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    EXPECT_EQ(receive(rawReply(Reply{})), DhcpState::REQUESTING);
    EXPECT_EQ(receive(rawReply(ack)), DhcpState::BOUND);
    backend.nowSeconds += 300;
    EXPECT_EQ(timeout(), DhcpState::RENEWING);
    backend.clearRecords();
    // The client listens on its UDP socket while renewing, so the NAK comes as a plain message
    // without IP and UDP headers.
    EXPECT_EQ(receive(udpReply(nak)), DhcpState::INIT);
    EXPECT_EQ(timeoutMs, 500);
    EXPECT_EQ(backend.operations,
              (std::vector<std::string>{"setDefaultRoute delete eth0 10.99.0.254", "clearInterfaceIp eth0"}));
    EXPECT_TRUE(backend.openDescriptors.empty());
}

TEST_F(DhcpClientTest, LinkLossKeepsTheAddressForTheNextDiscover)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    bind(ack);
    // Stopping takes the address off the interface, but the client remembers it and asks for it in
    // the next DISCOVER.
    EXPECT_EQ(client.stop(socket), DhcpState::INIT);
    EXPECT_EQ(backend.operations,
              (std::vector<std::string>{"setDefaultRoute delete eth0 10.99.0.254", "clearInterfaceIp eth0"}));
    int64_t startTimeout = -1;
    EXPECT_EQ(client.start(socket, startTimeout), DhcpState::INIT);
    EXPECT_EQ(startTimeout, 500);
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    const DhcpMessage discover = sentMessage(backend.frames.back());
    uint32_t requested = 0;
    EXPECT_TRUE(discover.addressOption(DhcpOptionCode::RequestedAddress, 340, &requested));
    EXPECT_EQ(requested, Offered);

    // Stopping an unbound client touches no address.
    backend.clearRecords();
    EXPECT_EQ(client.stop(socket), DhcpState::INIT);
    EXPECT_TRUE(backend.operations.empty());
    EXPECT_TRUE(backend.openDescriptors.empty());
    // A start outside INIT arms nothing.
    EXPECT_EQ(timeout(), DhcpState::SELECTING);
    // Reset, so that the -1 expected below shows start() left the timeout alone instead of giving
    // 500 again.
    startTimeout = -1;
    EXPECT_EQ(client.start(socket, startTimeout), DhcpState::SELECTING);
    EXPECT_EQ(startTimeout, -1);
}

TEST_F(DhcpClientTest, ReleaseSendsReleaseAndRemovesTheAddress)
{
    Reply ack;
    ack.type = DhcpMessageType::Ack;
    bind(ack);
    EXPECT_EQ(client.release(socket), DhcpState::RELEASED);
    ASSERT_EQ(backend.datagrams.size(), 1u);
    const auto &datagram = backend.datagrams[0];
    EXPECT_EQ(datagram.sourceAddress, Offered);
    EXPECT_EQ(datagram.destinationAddress, Server);
    const DhcpMessage release = sentMessage(datagram);
    EXPECT_EQ(release.xid(), 0x7777u); // a fresh transaction id
    EXPECT_EQ(release.readAddress(DhcpMessage::CiaddrOffset), Offered);
    // The RELEASE names the server but does not list requested parameters: 3 + 9 + 6 bytes and the
    // end marker make 19.
    EXPECT_BYTES(optionBytes(release, 19),
                 bytes({53, 1, 7, // RELEASE
                        61, 7, 1, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, // client id
                        54, 4, 10, 99, 0, 1, // server id
                        255}));
    EXPECT_EQ(backend.operations,
              (std::vector<std::string>{"setDefaultRoute delete eth0 10.99.0.254", "clearInterfaceIp eth0"}));
    // RELEASED is final too, so a leftover timer does not restart discovery.
    EXPECT_EQ(timeout(), DhcpState::INVALID);

    // Released before binding: nothing to send.
    FakeNetworkBackend other;
    // A backend and interface of its own keep this client's records apart from those of the client
    // released above.
    Interface otherInterface{1, "eth1", 8, Mac, other};
    DhcpClient unbound{otherInterface};
    int otherSocket = -1;
    EXPECT_EQ(unbound.release(otherSocket), DhcpState::RELEASED);
    EXPECT_TRUE(other.datagrams.empty());
    EXPECT_TRUE(other.operations.empty());
}

} // namespace

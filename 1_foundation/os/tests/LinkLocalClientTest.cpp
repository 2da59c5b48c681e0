/*
 * Steps the link-local address client through its states without a network or real time. The
 * fixture's start(), timeout() and receive() each deliver one event and first reset timeoutMs to
 * -1, so a value found afterwards was set by that event. An undisturbed claim runs from PROBE
 * through ANNOUNCE to MONITOR, where the address is configured. A conflict before that leads back
 * to PROBE with another candidate; after it, the client first moves to DEFEND. The scripted random
 * values are used up in order, so each test lists them in the order the client draws them.
 */
#include "FakeNetworkBackend.h"
#include "TestAddresses.h"

#include "os/net/ArpPacket.h"
#include "os/net/Interface.h"
#include "os/net/LinkLocalClient.h"

#include "testing/Bytes.h"

#include <gtest/gtest.h>

using testing_support::bytes;

// gtest finds PrintTo through the namespace of its argument type, so it stands outside the unnamed
// namespace below. The names must follow the order of the enum values; the unsigned cast turns a
// negative value into a large one, which prints "?" too.
void PrintTo(LinkLocalState state, std::ostream *out)
{
    static const char *const names[] = {"PROBE", "ANNOUNCE", "MONITOR", "DEFEND"};
    *out << (uint32_t(state) < 4 ? names[uint32_t(state)] : "?");
}

namespace {

constexpr uint32_t First = ip(169, 254, 1, 0) + 0x1234; // 169.254.19.52
constexpr uint32_t Second = ip(169, 254, 1, 0) + 0x4321; // 169.254.68.33

// The ARP packet has 28 bytes and the padding 18, together 46, the smallest Ethernet payload. The
// client therefore has to accept bytes after the packet.
QByteArray arp(uint16_t operation, const MacAddress &senderMac, uint32_t sender, const MacAddress &targetMac,
               uint32_t target)
{
    ArpPacket packet;
    packet.operation = operation;
    packet.senderMac = senderMac;
    packet.senderAddress = sender;
    packet.targetMac = targetMac;
    packet.targetAddress = target;
    const auto data = packet.serialize();
    // Padded to the Ethernet minimum, as received frames are.
    return QByteArray(reinterpret_cast<const char *>(data.data()), int(data.size())) + QByteArray(18, '\0');
}

class LinkLocalClientTest : public ::testing::Test
{
protected:
    // The defaults give the candidate First and a first delay of 555 ms. A test that wants other
    // values must set them before start().
    LinkLocalClientTest() { backend.randomValues = {0x1234, 555}; }

    LinkLocalState start()
    {
        timeoutMs = -1;
        return client.start(socket, timeoutMs);
    }

    LinkLocalState timeout()
    {
        timeoutMs = -1;
        return client.onTimeout(socket, timeoutMs);
    }

    LinkLocalState receive(const QByteArray &packet)
    {
        // The packet has to be queued before the call, because onReceive fetches it from the
        // backend.
        backend.received.push_back(packet);
        timeoutMs = -1;
        return client.onReceive(socket, timeoutMs);
    }

    // From a start to MONITOR without conflicts.
    void claim()
    {
        // Nothing is received here, so timeouts alone reach MONITOR and the loop ends. Clearing
        // the records lets a test count only what happens after the claim.
        start();
        while (client.state() != LinkLocalState::MONITOR)
            timeout();
        backend.clearRecords();
    }

    ArpPacket sent(size_t index) const
    {
        ArpPacket packet;
        // at() throws when fewer frames were sent, so a missing frame fails the test instead of
        // reading beyond the vector.
        const QByteArray &data = backend.frames.at(index).bytes;
        EXPECT_TRUE(
            ArpPacket::parse(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()), &packet));
        return packet;
    }

    // Each of these three is built from the one before it, so the order of declaration must stay.
    FakeNetworkBackend backend;
    Interface interface {
        0, "eth0", 7, Mac, backend
    };
    LinkLocalClient client{interface};
    int socket = -1;
    int64_t timeoutMs = -1;
};

TEST_F(LinkLocalClientTest, UndisturbedClaim)
{
    // After the candidate, only the remainder by 1000 counts. 1555 gives a first delay of 555 ms;
    // the delays between probes add 1000 to it, so 2100, 3999 and 5000 become 1100, 1999 and 1000
    // ms.
    backend.randomValues = {0x1234, 1555, 2100, 3999, 5000};
    EXPECT_EQ(start(), LinkLocalState::PROBE);
    EXPECT_EQ(backend.opened, (std::vector<std::string>{"raw 0x0806"}));
    EXPECT_NE(socket, -1);
    EXPECT_EQ(client.candidate(), First);
    EXPECT_EQ(timeoutMs, 555); // first probe after 0 to 999 ms

    // Three probes 1 to 2 s apart.
    for (int64_t expected : {1100, 1999, 1000}) {
        EXPECT_EQ(timeout(), LinkLocalState::PROBE);
        EXPECT_EQ(timeoutMs, expected);
    }
    ASSERT_EQ(backend.frames.size(), 3u);
    EXPECT_EQ(backend.frames[0].ethertype, 0x0806);
    EXPECT_EQ(backend.frames[0].destination, BroadcastMac);
    // A probe leaves its sender address at zero, so that neighbours do not enter an address in
    // their ARP tables that is not claimed yet.
    EXPECT_BYTES(backend.frames[0].bytes, bytes({0x00, 0x01, // Ethernet
                                                 0x08, 0x00, // IPv4
                                                 6,    4, // address lengths
                                                 0x00, 0x01, // request
                                                 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, // sender MAC
                                                 0,    0,    0,    0, // sender address: none
                                                 0,    0,    0,    0,    0,    0, // target MAC: unknown
                                                 169,  254,  19,   52})); // the candidate
    EXPECT_EQ(backend.frames[1].bytes, backend.frames[0].bytes);
    EXPECT_EQ(client.probes(), 3u);

    // Then three announcements 2 s apart, and the address is configured.
    EXPECT_EQ(timeout(), LinkLocalState::ANNOUNCE);
    EXPECT_EQ(timeoutMs, 2000);
    // Sender and target are both the claimed address, which makes neighbours update an older entry
    // for it.
    const ArpPacket announcement = sent(3);
    EXPECT_EQ(announcement.operation, ArpPacket::Request);
    EXPECT_EQ(announcement.senderAddress, First);
    EXPECT_EQ(announcement.targetAddress, First);
    EXPECT_EQ(announcement.senderMac, Mac);
    EXPECT_EQ(announcement.targetMac, Mac);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(timeout(), LinkLocalState::ANNOUNCE);
        EXPECT_EQ(timeoutMs, 2000);
    }
    EXPECT_EQ(backend.frames.size(), 6u);
    // Nothing is configured while announcements are still going out. Three timeouts sent probes
    // and three sent announcements; the seventh sets the address and leaves no timer running.
    EXPECT_TRUE(backend.operations.empty());
    EXPECT_EQ(timeout(), LinkLocalState::MONITOR);
    EXPECT_EQ(timeoutMs, -1);
    EXPECT_EQ(backend.operations, (std::vector<std::string>{"setInterfaceIp eth0 169.254.19.52 255.255.0.0"}));
    EXPECT_EQ(timeout(), LinkLocalState::MONITOR); // no timer in MONITOR
}

TEST(LinkLocalAddressTest, CandidatesAvoidTheReservedSubnets)
{
    FakeNetworkBackend backend;
    // 65024 and above would land in 169.254.255.x: drawn again. Only the low 16 bits count.
    backend.randomValues = {65024, 0xFFFF, 0, 65023, 0x7FFF0005};
    // The first call uses three draws: 65024 and 0xFFFF are refused, then 0 gives 169.254.1.0.
    // 65023 is 0xFDFF, the highest accepted, and gives 169.254.254.255. 0x7FFF0005 counts as 5.
    EXPECT_EQ(pickLinkLocalAddress(backend), ip(169, 254, 1, 0));
    EXPECT_EQ(pickLinkLocalAddress(backend), ip(169, 254, 254, 255));
    EXPECT_EQ(pickLinkLocalAddress(backend), ip(169, 254, 1, 5));
}

TEST_F(LinkLocalClientTest, ConflictWhileProbingPicksAnotherCandidateAtOnce)
{
    // In order: the candidate, the first delay, the delay after the first probe, and the candidate
    // picked after the conflict.
    backend.randomValues = {0x1234, 100, 1000, 0x4321};
    start();
    timeout(); // first probe
    // Another host answers for the candidate.
    EXPECT_EQ(receive(arp(ArpPacket::Reply, OtherMac, First, Mac, 0)), LinkLocalState::PROBE);
    // A timeout of 0 asks for the next step at once, and the probe count starts again for the new
    // candidate.
    EXPECT_EQ(timeoutMs, 0);
    EXPECT_EQ(client.candidate(), Second);
    EXPECT_EQ(client.probes(), 0u);
    EXPECT_TRUE(backend.operations.empty());
}

TEST_F(LinkLocalClientTest, WhatCountsWhileProbingAndAnnouncing)
{
    // Before the address is claimed, two kinds of packet from another MAC are conflicts: one whose
    // sender address is the candidate, and a probe, with sender address zero, that asks for it. A
    // host with an address of its own that asks for the candidate is merely looking for it. The
    // client's own packets are recognised by their sender MAC.
    struct Case
    {
        const char *what;
        QByteArray packet;
        bool restarts;
    } cases[] = {
        {"request from a host using the candidate", arp(ArpPacket::Request, OtherMac, First, MacAddress{}, 1), true},
        {"another host probing for it", arp(ArpPacket::Request, OtherMac, 0, MacAddress{}, First), true},
        {"our own probe", arp(ArpPacket::Request, Mac, 0, MacAddress{}, First), false},
        {"our own announcement", arp(ArpPacket::Request, Mac, First, Mac, First), false},
        {"a probe for another address", arp(ArpPacket::Request, OtherMac, 0, MacAddress{}, First + 1), false},
        {"a host asking for the candidate", arp(ArpPacket::Request, OtherMac, ip(169, 254, 9, 9), MacAddress{}, First),
         false},
        {"operation 3",
         [] {
             // Bytes 6 and 7 hold the operation, where 1 is a request and 2 a reply. The case
             // after this one is cut to 27 bytes, one fewer than an ARP packet needs.
             QByteArray p = arp(ArpPacket::Request, OtherMac, First, Mac, 0);
             p[7] = 3;
             return p;
         }(),
         false},
        {"short packet", arp(ArpPacket::Reply, OtherMac, First, Mac, 0).left(27), false},
        {"not IPv4",
         [] {
             QByteArray p = arp(ArpPacket::Reply, OtherMac, First, Mac, 0);
             // Byte 2 is the high byte of the protocol type; 0x86 in place of 0x08 means that the
             // addresses are not IPv4.
             p[2] = char(0x86);
             return p;
         }(),
         false},
    };
    for (const Case &c : cases) {
        for (bool announcing : {false, true}) {
            // Each case gets a fresh backend and client, since a restart changes the candidate and
            // uses up random values.
            FakeNetworkBackend caseBackend;
            // Drawn: the candidate, the first delay, one per probe sent, then the new candidate.
            caseBackend.randomValues =
                announcing ? std::deque<int>{0x1234, 0, 0, 0, 0, 0x4321} : std::deque<int>{0x1234, 0, 0, 0x4321};
            Interface caseInterface{0, "eth0", 7, Mac, caseBackend};
            LinkLocalClient caseClient{caseInterface};
            int caseSocket = -1;
            int64_t t = -1;
            caseClient.start(caseSocket, t);
            // One timeout sends the first probe and stays in PROBE. Four send three probes and the
            // first announcement, which leads to ANNOUNCE.
            const int timeouts = announcing ? 4 : 1;
            for (int i = 0; i < timeouts; ++i)
                caseClient.onTimeout(caseSocket, t);
            const LinkLocalState before = caseClient.state();
            caseBackend.received.push_back(c.packet);
            // If this is still -1 afterwards, the ignored packet has left the timer alone and the
            // wait already running goes on.
            t = -1;
            const LinkLocalState after = caseClient.onReceive(caseSocket, t);
            const std::string where = std::string(c.what) + (announcing ? " (announcing)" : " (probing)");
            if (c.restarts) {
                EXPECT_EQ(after, LinkLocalState::PROBE) << where;
                EXPECT_EQ(caseClient.candidate(), Second) << where;
                EXPECT_EQ(t, 0) << where;
            } else {
                EXPECT_EQ(after, before) << where;
                EXPECT_EQ(caseClient.candidate(), First) << where;
                EXPECT_EQ(t, -1) << where;
            }
        }
    }
}

TEST_F(LinkLocalClientTest, DefendOnceThenGiveUp)
{
    backend.randomValues = {0x1234};
    claim();
    // A request from another host for our address is no conflict.
    EXPECT_EQ(receive(arp(ArpPacket::Request, OtherMac, ip(169, 254, 7, 7), MacAddress{}, First)),
              LinkLocalState::MONITOR);
    EXPECT_TRUE(backend.frames.empty());

    // A host that uses our address: defended with one announcement.
    EXPECT_EQ(receive(arp(ArpPacket::Request, OtherMac, First, MacAddress{}, First)), LinkLocalState::DEFEND);
    // The client stays in DEFEND for ten seconds, and a conflict within that time is handled
    // differently from one in MONITOR.
    EXPECT_EQ(timeoutMs, 10000);
    ASSERT_EQ(backend.frames.size(), 1u);
    EXPECT_EQ(sent(0).senderAddress, First);
    EXPECT_EQ(sent(0).targetAddress, First);
    // Ten quiet seconds: back to MONITOR, and a later conflict is defended again.
    EXPECT_EQ(timeout(), LinkLocalState::MONITOR);
    EXPECT_EQ(timeoutMs, -1);
    EXPECT_EQ(receive(arp(ArpPacket::Reply, OtherMac, First, Mac, First)), LinkLocalState::DEFEND);
    EXPECT_EQ(backend.frames.size(), 2u);

    // A second conflict within the ten seconds: the address is given up.
    backend.randomValues = {0x4321};
    // 0x4321 was queued only now, so it is the next draw and becomes the new candidate. The
    // address is removed without another announcement, which is why the frame count stays at 2.
    EXPECT_EQ(receive(arp(ArpPacket::Reply, OtherMac, First, Mac, First)), LinkLocalState::PROBE);
    EXPECT_EQ(timeoutMs, 0);
    EXPECT_EQ(client.candidate(), Second);
    EXPECT_EQ(backend.operations, (std::vector<std::string>{"clearInterfaceIp eth0"}));
    EXPECT_EQ(backend.frames.size(), 2u);
}

TEST_F(LinkLocalClientTest, StopAndStartProbeTheSameCandidate)
{
    backend.randomValues = {0x1234};
    claim();
    // stop() sets the socket variable to -1, so the number is kept to check that this descriptor
    // was really closed.
    const int protocolSocket = socket;
    EXPECT_EQ(client.stop(socket), LinkLocalState::PROBE);
    EXPECT_EQ(backend.operations, (std::vector<std::string>{"clearInterfaceIp eth0"}));
    EXPECT_EQ(socket, -1);
    EXPECT_EQ(backend.openDescriptors.count(protocolSocket), 0u);
    EXPECT_EQ(start(), LinkLocalState::PROBE);
    // The scripted values are used up, so a new draw would give a small number and another
    // address. Getting First again shows that the candidate was kept.
    EXPECT_EQ(client.candidate(), First);
    timeout();
    EXPECT_EQ(sent(0).targetAddress, First);

    // Stopped while probing: no address to remove.
    backend.clearRecords();
    client.stop(socket);
    EXPECT_TRUE(backend.operations.empty());
}

TEST_F(LinkLocalClientTest, TenConflictsInARowSlowDown)
{
    start();
    for (uint32_t conflict = 1; conflict <= 11; ++conflict) {
        // Each conflict changes the candidate, so it is read again for the next packet; one that
        // names the old address would be ignored.
        const uint32_t candidate = client.candidate();
        EXPECT_EQ(receive(arp(ArpPacket::Reply, OtherMac, candidate, Mac, 0)), LinkLocalState::PROBE);
        // Conflicts 1 to 9 restart at once. From the tenth on, the client waits 60 seconds before
        // it probes again.
        EXPECT_EQ(timeoutMs, conflict < 10 ? 0 : 60000) << conflict;
        EXPECT_NE(client.candidate(), candidate);
    }
    // Claiming resets the count.
    while (client.state() != LinkLocalState::MONITOR)
        timeout();
    EXPECT_EQ(client.conflicts(), 0u);
}

TEST_F(LinkLocalClientTest, WithoutASocketTheTimersStillRun)
{
    backend.failRawSockets = true;
    EXPECT_EQ(start(), LinkLocalState::PROBE);
    EXPECT_EQ(socket, -1);
    while (client.state() != LinkLocalState::MONITOR)
        timeout();
    // Without a descriptor no probe or announcement goes out, yet the timeouts carry the client to
    // MONITOR, and setting the address is the one operation recorded.
    EXPECT_TRUE(backend.frames.empty());
    EXPECT_EQ(backend.operations.size(), 1u);
}

} // namespace

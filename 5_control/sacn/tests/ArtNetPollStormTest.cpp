// The unit's Art-Net node on real sockets under a storm of ArtPolls: 200 hosts on loopback
// addresses of their own poll it 10,000 times a second (two polls each in every 40 ms tick), and a
// desk on another address polls once among them. The node runs on the loopback link, its sends
// going to a port the test listens on in place of 6454; each tick is one service call, as the
// live-control engine makes it. The desk must be answered within Art-Net's 3 s (75 ticks), and no
// poller may draw more than one reply a tick. Every wait is bounded and none is asserted on.

#include "artnet/ArtNetNode.h"
#include "artnet/ArtNetPacket.h"
#include "sacn/tests/LoopbackLinks.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr uint32_t AnyAddress = 0;
constexpr uint32_t DeskAddress = 0x7F000301; // 127.0.3.1
constexpr uint32_t FirstHost = 0x7F000401; // 127.0.4.1, 127.0.4.2, ...
constexpr int Hosts = 200;
constexpr int PollsPerHost = 2;
constexpr int TicksIn3s = 75;

// A UDP socket bound to the address and port (0: a free one, written to *port), or -1. With
// SO_REUSEADDR, sockets on single addresses share the port with the one on any address.
int boundSocket(uint32_t address, uint16_t *port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(*port);
    socklen_t length = sizeof at;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return fd;
}

class ArtNetPollStorm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uint16_t port = 0;
        m_anyAddress = boundSocket(AnyAddress, &port);
        ASSERT_GE(m_anyAddress, 0) << "no socket on any address";
        m_desk = boundSocket(DeskAddress, &port);
        ASSERT_GE(m_desk, 0) << "no socket on the desk's address";
        for (int host = 0; host < Hosts; ++host) {
            m_hosts.push_back(boundSocket(FirstHost + uint32_t(host), &port));
            ASSERT_GE(m_hosts.back(), 0) << "no socket on host " << host;
        }
        link.sendsTo(port);
        ASSERT_TRUE(node.open(1, 0x00FF, 0x7FF0, "CorvaneProcessor"));
    }

    void TearDown() override
    {
        node.close();
        for (const int fd : m_hosts) {
            if (fd >= 0)
                ::close(fd);
        }
        for (const int fd : {m_desk, m_anyAddress}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    void sendPoll(int from, uint8_t flags)
    {
        uint8_t datagram[artnet::PollSize];
        artnet::writePoll(datagram);
        datagram[12] = flags;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(loopback_links::Loopback);
        to.sin_port = htons(link.port());
        ASSERT_EQ(::sendto(from, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to),
                  ssize_t(sizeof datagram));
    }

    // The poll replies waiting on the socket, read; the first wait is at most waitMs long.
    static int repliesOn(int fd, int waitMs = 0)
    {
        int replies = 0;
        pollfd readable{fd, POLLIN, 0};
        while (::poll(&readable, 1, replies == 0 ? waitMs : 0) == 1) {
            uint8_t datagram[artnet::MaxDatagram];
            const ssize_t length = ::recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
            if (length < 0)
                break;
            replies += artnet::parse(datagram, size_t(length)).kind == artnet::Received::PollReply;
        }
        return replies;
    }

    // The desk polls once, in the first tick, deep among the hosts' polls (away from the start of
    // a batch of the node's reads): whether one of the 75 ticks answered it. *ticks counts the
    // ticks run.
    bool answeredWithin3s(uint8_t deskFlags, bool hostsAskForBroadcasts, int *ticks)
    {
        const int answerSocket = (deskFlags & 0x01) ? m_desk : m_anyAddress;
        for (*ticks = 0; *ticks < TicksIn3s; ++*ticks) {
            for (int k = 0; k < Hosts * PollsPerHost; ++k) {
                if (*ticks == 0 && k == 230)
                    sendPoll(m_desk, deskFlags);
                const int host = k % Hosts;
                sendPoll(m_hosts[size_t(host)], hostsAskForBroadcasts && host % 2 ? 0x00 : 0x01);
            }
            node.service();
            // Loopback has delivered the replies of the call when its sends return; a loaded
            // machine may take longer, which the last tick's wait allows for.
            if (repliesOn(answerSocket, *ticks == TicksIn3s - 1 ? 5000 : 0) > 0) {
                ++*ticks;
                return true;
            }
        }
        return false;
    }

    loopback_links::ArtNet link;
    ArtNetNode node{&link};

    int m_anyAddress = -1;
    int m_desk = -1;
    std::vector<int> m_hosts;
};

// The desk asks for its own reply among hosts of which every second asks for a broadcast one.
TEST_F(ArtNetPollStorm, ADeskAskingForItsOwnReplyIsAnswered)
{
    int ticks = 0;
    EXPECT_TRUE(answeredWithin3s(0x01, true, &ticks));
    for (int host = 0; host < Hosts; ++host)
        EXPECT_LE(repliesOn(m_hosts[size_t(host)]), host % 2 ? 0 : ticks) << "host " << host;
    EXPECT_LE(repliesOn(m_anyAddress), ticks) << "broadcast replies";
}

// The desk asks for a broadcast reply among hosts that all ask for their own, so that only the
// desk's poll can draw a broadcast one.
TEST_F(ArtNetPollStorm, ADeskAskingForABroadcastReplyIsAnswered)
{
    int ticks = 0;
    EXPECT_TRUE(answeredWithin3s(0x00, false, &ticks));
    for (int host = 0; host < Hosts; ++host)
        EXPECT_LE(repliesOn(m_hosts[size_t(host)]), ticks) << "host " << host;
}

} // namespace

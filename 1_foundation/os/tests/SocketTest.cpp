/*
 * Runs sockets and waits on lists of descriptors against the real kernel over loopback:
 * connections, datagrams, options and failures. Sockets are bound to port 0 and the port the
 * kernel chose is read back through localAddress(), so runs side by side do not collide. Waits for
 * traffic have a time limit, so a missed event fails a test instead of hanging it. Options are
 * read back with plain system calls, so that the class is not checked against itself.
 */
#include "os/net/Socket.h"
#include "os/net/SocketWait.h"

#include "TestAddresses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// The start value of -1 remains when getsockopt() fails, so a failure does not look like an option
// that is off.
int intOption(const Socket &socket, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    getsockopt(socket.handle(), level, name, &value, &length);
    return value;
}

bool isCloseOnExec(int descriptor)
{
    return fcntl(descriptor, F_GETFD) & FD_CLOEXEC;
}

// A listening loopback socket on a free port, a client connected to it and the accepted side.
struct TcpPair
{
    Socket listener, client, server;
    SocketAddress peer;

    // One thread can connect and then accept, because the kernel completes the handshake from the
    // listen queue. EXPECT is used since ASSERT returns from the function, which a constructor
    // does not allow.
    TcpPair()
    {
        EXPECT_TRUE(listener.create(true, SocketOption::ReuseAddress));
        EXPECT_TRUE(listener.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
        EXPECT_TRUE(listener.listen(-1));
        EXPECT_TRUE(client.create(true, 0));
        EXPECT_EQ(client.connect(listener.localAddress()), 1);
        server = listener.accept(&peer);
    }
    // Closing again what a test has closed already is fine: close() without a descriptor returns
    // true.
    ~TcpPair()
    {
        listener.close();
        client.close();
        server.close();
    }
};

// A close through one copy has to reach the other. If the original kept its number, it could later
// act on an unrelated file that the kernel gave the same number.
TEST(SocketTest, CopiesShareOneDescriptor)
{
    Socket socket;
    EXPECT_FALSE(socket.isValid());
    EXPECT_TRUE(socket.close()); // nothing to close
    EXPECT_TRUE(socket.shutdown(2));
    EXPECT_EQ(socket.waitConnected(0), -1);
    ASSERT_TRUE(socket.create(false, 0));
    EXPECT_TRUE(isCloseOnExec(socket.handle()));
    Socket copy = socket;
    EXPECT_EQ(copy.handle(), socket.handle());
    EXPECT_TRUE(copy.close());
    EXPECT_EQ(socket.handle(), -1);
    EXPECT_FALSE(socket.isValid());
}

TEST(SocketTest, ConnectAcceptSendReceive)
{
    TcpPair pair;
    ASSERT_TRUE(pair.server.isValid());
    // Accepted connections must not leak into child processes.
    EXPECT_TRUE(isCloseOnExec(pair.server.handle()));
    EXPECT_EQ(pair.peer, pair.client.localAddress());
    EXPECT_EQ(pair.server.peerAddress(), pair.client.localAddress());
    EXPECT_EQ(pair.client.peerAddress(), pair.listener.localAddress());
    EXPECT_EQ(pair.client.waitConnected(1000), 1);

    EXPECT_EQ(pair.client.send("hello", 5), 5);
    ASSERT_EQ(pair.server.waitReadable(1000), 1);
    char buffer[16];
    // Starts as true so that receive() has to clear it.
    bool wouldBlock = true;
    EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, &wouldBlock), 5);
    EXPECT_FALSE(wouldBlock);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // Nothing waiting on a non-blocking socket: 0 with the flag set.
    ASSERT_TRUE(pair.server.setOptions(SocketOption::NonBlocking, 1));
    EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, &wouldBlock), 0);
    EXPECT_TRUE(wouldBlock);
    // The flag is optional; the result stays 0 without it.
    EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, nullptr), 0);

    // The peer's orderly close: 0 with the flag cleared.
    EXPECT_TRUE(pair.client.shutdown(1));
    // The end of the stream makes a socket readable, so the wait returns 1 although no byte
    // follows.
    ASSERT_EQ(pair.server.waitReadable(1000), 1);
    EXPECT_EQ(pair.server.receive(buffer, sizeof buffer, &wouldBlock), 0);
    EXPECT_FALSE(wouldBlock);
}

TEST(SocketTest, SendToAClosedPeerFailsWithoutSignal)
{
    TcpPair pair;
    pair.server.close();
    // The first send may still be taken; a later one meets the reset. SIGPIPE would end the test.
    const char data[1024] = {};
    // Up to 50 sends, 1 ms apart, give the peer's reset time to arrive.
    ssize_t result = 0;
    for (int i = 0; i < 50 && result >= 0; ++i) {
        result = pair.client.send(data, sizeof data);
        if (result >= 0)
            usleep(1000);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pair.client.sendTo(data, sizeof data, pair.listener.localAddress()), -1);
}

TEST(SocketTest, AcceptFailureGivesAnInvalidSocket)
{
    Socket listener;
    ASSERT_TRUE(listener.create(true, SocketOption::NonBlocking));
    ASSERT_TRUE(listener.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    ASSERT_TRUE(listener.listen(1));
    // A non-empty start value, so that the comparison below shows the failed accept() cleared it.
    SocketAddress peer = SocketAddress::fromAddressAndPort(1, 1);
    EXPECT_FALSE(listener.accept(&peer).isValid());
    EXPECT_EQ(peer, SocketAddress());
    EXPECT_EQ(lastSocketError(), EAGAIN);
    listener.close();
}

TEST(SocketTest, NonBlockingConnectIsInProgressOrDone)
{
    Socket listener;
    ASSERT_TRUE(listener.create(true, 0));
    ASSERT_TRUE(listener.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    ASSERT_TRUE(listener.listen(4));
    Socket client;
    ASSERT_TRUE(client.create(true, SocketOption::NonBlocking));
    const int result = client.connect(listener.localAddress());
    // 1 is connected at once and 0 is under way; loopback may give either, so both are accepted.
    EXPECT_TRUE(result == 0 || result == 1);
    if (result == 0) {
        EXPECT_TRUE(isConnectInProgress(lastSocketError()));
    }
    EXPECT_EQ(client.waitConnected(1000), 1);
    client.close();

    // A refused connection: writable, with an error pending.
    const SocketAddress closedPort = listener.localAddress();
    // The address was copied beforehand because a socket without a descriptor reports an empty
    // one. With the listener gone, the kernel refuses connections to that port.
    listener.close();
    Socket refused;
    ASSERT_TRUE(refused.create(true, SocketOption::NonBlocking));
    if (refused.connect(closedPort) == 0) {
        EXPECT_EQ(refused.waitConnected(1000), -1);
    }
    refused.close();
}

TEST(SocketTest, DatagramsCarryTheirSource)
{
    Socket receiver, sender;
    ASSERT_TRUE(receiver.create(false, SocketOption::NonBlocking));
    ASSERT_TRUE(receiver.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    ASSERT_TRUE(sender.create(false, SocketOption::Broadcast));
    // Bound to loopback as well, so that localAddress() is the full address the receiver will see.
    // Unbound, it would report the wildcard address.
    ASSERT_TRUE(sender.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    char buffer[8];
    SocketAddress source;
    // Nothing has been sent yet: 0 here, not an error.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, &source), 0);
    EXPECT_EQ(sender.sendTo("abc", 3, receiver.localAddress()), 3);
    ASSERT_EQ(receiver.waitReadable(1000), 1);
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, &source), 3);
    EXPECT_EQ(source, sender.localAddress());
    receiver.close();
    sender.close();
}

TEST(SocketTest, OptionsReachTheKernel)
{
    Socket udp;
    ASSERT_TRUE(udp.create(false,
                           SocketOption::Broadcast | SocketOption::ReuseAddress | SocketOption::MulticastTtl |
                               SocketOption::MulticastLoop));
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_BROADCAST), 1);
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_REUSEADDR), 1);
    EXPECT_EQ(intOption(udp, IPPROTO_IP, IP_MULTICAST_TTL), 1);
    // One value serves all flags of a call, so 0 goes to the TTL and to the loop option alike.
    EXPECT_TRUE(udp.setOptions(SocketOption::MulticastTtl | SocketOption::MulticastLoop, 0));
    EXPECT_EQ(intOption(udp, IPPROTO_IP, IP_MULTICAST_LOOP), 0);
    EXPECT_TRUE(udp.setOptions(SocketOption::NonBlocking, 1));
    EXPECT_TRUE(fcntl(udp.handle(), F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(udp.setMulticastInterface(Loopback));

    // Milliseconds have to be split for a timeval: 2500 gives 2 s and 500 * 1000 = 500000 us.
    ASSERT_TRUE(udp.setOptions(SocketOption::SendTimeout | SocketOption::ReceiveTimeout, 2500));
    timeval timeout{};
    socklen_t length = sizeof timeout;
    getsockopt(udp.handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, &length);
    EXPECT_EQ(timeout.tv_sec, 2);
    EXPECT_EQ(timeout.tv_usec, 500000);
    // A TCP option on a datagram socket fails, and stops the options after it.
    EXPECT_FALSE(udp.setOptions(SocketOption::KeepAlive, 5));
    udp.close();

    Socket tcp;
    ASSERT_TRUE(tcp.create(true, 0));
    // The value is the idle time in seconds. With 7 s idle and 3 probes 1 s apart, a vanished peer
    // is noticed after about 7 + 3 * 1 = 10 s.
    ASSERT_TRUE(tcp.setOptions(SocketOption::KeepAlive, 7));
    EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(intOption(tcp, IPPROTO_TCP, TCP_KEEPIDLE), 7);
    EXPECT_EQ(intOption(tcp, IPPROTO_TCP, TCP_KEEPINTVL), 1);
    EXPECT_EQ(intOption(tcp, IPPROTO_TCP, TCP_KEEPCNT), 3);
    // Switching keep-alive off must work although the kernel refuses an idle time of 0.
    EXPECT_TRUE(tcp.setOptions(SocketOption::KeepAlive, 0));
    EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_KEEPALIVE), 0);
    tcp.close();
}

// The receive buffer grows past the default where the system allows it: forced with the right to
// (root), up to the system's maximum otherwise; the size reported is the kernel's (twice what was
// asked).
TEST(SocketTest, TheReceiveBufferGrowsAsFarAsTheSystemAllows)
{
    Socket udp;
    ASSERT_TRUE(udp.create(false, 0));
    const int before = intOption(udp, SOL_SOCKET, SO_RCVBUF);
    const int asked = 4 * before;
    int systemMaximum = 0;
    FILE *limit = fopen("/proc/sys/net/core/rmem_max", "r");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(fscanf(limit, "%d", &systemMaximum), 1);
    fclose(limit);
    const int got = udp.setReceiveBufferSize(asked);
    EXPECT_EQ(got, intOption(udp, SOL_SOCKET, SO_RCVBUF));
    // For example, with 212992 before and as the system maximum, 851968 is asked for. Forced, the
    // kernel reports 1703936; capped, 2 * 212992 = 425984. Both exceed the size before.
    EXPECT_TRUE(got == 2 * asked || got == 2 * std::min(asked, systemMaximum)) << got;
    EXPECT_GT(got, before);
    udp.close();
    EXPECT_EQ(udp.setReceiveBufferSize(asked), -1);
}

TEST(SocketTest, OptionsOnAClosedSocketFail)
{
    Socket socket; // never created: no descriptor
    for (int flag : {SocketOption::Broadcast, SocketOption::NonBlocking, SocketOption::ReuseAddress,
                     SocketOption::MulticastTtl, SocketOption::MulticastLoop, SocketOption::SendTimeout,
                     SocketOption::ReceiveTimeout, SocketOption::KeepAlive})
        EXPECT_FALSE(socket.setOptions(flag, 1)) << flag;
    // No flags means nothing to set, so this succeeds even without a descriptor.
    EXPECT_TRUE(socket.setOptions(0, 1));
    EXPECT_FALSE(socket.bindToDevice(-1));
    EXPECT_EQ(socket.localAddress(), SocketAddress());
    EXPECT_EQ(socket.peerAddress(), SocketAddress());
}

TEST(SocketWaitTest, EdgeCasesOfTheList)
{
    // A -1 is refused at once, or the endless wait could block on descriptor 0. The list keeps its
    // 2 entries, unlike after the error further down.
    std::vector<int> withInvalid{0, -1};
    EXPECT_EQ(waitReadableSockets(withInvalid, SocketWaitForever), -1);
    EXPECT_EQ(withInvalid.size(), 2u);

    Socket idle;
    ASSERT_TRUE(idle.create(false, 0));
    ASSERT_TRUE(idle.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    std::vector<int> list{idle.handle()};
    EXPECT_EQ(waitReadableSockets(list, 0), 0);
    // After a wait the list holds the ready sockets only, so a time-out leaves it empty.
    EXPECT_TRUE(list.empty());

    std::vector<int> empty;
    EXPECT_EQ(waitForSockets(SocketWaitMode::Readable, empty, 10), 0);

    // A closed descriptor is an error, and empties the list.
    int pipeEnds[2];
    // Opening and closing a pipe gives a number that is surely closed. Nothing may open a
    // descriptor before the wait, or the number could be in use again.
    ASSERT_EQ(pipe(pipeEnds), 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<int> closed{pipeEnds[0]};
    EXPECT_EQ(waitWritableSockets(closed, 0), -1);
    EXPECT_TRUE(closed.empty());
    idle.close();
}

TEST(SocketWaitTest, ListIsCompactedToTheReadyOnesInOrder)
{
    Socket a, b, c;
    for (Socket *s : {&a, &b, &c}) {
        ASSERT_TRUE(s->create(false, 0));
        ASSERT_TRUE(s->bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    }
    Socket sender;
    ASSERT_TRUE(sender.create(false, 0));
    // Sent to c before a, while a comes first in the expected list: the order is that of the list,
    // not of arrival.
    sender.sendTo("x", 1, c.localAddress());
    sender.sendTo("x", 1, a.localAddress());
    std::vector<int> list{a.handle(), b.handle(), c.handle()};
    // Both datagrams are on loopback; wait until both have arrived.
    for (int i = 0; i < 100 && list.size() != 2; ++i) {
        // The wait shrinks the list in place, so each round fills it again. A round may end with
        // only one datagram there.
        list = {a.handle(), b.handle(), c.handle()};
        waitReadableSockets(list, 100);
    }
    EXPECT_EQ(list, (std::vector<int>{a.handle(), c.handle()}));

    std::vector<int> writable{a.handle(), b.handle()};
    // An idle datagram socket has room to send, so both are ready without waiting.
    EXPECT_EQ(waitWritableSockets(writable, 0), 2);
    std::vector<int> exceptional{a.handle()};
    EXPECT_EQ(waitExceptionSockets(exceptional, 0), 0);
    for (Socket *s : {&a, &b, &c, &sender})
        s->close();
}

// MSG_OOB sends the byte as TCP urgent data, which the kernel reports as an exceptional condition.
TEST(SocketWaitTest, OutOfBandDataIsAnException)
{
    TcpPair pair;
    ASSERT_EQ(::send(pair.client.handle(), "!", 1, MSG_OOB), 1);
    EXPECT_EQ(pair.server.waitException(1000), 1);
}

TEST(SocketWaitTest, DescriptorsAbove1024AreWaitedOn)
{
    // select() cannot take these; the wait must neither fail nor touch memory beyond a fd_set.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    constexpr int High = 1500;
    // The soft limit may rise to the hard one without special rights. The aim is 1500 + 64 = 1564,
    // and the test needs more than 1500 + 16 = 1516.
    if (limit.rlim_cur <= rlim_t(High + 16)) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, High + 64);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur <= rlim_t(High + 16))
        GTEST_SKIP() << "the descriptor limit (" << limit.rlim_cur << ") is below " << High;

    Socket low;
    ASSERT_TRUE(low.create(false, 0));
    ASSERT_TRUE(low.bind(SocketAddress::fromAddressAndPort(Loopback, 0)));
    // dup2() gives the bound socket the number 1500 without opening that many files. Closing the
    // low number then leaves the high one as its only descriptor.
    ASSERT_EQ(dup2(low.handle(), High), High);
    close(low.handle());
    // Wraps the existing descriptor. The bound address belongs to the kernel's socket, not to the
    // number, so localAddress() still gives the sender its target.
    Socket high(High);
    Socket sender;
    ASSERT_TRUE(sender.create(false, 0));
    ASSERT_EQ(sender.sendTo("x", 1, high.localAddress()), 1);
    EXPECT_EQ(high.waitReadable(1000), 1);
    EXPECT_EQ(high.waitWritable(0), 1);
    // The wake pipe of the high descriptor works as for any other.
    EXPECT_TRUE(high.close());
    sender.close();
}

} // namespace

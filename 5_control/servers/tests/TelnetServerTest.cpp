// The telnet server over real TCP: port 23 in a network namespace of the test's own (a free
// loopback port without root), against the recording registry of the controller's tests. The
// greeting, one reply per line, Latin-1 replies, notifications of a subscription to the
// subscribing client only, the password, the line and connection caps, the share of one client
// address and the places that connections which never start give up (against floods from a child
// process on loopback addresses of their own, on the fixture's manual clock), connection ids,
// clients that close, and stop(). Every wait is for a real event, with a generous guard.

#include "ConnectionBurst.h"
#include "ConnectionFlood.h"
#include "ControllerRegistry.h"
#include "SpinUntil.h"

#include "servers/TelnetServer.h"

#include "remote_api/RemoteIoController.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "os/threads/WaitClock.h"
#include "testing/Bytes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using namespace RemoteApi;
using server_test::ConnectionFlood;
using server_test::spinUntil;

namespace {

constexpr size_t AllPlaces = TelnetServer::MaxConnections;
constexpr uint64_t HourMs = 3600 * 1000;

constexpr EndPointId AssociatedCountId = 15;

// A client on the test's own thread: what the server sent is collected as the event loop runs.
class SocketClient
{
public:
    explicit SocketClient(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // Waits until the bytes received end with text; false (with what came) when they did not.
    bool waitForEnd(const QByteArray &text)
    {
        return spinUntil([&] { return m_received.endsWith(text); });
    }
    bool waitForGreeting() { return waitForEnd(" connected to server!\n"); }
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Sends a line and waits for the reply that ends with text; what came after the bytes before.
    QByteArray exchange(const QByteArray &line, const QByteArray &replyEnd)
    {
        take();
        send(line);
        EXPECT_TRUE(waitForEnd(replyEnd)) << line.constData() << " got: " << m_received.constData();
        return take();
    }
    bool waitForClose()
    {
        return spinUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }
    QByteArray take() { return std::exchange(m_received, {}); }
    const QByteArray &received() const { return m_received; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// A client from the loopback address 127.0.0.<last>, on a descriptor of its own: what the server
// sent is collected as the test spins.
class AddressClient
{
public:
    AddressClient(int last, quint16 port) : m_fd(server_test::connectFrom(last, port)) { EXPECT_GE(m_fd, 0); }
    ~AddressClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    AddressClient(const AddressClient &) = delete;
    AddressClient &operator=(const AddressClient &) = delete;

    // Sends the line and spins until what came ends with replyEnd (true) or the server closed.
    bool exchange(const QByteArray &line, const QByteArray &replyEnd)
    {
        if (::send(m_fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
            return false;
        return spinUntil([&] { return closed() || m_received.endsWith(replyEnd); }) && m_received.endsWith(replyEnd);
    }
    // Spins until the server has closed the connection.
    bool waitForClose()
    {
        return spinUntil([&] { return closed(); });
    }
    // Takes what came, without waiting; whether the server has closed.
    bool closed()
    {
        m_received += server_test::receivedSoFar(m_fd);
        char byte;
        const ssize_t got = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    const QByteArray &received() const { return m_received; }

private:
    int m_fd;
    QByteArray m_received;
};

class TelnetServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote_test::installTestRegistry();
        TelnetServer::Options options;
        options.clock = &clock;
        if (testing_support::isRoot()) {
            m_savedNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(m_savedNamespace, 0);
            ASSERT_EQ(unshare(CLONE_NEWNET), 0) << strerror(errno);
            m_inNamespace = true;
            ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), {"link", "set", "lo", "up"}), 0);
        } else {
            // Never a port of the machine's own network.
            options.port = 0;
            options.address = QHostAddress::LocalHost;
        }
        controller = std::make_unique<RemoteIoController>(std::set<int>{RemoteIoController::TelnetServer});
        controller->setServerFactory(RemoteIoController::TelnetServer, [options](RemoteIoController &remote) {
            return std::make_unique<TelnetServer>(remote, options);
        });
        ASSERT_TRUE(controller->createServer(ServerKind::Telnet));
        server = dynamic_cast<TelnetServer *>(controller->server(ServerKind::Telnet));
        ASSERT_NE(server, nullptr);
        EXPECT_FALSE(server->isRunning());
        ASSERT_TRUE(controller->startServer(ServerKind::Telnet));
        port = server->listeningPort();
        ASSERT_NE(port, 0);
        if (m_inNamespace) {
            EXPECT_EQ(port, 23);
        }
    }

    void TearDown() override
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_inNamespace) {
            EXPECT_EQ(setns(m_savedNamespace, CLONE_NEWNET), 0);
        }
        if (m_savedNamespace >= 0)
            close(m_savedNamespace);
    }

    std::unique_ptr<SocketClient> connected()
    {
        auto client = std::make_unique<SocketClient>(port);
        EXPECT_TRUE(client->waitForGreeting()) << client->received().constData();
        return client;
    }

    ManualWaitClock clock;
    std::unique_ptr<RemoteIoController> controller;
    TelnetServer *server = nullptr;
    quint16 port = 0;

private:
    int m_savedNamespace = -1;
    bool m_inNamespace = false;
};

TEST_F(TelnetServerTest, GreetingAndOneReplyPerLine)
{
    SocketClient client(port);
    ASSERT_TRUE(client.waitForGreeting());
    const QByteArray greeting = client.take();
    EXPECT_TRUE(greeting.contains("127.0.0.1 connected to server!\n")) << greeting.constData();

    // Nothing runs before the line feed: the one reply that comes is that of the whole line.
    client.send("get system/");
    EXPECT_EQ(client.exchange("uptime\n", "\n"), QByteArray("uptime=3600\n"));

    EXPECT_EQ(client.exchange("get system/uptime\r\nget output/network/bit-depth\n", "bit-depth=10\n"),
              QByteArray("uptime=3600\nbit-depth=10\n"));
    EXPECT_EQ(client.exchange("set override/blackout enabled=true\n", "fade-time=0\n"),
              QByteArray("blackout/\n    enabled=true\n    fade-time=0\n"));
    EXPECT_TRUE(remote_test::handlers().values[13].toBool());
    EXPECT_EQ(client.exchange("set system/processor-name=abc\n", "\n"), QByteArray("processor-name=abc\n"));
    EXPECT_EQ(remote_test::handlers().values[11], QVariant(QStringLiteral("abc")));
    EXPECT_EQ(client.exchange("fetch system/uptime\n\nget\n", "recognised"),
              QByteArray("Operation not recognisedOperation not recognisedOperation not recognised"));
    EXPECT_EQ(client.exchange("set system/uptime=5\n", "writable"),
              QByteArray("Bad operation\nsystem/uptime is not writable"));
}

TEST_F(TelnetServerTest, RepliesAreLatin1)
{
    auto client = connected();
    EXPECT_EQ(client->exchange("set system/processor-name=caf\xc3\xa9\xe2\x82\xac\n", "\n"),
              QByteArray("processor-name=caf\xe9?\n"));
    EXPECT_EQ(remote_test::handlers().values[11], QVariant(QStringLiteral("caf\u00e9\u20ac")));
}

TEST_F(TelnetServerTest, NotificationsReachTheSubscribingClientOnly)
{
    auto first = connected();
    auto second = connected();
    EXPECT_EQ(second->exchange("subscribe devices/statistics\n", "statistics"),
              QByteArray("Subscribed to devices/statistics"));
    ASSERT_EQ(server->connectionIds().size(), 2U);
    const quint16 secondId = quint16(server->connectionIds().back());
    EXPECT_EQ(controller->subscriptions().begin()->second,
              (std::set<Subscriber>{Subscriber{ServerKind::Telnet, secondId}}));

    remote_test::handlers().values[AssociatedCountId] = 7;
    controller->publishChange(AssociatedCountId);
    ASSERT_TRUE(second->waitForEnd("}\n")) << second->received().constData();
    EXPECT_EQ(second->take(),
              QByteArray("{\n    \"devices\": {\n        \"statistics\": {\n"
                         "            \"associated-count\": 7\n        }\n    }\n}\n"));
    // The first client's stream holds only its own reply afterwards.
    EXPECT_EQ(first->exchange("get system/uptime\n", "\n"), QByteArray("uptime=3600\n"));

    // A client that closes takes its subscriptions with it.
    second.reset();
    ASSERT_TRUE(spinUntil([&] { return server->connectionIds().size() == 1; }));
    EXPECT_TRUE(controller->calls().contains(QStringLiteral("removeSubscriber 2 %1").arg(secondId)));
    EXPECT_TRUE(controller->subscriptions().empty());
}

TEST_F(TelnetServerTest, ALongLineIsRefusedAndTheClientStaysServed)
{
    auto client = connected();
    EXPECT_EQ(client->exchange(QByteArray(1 << 20, 'x') + "\nget system/uptime\n", "uptime=3600\n"),
              QByteArray("Line too longuptime=3600\n"));
}

// Far more replies than the server holds unsent: it reads on as the client reads, and every line
// is answered.
TEST_F(TelnetServerTest, AClientThatSendsWithoutReadingLosesNoReply)
{
    auto client = connected();
    const int lines = 200000;
    const QByteArray reply = "Operation not recognised";
    client->take();
    client->send(QByteArray(lines - 1, '\n') + "get system/uptime\n");
    ASSERT_TRUE(client->waitForEnd("uptime=3600\n")) << client->received().size();
    const QByteArray received = client->take();
    EXPECT_EQ(received.size(), (lines - 1) * reply.size() + 12);
    EXPECT_EQ(received.count(reply), lines - 1);
}

TEST_F(TelnetServerTest, TheSeventeenthClientIsRefused)
{
    std::vector<std::unique_ptr<SocketClient>> clients;
    for (int i = 0; i < TelnetServer::MaxConnections; ++i)
        clients.push_back(connected());
    ASSERT_EQ(server->connectionIds().size(), size_t(TelnetServer::MaxConnections));
    SocketClient refused(port);
    ASSERT_TRUE(refused.waitForEnd("connected to server!\nToo many connections\n")) << refused.received().constData();
    EXPECT_TRUE(refused.waitForClose());
    EXPECT_EQ(server->connectionIds().size(), size_t(TelnetServer::MaxConnections));

    // A place that frees up is taken by the next client.
    clients.front().reset();
    ASSERT_TRUE(spinUntil([&] { return server->connectionIds().size() == size_t(TelnetServer::MaxConnections) - 1; }));
    auto late = connected();
    EXPECT_EQ(late->exchange("get system/uptime\n", "\n"), QByteArray("uptime=3600\n"));
}

// A flood of connections that send nothing from one address, each reopened as soon as it is
// closed, holds half the places: the clients of other addresses have the rest, also hours later.
TEST_F(TelnetServerTest, OneAddressHoldsHalfThePlaces)
{
    ConnectionFlood flood;
    ASSERT_TRUE(flood.start(port, {TelnetServer::MaxConnections, 2, 1, {}}));
    AddressClient other(3, port);
    EXPECT_TRUE(other.exchange("get system/uptime\n", "uptime=3600\n")) << other.received().constData();
    EXPECT_EQ(server->connectionIds().size(), size_t(TelnetServer::MaxConnectionsPerAddress) + 1);

    // While places are free, a connection that never sent anything keeps its own.
    clock.advanceMs(5 * HourMs);
    AddressClient later(4, port);
    EXPECT_TRUE(later.exchange("get system/uptime\n", "uptime=3600\n")) << later.received().constData();
    EXPECT_EQ(server->connectionIds().size(), size_t(TelnetServer::MaxConnectionsPerAddress) + 2);
    EXPECT_TRUE(other.exchange("get system/uptime\n", "uptime=3600\n")) << other.received().constData();
}

// Two flooding addresses take every place with connections that send nothing: a client of a third
// is refused until they have not started for the time-out, then takes the place of one of them and
// keeps it while the flood reconnects and its connections fall quiet again.
TEST_F(TelnetServerTest, ConnectionsThatSendNothingGiveWayWhenTheServerIsFull)
{
    ConnectionFlood flood;
    ASSERT_TRUE(flood.start(port, {TelnetServer::MaxConnections, 2, 2, {}}));
    ASSERT_TRUE(spinUntil([&] { return server->connectionIds().size() == AllPlaces; }));

    clock.advanceMs(TelnetServer::StartTimeoutMs - 1);
    AddressClient early(4, port);
    EXPECT_FALSE(early.exchange("get system/uptime\n", "uptime=3600\n"));
    EXPECT_TRUE(early.received().endsWith(" connected to server!\nToo many connections\n"))
        << early.received().constData();

    clock.advanceMs(1);
    AddressClient late(5, port);
    EXPECT_TRUE(late.exchange("get system/uptime\n", "uptime=3600\n")) << late.received().constData();
    EXPECT_EQ(server->connectionIds().size(), AllPlaces);

    // The flood's connections are quiet again: the next client takes one of their places too.
    clock.advanceMs(TelnetServer::StartTimeoutMs);
    AddressClient next(6, port);
    EXPECT_TRUE(next.exchange("get system/uptime\n", "uptime=3600\n")) << next.received().constData();
    EXPECT_TRUE(late.exchange("get system/uptime\n", "uptime=3600\n")) << late.received().constData();
    EXPECT_EQ(server->connectionIds().size(), AllPlaces);
}

// A burst of 600 clients (over ten times the backlog Qt listens with) that connect while the main
// thread does not turn: the kernel completes every connection, then each is greeted, the first
// ones are served and the rest are told the server is full; none is reset.
TEST_F(TelnetServerTest, ABurstOfClientsIsServedOrRefusedAndNoneIsReset)
{
    constexpr int Clients = 600;
    if (!server_test::Burst::allowFiles(2 * Clients + 100))
        GTEST_SKIP() << "the process may not open " << 2 * Clients + 100 << " files";
    server_test::Burst burst;
    ASSERT_TRUE(burst.connectAll(Clients, port)) << strerror(errno);
    EXPECT_EQ(burst.waitEstablished(), Clients);

    // As the listener names the client: 127.0.0.1, or ::ffff:127.0.0.1 on a dual-stack socket.
    const QByteArray greeting = "127.0.0.1 connected to server!\n";
    ASSERT_TRUE(spinUntil([&] { return burst.readAll(greeting); }));
    int served = 0;
    int refused = 0;
    for (const server_test::Burst::Client &client : burst.clients) {
        EXPECT_EQ(client.error, 0) << strerror(client.error);
        if (client.received.endsWith(greeting) && !client.closed)
            ++served;
        else if (client.received.endsWith(greeting + "Too many connections\n") && client.closed)
            ++refused;
        else
            ADD_FAILURE() << "got: " << client.received.constData();
    }
    EXPECT_EQ(served, TelnetServer::MaxConnections);
    EXPECT_EQ(refused, Clients - TelnetServer::MaxConnections);
    EXPECT_EQ(server->connectionIds().size(), size_t(TelnetServer::MaxConnections));
}

TEST_F(TelnetServerTest, IdsCountOnAcrossStopAndStart)
{
    auto first = connected();
    auto second = connected();
    const std::vector<quint32> ids = server->connectionIds();
    ASSERT_EQ(ids.size(), 2U);
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(first->exchange("subscribe devices\n", "devices"), QByteArray("Subscribed to devices"));

    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_TRUE(server->connectionIds().empty());
    EXPECT_TRUE(first->waitForClose());
    EXPECT_TRUE(second->waitForClose());
    EXPECT_TRUE(controller->subscriptions().empty());
    EXPECT_TRUE(controller->calls().contains(QStringLiteral("removeSubscriber 2 %1").arg(quint16(ids[0]))));
    EXPECT_TRUE(controller->calls().contains(QStringLiteral("removeSubscriber 2 %1").arg(quint16(ids[1]))));
    // A notification for a connection that is gone goes nowhere.
    server->publish(quint16(ids[0]), {}, QJsonObject{});
    // New clients are refused until the next start.
    SocketClient refused(port);
    EXPECT_TRUE(refused.waitForClose());
    EXPECT_TRUE(refused.received().isEmpty());

    server->start();
    ASSERT_TRUE(server->isRunning());
    port = server->listeningPort();
    auto third = connected();
    ASSERT_EQ(server->connectionIds().size(), 1U);
    EXPECT_EQ(server->connectionIds().front(), ids[1] + 1);
}

TEST_F(TelnetServerTest, APortInUseLeavesTheServerStopped)
{
    TelnetServer::Options options;
    options.port = port;
    options.address = QHostAddress::LocalHost;
    TelnetServer second(*controller, options);
    second.start();
    EXPECT_FALSE(second.isRunning());
    EXPECT_EQ(second.listeningPort(), 0);
}

// The password: the digest of "secret" on the unit's processor properties.
class TelnetServerPasswordTest : public TelnetServerTest
{
protected:
    void SetUp() override
    {
        ProcessorProperties::create()->setAuthDigest(QCryptographicHash::hash("secret", QCryptographicHash::Md5));
        TelnetServerTest::SetUp();
    }
    void TearDown() override
    {
        TelnetServerTest::TearDown();
        ProcessorProperties::destroy();
    }
};

TEST_F(TelnetServerPasswordTest, CommandsWaitForTheLogin)
{
    SocketClient client(port);
    ASSERT_TRUE(client.waitForEnd(" connected to server!\nPassword required\n")) << client.received().constData();
    remote_test::handlers().calls.clear();
    EXPECT_EQ(client.exchange("set system/processor-name=abc\n", "in"), QByteArray("Not logged in"));
    EXPECT_EQ(client.exchange("login wrong\n", "failed"), QByteArray("Login failed"));
    EXPECT_EQ(client.exchange("login secret\nget system/uptime\n", "\n"), QByteArray("Logged inuptime=3600\n"));
    EXPECT_EQ(remote_test::handlers().calls, QStringList{QStringLiteral("get - 12")});

    // A new password logs the client out.
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("other", QCryptographicHash::Md5));
    EXPECT_EQ(client.exchange("get system/uptime\n", "in"), QByteArray("Not logged in"));
}

TEST_F(TelnetServerPasswordTest, ThreeFailuresCloseAndLockTheAddressOut)
{
    SocketClient client(port);
    ASSERT_TRUE(client.waitForEnd("Password required\n"));
    client.take();
    client.send("login a\nlogin b\nlogin c\nget system/uptime\n");
    ASSERT_TRUE(client.waitForClose());
    EXPECT_EQ(client.take(), QByteArray("Login failedLogin failedToo many failed logins"));

    SocketClient locked(port);
    ASSERT_TRUE(locked.waitForEnd("Password required\n"));
    locked.take();
    locked.send("login secret\n");
    ASSERT_TRUE(locked.waitForClose());
    EXPECT_EQ(locked.take(), QByteArray("Too many failed logins"));

    clock.advanceMs(1000);
    SocketClient later(port);
    ASSERT_TRUE(later.waitForEnd("Password required\n"));
    EXPECT_EQ(later.exchange("login secret\n", "in"), QByteArray("Logged in"));
}

// While the unit has a password, a client that sent lines but has not logged in gives way as well
// as those that never sent anything, of the addresses that hold the most first, the longest held
// of them; a show controller that logged in keeps its place through hours of silence.
TEST_F(TelnetServerPasswordTest, ALoggedInControllerKeepsItsPlaceThroughHoursOfSilence)
{
    std::vector<std::unique_ptr<AddressClient>> quiet;
    for (size_t i = 2; i < AllPlaces; ++i)
        quiet.push_back(std::make_unique<AddressClient>(4 + int(i % 2), port));
    ASSERT_TRUE(spinUntil([&] { return server->connectionIds().size() == AllPlaces - 2; }));
    clock.advanceMs(1000);
    AddressClient talker(3, port);
    ASSERT_TRUE(talker.exchange("get system/uptime\n", "Not logged in")) << talker.received().constData();
    AddressClient showController(2, port);
    ASSERT_TRUE(showController.exchange("login secret\n", "Logged in")) << showController.received().constData();

    clock.advanceMs(5 * HourMs);
    // Each newcomer, from an address of its own, takes one place that was never logged into.
    std::vector<std::unique_ptr<AddressClient>> newcomers;
    for (size_t i = 1; i < AllPlaces; ++i) {
        newcomers.push_back(std::make_unique<AddressClient>(10 + int(i), port));
        EXPECT_TRUE(newcomers.back()->exchange("login secret\n", "Logged in"))
            << i << ": " << newcomers.back()->received().constData();
        // The talker, the only client of its address and accepted last, goes last.
        if (i + 1 < AllPlaces) {
            EXPECT_FALSE(talker.closed()) << i;
        }
    }
    for (const auto &client : quiet) {
        EXPECT_TRUE(client->waitForClose());
        EXPECT_TRUE(client->received().endsWith("Password required\nToo many connections\n"))
            << client->received().constData();
    }
    EXPECT_TRUE(talker.waitForClose());
    EXPECT_TRUE(talker.received().endsWith("Not logged inToo many connections\n")) << talker.received().constData();

    // Every place is held by a client that logged in: the next one is refused.
    AddressClient refused(40, port);
    EXPECT_FALSE(refused.exchange("login secret\n", "Logged in"));
    EXPECT_TRUE(refused.received().endsWith("Too many connections\n")) << refused.received().constData();
    EXPECT_TRUE(showController.exchange("get system/uptime\n", "uptime=3600\n"))
        << showController.received().constData();
}

TEST(TelnetServerFactory, KindTwoMakesATelnetServerOnPort23)
{
    RemoteIoController controller({RemoteIoController::WebServer, RemoteIoController::TelnetServer});
    controller.setServerFactory(RemoteIoController::TelnetServer, &TelnetServer::create);
    controller.createServers();
    auto *made = dynamic_cast<TelnetServer *>(controller.server(ServerKind::Telnet));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isRunning());
    EXPECT_EQ(made->listeningPort(), 0);
}

} // namespace

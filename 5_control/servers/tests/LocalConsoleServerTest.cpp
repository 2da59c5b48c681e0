// The local console server over the controller: command lines of registered connections against a
// registry of recording handlers and against the unit's own endpoint registry, the replies, the
// stopped server, connection ids, and the change notifications of a subscription, which reach
// the subscribing connection only.

#include "ConsoleServerTesting.h"
#include "ControllerRegistry.h"

#include "servers/LocalConsoleServer.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

using namespace RemoteApi;

namespace {

// Keeps its subscriptions as the connections ask, and hands a change to the servers of the
// subscribers of the path as the controller's change publication does.
class SubscribingController : public RemoteIoController
{
public:
    // The kind list decides what createServers() makes. The factory test at the end leaves the
    // local console out of its list and gets no such server from that call.
    SubscribingController() : RemoteIoController({RemoteIoController::LocalConsoleServer}) { }

    // Accepts whatever path it is given, without asking the registry, and keeps repeats as
    // separate entries. The empty Ok response is why a subscribe line over this controller is
    // answered with an empty text.
    Response subscribe(const PathElementList &path, const Subscriber &subscriber) override
    {
        // Joined with the same separator that change() gets in its path, because the two are
        // compared as whole strings.
        subscriptions.push_back({joinPath(path, nullptr, QLatin1Char('/')), subscriber});
        return Response(TransactionResult(Code::Ok), {});
    }
    // Drops every entry of the subscriber, whatever its path. The base class runs too, since the
    // tests look for its "removeSubscriber" entry in calls().
    void removeSubscriber(const Subscriber &subscriber) override
    {
        RemoteIoController::removeSubscriber(subscriber);
        std::vector<std::pair<QString, Subscriber>> kept;
        for (const auto &subscription : subscriptions)
            if (!(subscription.second == subscriber))
                kept.push_back(subscription);
        subscriptions = kept;
    }
    // Only an exact, case-sensitive match of the path is notified: a change of a child or a parent
    // path reaches nobody. A subscriber whose server does not exist is passed over.
    void change(const QString &path, const QJsonObject &value)
    {
        for (const auto &[subscribed, subscriber] : subscriptions)
            if (subscribed == path)
                if (ProtocolServer *found = server(subscriber.serverKind))
                    found->publish(subscriber.connectionId, splitPath(path, QLatin1Char('/')), value);
    }

    std::vector<std::pair<QString, Subscriber>> subscriptions;
};

// What one connection was sent, one entry per write.
struct Connection
{
    // The returned function keeps a pointer to this object, so a Connection must stay at its
    // address, and alive, for as long as the server may write to it.
    LocalConsoleServer::Output output()
    {
        return [this](const QString &text) { writes << text; };
    }
    // Empties the list as it reads it, so the next call returns just what was written in between.
    QStringList take() { return std::exchange(writes, {}); }

    QStringList writes;
};

// Each test gets a fresh controller and server, which is why ids can be expected to start at 0.
// The server is held as a plain pointer that the fixture does not delete.
class LocalConsoleServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote_test::installTestRegistry();
        server = console_test::startConsoleServer(controller);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the pointer
        // without checking it again.
        ASSERT_NE(server, nullptr);
    }
    // The endpoint registry is shared by the whole process. Putting the unit's own back keeps the
    // test endpoints out of whatever runs next, and gtest calls this after a failed test too.
    void TearDown() override { initialiseRegistry(); }

    // The one text a line writes to its connection.
    std::string run(Connection &connection, quint16 id, const QString &line)
    {
        // Notifications or replies left from earlier steps would otherwise be counted as this
        // line's output.
        connection.take();
        server->handleLine(id, line);
        // The count tells an empty reply from no reply, as both come back as "". With several
        // writes the joined text shows them all, separated by a bar.
        EXPECT_EQ(connection.writes.size(), 1) << line.toStdString();
        return connection.take().join(QStringLiteral("|")).toStdString();
    }

    SubscribingController controller;
    LocalConsoleServer *server = nullptr;
};

TEST_F(LocalConsoleServerTest, CommandLinesAndTheirReplies)
{
    Connection console;
    const quint16 id = server->registerConnection(console.output());
    struct Case
    {
        const char *line;
        const char *reply;
    };
    // The rows run in order on one connection. Replies with values or listings end in a newline
    // and the error replies do not. A set on a group is answered with the whole group: the row
    // that sets gamma and brightness also gets limit=64 back.
    const Case cases[] = {
        {"", "Operation not recognised"},
        {"get", "Operation not recognised"},
        {"fetch output/global-colour/gamma", "Operation not recognised"},
        {"set output/global-colour brightness", "Operation not recognised"},
        {"get output/global-colour/gamma", "gamma=2.2\n"},
        {"get Output/Global-Colour/Gamma", "gamma=2.2\n"},
        {"set output/global-colour/gamma=2.5", "gamma=2.5\n"},
        {"set output/global-colour gamma=3, brightness=0.5",
         "global-colour/\n    brightness=0.5\n    gamma=3\n    limit=64\n"},
        {"set output/global-colour/gamma=9",
         "Bad input parameter value\nValue for endpoint 'Gamma' not within allowed range: [1:4]"},
        {"set output/status/temperature=3", "Bad operation\noutput/status/temperature is not writable"},
        {"get nowhere/at/all", "Path not found"},
        {"list output/network", "network/\n    bit-depth: Bit Depth\n"},
        {"help output/network/bit-depth",
         "bit-depth/\n    Access Specifier: R/W\n    Details: details\n    Name: Bit Depth\n"
         "    Summary: Bit Depth summary\n    Type: Integer (range: 8 - 12)\n"},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(run(console, id, QString::fromUtf8(entry.line)), entry.reply) << entry.line;
}

// The unit's own path tree: its paths resolve, an endpoint that needs a project answers "No
// project loaded" without one, a read-only one refuses a set, and subscriptions are not served
// yet.
TEST_F(LocalConsoleServerTest, LinesRunAgainstTheUnitsOwnEndpoints)
{
    // Replaces the test registry that SetUp installed, before the second server is started.
    initialiseRegistry();
    RemoteIoController plain({RemoteIoController::LocalConsoleServer});
    // The member is repointed because run() sends its lines through it. The fixture's first server
    // stays with its own controller, and TearDown does not use the pointer, so plain may end with
    // this test.
    server = console_test::startConsoleServer(plain);
    ASSERT_NE(server, nullptr);
    Connection console;
    const quint16 id = server->registerConnection(console.output());
    EXPECT_EQ(run(console, id, QStringLiteral("get output/spectrel/tile-a/mode")), "No project loaded");
    EXPECT_EQ(run(console, id, QStringLiteral("get system/software-version")), "software-version=0.0\n");
    EXPECT_EQ(run(console, id, QStringLiteral("set system/processor-name=Wall-1")),
              "Bad operation\nsystem/processor-name is not writable");
    EXPECT_EQ(run(console, id, QStringLiteral("list nothing/here")), "Path not found");
    // No parameter at all is a different error from one without an equals sign, which the table
    // above expects as "Operation not recognised".
    EXPECT_EQ(run(console, id, QStringLiteral("set system/processor-name")), "Missing or malformed input parameter(s)");
    // Here the base controller answers, with a text that names the path, where
    // SubscribingController gives an empty one.
    EXPECT_EQ(run(console, id, QStringLiteral("subscribe devices/statistics")), "Subscribed to devices/statistics");
    server->unregisterConnection(id);
    // The two numbers are the server kind and the connection id, both 0 for the first connection
    // of a console server.
    EXPECT_TRUE(plain.calls().contains(QStringLiteral("removeSubscriber 0 0")));
}

TEST_F(LocalConsoleServerTest, AStoppedServerAnswersNotRunningAndPublishesNothing)
{
    Connection console;
    const quint16 id = server->registerConnection(console.output());
    run(console, id, QStringLiteral("subscribe output/global-colour"));
    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(run(console, id, QStringLiteral("get output/global-colour/gamma")), "Server not running");
    // The subscription outlives the stop: after start() the same change is delivered without a new
    // subscribe. The silence here is therefore not due to a lost subscription.
    controller.change(QStringLiteral("output/global-colour"), {{QStringLiteral("gamma"), 2.2}});
    EXPECT_TRUE(console.take().isEmpty());

    // The connection was kept across the stop.
    server->start();
    EXPECT_EQ(run(console, id, QStringLiteral("get output/global-colour/gamma")), "gamma=2.2\n");
    controller.change(QStringLiteral("output/global-colour"), {{QStringLiteral("gamma"), 2.2}});
    // A notification is the subscribed path, a colon and compact JSON, with no newline. The reply
    // to the get is not in the list because run() has already taken it.
    EXPECT_EQ(console.take(), QStringList{QStringLiteral("output/global-colour : {\"gamma\":2.2}")});
}

TEST_F(LocalConsoleServerTest, NotificationsReachTheSubscribingConnectionOnly)
{
    Connection first;
    Connection second;
    Connection third;
    EXPECT_EQ(server->registerConnection(first.output()), 0);
    EXPECT_EQ(server->registerConnection(second.output()), 1);
    EXPECT_EQ(server->registerConnection(third.output()), 2);
    EXPECT_EQ(run(second, 1, QStringLiteral("subscribe devices/statistics")), "");
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(controller.subscriptions.size(), 1U);
    EXPECT_EQ(controller.subscriptions[0].second, (Subscriber{ServerKind::LocalConsole, 1}));

    const QJsonObject counts{{QStringLiteral("associated-count"), 3},
                             {QStringLiteral("online-count"), QJsonObject{{QStringLiteral("a b"), true}}}};
    controller.change(QStringLiteral("devices/statistics"), counts);
    EXPECT_EQ(
        second.take(),
        QStringList{QStringLiteral("devices/statistics : {\"associated-count\":3,\"online-count\":{\"a b\":true}}")});
    EXPECT_TRUE(first.take().isEmpty());
    EXPECT_TRUE(third.take().isEmpty());

    // Ids not registered are ignored by every call.
    server->publish(7, splitPath(QStringLiteral("devices"), QLatin1Char('/')), counts);
    // Called directly and not through run(), which expects one write for each line.
    server->handleLine(7, QStringLiteral("get output/global-colour/gamma"));
    server->unregisterConnection(7);
    // An unknown id must be turned away before the controller hears of it.
    EXPECT_FALSE(controller.calls().contains(QStringLiteral("removeSubscriber 0 7")));
}

// A closed connection's subscriptions go with it, so the connection given its id later hears none
// of them.
TEST_F(LocalConsoleServerTest, ClosingAConnectionDropsItsSubscriptions)
{
    Connection closed;
    const quint16 id = server->registerConnection(closed.output());
    run(closed, id, QStringLiteral("subscribe output/global-colour"));
    server->unregisterConnection(id);
    EXPECT_TRUE(controller.calls().contains(QStringLiteral("removeSubscriber 0 0")));
    EXPECT_TRUE(controller.subscriptions.empty());
    // Published straight to the server, since the controller's list is already empty and change()
    // would have nobody to notify. This shows that the server itself has forgotten the id.
    server->publish(id, splitPath(QStringLiteral("output/global-colour"), QLatin1Char('/')), {});
    EXPECT_TRUE(closed.take().isEmpty());
    server->handleLine(id, QStringLiteral("get output/global-colour/gamma"));
    EXPECT_TRUE(closed.take().isEmpty());
}

TEST_F(LocalConsoleServerTest, IdsWrapAndSkipThoseInUse)
{
    // Sized once and never grown, so the pointers held by the registered outputs stay valid.
    std::vector<Connection> connections(LocalConsoleServer::NoConnection);
    for (quint32 index = 0; index < LocalConsoleServer::NoConnection; ++index)
        ASSERT_EQ(server->registerConnection(connections[index].output()), quint16(index));
    // Every id but "no connection" is taken.
    Connection late;
    // With no id left, registration returns the reserved value and does not take over an id in
    // use.
    EXPECT_EQ(server->registerConnection(late.output()), LocalConsoleServer::NoConnection);
    server->handleLine(LocalConsoleServer::NoConnection, QStringLiteral("get output/global-colour/gamma"));
    EXPECT_TRUE(late.take().isEmpty());

    server->unregisterConnection(5);
    // The one free id lies below those handed out last, so the search has to go round past the end
    // and step over 0 to 4.
    EXPECT_EQ(server->registerConnection(late.output()), 5);
    server->handleLine(5, QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(late.take(), QStringList{QStringLiteral("gamma=2.2\n")});
    EXPECT_TRUE(connections[5].take().isEmpty());
}

// A connection closed by its own reply (a window closing on a command) is not touched afterwards.
TEST_F(LocalConsoleServerTest, AReplyMayCloseItsConnection)
{
    QStringList writes;
    // Declared before the lambda, which captures it by reference and reads it only when a reply
    // arrives. By then the registration has returned and the real id is stored.
    quint16 id = 0;
    id = server->registerConnection([&](const QString &text) {
        writes << text;
        // Removes the registration while its own output is still running, so the server must not
        // use that entry once the call returns.
        server->unregisterConnection(id);
    });
    server->handleLine(id, QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(writes, QStringList{QStringLiteral("gamma=2.2\n")});
    server->handleLine(id, QStringLiteral("get output/global-colour/gamma"));
    EXPECT_EQ(writes.size(), 1);
}

TEST(LocalConsoleServerFactory, KindZeroMakesAConsoleServer)
{
    RemoteIoController controller({RemoteIoController::WebServer, RemoteIoController::TelnetServer});
    controller.setServerFactory(RemoteIoController::LocalConsoleServer, &LocalConsoleServer::create);
    controller.createServers();
    EXPECT_EQ(controller.server(ServerKind::LocalConsole), nullptr);
    EXPECT_TRUE(controller.createServer(ServerKind::LocalConsole));
    ProtocolServer *made = controller.server(ServerKind::LocalConsole);
    ASSERT_NE(dynamic_cast<LocalConsoleServer *>(made), nullptr);
    EXPECT_FALSE(made->isRunning());
    // Asking for a kind that exists succeeds and keeps the first server, so pointers already
    // handed out remain good.
    EXPECT_TRUE(controller.createServer(ServerKind::LocalConsole));
    EXPECT_EQ(controller.server(ServerKind::LocalConsole), made);
}

} // namespace

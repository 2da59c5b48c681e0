// Subscriptions over the small test registry: subscribe and unsubscribe replies, delivery once per
// subscriber through the server of its kind, the bounds of the table, and the change documents.

#include "ControllerRegistry.h"

#include "remote_api/RemoteIoController.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace RemoteApi;
using remote_test::handlers;

namespace {

// A server that writes one line per publication: "<kind>:<connection> <path> <document>".
class PublishingServer : public ProtocolServer
{
public:
    PublishingServer(QStringList &log, quint8 kind) : m_log(log), m_kind(kind) { }
    void start() override { }
    void stop() override { }
    bool isRunning() override { return true; }
    void publish(quint16 connectionId, const PathElementList &path, const QJsonObject &json) override
    {
        m_log << QStringLiteral("%1:%2 %3 %4")
                     .arg(m_kind)
                     .arg(connectionId)
                     .arg(joinPath(path, nullptr, QLatin1Char('/')))
                     .arg(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    }

private:
    QStringList &m_log;
    quint8 m_kind;
};

PathElementList path(const char *text)
{
    PathElementList elements = splitPath(QString::fromLatin1(text), QLatin1Char('/'));
    normalisePath(elements);
    return elements;
}

// A registry path as publication passes it: parameters keep their braces.
PathElementList registryPath(const char *text)
{
    return splitPath(QString::fromLatin1(text), QLatin1Char('/'));
}

class SubscriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        remote_test::installTestRegistry();
        for (const quint8 kind : {ServerKind::LocalConsole, ServerKind::Web, ServerKind::Telnet}) {
            controller.setServerFactory(
                kind, [this, kind](RemoteIoController &) { return std::make_unique<PublishingServer>(log, kind); });
            controller.createServer(kind);
        }
    }
    void TearDown() override { initialiseRegistry(); }

    std::string reply(quint8 operation, const char *text, Subscriber subscriber)
    {
        const Response response = operation == Operation::Subscribe ? controller.subscribe(path(text), subscriber)
                                                                    : controller.unsubscribe(path(text), subscriber);
        return QStringLiteral("%1 %2").arg(response.code).arg(response.messages.join(QLatin1Char('|'))).toStdString();
    }
    std::string published(const char *changed)
    {
        log.clear();
        controller.notifySubscribers(registryPath(changed), QJsonObject{{QStringLiteral("v"), 1}});
        return log.join(QStringLiteral(" | ")).toStdString();
    }

    QStringList log;
    RemoteIoController controller{{}, {}};
    const Subscriber telnet1{ServerKind::Telnet, 1};
    const Subscriber console1{ServerKind::LocalConsole, 1};
    const Subscriber web2{ServerKind::Web, 2};
};

TEST_F(SubscriptionTest, RepliesAndDeliveries)
{
    EXPECT_EQ(reply(Operation::Subscribe, "output/global-colour", telnet1), "3 Subscribed to output/global-colour");
    EXPECT_EQ(reply(Operation::Subscribe, "output/global-colour", telnet1), "3 Subscribed to output/global-colour");
    EXPECT_EQ(reply(Operation::Subscribe, "output", telnet1), "3 Subscribed to output");
    EXPECT_EQ(reply(Operation::Subscribe, "no/such/path", telnet1), "4 ");
    EXPECT_EQ(reply(Operation::Subscribe, "Input/Ports/HDMI/{1}", web2), "3 Subscribed to input/ports/hdmi/1");
    EXPECT_EQ(reply(Operation::Subscribe, "output/global-colour/gamma", console1),
              "3 Subscribed to output/global-colour/gamma");

    // Twice, and through a parent and a child: one delivery each, in kind then connection order.
    EXPECT_EQ(published("output/global-colour/gamma"),
              "0:1 output/global-colour/gamma {\"v\":1} | 2:1 output/global-colour/gamma {\"v\":1}");
    // A parameter element of the published path matches the port the client named.
    EXPECT_EQ(published("input/ports/hdmi/{port}/brightness"), "1:2 input/ports/hdmi/{port}/brightness {\"v\":1}");
    EXPECT_EQ(published("system/enabled"), "");

    EXPECT_EQ(reply(Operation::Unsubscribe, "input/ports/hdmi", web2), "10 No subscription found at input/ports/hdmi");
    EXPECT_EQ(reply(Operation::Unsubscribe, "output", console1), "10 No matching subscriber found at output");
    EXPECT_EQ(reply(Operation::Unsubscribe, "no/such/path", console1), "4 ");
    // A console client with the same number leaves the telnet subscription alone.
    EXPECT_EQ(reply(Operation::Unsubscribe, "output/global-colour/gamma", console1),
              "3 Unubscribed from output/global-colour/gamma");
    EXPECT_EQ(published("output/global-colour/gamma"), "2:1 output/global-colour/gamma {\"v\":1}");

    // An entry goes with its last subscriber.
    EXPECT_EQ(controller.subscriptions().count(path("output/global-colour/gamma")), 0u);
    EXPECT_EQ(reply(Operation::Unsubscribe, "output", telnet1), "3 Unubscribed from output");
    EXPECT_EQ(controller.subscriptions().count(path("output")), 0u);
    // The path had subscribers: a second unsubscribe finds no matching one, not no subscription.
    EXPECT_EQ(reply(Operation::Unsubscribe, "output", telnet1), "10 No matching subscriber found at output");
    EXPECT_EQ(reply(Operation::Unsubscribe, "output/global-colour/gamma", web2),
              "10 No matching subscriber found at output/global-colour/gamma");
    EXPECT_EQ(reply(Operation::Unsubscribe, "system", telnet1), "10 No subscription found at system");
    // Subscribed again, the path is an entry of the table once more.
    EXPECT_EQ(reply(Operation::Subscribe, "output", telnet1), "3 Subscribed to output");
    EXPECT_EQ(reply(Operation::Unsubscribe, "output", telnet1), "3 Unubscribed from output");
}

TEST_F(SubscriptionTest, AClosedConnectionLeavesNothingForALaterOneWithItsId)
{
    EXPECT_EQ(reply(Operation::Subscribe, "output", telnet1), "3 Subscribed to output");
    EXPECT_EQ(reply(Operation::Subscribe, "system", telnet1), "3 Subscribed to system");
    EXPECT_EQ(reply(Operation::Subscribe, "output", web2), "3 Subscribed to output");
    controller.removeSubscriber(telnet1);
    EXPECT_EQ(controller.subscriptions().count(path("system")), 0u);
    // The next telnet connection that is handed id 1 again hears nothing of the first.
    EXPECT_EQ(published("system/enabled"), "");
    EXPECT_EQ(published("output/global-colour/gamma"), "1:2 output/global-colour/gamma {\"v\":1}");
    // Its budget is whole again.
    EXPECT_EQ(reply(Operation::Subscribe, "system", telnet1), "3 Subscribed to system");
}

TEST_F(SubscriptionTest, TheTableIsBounded)
{
    // Distinct keys below a collection all resolve: the growth a client could cause.
    auto portPath = [](int port) { return path(QStringLiteral("input/ports/hdmi/%1").arg(port).toLatin1()); };
    for (int port = 0; port < int(RemoteIoController::MaxSubscriptionsPerSubscriber); ++port) {
        ASSERT_EQ(controller.subscribe(portPath(port), telnet1).code, Code::Ok) << port;
    }
    const Response refused = controller.subscribe(portPath(100000), telnet1);
    EXPECT_EQ(refused.code, Code::BadOperation);
    EXPECT_EQ(refused.messages, QStringList{QStringLiteral("Too many subscriptions")});
    // Subscribing again where it is already is no growth.
    EXPECT_EQ(controller.subscribe(portPath(0), telnet1).code, Code::Ok);

    // Across subscribers the whole table holds no more than its bound.
    std::size_t accepted = RemoteIoController::MaxSubscriptionsPerSubscriber;
    for (quint16 connection = 2; connection < 40; ++connection) {
        for (int port = 0; port < 256; ++port) {
            if (controller.subscribe(portPath(port), Subscriber{ServerKind::Web, connection}).code == Code::Ok)
                ++accepted;
        }
    }
    EXPECT_EQ(accepted, RemoteIoController::MaxSubscriptions);
    EXPECT_EQ(controller.subscribe(path("output"), Subscriber{ServerKind::Web, 999}).messages,
              QStringList{QStringLiteral("Too many subscriptions")});
    // Room comes back when subscribers go.
    controller.removeSubscriber(telnet1);
    EXPECT_EQ(controller.subscribe(path("output"), Subscriber{ServerKind::Web, 999}).code, Code::Ok);
}

TEST_F(SubscriptionTest, ChangeDocuments)
{
    handlers().values[2] = 2.5;
    EXPECT_EQ(
        QJsonDocument(controller.changeDocument(path("output/global-colour/gamma"))).toJson(QJsonDocument::Compact),
        QByteArray(R"({"output":{"global-colour":{"gamma":2.5}}})"));
    // A get without a value (failed, or nothing there) leaves the innermost object empty.
    handlers().getterCodes[2] = Code::OperationFailed;
    EXPECT_EQ(QJsonDocument(controller.changeDocument(path("output/global-colour/gamma")))
                  .toJson(QJsonDocument::Compact)
                  .toStdString(),
              R"({"output":{"global-colour":{}}})");
    EXPECT_EQ(QJsonDocument(controller.changeDocument(path("output/global-colour/none")))
                  .toJson(QJsonDocument::Compact)
                  .toStdString(),
              R"({"output":{"global-colour":{}}})");
    handlers().getterCodes.clear();

    // An endpoint below a collection: one branch per key, merged.
    handlers().values[9] = 40;
    EXPECT_EQ(QJsonDocument(evaluateEndPoint(controller, 9)).toJson(QJsonDocument::Compact),
              QByteArray(R"({"input":{"ports":{"hdmi":{"1":{"brightness":40},"2":{"brightness":40}}}}})"));

    // Published to the registry path of the endpoint.
    EXPECT_EQ(reply(Operation::Subscribe, "output", telnet1), "3 Subscribed to output");
    log.clear();
    controller.publishChange(2);
    EXPECT_EQ(log.join(QStringLiteral(" | ")).toStdString(),
              R"(2:1 output/global-colour/gamma {"output":{"global-colour":{"gamma":2.5}}})");
}

} // namespace

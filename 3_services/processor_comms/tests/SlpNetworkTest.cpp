// The SLP service agent and finder over UDP on loopback, unicast and multicast, against the
// peer script slp_peer.py, which builds its datagrams from RFC 2608 with Python's struct module.

#include "SlpTestAttributes.h"

#include "processor_comms/slp/SlpRegistration.h"
#include "processor_comms/slp/SlpServiceAgent.h"
#include "processor_comms/slp/SlpServiceFinder.h"

#include "os/threads/Clock.h"
#include "testing/WholeLines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t Loopback = 0x7F000001;

TEST(SlpNetworkTest, AgentAnswersThePeerByteForByte)
{
    SlpServiceAgent agent({0, [] { return Loopback; }});
    ASSERT_TRUE(agent.start());
    SlpRegistration registration(agent, QStringLiteral("processor.corvane"));
    registration.setAttributes(unitAttributes());
    registration.registerSlpService();

    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(SLP_PEER_SCRIPT), QStringLiteral("check-agent"), QString::number(agent.port())});
    ASSERT_TRUE(peer.waitForFinished(60000));
    const QByteArray output = peer.readAll();
    EXPECT_EQ(peer.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("0 failures")) << output.constData();
    agent.stop();
}

class FoundServicesReceiver : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != FoundServicesEvent::EventType)
            return QObject::event(event);
        results.push_back(static_cast<FoundServicesEvent *>(event)->services);
        return true;
    }
    std::vector<QList<FoundService>> results;
};

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Searches again until a search reports services, at most 30 s; true when one did. The rounds are
// short to keep the test fast, and on a loaded machine the agent's answer can come after the
// search ended.
bool searchUntilFound(SlpServiceFinder &finder, const FoundServicesReceiver &receiver)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const size_t searches = receiver.results.size();
        finder.find();
        if (!waitFor([&] { return receiver.results.size() > searches; }, 30000))
            return false;
    } while (receiver.results.back().isEmpty() && timer.elapsed() < 30000);
    return !receiver.results.back().isEmpty();
}

TEST(SlpNetworkTest, FinderConvergesOnAPythonServiceAgentAndReadsItsAttributes)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SLP_PEER_SCRIPT), QStringLiteral("agent")});
    const QByteArray first = testing_support::readWholeLine(peer, 10000);
    ASSERT_TRUE(first.startsWith("port ")) << first.constData();

    FoundServicesReceiver receiver;
    SlpFinderSettings settings;
    settings.port = uint16_t(first.mid(5).toUInt());
    settings.interfaceAddress = Loopback;
    settings.roundWaitsMs = {200, 200, 200};
    {
        SlpServiceFinder finder(QStringLiteral("service:processor.corvane"), settings, &receiver);
        finder.find();
        ASSERT_TRUE(waitFor([&] { return !receiver.results.empty(); }, 10000));
        const int64_t now = int64_t(monotonicMs());
        const QList<FoundService> &services = receiver.results[0];
        ASSERT_EQ(services.size(), 2);
        EXPECT_EQ(services[0].url, QStringLiteral("service:processor.corvane://127.0.0.1"));
        EXPECT_EQ(services[0].expiryMs, -1);
        EXPECT_EQ(services[1].url, QStringLiteral("service:processor.corvane://127.0.0.1/backup"));
        EXPECT_GT(services[1].expiryMs, now + 290000);
        EXPECT_LE(services[1].expiryMs, now + 300000);
        EXPECT_EQ(services[0].attributes.value(QStringLiteral("project")).toString(), QStringLiteral("x),(tcpport=1"));
        EXPECT_EQ(services[0].attributes.value(QStringLiteral("subnet")).toInt(), -256);
        EXPECT_EQ(services[0].attributes.size(), 9);
    }
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(10000));
    // Two rounds: the first answered, the second carried the agent as previous responder.
    const QByteArray summary = peer.readAll().trimmed();
    EXPECT_EQ(summary, QByteArray("requests 2 silent 1 attributes 2"));
}

TEST(SlpNetworkTest, FinderWithoutAnyAgentReportsNoServices)
{
    FoundServicesReceiver receiver;
    SlpFinderSettings settings;
    settings.port = 9; // discard: nothing answers
    settings.destination = Loopback;
    settings.roundWaitsMs = {50, 50};
    SlpServiceFinder finder(QStringLiteral("service:processor.corvane"), settings, &receiver);
    finder.find();
    ASSERT_TRUE(waitFor([&] { return !receiver.results.empty(); }, 30000));
    EXPECT_TRUE(receiver.results[0].isEmpty());
}

TEST(SlpNetworkTest, AgentBetweenTheFinderAndAResetAnswersWithItsCurrentRegistrations)
{
    SlpServiceAgent agent({0, [] { return Loopback; }});
    ASSERT_TRUE(agent.start());
    agent.registerService(QStringLiteral("service:processor.corvane://127.0.0.1"), 65535, QStringLiteral("(a=1)"),
                          true);
    FoundServicesReceiver receiver;
    SlpFinderSettings settings;
    settings.destination = Loopback;
    settings.port = agent.port();
    settings.roundWaitsMs = {100, 100};
    SlpServiceFinder finder(QStringLiteral("processor.corvane"), settings, &receiver);
    ASSERT_TRUE(searchUntilFound(finder, receiver));
    ASSERT_EQ(receiver.results.back().size(), 1);
    EXPECT_EQ(receiver.results.back()[0].attributes.value(QStringLiteral("a")), QVariant(1));

    agent.reset(); // the socket opens again, on the same port unless another took it
    settings.port = agent.port();
    SlpServiceFinder again(QStringLiteral("processor.corvane"), settings, &receiver);
    const size_t searches = receiver.results.size();
    again.find();
    ASSERT_TRUE(waitFor([&] { return receiver.results.size() == searches + 1; }, 30000));
    EXPECT_TRUE(receiver.results.back().isEmpty());
}

} // namespace

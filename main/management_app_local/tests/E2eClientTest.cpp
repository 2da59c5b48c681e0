// A management client of its own, over loopback TCP, against the whole program on the simulated
// unit: admission of one client at a time, a second client's take-over request and its answers,
// and the unit's reader staying in step with what a client sends.
#include "main/management_app_local/tests/E2eClientSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using namespace e2e_client;

bool accepted(int result)
{
    return result == Accepted || result == AcceptedWithHardwareError;
}

// One program serves every case of the suite; each case leaves the unit without a client.
class E2eClient : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_unit = std::make_unique<UnitProcess>();
        s_started = s_unit->start();
    }

    static void TearDownTestSuite()
    {
        s_unit->kill(SIGTERM);
        s_unit->waitForExit();
        s_unit.reset();
    }

    void SetUp() override { ASSERT_TRUE(s_started) << "the program did not serve its port\n" << log(); }

    static std::string log() { return s_unit->output().toStdString(); }

    static std::unique_ptr<ManagementClient> client()
    {
        auto made = std::make_unique<ManagementClient>(s_unit->port());
        EXPECT_TRUE(made->isConnected());
        return made;
    }

    static std::unique_ptr<UnitProcess> s_unit;
    static bool s_started;
};

std::unique_ptr<UnitProcess> E2eClient::s_unit;
bool E2eClient::s_started = false;

TEST_F(E2eClient, AdmitsAClientAndAnswersItsProjectClose)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();
    // Closing a project that the client has closed on its side: the unit acknowledges it.
    ASSERT_TRUE(first->send(ProjectClosed));
    EXPECT_TRUE(first->receives(ProjectClosedAck, 15000)) << log();
    first->disconnect();

    // Once it has gone, the next client is admitted at once.
    auto next = client();
    EXPECT_TRUE(accepted(next->connectAfterOtherLeft())) << log();
    next->disconnect();
}

TEST_F(E2eClient, SecondClientWaitsForTheAnswerOfTheFirst)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();

    // The second is told to wait, and the first is asked (reason 0: another client connects).
    auto second = client();
    EXPECT_EQ(second->connect(), WaitForController);
    Frame request;
    ASSERT_TRUE(first->waitFor(RemoteTakeControlRequest, request)) << log();
    EXPECT_EQ(PayloadReader(request.payload).read<quint8>(), 0);

    // A third while the second waits is refused outright, and the first is not asked again.
    auto third = client();
    EXPECT_EQ(third->connect(), Refused);
    third->disconnect();

    // The first declines: the second hears so and is not admitted.
    ASSERT_TRUE(first->send(RemoteTakeControlResponse, takeControlResponse(true)));
    EXPECT_EQ(second->nextConnectResult(), TakeOverDeclined);

    // Asked again, the first lets it through and leaves; the second then connects.
    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->waitFor(RemoteTakeControlRequest, request)) << log();
    ASSERT_TRUE(first->send(RemoteTakeControlResponse, takeControlResponse(false)));
    EXPECT_EQ(second->nextConnectResult(), TakeOverAllowed);
    first->disconnect();
    EXPECT_TRUE(accepted(second->connectAfterOtherLeft())) << log();
    second->disconnect();
}

TEST_F(E2eClient, WaitingClientHearsWhenTheFirstDisconnectsOrWithdraws)
{
    auto first = client();
    ASSERT_TRUE(accepted(first->connect())) << log();

    // The waiting client withdraws: the first hears of it, and a new request is served again.
    auto second = client();
    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->receives(RemoteTakeControlRequest, 15000)) << log();
    ASSERT_TRUE(second->send(CancelRemoteTakeControl));
    EXPECT_TRUE(first->receives(CancelRemoteTakeControl, 15000)) << log();

    EXPECT_EQ(second->connect(), WaitForController);
    ASSERT_TRUE(first->receives(RemoteTakeControlRequest, 15000)) << log();
    // The first leaves without answering: the waiting client is let through.
    first->disconnect();
    EXPECT_EQ(second->nextConnectResult(), TakeOverAllowed);
    EXPECT_TRUE(accepted(second->connect())) << log();
    second->disconnect();
}

TEST_F(E2eClient, ReaderStaysInStepWithWhatAClientSends)
{
    struct Case
    {
        const char *name;
        QByteArray before;
    };
    const QByteArray unknownType = encodeFrame(192, QByteArray(10, '\x7F'));
    const Case cases[] = {
        {"a wrong magic before the frame", QByteArray::fromHex("23052512")},
        {"a frame of a type without class", unknownType},
        {"a frame of type 0", encodeFrame(0, QByteArray(10, '\x01'))},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        auto probe = client();
        ASSERT_TRUE(probe->sendRaw(entry.before + encodeFrame(ConnectRequest, connectRequest())));
        const int result = probe->nextConnectResult();
        // The previous probe may not have been seen leaving yet.
        EXPECT_TRUE(accepted(result) || (result == WaitForController && probe->nextConnectResult() == TakeOverAllowed))
            << log();
        probe->disconnect();
    }

    // A request split into single bytes comes out as from one write.
    auto slow = client();
    const QByteArray request = encodeFrame(ConnectRequest, connectRequest());
    for (char byte : request)
        ASSERT_TRUE(slow->sendRaw(QByteArray(1, byte)));
    const int slowResult = slow->nextConnectResult();
    EXPECT_TRUE(accepted(slowResult) ||
                (slowResult == WaitForController && slow->nextConnectResult() == TakeOverAllowed))
        << log();
    slow->disconnect();

    // A client that goes away in the middle of a frame leaves the unit serving the next one.
    {
        auto broken = client();
        ASSERT_TRUE(broken->sendRaw(request.left(10)));
    }
    auto after = client();
    EXPECT_TRUE(accepted(after->connectAfterOtherLeft())) << log();
    after->disconnect();
    EXPECT_TRUE(s_unit->isRunning()) << log();
}

} // namespace

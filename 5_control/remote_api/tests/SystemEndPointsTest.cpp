// The unit's own endpoints through the controller, with the program's registry: the texts of the
// clock and the uptime, the processor's name, type, serial number and version, the project file,
// all without a project; and the reboot and shutdown requests: queued to the application's hook
// (never run inside the operation), the password, the lock-out of wrong passwords by address over
// every server kind on an injected clock, and the log of each request without its value.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/LoginLockOut.h"
#include "remote_api/endpoints/EndPointHandlers.h"

#include "os/threads/Clock.h"
#include "os/threads/WaitClock.h"
#include "processor_status/ProcessorStatus.h"
#include "testing/LogCapture.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <string>
#include <vector>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

using PowerAction = RemoteIoController::PowerAction;

struct PowerCall
{
    PowerAction action;
    QByteArray digest;
};

QByteArray systemTestDigest(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5);
}

class SystemEndPointsTest : public EndPointProjectTest
{
protected:
    SystemEndPointsTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        ProcessorProperties::create();
        status.setSerialNumber(QStringLiteral("CV-0042"));
        RemoteIoController::Services services;
        services.softwareVersion = [] { return SoftwareVersion{4, 1, 2, 0}; };
        services.projectFileName = [this] { return projectFile; };
        services.processorStatus = [this] { return &status; };
        services.powerRequest = [this](PowerAction action, const QByteArray &digest) {
            calls.push_back(PowerCall{action, digest});
        };
        services.lockOutClock = &clock;
        controller = std::make_unique<RemoteIoController>(std::set<int>{}, services);
    }
    void TearDown() override
    {
        controller.reset();
        ProcessorProperties::destroy();
        EndPointProjectTest::TearDown();
    }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {}, quint8 source = ServerKind::Web,
                 const QByteArray &address = "10.1.1.7")
    {
        OperationInput input;
        input.operation = operation;
        input.path = splitPath(path, QLatin1Char('/'));
        input.body = body;
        input.source = source;
        input.clientAddress = address;
        return controller->handleOperation(input);
    }
    // The value of a get of one endpoint.
    QJsonValue value(const QString &path)
    {
        const Response response = run(Operation::Get, path);
        EXPECT_EQ(response.code, Code::Ok) << path.toStdString();
        // A single endpoint's reply is keyed by the last element of its path.
        return response.result.value(path.section(QLatin1Char('/'), -1));
    }
    Response power(const QString &action, const QString &password, quint8 source = ServerKind::Web,
                   const QByteArray &address = "10.1.1.7")
    {
        return run(Operation::Set, QStringLiteral("system/actions/") + action, {{QString(), password}}, source,
                   address);
    }
    static void setPassword(const QByteArray &password)
    {
        ProcessorProperties::instance()->setAuthDigest(systemTestDigest(password));
    }
    // Runs what the operations queued.
    static void drain() { QCoreApplication::processEvents(); }

    ManualWaitClock clock;
    ProcessorStatus status;
    QString projectFile;
    std::vector<PowerCall> calls;
    std::unique_ptr<RemoteIoController> controller;
};

TEST(SystemTexts, UptimeRoundsToTheSecondAndAlwaysShowsTheSeconds)
{
    const struct
    {
        qint64 ms;
        const char *text;
    } cases[] = {
        {0, "0s"},
        {499, "0s"},
        {59400, "59s"},
        {59600, "1m 0s"},
        {61499, "1m 1s"},
        {3600000, "1h 0s"},
        {90061000, "1d 1h 1m 1s"},
    };
    for (const auto &each : cases)
        EXPECT_EQ(uptimeText(each.ms).toStdString(), each.text) << each.ms;
}

// The help of the uptime describes the text the unit sends: its examples are what the getter's
// form gives for them, and no fixed-width form it never sends is promised.
TEST_F(SystemEndPointsTest, TheUptimeHelpDescribesTheFormSent)
{
    const Response help = run(Operation::Help, QStringLiteral("system/uptime"));
    ASSERT_EQ(help.code, Code::Ok);
    const QString details =
        help.result.value(QStringLiteral("uptime")).toObject().value(QStringLiteral("Details")).toString();
    for (const qint64 ms : {qint64(90061000), qint64(3600000), qint64(59400)})
        EXPECT_TRUE(details.contains(uptimeText(ms)))
            << details.toStdString() << " lacks " << uptimeText(ms).toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("DD"))) << details.toStdString();
}

// The uptime is the unit's, counted from its boot, not the host's: with the boot moved to now, the
// text sent is the one of the unit's clock read just before or just after the request.
TEST_F(SystemEndPointsTest, TheUptimeCountsFromTheUnitsBoot)
{
    const uint64_t hostMs = monotonicMs();
    setBootInstantMs(hostMs > 5000 ? hostMs - 5000 : 0);
    const QString before = uptimeText(qint64(uptimeMs()));
    const QString sent = value(QStringLiteral("system/uptime")).toString();
    const QString after = uptimeText(qint64(uptimeMs()));
    setBootInstantMs(0);
    EXPECT_TRUE(sent == before || sent == after)
        << sent.toStdString() << " is neither " << before.toStdString() << " nor " << after.toStdString();
    if (hostMs > 10000) {
        EXPECT_NE(sent, uptimeText(qint64(hostMs))) << "the host's uptime";
    }
}

TEST(SystemTexts, DateAndTimeOnTheTwentyFourHourClock)
{
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9))).toStdString(), "2026-03-04 17:05:09");
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2026, 12, 31), QTime(0, 0, 0))).toStdString(), "2026-12-31 00:00:00");
}

TEST_F(SystemEndPointsTest, EveryGetterAnswersWithoutAProject)
{
    closeProject();
    ProcessorProperties::Data data = ProcessorProperties::instance()->data();
    data.userName = QStringLiteral("Stage Left");
    ProcessorProperties::instance()->setData(data);

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(value(QStringLiteral("system/current-date-time")).toString())
                    .hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d+d )?(\\d+h )?(\\d+m )?\\d+s$"))
                    .match(value(QStringLiteral("system/uptime")).toString())
                    .hasMatch());
    EXPECT_EQ(value(QStringLiteral("system/processor-name")).toString(), QStringLiteral("Stage Left"));
    EXPECT_EQ(value(QStringLiteral("system/serial-number")).toString(), QStringLiteral("CV-0042"));
    EXPECT_EQ(value(QStringLiteral("system/software-version")).toString(), QStringLiteral("4.1.2"));
    EXPECT_EQ(value(QStringLiteral("system/processor-type")).toString(), QStringLiteral("varro"));
    EXPECT_EQ(value(QStringLiteral("project/name")).toString(), QString());
    projectFile = QStringLiteral("Main Hall.zvp");
    EXPECT_EQ(value(QStringLiteral("project/name")).toString(), QStringLiteral("Main Hall.zvp"));
}

TEST_F(SystemEndPointsTest, TheProcessorTypeFollowsTheModel)
{
    const struct
    {
        const char *model;
        const char *type;
    } cases[] = {{"Casko", "casko"}, {"Dunlo", "dunlo"}, {"Ferro", "ferro"},
                 {"Varro", "varro"}, {"Orlen", "orlen"}, {"none", "???"}};
    for (const auto &each : cases) {
        setPlatform(endpoint_test::platformOf(each.model));
        EXPECT_EQ(value(QStringLiteral("system/processor-type")).toString().toStdString(), each.type) << each.model;
    }
}

TEST_F(SystemEndPointsTest, WithoutAPasswordAnyBodyQueuesTheRequestWhichRunsAfterTheReply)
{
    const struct
    {
        const char *action;
        PowerAction expected;
        const char *reply;
    } cases[] = {{"reboot", PowerAction::Reboot, "System reboot requested"},
                 {"shutdown", PowerAction::Shutdown, "System shutdown requested"}};
    for (const auto &each : cases) {
        calls.clear();
        const Response response = power(each.action, QStringLiteral("anything at all"));
        EXPECT_EQ(response.code, Code::Ok) << each.action;
        EXPECT_EQ(response.result.value(QLatin1String(each.action)).toString().toStdString(), each.reply);
        EXPECT_TRUE(calls.empty()) << "the request runs only after the operation returned";
        drain();
        ASSERT_EQ(calls.size(), 1u) << each.action;
        EXPECT_EQ(calls[0].action, each.expected);
        EXPECT_TRUE(calls[0].digest.isEmpty());
    }
}

TEST_F(SystemEndPointsTest, WithAPasswordOnlyTheRightOneIsQueuedWithItsDigest)
{
    setPassword("secret");
    const Response wrong = power(QStringLiteral("reboot"), QStringLiteral("Secret"));
    EXPECT_EQ(wrong.code, Code::AccessDenied);
    EXPECT_TRUE(wrong.messages.contains(QStringLiteral("Wrong password")));
    EXPECT_TRUE(wrong.result.isEmpty());
    drain();
    EXPECT_TRUE(calls.empty());

    const Response right = power(QStringLiteral("shutdown"), QStringLiteral("secret"));
    EXPECT_EQ(right.code, Code::Ok);
    drain();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, PowerAction::Shutdown);
    EXPECT_EQ(calls[0].digest, systemTestDigest("secret"));
}

// An empty text, not a missing one: a missing value is refused before the setter runs.
TEST_F(SystemEndPointsTest, AnEmptyValueIsAPasswordLikeAnyOther)
{
    setPassword("secret");
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("")).code, Code::AccessDenied);
    setPassword("");
    // The stored digest is that of the empty text: the empty value is the password.
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("")).code, Code::Ok);
    drain();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SystemEndPointsTest, ThreeWrongPasswordsLockTheAddressOutOnEveryServerKind)
{
    setPassword("secret");
    // Two guesses over the web and one over telnet from the same address.
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("a"), ServerKind::Web).code, Code::AccessDenied);
    EXPECT_EQ(power(QStringLiteral("shutdown"), QStringLiteral("b"), ServerKind::Web).code, Code::AccessDenied);
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("c"), ServerKind::Telnet).code, Code::AccessDenied);

    const Response locked = power(QStringLiteral("reboot"), QStringLiteral("secret"), ServerKind::Telnet);
    EXPECT_EQ(locked.code, Code::AccessDenied);
    EXPECT_TRUE(locked.messages.contains(QStringLiteral("Too many failed logins")));
    // Another address is not locked out.
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("secret"), ServerKind::Web, "10.1.1.8").code, Code::Ok);
    drain();
    EXPECT_EQ(calls.size(), 1u) << "nothing queued for the locked-out address";

    clock.advanceMs(LoginLockOut::FirstLockOutMs - 1);
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("secret")).code, Code::AccessDenied);
    clock.advanceMs(1);
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("secret")).code, Code::Ok);
    // The right password cleared the record: a wrong one after it is one failure, not a lock-out.
    EXPECT_TRUE(
        power(QStringLiteral("reboot"), QStringLiteral("x")).messages.contains(QStringLiteral("Wrong password")));
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("secret")).code, Code::Ok);
}

TEST_F(SystemEndPointsTest, EachRequestIsLoggedWithItsKindAndAddressButNotItsValue)
{
    setPassword("secret");
    testing_support::LogCapture log;
    power(QStringLiteral("reboot"), QStringLiteral("guess-one"), ServerKind::Telnet, "10.9.8.7");
    power(QStringLiteral("shutdown"), QStringLiteral("secret"), ServerKind::Web, "10.9.8.6");
    power(QStringLiteral("reboot"), QStringLiteral("secret"), ServerKind::LocalConsole, QByteArray());
    EXPECT_TRUE(log.contains("reboot request from telnet client 10.9.8.7 refused: wrong password")) << log.text();
    EXPECT_TRUE(log.contains("shutdown request from web client 10.9.8.6 accepted")) << log.text();
    EXPECT_TRUE(log.contains("reboot request from console client (no address) accepted")) << log.text();
    EXPECT_FALSE(log.contains("guess-one"));
    EXPECT_FALSE(log.contains("secret"));
}

TEST_F(SystemEndPointsTest, WithoutAHookOrProcessorPropertiesNothingIsReportedAsDone)
{
    controller = std::make_unique<RemoteIoController>(std::set<int>{}, RemoteIoController::Services{});
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("")).code, Code::OperationFailed);
    ProcessorProperties::destroy();
    EXPECT_EQ(power(QStringLiteral("reboot"), QStringLiteral("")).code, Code::OperationFailed);
    ProcessorProperties::create();
}

TEST_F(SystemEndPointsTest, TheActionsAreWriteOnlyAndTheGettersReadOnly)
{
    EXPECT_EQ(run(Operation::Set, QStringLiteral("system/uptime"), {{QString(), QStringLiteral("1s")}}).code,
              Code::BadOperation);
    // A set with no body is refused before any handler runs.
    EXPECT_EQ(run(Operation::Set, QStringLiteral("system/actions/reboot")).code, Code::MissingParameter);
    drain();
    EXPECT_TRUE(calls.empty());
}

} // namespace

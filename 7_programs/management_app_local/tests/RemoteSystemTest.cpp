// The unit's own endpoints through the application's remote-control controller on the simulated
// unit: the identity the application hands the controller, and reboot and shutdown requests that
// reach the application object only once the operation has returned, refused for a wrong
// password.
#include "management_app_local/tests/LocalTestSupport.h"

#include "appengine/settings/ApplicationVersion.h"
#include "processor_status/ProcessorStatus.h"
#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Hands operations to the application's remote controller in the form a web client's request
// takes, and checks the reply code, the result and the effect on the application. An action only
// takes effect once events are processed, so the cases look at the boxes after run() returns and
// again after pumping. The fixture clears the password and the recorded boxes beforehand, then
// cancels countdowns and closes the project afterwards.
class RemoteSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        // A fatal failure here makes the framework skip the test body, which uses the controller
        // without checking it.
        ASSERT_NE(app().remoteIoController(), nullptr);
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        headless().clear();
    }
    void TearDown() override
    {
        app().cancelCountdowns();
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        app().closeProjectPrivate();
    }

    RemoteApi::Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        OperationInput input;
        input.operation = operation;
        input.path = RemoteApi::splitPath(path, QLatin1Char('/'));
        input.body = body;
        input.source = RemoteApi::ServerKind::Web;
        input.clientAddress = "10.4.4.4";
        return app().remoteIoController()->remoteIo().handleOperation(input);
    }
    // A single endpoint's reply is keyed by the last element of its path.
    QString value(const QString &path)
    {
        // For "system/serial-number" the key is "serial-number". A reply without that key reads as
        // an empty string, so an expected empty value does not prove that the Get succeeded.
        return run(RemoteApi::Operation::Get, path).result.value(path.section(QLatin1Char('/'), -1)).toString();
    }
    static std::size_t boxesTitled(const QString &title)
    {
        std::size_t count = 0;
        for (const auto &box : headless().messageBoxes())
            count += box.title == title ? 1 : 0;
        return count;
    }
};

TEST_F(RemoteSystem, TheIdentityIsTheApplicationsOwn)
{
    EXPECT_EQ(value(QStringLiteral("system/software-version")), applicationSoftwareVersion().toString(false));
    const ProcessorStatus *status = app().engine().processorStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(value(QStringLiteral("system/serial-number")), status->serialNumberText());
    EXPECT_NE(value(QStringLiteral("system/processor-type")), QStringLiteral("???"));
    // Empty while no project is open; once one is created, the name is the file name without its
    // directory.
    EXPECT_EQ(value(QStringLiteral("project/name")), QString());

    NewProjectData data;
    data.filePath = projectsDirectory() + QStringLiteral("/remote-system.zvb");
    ASSERT_TRUE(app().newProject(data));
    EXPECT_EQ(value(QStringLiteral("project/name")), QStringLiteral("remote-system.zvb"));
}

TEST_F(RemoteSystem, ARebootRequestReachesTheApplicationAfterTheReply)
{
    // The empty key addresses the endpoint itself, and its value is the password. No password is
    // set here, so an empty one is accepted.
    const RemoteApi::Response reply =
        run(RemoteApi::Operation::Set, QStringLiteral("system/actions/reboot"), {{QString(), QStringLiteral("")}});
    EXPECT_EQ(reply.code, RemoteApi::Code::Ok);
    EXPECT_EQ(boxesTitled(QStringLiteral("Processor Rebooting")), 0u) << "nothing runs inside the operation";
    QCoreApplication::processEvents();
    // The local user is asked at once; the headless interface answers Cancel, which stops it.
    EXPECT_EQ(boxesTitled(QStringLiteral("Processor Rebooting")), 1u);
    EXPECT_FALSE(app().isRebootCountdownRunning());
}

TEST_F(RemoteSystem, AWrongPasswordReachesNothing)
{
    // The stored value is a digest while the request carries the text, so "secret" has to be
    // hashed before the two can match.
    ProcessorProperties::instance()->setAuthDigest(QCryptographicHash::hash("secret", QCryptographicHash::Md5));
    const RemoteApi::Response wrong = run(RemoteApi::Operation::Set, QStringLiteral("system/actions/shutdown"),
                                          {{QString(), QStringLiteral("guess")}});
    EXPECT_EQ(wrong.code, RemoteApi::Code::AccessDenied);
    // Gives a request that had been queued in spite of the refusal the chance to open its box;
    // without this the count of 0 would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxesTitled(QStringLiteral("Processor Shutting Down")), 0u);

    const RemoteApi::Response right = run(RemoteApi::Operation::Set, QStringLiteral("system/actions/shutdown"),
                                          {{QString(), QStringLiteral("secret")}});
    EXPECT_EQ(right.code, RemoteApi::Code::Ok);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxesTitled(QStringLiteral("Processor Shutting Down")), 1u);
    // The headless answer to the box is Cancel, so the accepted shutdown ends here too.
    EXPECT_FALSE(app().isShutdownCountdownRunning());
}

} // namespace

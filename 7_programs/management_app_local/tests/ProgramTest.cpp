// The program itself from main on the simulated unit, offscreen, for both products: it starts,
// serves the management port, admits a scripted client and ends cleanly on SIGTERM.
#include "management_app_local/tests/E2eSupport.h"
#include "management_app_local/tests/LocalTestSupport.h"

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Program, StartsOnTheSimulatedUnitAndAdmitsAClient)
{
    for (const char *product : {"7", "9"}) {
        SCOPED_TRACE(product);
        QTemporaryDir folder;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVANE_SIMULATED_UNIT"), QString::fromLatin1(product));
        environment.insert(QStringLiteral("CORVANE_SIMULATED_ROOT"), folder.filePath(QStringLiteral("unit")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(folder.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(CORVANE_APP), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000));

        // The management port: the first listening port of the range 37564 to 37580. The
        // management interface may change its address right after the launch, and each change
        // restarts the server: a client is served for sure once the boot notification, posted 2 s
        // after the launch, has been logged.
        QByteArray output;
        uint16_t port = 0;
        EXPECT_TRUE(pumpUntil(
            [&] {
                output += program.readAll();
                if (!output.contains("Processor Boot."))
                    return program.state() != QProcess::Running;
                for (uint16_t candidate : e2e::listeningPorts(program.processId())) {
                    if (candidate >= 37564 && candidate <= 37580) {
                        port = candidate;
                        return true;
                    }
                }
                return program.state() != QProcess::Running;
            },
            60000));
        ASSERT_NE(port, 0) << output.toStdString();

        comms_test::TestClient client(port);
        client.send(ConnectRequestPacket());
        std::unique_ptr<ProcessorCommsPacket> answer;
        for (int i = 0; i < 20 && (!answer || answer->type() != ConnectResponsePacket::PacketType); ++i)
            answer = client.receive(3000);
        ASSERT_TRUE(answer && answer->type() == ConnectResponsePacket::PacketType)
            << (output + program.readAll()).toStdString();
        const int code = static_cast<ConnectResponsePacket &>(*answer).result;
        EXPECT_TRUE(code == LocalManagementApp::Accepted || code == LocalManagementApp::AcceptedWithHardwareError)
            << code;
        client.send(DisconnectPacket());

        kill(pid_t(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(30000));
        output += program.readAll();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_TRUE(output.contains("Internal crash dump generation")) << output.toStdString();
    }
}

} // namespace

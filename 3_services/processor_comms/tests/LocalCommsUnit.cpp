// The unit's side of the network namespace tests of the local processor comms, run under
// "ip netns exec" so that the interface table holds the namespace's own devices. It builds the
// table, creates the local processor comms on the named interface with DHCP, and reports on
// standard output, one line each:
//   ready                                 the comms exist
//   state S ports T H                     the interface state changed (T, H: the ports then)
//   addresses A M G                       the interface's addresses as the delegate heard them
//   peer 1|0                              a client became the peer, or the peer went
//   command PROGRAM ARGUMENTS...          a program the unit asked to run (none is run)
// Standard input, one command a line: "log PRIORITY TEXT" logs the text; "quit" (or the end of
// input) ends the program.
//
//   local_comms_unit --interface NAME [--date-time-ms N]

#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/LocalProcessorComms.h"

#include "hardware/CommandRunner.h"
#include "os/net/NetworkInterfaces.h"
#include "os/net/SocketAddress.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString dotted(uint32_t address)
{
    return QString::fromStdString(SocketAddress::fromAddressAndPort(address, 0).toStdString(false));
}

// Reports each command line instead of running it.
class ReportingCommands : public Hardware::CommandRunner
{
public:
    int execute(const QString &program, const QStringList &arguments) override
    {
        say((QStringList{QStringLiteral("command"), program} + arguments).join(QLatin1Char(' ')));
        return 0;
    }
    Hardware::CommandResult run(const QString &program, const QStringList &arguments, int) override
    {
        Hardware::CommandResult result;
        result.started = true;
        result.finished = true;
        result.exitCode = execute(program, arguments);
        return result;
    }
};

class Application : public ProcessorCommsDelegate
{
public:
    void handleProcessorCommsPacket(SocketId sender, const ProcessorCommsPacket &packet) override
    {
        if (packet.type() != ConnectRequestPacket::PacketType || comms->isPeerConnected())
            return;
        comms->setConnectedPeer(sender, static_cast<const ConnectRequestPacket &>(packet).systemOnly);
        addLogSink(&LocalProcessorComms::logSink, comms);
        say(QStringLiteral("peer 1"));
    }
    bool beginFileReceive(uint8_t, const QString &, uint32_t, const QByteArray &) override { return false; }
    bool receiveFileChunk(const char *, uint32_t) override { return false; }
    void endFileReceive(bool) override { }
    void connectionClosed(SocketId socket) override
    {
        if (socket != comms->connectedPeer())
            return;
        removeLogSink(&LocalProcessorComms::logSink, comms);
        comms->setConnectedPeer(SocketIds::None, false);
        say(QStringLiteral("peer 0"));
    }
    void handlePromptResponse(uint32_t) override { }
    void interfaceAddressesChanged(uint32_t address, uint32_t netmask, uint32_t gateway) override
    {
        say(QStringLiteral("addresses %1 %2 %3").arg(dotted(address), dotted(netmask), dotted(gateway)));
    }

    LocalProcessorComms *comms = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString interfaceName = arguments.value(arguments.indexOf(QStringLiteral("--interface")) + 1);
    const int dateTimeIndex = arguments.indexOf(QStringLiteral("--date-time-ms"));
    if (!networkInterfacesInit())
        return 2;
    const int index = findNetworkInterface(interfaceName.toStdString());
    if (index < 0)
        return 3;

    ReportingCommands commands;
    Application application;
    ProcessorProperties::Data properties;
    properties.dhcpEnabled = true;
    properties.userName = QStringLiteral("Stage left");
    LocalProcessorCommsSettings settings;
    settings.transport.heartbeatIntervalMs = 60000;
    settings.platformModelId = [] { return 3; };
    settings.softwareVersion = SoftwareVersion(1, 2, 3);
    settings.serialNumber = [] { return QStringLiteral("S1234567"); };
    settings.bootSource = [] { return 5; };
    settings.commands = &commands;
    if (dateTimeIndex > 0)
        settings.dateTimeIntervalMs = arguments.value(dateTimeIndex + 1).toInt();

    // The interface's events reach the comms queued, so nothing is missed before the loop runs.
    LocalProcessorComms *comms = LocalProcessorComms::create(index, &application, properties, settings);
    application.comms = comms;
    QObject::connect(comms, &LocalProcessorComms::interfaceStateChanged, comms, [comms](uint state) {
        say(QStringLiteral("state %1 ports %2 %3").arg(state).arg(comms->tcpPort()).arg(comms->heartbeatPort()));
    });
    say(QStringLiteral("ready"));

    // Read with read(), not stdio: lines left in a stdio buffer would wake no notifier.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, int(got));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString command = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (command.startsWith(QLatin1String("log ")))
                logMessage(LogPriority(command.section(' ', 1, 1).toUInt()), "%s",
                           command.section(' ', 2).toUtf8().constData());
            else if (command == QLatin1String("quit"))
                app.quit();
        }
    });
    const int result = app.exec();
    removeLogSink(&LocalProcessorComms::logSink, comms);
    ProcessorComms::destroyInstance();
    shutdownNetworkInterfaces();
    return result;
}

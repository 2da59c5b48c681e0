// corvane-panel-sim: plays the receiver cards of a wall description on the cards' ends of the
// panel network (one interface per output port, in port order), announcing them every interval
// and answering the unit's frames. Standard input is the control channel; answers go to standard
// output, diagnostics to standard error. Ends on "quit", SIGINT or SIGTERM. The simulator's clock
// follows the steady clock, so delayed cards answer late by real time.

#include "panel_simulator/PacketPort.h"
#include "panel_simulator/PanelSimulator.h"
#include "panel_simulator/PanelSimulatorControl.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The type that a signal handler may portably write; volatile makes the main loop read it afresh
// on each pass.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

void sendAll(std::vector<PacketPort> &ports, const std::vector<PanelSimulator::Frame> &frames)
{
    for (const PanelSimulator::Frame &frame : frames) {
        // A frame for a port without an interface is dropped without a message: with two
        // interfaces, cards on port 2 stay silent. The sign is tested before the cast, which would
        // make a negative port huge.
        if (frame.port >= 0 && size_t(frame.port) < ports.size() &&
            !ports[size_t(frame.port)].send(frame.source, frame.destination, frame.bytes))
            std::fprintf(stderr, "corvane-panel-sim: send on port %d failed\n", frame.port);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane-panel-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the receiver cards of a wall on a panel network."));
    parser.addHelpOption();
    const QCommandLineOption wallOption(QStringLiteral("wall"), QStringLiteral("The wall description."),
                                        QStringLiteral("file"));
    const QCommandLineOption intervalOption(QStringLiteral("interval-ms"),
                                            QStringLiteral("Time between announcement rounds (default 1000)."),
                                            QStringLiteral("ms"), QStringLiteral("1000"));
    parser.addOption(wallOption);
    parser.addOption(intervalOption);
    parser.addPositionalArgument(QStringLiteral("interfaces"), QStringLiteral("The cards' interfaces, port 0 first."));
    parser.process(application);

    bool intervalOk = false;
    const int intervalMs = parser.value(intervalOption).toInt(&intervalOk);
    // process() has already ended the program for --help or an unknown option. An interval of 0 is
    // refused because a round would then be due on each pass and poll would not wait.
    if (!parser.isSet(wallOption) || parser.positionalArguments().isEmpty() || !intervalOk || intervalMs < 1) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    QString error;
    std::optional<PanelWall> wall = loadPanelWall(parser.value(wallOption), &error);
    if (!wall) {
        std::fprintf(stderr, "corvane-panel-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<PacketPort> ports;
    // The position on the command line becomes the port number that sendAll and receive use.
    for (const QString &name : parser.positionalArguments()) {
        std::optional<PacketPort> port = PacketPort::open(name, &error);
        if (!port) {
            std::fprintf(stderr, "corvane-panel-sim: %s\n", qPrintable(error));
            return 1;
        }
        ports.push_back(std::move(*port));
    }
    PanelSimulator simulator(std::move(*wall));
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A pipe would be fully buffered by default, and an answer could sit in the buffer while the
    // controlling program waits for it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The simulator's clock runs in microseconds since start.
    const auto elapsedUs = [start] {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    };
    Clock::time_point nextRound = start;
    bool controlOpen = true;
    std::string pending;
    bool quit = false;
    while (!quit && !stopRequested) {
        sendAll(ports, simulator.advanceClock(elapsedUs()));
        const Clock::time_point now = Clock::now();
        if (now >= nextRound) {
            sendAll(ports, simulator.announcementRound());
            // Counted from now, not from the time missed: with 1000 ms, a round due at 1000 and
            // run at 1300 puts the next at 2300, without a burst to catch up.
            nextRound = now + std::chrono::milliseconds(intervalMs);
        }
        std::vector<pollfd> fds;
        // The ports go in first, so that fds[i] below belongs to ports[i].
        for (const PacketPort &port : ports)
            fds.push_back({port.descriptor(), POLLIN, 0});
        if (controlOpen)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(nextRound - Clock::now()).count();
        // Rounded up, since poll would otherwise return just before the reply is due and the loop
        // would spin: with 1500 us left, (1500 + 999) / 1000 waits 2 ms.
        if (const std::optional<qint64> due = simulator.nextDue())
            waitMs = std::min<long long>(waitMs, (*due - elapsedUs() + 999) / 1000);
        // An overdue time can be negative, which poll takes as waiting without end, so it is
        // raised to 0.
        if (::poll(fds.data(), fds.size(), int(std::max<long long>(0, waitMs))) < 0)
            continue; // a signal; the loop condition decides
        for (size_t i = 0; i < ports.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            // Time has passed in poll. The clock is brought up first, so that what fell due
            // meanwhile is sent before the new frames are handled.
            sendAll(ports, simulator.advanceClock(elapsedUs()));
            while (std::optional<PacketPort::Received> frame = ports[i].receive())
                sendAll(ports,
                        simulator.receive(int(i), frame->source, frame->destination, frame->payload.data(),
                                          frame->payload.size()));
        }
        // Standard input was added last, so back() is its entry. At end of input read returns 0
        // and the channel is closed; left in the set, it would wake poll at once on each pass.
        if (controlOpen && fds.back().revents) {
            char buffer[4096];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                controlOpen = false; // keep playing the cards without a control channel
                continue;
            }
            pending.append(buffer, size_t(n));
            size_t end;
            // A read may end in the middle of a line, so the rest waits in pending: "qu" and then
            // "it" with its line break make one command. Lines after a quit are not run.
            while (!quit && (end = pending.find('\n')) != std::string::npos) {
                const QString line = QString::fromStdString(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (!line.trimmed().isEmpty())
                    std::printf("%s\n", qPrintable(runControlCommand(simulator, line, &quit)));
            }
        }
    }
    return 0;
}

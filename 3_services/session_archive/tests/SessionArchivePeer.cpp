// A management client's replica of the session archive for the session archive tests: created
// with the unit's UUID, replicated over a TCP conduit that connects to the test on 127.0.0.1.
//
//   session_archive_peer <port> <unit's archive uuid>
//
// One command a line on standard input, one answer line on standard output:
//   pull              -> "result <code>" (the whole archive pulled from the unit)
//   change <array> <mark> -> "ok" (a commit changing that array, sent to the unit)
//   dump              -> "state <every committed object>"
//   quit              -> "bye"
// Exits with 2 when it cannot connect.

#include "SessionArchiveTestSupport.h"

#include "comm/Synchro.h"
#include "comm/TcpMessageConduit.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void answer(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 1;
    const auto port = uint16_t(std::stoi(argv[1]));
    SessionArchive archive(QUuid(QString::fromLatin1(argv[2])));

    Comm::TcpMessageConduit conduit;
    if (!conduit.connectToPeer(QStringLiteral("127.0.0.1"), port, 10000))
        return 2;
    const QVariant peer = conduit.peerName();
    archive.startReplicaSynchronisation(peer);
    Comm::attachMessageConduit(&conduit);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "pull") {
                QFuture<int> pull = archive.pullRemoteData(peer);
                pull.waitForFinished();
                answer(QStringLiteral("result %1").arg(pull.result()));
            } else if (command == "change") {
                uint32_t arrayId = 0;
                std::string mark;
                words >> arrayId >> mark;
                session_archive_test::changeArray(arrayId, QString::fromStdString(mark));
                answer(QStringLiteral("ok"));
            } else if (command == "dump") {
                answer(QStringLiteral("state ") + session_archive_test::describeArchive());
            } else if (command == "quit") {
                answer(QStringLiteral("bye"));
                break;
            } else {
                answer(QStringLiteral("error unknown command"));
            }
        } catch (const std::exception &error) {
            answer(QStringLiteral("error ") + QString::fromUtf8(error.what()));
        }
    }
    archive.stopSynchronisation();
    Comm::detachMessageConduit();
    conduit.disconnect();
    return 0;
}

// The peer of the two-process replication test: one replica of the test database, replicated
// through the program's replication over a TCP conduit that connects to the test on 127.0.0.1.
//
//   replication_peer <port> <database uuid>
//
// Reads one command a line on standard input and answers one line on standard output:
//   add <array> <value>          -> "ok <id>"
//   set <array> <id> <value>     -> "ok"
//   sending <0|1>                -> "ok"
//   sync <step-2 time-out ms>    -> "result <code>"
//   detach                       -> "ok" (stops replication: the peer falls silent)
//   dump                         -> "state <every committed slot>"
//   quit                         -> "bye", then the program ends
// Exits with 2 when it cannot connect.

#include "ReplicaContent.h"

#include "comm/Synchro.h"
#include "comm/TcpMessageConduit.h"

#include <QCoreApplication>
#include <QUuid>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int ConnectTimeoutMs = 10000;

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
    const QUuid uuid(QString::fromLatin1(argv[2]));

    comm_test::ProbeObject::registerClass();
    const Archive::DatabaseId databaseId =
        Archive::createDatabase(comm_test::replicaSettings(), comm_test::replicaTable());
    Archive::setDatabaseUuid(uuid, databaseId);

    Comm::TcpMessageConduit conduit;
    if (!conduit.connectToPeer(QStringLiteral("127.0.0.1"), port, ConnectTimeoutMs))
        return 2;
    const QVariant peer = conduit.peerName();
    Comm::registerSynchroDatabase(databaseId);
    Comm::enableSynchro(databaseId, peer, Comm::SynchroCallback());
    Comm::setSynchroSending(databaseId, true);
    Comm::attachMessageConduit(&conduit);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        try {
            if (command == "add") {
                uint32_t arrayId = 0;
                qint32 value = 0;
                words >> arrayId >> value;
                answer(QStringLiteral("ok %1").arg(comm_test::addProbe(databaseId, value, arrayId)));
            } else if (command == "set") {
                uint32_t arrayId = 0;
                uint32_t id = 0;
                qint32 value = 0;
                words >> arrayId >> id >> value;
                comm_test::setProbe(databaseId, id, value, arrayId);
                answer(QStringLiteral("ok"));
            } else if (command == "sending") {
                int sending = 0;
                words >> sending;
                Comm::setSynchroSending(databaseId, sending != 0);
                answer(QStringLiteral("ok"));
            } else if (command == "sync") {
                int timeoutMs = 0;
                words >> timeoutMs;
                answer(QStringLiteral("result %1").arg(Comm::synchroniseDatabase(timeoutMs, peer, databaseId)));
            } else if (command == "detach") {
                Comm::detachMessageConduit();
                answer(QStringLiteral("ok"));
            } else if (command == "dump") {
                answer(QStringLiteral("state ") + comm_test::describeDatabase(databaseId));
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
    Comm::setSynchroSending(databaseId, false);
    Comm::disableSynchro(databaseId);
    Comm::unregisterSynchroDatabase(databaseId);
    Comm::detachMessageConduit();
    conduit.disconnect();
    Archive::destroyDatabase(databaseId);
    return 0;
}

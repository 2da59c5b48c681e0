#include "management_app_local/tests/E2eRemoteSupport.h"

#include <QDataStream>
#include <QFile>
#include <QRegularExpression>

#include <set>

namespace e2e_remote {

using namespace e2e_client;

namespace {

constexpr quint16 IpControlProfileType = 241;
constexpr uint16_t WebServerPort = 80;
constexpr uint16_t TelnetServerPort = 23;
// A project file: magic, format version, then the id of its database.
constexpr int ProjectIdOffset = 4 + 2;
constexpr int ProjectIdSize = 16;

// The TCP ports listened on in the namespace of the process, IPv4 and IPv6 (the telnet server
// listens on both).
std::set<uint16_t> listeningPortsAround(qint64 pid)
{
    std::set<uint16_t> ports;
    for (const char *table : {"tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        file.readLine();
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            // local address, remote address, state (0A: listening)
            if (fields.size() > 3 && fields[3] == QLatin1String("0A")) {
                ports.insert(uint16_t(fields[1].section(QLatin1Char(':'), -1).toUInt(nullptr, 16)));
            }
        }
    }
    return ports;
}

} // namespace

QByteArray ipControlProfileElement(bool enabled, quint16 telnetPort, quint16 webPort)
{
    return (PayloadWriter() << IpControlProfileType << enabled << telnetPort << webPort).bytes();
}

RemoteUnit::RemoteUnit(const QProcessEnvironment &environment, unsigned productType)
    : m_space(QStringLiteral("corvane-remote")), m_environment(environment), m_productType(productType)
{
    if (!m_environment.contains(QStringLiteral("CORVANE_PROJECT_AT_START"))) {
        m_environment.insert(QStringLiteral("CORVANE_PROJECT_AT_START"), QStringLiteral("remote"));
    }
}

bool RemoteUnit::fail(const QString &what)
{
    m_error = what + QStringLiteral("\n--- the program's output:\n") + m_program.output();
    return false;
}

bool RemoteUnit::start()
{
    if (!m_space.isValid()) {
        return fail(QStringLiteral("no network namespace %1").arg(m_space.name()));
    }
    if (!m_program.start(m_space, m_productType, m_environment)) {
        return fail(QStringLiteral("the program did not start"));
    }
    m_managementPort = m_program.waitForManagementPort(StartTimeoutMs);
    if (m_managementPort == 0) {
        return fail(QStringLiteral("no management port"));
    }
    if (!waitForProject() || !connectClient()) {
        return false;
    }
    // A new project keeps them off: only the operator's switch turns them on.
    const std::set<uint16_t> before = listeningPortsAround(m_program.pid());
    if (before.count(WebServerPort) || before.count(TelnetServerPort)) {
        return fail(QStringLiteral("the servers listen before IP control is switched on"));
    }
    if (!commitObject(MiscArray, IpControlProfileObject, ipControlProfileElement(true))) {
        return false;
    }
    return waitForServers();
}

bool RemoteUnit::saveCloseAndOpen(const QString &name)
{
    Frame frame;
    constexpr int ProjectTimeoutMs = 60000;
    if (!m_client || !m_client->send(SaveProjectAs, nameRequest(name)) ||
        !m_client->waitFor(ProjectSaved, frame, ProjectTimeoutMs) ||
        PayloadReader(frame.payload).read<quint8>() != Saved) {
        return fail(QStringLiteral("the project was not saved as %1").arg(name));
    }
    if (!m_client->send(ProjectClosed) || !m_client->receives(ProjectClosedAck, ProjectTimeoutMs)) {
        return fail(QStringLiteral("the project was not closed"));
    }
    if (!m_client->send(OpenProject, nameRequest(name)) || !m_client->waitFor(ProjectOpened, frame, ProjectTimeoutMs) ||
        PayloadReader(frame.payload).read<quint8>() != ProjectIsOpen) {
        return fail(QStringLiteral("the saved project %1 did not open").arg(name));
    }
    // Synchronised as a client does, the unit keeps the project when the client leaves.
    return fetchProject() && waitForServers();
}

bool RemoteUnit::waitForProject()
{
    // The project page is shown once the project is open; the management server restarts while
    // the interface's address settles, which ends with the boot notification.
    static const QRegularExpression shown(QStringLiteral("Interface: (project page|box [^\\n]*)"));
    const auto page = m_program.waitForLine(shown, StartTimeoutMs);
    if (!page || page->captured(1) != QLatin1String("project page")) {
        return fail(QStringLiteral("the project was not opened"));
    }
    if (!e2e_panels::pumpEventsUntil(
            [this] { return m_program.output().contains(QStringLiteral("Processor Boot")) || !m_program.isRunning(); },
            StartTimeoutMs) ||
        !m_program.isRunning()) {
        return fail(QStringLiteral("no boot notification"));
    }
    // The port may have changed with the restart.
    m_managementPort = m_program.waitForManagementPort(StartTimeoutMs);
    return m_managementPort != 0 || fail(QStringLiteral("no management port after the boot"));
}

bool RemoteUnit::connectClient()
{
    {
        e2e_panels::EnteredNamespace inUnit(m_space);
        if (!inUnit.isEntered()) {
            return fail(QStringLiteral("cannot enter the namespace %1").arg(m_space.name()));
        }
        m_client = std::make_unique<ManagementClient>(m_managementPort);
    }
    const int result = m_client->connectAfterOtherLeft();
    if (result != Accepted && result != AcceptedWithHardwareError) {
        return fail(QStringLiteral("the client was not accepted (%1)").arg(result));
    }
    return fetchProject();
}

bool RemoteUnit::fetchProject()
{
    // As a client builds its replica: the open project's file, whose header names the database.
    ReceivedFile project;
    if (!m_client->send(ProjectRequest, nameRequest(QString())) || !m_client->receiveFile(project, 60000)) {
        return fail(QStringLiteral("the open project's file did not come"));
    }
    if (project.data.size() < ProjectIdOffset + ProjectIdSize) {
        return fail(QStringLiteral("a project file of %1 bytes").arg(project.data.size()));
    }
    m_database = QUuid::fromRfc4122(project.data.mid(ProjectIdOffset, ProjectIdSize));
    if (m_database.isNull() || !m_client->send(ProjectSynced)) {
        return fail(QStringLiteral("no project database id"));
    }
    return true;
}

qint64 RemoteUnit::objectSequence(quint32 array, quint32 object)
{
    using namespace replication;
    if (!m_client) {
        return -1;
    }
    // A checksum that differs from the unit's makes it list the array's slots; the unit holds
    // back its own messages until the round is complete.
    for (const quint32 checksum : {0u, 1u}) {
        const quint32 request = ++m_request;
        QByteArray reply;
        if (!m_client->sendReplication(message(
                m_database, StateRequest, (PayloadWriter() << request << array << checksum << EndOfList).bytes())) ||
            !m_client->waitForReplicationReply(StateReply, request, 30000, &reply) ||
            !m_client->sendReplication(message(m_database, SyncComplete, (PayloadWriter() << request).bytes())) ||
            !m_client->waitForReplicationReply(SyncCompleteReply, request, 30000)) {
            return -1;
        }
        QDataStream reader(reply);
        reader.setByteOrder(QDataStream::BigEndian);
        QUuid database;
        quint32 head = 0;
        reader >> database >> head >> head; // the database, the kind, the request
        const auto word = [&reader] {
            quint32 value = EndOfList;
            reader >> value;
            return reader.status() == QDataStream::Ok ? value : EndOfList;
        };
        bool listed = false;
        for (quint32 listedArray = word(); listedArray != EndOfList; listedArray = word()) {
            listed = true;
            for (quint32 index = word(); index != EndOfList; index = word()) {
                const quint32 sequence = word();
                word(); // stamp
                bool empty = true;
                reader >> empty;
                if (listedArray == array && index == object) {
                    return empty ? -1 : qint64(sequence);
                }
            }
        }
        if (listed) {
            return -1;
        }
    }
    return -1;
}

bool RemoteUnit::commitObject(quint32 array, quint32 object, const QByteArray &element)
{
    using namespace replication;
    const qint64 before = objectSequence(array, object);
    if (before < 0) {
        return fail(QStringLiteral("no sequence of object %1 of array %2").arg(object).arg(array));
    }
    const quint32 sequence = quint32(before) + 1;
    if (!m_client->sendReplication(
            message(m_database, Commit, commitOf(key(array, object), Modified, sequence, element))) ||
        !synchronised(*m_client, m_database, ++m_request)) {
        return fail(QStringLiteral("the commit of object %1 of array %2 was not answered").arg(object).arg(array));
    }
    const qint64 after = objectSequence(array, object);
    if (after != qint64(sequence)) {
        return fail(QStringLiteral("the unit did not take the commit of object %1 of array %2 (sequence %3, then %4)")
                        .arg(object)
                        .arg(array)
                        .arg(before)
                        .arg(after));
    }
    return true;
}

bool RemoteUnit::waitForServers()
{
    const bool listening = e2e_panels::pumpEventsUntil(
        [this] {
            const std::set<uint16_t> ports = listeningPortsAround(m_program.pid());
            return (ports.count(WebServerPort) && ports.count(TelnetServerPort)) || !m_program.isRunning();
        },
        StartTimeoutMs);
    if (!listening || !m_program.isRunning()) {
        return fail(QStringLiteral("the web and telnet servers did not come up"));
    }
    m_webPort = WebServerPort;
    m_telnetPort = TelnetServerPort;
    return true;
}

void RemoteUnit::leave()
{
    if (!m_client) {
        return;
    }
    m_client->disconnect();
    m_client.reset();
}

} // namespace e2e_remote

#pragma once
// The unit's program with its remote-control servers on, for the tests of the clients a show's
// controllers use: corvane-app on a simulated unit in a network namespace of its own (so the web
// server's port 80 and the telnet server's port 23 are the test's alone), a project open, and IP
// control switched on as an operator's management client switches it: connected and accepted, the
// open project fetched (its file names the project database), the IP control profile changed
// through the client's replica of that database. The servers are then found listening. Needs
// root; everything goes with the object. Main thread only.

#include "management_app_local/tests/E2eClientSupport.h"
#include "management_app_local/tests/E2ePanelsSupport.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <memory>

namespace e2e_remote {

// The object element of an IP control profile (the misc array's object 12) as the client's
// replica sends it: its type block, the enabled flag, the telnet and web ports shown to the user.
QByteArray ipControlProfileElement(bool enabled, quint16 telnetPort = 23, quint16 webPort = 80);

class RemoteUnit
{
public:
    // Generous: the program's start on a loaded machine.
    static constexpr int StartTimeoutMs = 120000;
    static constexpr quint32 MiscArray = 0;
    static constexpr quint32 IpControlProfileObject = 12;

    // `environment` adds to the program's (CORVANE_PROJECT_AT_START defaults to "remote").
    explicit RemoteUnit(const QProcessEnvironment &environment = QProcessEnvironment(), unsigned productType = 7);
    RemoteUnit(const RemoteUnit &) = delete;
    RemoteUnit &operator=(const RemoteUnit &) = delete;

    // Starts the program, waits for its project (with IP control off, as a new project has it:
    // servers already listening are a failure), connects the management client and switches IP
    // control on; true once both servers listen. On failure, what failed is in error().
    bool start();
    // As an operator's client does it: saves the open project as the name, closes it and opens
    // the saved file; true once the unit has opened it and both servers listen again (the file
    // holds IP control on), the client synchronised with the opened project.
    bool saveCloseAndOpen(const QString &name);
    const QString &error() const { return m_error; }

    uint16_t webPort() const { return m_webPort; }
    uint16_t telnetPort() const { return m_telnetPort; }
    const e2e_panels::NetworkNamespace &space() const { return m_space; }
    e2e_panels::UnitProgram &program() { return m_program; }
    // The program and arguments that run `program` inside the unit's namespace (for QProcess).
    QString execProgram() const { return QStringLiteral("ip"); }
    QStringList execArguments(const QString &program, const QStringList &arguments) const
    {
        return m_space.execArguments(program, arguments);
    }

    // The management client, connected from start() on until leave(); null after. The unit drops a
    // client that answers no heartbeat for a while; its project stays open.
    e2e_client::ManagementClient *client() { return m_client.get(); }
    QUuid database() const { return m_database; }
    // Changes one object of the open project through the client's replica: its current sequence
    // from a state request, then a commit of the element, then a synchronisation round. False
    // (with error()) when the client is gone or the unit did not take it.
    bool commitObject(quint32 array, quint32 object, const QByteArray &element);
    // The sequence of an object slot as the unit reports it; -1 when no answer named it.
    qint64 objectSequence(quint32 array, quint32 object);
    // The client leaves as a client does; the unit keeps the project and the servers.
    void leave();

private:
    bool fail(const QString &what);
    bool waitForProject();
    bool connectClient();
    // The open project's file for the client's replica, then the synchronised notice.
    bool fetchProject();
    bool waitForServers();

    e2e_panels::NetworkNamespace m_space;
    e2e_panels::UnitProgram m_program;
    QProcessEnvironment m_environment;
    unsigned m_productType = 7;
    std::unique_ptr<e2e_client::ManagementClient> m_client;
    QUuid m_database;
    quint32 m_request = 100;
    uint16_t m_managementPort = 0;
    uint16_t m_webPort = 0;
    uint16_t m_telnetPort = 0;
    QString m_error;
};

} // namespace e2e_remote

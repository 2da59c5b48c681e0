#pragma once
// Two network namespaces of their own, "unit" and "peer", joined by a veth pair, for tests that
// configure real interfaces. Names are unique per process and per sandbox; the destructor ends
// every process started in them and deletes both namespaces (and with them the veth pair), so
// the host's interfaces are never touched. Needs root and a working "ip netns".

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class NetworkSandbox
{
public:
    NetworkSandbox();
    ~NetworkSandbox();
    NetworkSandbox(const NetworkSandbox &) = delete;
    NetworkSandbox &operator=(const NetworkSandbox &) = delete;

    // Empty when the sandbox was set up, else why not (for GTEST_SKIP or a failure).
    const QString &error() const { return m_error; }
    // Why namespace tests cannot run on this machine, or empty when they can.
    static QString unavailableReason();

    const QString &unitNamespace() const { return m_unit; }
    const QString &peerNamespace() const { return m_peer; }
    // The veth ends: unitInterface in the unit namespace, peerInterface in the peer one.
    const QString &unitInterface() const { return m_unitInterface; }
    const QString &peerInterface() const { return m_peerInterface; }
    // MAC of the unit's end: fixed for the sandbox, so a unit process seeds its generator alike
    // every time.
    const QString &unitMac() const { return m_unitMac; }

    // Runs a command to its end (bounded by timeoutMs); its standard output, and false in *ok
    // (when given) if it failed.
    QString run(const QString &program, const QStringList &arguments, bool *ok = nullptr, int timeoutMs = 10000);
    QString inUnit(const QStringList &command, bool *ok = nullptr);
    QString inPeer(const QStringList &command, bool *ok = nullptr);

    // Starts a long-running command in a namespace; it is ended when the sandbox goes.
    QProcess *startIn(const QString &ns, const QStringList &command);

private:
    QString m_unit, m_peer, m_unitInterface, m_peerInterface, m_unitMac, m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    bool m_created = false;
};

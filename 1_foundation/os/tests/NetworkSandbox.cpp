/*
 * Builds two network namespaces joined by a veth pair, runs commands inside them and takes them
 * down again. The constructor works through a chain of ip commands that stops at the first failure
 * and leaves its message in m_error, so a caller has to check the error before using the sandbox.
 * Short commands go through run, which blocks until they end or time out; long-running ones go
 * through startIn and stay owned by the sandbox until its destructor.
 */
#include "NetworkSandbox.h"

#include "UnitProcess.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

#include <atomic>

namespace {

// The pid keeps concurrent test processes apart, this number the sandboxes within one process.
std::atomic<int> sandboxCounter{0};

} // namespace

QString NetworkSandbox::unavailableReason()
{
    if (geteuid() != 0)
        return "needs root to create network namespaces and veth pairs";
    if (!QFileInfo(unitHelperPath()).isExecutable())
        return "the helper " + unitHelperPath() + " is missing";
    QProcess probe;
    probe.start("ip", {"netns", "list"});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return "\"ip netns\" is not usable here";
    return QString();
}

NetworkSandbox::NetworkSandbox()
{
    m_error = unavailableReason();
    if (!m_error.isEmpty())
        return;
    const int pid = int(getpid());
    const int serial = sandboxCounter++;
    const QString tag = QString("%1x%2").arg(pid).arg(serial);
    m_unit = "cvn-u-" + tag;
    m_peer = "cvn-p-" + tag;
    m_unitInterface = "cvu" + tag; // at most 15 characters: pids stay below 2^22
    m_peerInterface = "cvp" + tag;
    // The 02 marks a locally administered address. Pid 4660 (0x1234) with serial 0 gives
    // 02:c0:00:12:34:00.
    m_unitMac = QString("02:c0:%1:%2:%3:%4")
                    .arg((pid >> 16) & 0xFF, 2, 16, QChar('0'))
                    .arg((pid >> 8) & 0xFF, 2, 16, QChar('0'))
                    .arg(pid & 0xFF, 2, 16, QChar('0'))
                    .arg(serial & 0xFF, 2, 16, QChar('0'));

    bool ok = true;
    auto step = [&](const QStringList &arguments) {
        if (!ok)
            return;
        run("ip", arguments, &ok);
        if (!ok)
            m_error = "ip " + arguments.join(' ') + " failed";
    };
    step({"netns", "add", m_unit});
    // Recorded right after the first namespace exists, so the destructor also cleans up when a
    // later step fails.
    m_created = ok;
    step({"netns", "add", m_peer});
    step({"link", "add", m_unitInterface, "type", "veth", "peer", "name", m_peerInterface});
    step({"link", "set", m_unitInterface, "address", m_unitMac, "netns", m_unit});
    step({"link", "set", m_peerInterface, "netns", m_peer});
    step({"-n", m_unit, "link", "set", "lo", "up"});
    step({"-n", m_peer, "link", "set", "lo", "up"});
    if (ok) {
        // Received frames reach the unit's packet sockets with their UDP checksums filled in only
        // when the peer's kernel computes them in software.
        inPeer({"ethtool", "-K", m_peerInterface, "tx", "off"}, &ok);
        if (!ok)
            m_error = "ethtool could not turn transmit checksum offload off";
    }
}

NetworkSandbox::~NetworkSandbox()
{
    // Processes end before the namespaces are deleted, because a running process would keep its
    // namespace alive after its name is gone.
    for (auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(2000)) {
                process->kill();
                process->waitForFinished(2000);
            }
        }
    }
    m_processes.clear();
    if (m_created) {
        run("ip", {"netns", "del", m_unit});
        run("ip", {"netns", "del", m_peer});
    }
}

QString NetworkSandbox::run(const QString &program, const QStringList &arguments, bool *ok, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // The timeout applies to starting and to finishing separately, so a call can take about twice
    // as long.
    const bool finished = process.waitForStarted(timeoutMs) && process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    // Whatever was printed is returned even after a failure; only ok tells the two apart.
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString NetworkSandbox::inUnit(const QStringList &command, bool *ok)
{
    return run("ip", QStringList{"netns", "exec", m_unit} + command, ok);
}

QString NetworkSandbox::inPeer(const QStringList &command, bool *ok)
{
    return run("ip", QStringList{"netns", "exec", m_peer} + command, ok);
}

QProcess *NetworkSandbox::startIn(const QString &ns, const QStringList &command)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start("ip", QStringList{"netns", "exec", ns} + command);
    process->waitForStarted(5000);
    m_processes.push_back(std::move(process));
    // The pointer is valid until the sandbox is destroyed. It is returned even when the start
    // failed, so callers check the process's state or output.
    return m_processes.back().get();
}

/*
 * Runs dnsmasq in the peer namespace of a sandbox and follows it through its log file alone.
 * Waiting polls the count of a text, and each count reads the whole file afresh into m_log, so a
 * wait also sees lines logged before it began.
 */
#include "DnsmasqServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

DnsmasqServer::DnsmasqServer(NetworkSandbox &sandbox, const QString &directory) : m_logFile(directory + "/dnsmasq.log")
{
    m_process = sandbox.startIn(sandbox.peerNamespace(),
                                {"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--port=0",
                                 "--interface=" + sandbox.peerInterface(), "--bind-interfaces",
                                 "--dhcp-range=10.77.0.50,10.77.0.60,255.255.255.0,2m", "--dhcp-authoritative",
                                 "--no-ping", "--log-dhcp", "--log-facility=" + m_logFile, "--user=root",
                                 "--dhcp-leasefile=" + directory + "/leases", "--pid-file=" + directory + "/pid"});
}

bool DnsmasqServer::waitReady()
{
    return waitForCount("DHCP, IP range", 1, 30000);
}

bool DnsmasqServer::waitForCount(const QString &text, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (logCount(text) < count) {
        if (timer.elapsed() > timeoutMs || m_process->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return true;
}

int DnsmasqServer::logCount(const QString &text)
{
    // While the file cannot be opened, m_log keeps what was read last, at first nothing.
    QFile file(m_logFile);
    if (file.open(QIODevice::ReadOnly))
        m_log = QString::fromUtf8(file.readAll());
    return m_log.count(text);
}

const QString &DnsmasqServer::log()
{
    // Called only to refresh m_log, the count is dropped.
    logCount(QString());
    return m_log;
}

#pragma once
// dnsmasq as the DHCP server on the peer's end of a NetworkSandbox: leases of 2 minutes (its
// shortest) from 10.77.0.50 to 10.77.0.60 on 10.77.0.0/24, with itself as router. The peer's
// interface must hold 10.77.0.1/24. It logs every exchange to a file in the given folder; the
// process ends with the sandbox.

#include "NetworkSandbox.h"

#include <QString>

class DnsmasqServer
{
public:
    DnsmasqServer(NetworkSandbox &sandbox, const QString &directory);

    // Until the server has started, at most 30 s.
    bool waitReady();
    // Until the log holds the text at least count times, at most timeoutMs.
    bool waitForCount(const QString &text, int count, int timeoutMs);
    int logCount(const QString &text);
    // Everything logged so far.
    const QString &log();

private:
    QString m_logFile;
    QProcess *m_process = nullptr;
    QString m_log;
};

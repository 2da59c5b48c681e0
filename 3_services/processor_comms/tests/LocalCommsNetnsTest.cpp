// The local processor comms for real, in two network namespaces joined by a veth pair (root
// only; skipped with the reason otherwise): the unit program (local_comms_unit) in one, dnsmasq
// as DHCP server and the management client (netns_client.py, Python's standard library) in the
// other.

#include "DnsmasqServer.h"
#include "NetnsTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int LongMs = 30000;

// A program's standard output, line by line, with bounded waits.
class Lines
{
public:
    explicit Lines(QProcess *process) : m_process(process) { }

    // The next line not yet taken that starts with the prefix; empty on time-out.
    QString waitFor(const QString &prefix, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (m_process->canReadLine()) {
                const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
                m_transcript += line + QLatin1Char('\n');
                m_pending << line;
            }
            for (int i = 0; i < m_pending.size(); ++i) {
                if (m_pending[i].startsWith(prefix))
                    return m_pending.takeAt(i);
            }
            if (timer.elapsed() > timeoutMs || m_process->state() == QProcess::NotRunning)
                return QString();
            m_process->waitForReadyRead(50);
        }
    }
    // Written at once: no event loop runs to write it later.
    void send(const QString &line)
    {
        m_process->write((line + QLatin1Char('\n')).toUtf8());
        m_process->waitForBytesWritten(1000);
    }
    QString transcript()
    {
        waitFor(QStringLiteral("\x01"), 0);
        return m_transcript;
    }

private:
    QProcess *m_process;
    QStringList m_pending;
    QString m_transcript;
};

class LocalCommsNetnsTest : public NetnsTest
{
protected:
    QString client(const QStringList &arguments)
    {
        return sandbox->inPeer(QStringList{"/usr/bin/python3", QStringLiteral(NETNS_CLIENT_SCRIPT)} + arguments);
    }
};

TEST_F(LocalCommsNetnsTest, ServesOnTheDhcpAddressAndFollowsTheLink)
{
    DnsmasqServer server(*sandbox, directory.path());
    ASSERT_TRUE(server.waitReady()) << server.log().toStdString();
    // Another program holds the first two ports of the range in the unit's namespace.
    Lines holder(sandbox->startIn(sandbox->unitNamespace(),
                                  {"/usr/bin/python3", "-c",
                                   "import socket, sys\n"
                                   "held = []\n"
                                   "for port in (37564, 37565):\n"
                                   "    s = socket.socket(); s.bind(('', port)); s.listen(); held.append(s)\n"
                                   "print('held', flush=True)\n"
                                   "sys.stdin.read()\n"}));
    ASSERT_FALSE(holder.waitFor("held", LongMs).isEmpty());

    Lines unit(sandbox->startIn(
        sandbox->unitNamespace(),
        {QStringLiteral(LOCAL_COMMS_UNIT_PROGRAM), "--interface", sandbox->unitInterface(), "--date-time-ms", "300"}));
    ASSERT_FALSE(unit.waitFor("ready", LongMs).isEmpty()) << unit.transcript().toStdString();
    peerLink(true);
    ASSERT_EQ(unit.waitFor("state 2", LongMs), "state 2 ports 37566 37567") << unit.transcript().toStdString();
    const QString addresses = unit.waitFor("addresses 10.77.0.", LongMs);
    const QString address = addresses.section(' ', 1, 1);
    ASSERT_FALSE(address.isEmpty()) << unit.transcript().toStdString() << server.log().toStdString();
    EXPECT_EQ(addresses, QStringLiteral("addresses %1 255.255.255.0 10.77.0.1").arg(address));

    // The SLP answer names the DHCP address and the ports taken.
    const QString slp = client({"slp", address});
    EXPECT_TRUE(slp.contains("url service:processor.corvane://" + address)) << slp.toStdString();
    EXPECT_TRUE(slp.contains("(gateway=172818433),(heartbeat.tcpport=37567),(platform=3),(serial=S1234567),"
                             "(subnet=4294967040),(tcpport=37566),(username=Stage left),(version=1.2.3)"))
        << slp.toStdString();

    // A client session: the date and time every 300 ms, and log lines of syslog priorities only.
    // The client reads until four of the one and two of the other came (and half a second more).
    Lines session(sandbox->startIn(
        sandbox->peerNamespace(),
        {"/usr/bin/python3", QStringLiteral(NETNS_CLIENT_SCRIPT), "session", address, "37566", "20", "4", "2"}));
    ASSERT_FALSE(session.waitFor("connected", LongMs).isEmpty());
    ASSERT_FALSE(unit.waitFor("peer 1", LongMs).isEmpty()) << unit.transcript().toStdString();
    unit.send("log 104 a trace line");
    unit.send("log 132 a warning");
    unit.send("log 135 a debug line");
    unit.send("log 136 beyond the syslog priorities");
    const QString dateTimes = session.waitFor("datetimes", LongMs);
    EXPECT_GE(dateTimes.section(' ', 1, 1).toInt(), 4) << dateTimes.toStdString();
    EXPECT_EQ(session.waitFor("log", 1000), "log 132 a warning");
    EXPECT_EQ(session.waitFor("log", 1000), "log 135 a debug line");
    EXPECT_TRUE(session.waitFor("log", 200).isEmpty());

    // The link goes down: serving stops; it comes back: serving starts again.
    peerLink(false);
    EXPECT_EQ(unit.waitFor("state 0", LongMs), "state 0 ports 0 0") << unit.transcript().toStdString();
    peerLink(true);
    EXPECT_EQ(unit.waitFor("state 2", LongMs), "state 2 ports 37566 37567") << unit.transcript().toStdString();
    const QString again = unit.waitFor("addresses 10.77.0.", LongMs).section(' ', 1, 1);
    EXPECT_TRUE(client({"slp", again}).contains("url service:processor.corvane://" + again));

    // The syslog daemon was restarted through the command seam, never on this machine.
    const QString transcript = unit.transcript();
    EXPECT_TRUE(transcript.contains("command killall syslogd\ncommand syslogd\n")) << transcript.toStdString();
    EXPECT_FALSE(transcript.contains("command syslogd -L")) << transcript.toStdString();
    unit.send("quit");
}

} // namespace

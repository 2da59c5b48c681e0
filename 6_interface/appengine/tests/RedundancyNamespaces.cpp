#include "RedundancyNamespaces.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <ctime>
#include <unistd.h>

namespace redundancy_test {

namespace {

// The program replaces the shell once sysfs shows the namespace's own devices.
const QString mountAndRun = QStringLiteral("mount -t sysfs sysfs /sys && exec \"$0\" \"$@\"");

} // namespace

QString namespacesUnavailableReason()
{
    if (geteuid() != 0)
        return QStringLiteral("needs root to create network namespaces and veth pairs");
    for (const char *tool : {"unshare", "nsenter", "ip"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs the program %1").arg(QString::fromLatin1(tool));
    if (!QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
        return QStringLiteral("needs /usr/bin/python3");
    if (!run(QStringLiteral("unshare"),
             {"--net", "--mount", "--propagation", "private", "--", "sh", "-c",
              "mount -t sysfs sysfs /sys && ip link add t0 type veth peer name t1"}))
        return QStringLiteral("cannot make a network namespace with a veth pair here");
    return QString();
}

qint64 harnessMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForStarted(10000) && process.waitForFinished(10000);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

NamespaceProcess::NamespaceProcess(const QString &program, const QStringList &arguments)
    : m_process(std::make_unique<QProcess>())
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // unshare and the shell exec in place: the process id is the program's.
    m_process->start(
        QStringLiteral("unshare"),
        QStringList{"--net", "--mount", "--propagation", "private", "--", "sh", "-c", mountAndRun, program} +
            arguments);
    if (!m_process->waitForStarted(5000))
        return;
    // Until unshare has run, the process still shares the test's namespace: no command may enter
    // it before then, or it would change the host's interfaces.
    const QString own = QFile::symLinkTarget(QStringLiteral("/proc/self/ns/net"));
    const QString path = QStringLiteral("/proc/%1/ns/net").arg(m_process->processId());
    for (int i = 0; i < 500 && m_process->state() == QProcess::Running; ++i) {
        const QString target = QFile::symLinkTarget(path);
        if (!target.isEmpty() && target != own) {
            m_pid = m_process->processId();
            return;
        }
        QThread::msleep(10);
    }
}

NamespaceProcess::~NamespaceProcess()
{
    if (m_process->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_pid), SIGCONT);
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(2000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
}

bool NamespaceProcess::isRunning() const
{
    return m_process->state() == QProcess::Running;
}

void NamespaceProcess::send(const QString &line)
{
    m_process->write((line + QLatin1Char('\n')).toUtf8());
    m_process->waitForBytesWritten(1000);
}

bool NamespaceProcess::ip(const QStringList &arguments)
{
    if (m_pid == 0)
        return false;
    return run(QStringLiteral("nsenter"), QStringList{"-t", QString::number(m_pid), "-n", "ip"} + arguments);
}

void NamespaceProcess::signal(int number)
{
    if (m_pid != 0)
        ::kill(pid_t(m_pid), number);
}

void NamespaceProcess::poll(int waitMs)
{
    // Without an event loop, output reaches the buffer only through these waits.
    for (bool more = m_process->waitForReadyRead(waitMs); more;)
        more = m_process->waitForReadyRead(0);
    const qint64 now = harnessMs();
    m_partial += QString::fromUtf8(m_process->readAll());
    int end;
    // The raw interface prints a failed send without a line end, so the line after it starts
    // with that text.
    static const QRegularExpression failedSends(QStringLiteral("^(Failed to send packet: [^0-9]*)+"));
    while ((end = m_partial.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString text = m_partial.left(end).remove(failedSends);
        bool stamped = false;
        const qint64 stamp = text.left(text.indexOf(QLatin1Char(' '))).toLongLong(&stamped);
        m_lines.push_back({now, stamped ? stamp : now, text});
        m_partial.remove(0, end + 1);
    }
}

int NamespaceProcess::waitFor(const std::function<bool(const QString &)> &predicate, int timeoutMs, int from)
{
    const qint64 deadline = harnessMs() + timeoutMs;
    int next = from;
    for (;;) {
        for (; next < int(m_lines.size()); ++next)
            if (predicate(m_lines[size_t(next)].text))
                return next;
        const qint64 left = deadline - harnessMs();
        if (left <= 0)
            return -1;
        poll(int(std::min<qint64>(left, 50)));
    }
}

int NamespaceProcess::waitForPrefix(const QString &prefix, int timeoutMs, int from)
{
    return waitFor([&](const QString &line) { return line.startsWith(prefix); }, timeoutMs, from);
}

QString NamespaceProcess::transcript() const
{
    QString text;
    for (const Line &line : m_lines)
        text += QString::number(line.receivedMs) + QLatin1String(": ") + line.text + QLatin1Char('\n');
    return text;
}

bool connectVeth(NamespaceProcess &a, const QString &name, NamespaceProcess &b, const QString &peerName)
{
    if (b.pid() == 0)
        return false;
    return a.ip({"link", "add", name, "type", "veth", "peer", "name", peerName, "netns", QString::number(b.pid())}) &&
        a.ip({"link", "set", name, "up"}) && b.ip({"link", "set", peerName, "up"});
}

// The value of " key=" in a line, up to the next space.
QString lineField(const QString &line, const QString &key)
{
    const QString marker = QLatin1Char(' ') + key + QLatin1Char('=');
    const int start = line.indexOf(marker);
    if (start < 0)
        return QString();
    const int from = start + marker.size();
    const int end = line.indexOf(QLatin1Char(' '), from);
    return line.mid(from, end < 0 ? -1 : end - from);
}

// A line of the node without its time stamp.
QString body(const QString &line)
{
    const int space = line.indexOf(QLatin1Char(' '));
    return space > 0 && line.at(0).isDigit() ? line.mid(space + 1) : line;
}

QString redundancyNodeProgram()
{
    return QStringLiteral(REDUNDANCY_NODE_PROGRAM);
}

} // namespace redundancy_test

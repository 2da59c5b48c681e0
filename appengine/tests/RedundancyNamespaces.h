#pragma once
// Processes in network namespaces of their own for the redundancy tests: each is started under
// "unshare --net --mount" with sysfs mounted from inside, so the namespace lives exactly as long
// as its process and the host's interfaces are never touched. Veth pairs are made from inside one
// namespace with their peer end moved into another by process id. Every wait is bounded.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace redundancy_test {

// Why the namespace tests cannot run here, or empty when they can.
QString namespacesUnavailableReason();

// Milliseconds of the test's own clock, the one every received line is stamped with.
qint64 harnessMs();

// Runs a program to its end; false when it could not start, failed or took longer than 10 s.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

class NamespaceProcess
{
public:
    struct Line
    {
        qint64 receivedMs;
        QString text;
    };

    NamespaceProcess(const QString &program, const QStringList &arguments);
    ~NamespaceProcess();
    NamespaceProcess(const NamespaceProcess &) = delete;
    NamespaceProcess &operator=(const NamespaceProcess &) = delete;

    // 0 until the process runs in a namespace of its own (and for good when it never does).
    qint64 pid() const { return m_pid; }
    bool isRunning() const;
    void send(const QString &line);
    // Runs "ip ARGUMENTS" inside this process's namespace.
    bool ip(const QStringList &arguments);
    void signal(int number);

    // Reads what has arrived (waiting up to waitMs for more).
    void poll(int waitMs = 0);
    // The index of the first line from `from` on that satisfies the predicate, waiting at most
    // timeoutMs; -1 on time-out.
    int waitFor(const std::function<bool(const QString &)> &predicate, int timeoutMs, int from = 0);
    int waitForPrefix(const QString &prefix, int timeoutMs, int from = 0);
    const std::vector<Line> &lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    QString transcript() const;

private:
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    QString m_partial;
    std::vector<Line> m_lines;
};

// A veth pair: `name` in a's namespace, `peerName` in b's, both up.
bool connectVeth(NamespaceProcess &a, const QString &name, NamespaceProcess &b, const QString &peerName);

} // namespace redundancy_test

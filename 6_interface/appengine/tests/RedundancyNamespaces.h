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

// Milliseconds of CLOCK_MONOTONIC, the clock of the units' time stamps too.
qint64 harnessMs();

// Runs a program to its end; false when it could not start, failed or took longer than 10 s.
bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

class NamespaceProcess
{
public:
    struct Line
    {
        qint64 receivedMs;
        // The time stamp the program gave the line (on the same clock), else receivedMs.
        qint64 stampMs;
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

// The value of " key=" in a line, up to the next space.
QString lineField(const QString &line, const QString &key);
// A line of the node without its time stamp.
QString body(const QString &line);
// The redundancy_node program, built beside the tests.
QString redundancyNodeProgram();

// One unit: the node program with its serial number, role and name "Unit <serial>", driven through
// its standard input and followed through the lines it prints.
struct RedundancyNode
{
    RedundancyNode(const QString &serial, const QString &role, const QStringList &options = {})
        : serial(serial),
          process(redundancyNodeProgram(),
                  QStringList{"--serial", serial, "--role", role, "--name", "Unit " + serial} + options)
    {
        ready = process.waitForPrefix("ready", 10000) >= 0;
    }

    bool open(int expected)
    {
        const int from = process.lineCount();
        process.send("open");
        const int index = process.waitForPrefix("opened", 5000, from);
        return index >= 0 && process.lines()[size_t(index)].text == QString("opened %1").arg(expected);
    }
    void start() { process.send("start"); }

    // The last state line so far.
    QString state()
    {
        process.poll();
        for (auto line = process.lines().rbegin(); line != process.lines().rend(); ++line)
            if (body(line->text).startsWith("state "))
                return body(line->text);
        return QString();
    }
    bool active() { return lineField(state(), "active") == "1"; }
    int fsn() { return lineField(state(), "fsn").toInt(); }

    // The index of the first state line from `from` on with that activity; -1 on time-out.
    int waitForActive(bool active, int timeoutMs, int from = 0)
    {
        return process.waitFor(
            [&](const QString &line) {
                return body(line).startsWith("state running=1") &&
                    lineField(body(line), "active") == (active ? "1" : "0");
            },
            timeoutMs, from);
    }
    int waitForBody(const QString &prefix, int timeoutMs, int from = 0)
    {
        return process.waitFor([&](const QString &line) { return body(line).startsWith(prefix); }, timeoutMs, from);
    }
    int count(const QString &prefix, int from = 0)
    {
        process.poll();
        int n = 0;
        for (size_t i = size_t(from); i < process.lines().size(); ++i)
            n += body(process.lines()[i].text).startsWith(prefix);
        return n;
    }
    QString lastPublished()
    {
        process.poll();
        for (auto line = process.lines().rbegin(); line != process.lines().rend(); ++line)
            if (body(line->text).startsWith("published "))
                return body(line->text);
        return QString();
    }

    QString serial;
    NamespaceProcess process;
    bool ready = false;
};

} // namespace redundancy_test

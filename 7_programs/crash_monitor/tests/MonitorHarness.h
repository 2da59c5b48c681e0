#pragma once
// Runs corvane-crash-monitor as the unit does, from a folder of its own that holds a copy of the
// program and the fake reporter under the reporter's name (the monitor starts the reporter from
// its own folder), with a temporary folder of its own (TMPDIR: the crash information files and
// the shared client information's key) and, as root, an IPC namespace of its own.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class MonitorHarness
{
public:
    MonitorHarness();
    // Kills the monitor and removes the dumps it named.
    ~MonitorHarness();

    bool ready() const { return m_ready; }
    // Starts the monitor with the arguments after its name.
    void start(const QStringList &arguments);
    // Starts it over the test child with the child's arguments after the descriptor.
    void startChild(const QStringList &childArguments);

    // Waits (at most timeoutMs) until the fake reporter has been started count times.
    bool waitForReporterStarts(int count, int timeoutMs = 60000);
    // The arguments of each reporter start: "0" or "1 <path>".
    QStringList reporterArguments() const;
    // The crash information files that the fake reporter kept, oldest first.
    QStringList keptInformationFiles() const;
    // When the fake reporter started, nanoseconds since the epoch.
    QList<qint64> reporterStartTimes() const;

    // The monitor's whole output so far (standard output and error).
    QString output();
    QProcess &monitor() { return m_monitor; }
    QString folder() const { return m_bin.path(); }
    // The monitor's temporary folder (its TMPDIR), where its dumps go.
    QString temporaryFolder() const { return m_tmp.path(); }

    // Dumps named in crash information files are removed with the harness.
    void removeLater(const QString &path) { m_dumps << path; }

private:
    QTemporaryDir m_bin;
    QTemporaryDir m_tmp;
    QProcess m_monitor;
    QByteArray m_output;
    QStringList m_dumps;
    bool m_ready = false;
};

// Reads a crash information file; false when it cannot be read.
struct CrashInformation;
bool readInformationFile(const QString &path, CrashInformation &information);

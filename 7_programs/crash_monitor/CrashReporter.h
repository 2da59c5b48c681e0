#pragma once
// Runs the application under the crash-dump server: starts it with the client end of the report
// channel as its first argument, echoes every line of its merged output to standard output and
// keeps the last MaxLines of them, and tells the receiver (the application object) what became of
// it: a CrashDumpEvent when a dump has been written, a SafeShutdownEvent when it exits normally,
// and a CrashDumpEvent without a dump path when it dies by a signal that left no dump (killed,
// out of memory, a crash-dump client that failed), so that a crash always reaches the reporter.
// Once a crash has been posted nothing more is; the child is started once and never restarted.
//
// Lives on the main thread; the dump callback runs on the server's thread and only sets the
// crash flag and posts. Failures are single lines on the Qt debug output.

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class CrashGenerationServer;

class CrashReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 101;
    static constexpr int StartTimeoutMs = 30000;

    using CrashCallback = void (*)(void *userData);

    explicit CrashReporter(QObject *receiver, QObject *parent = nullptr);
    // Stops and deletes the server.
    ~CrashReporter() override;

    bool start(const QString &program, const QStringList &arguments);

    // Where the dumps go: the system's temporary folder, "/tmp" on the unit (QDir::tempPath, so
    // that a simulated unit given a temporary folder of its own with TMPDIR keeps them there).
    static QString dumpDirectory();

    QList<QString> outputLines() const { return m_lines; }
    bool crashed() const { return m_crashed.load(); }
    QProcess *process() const { return m_process; }

    // Reads and echoes the lines the pipe holds by now, without waiting for more: the crash
    // event can come before the pipe's own notice of the lines the target wrote before it crashed.
    void drainOutput();

public slots:
    void readOutput();

private:
    bool startTarget(int clientDescriptor, const QString &program, const QStringList &arguments);
    void onDumpWritten(const QString &dumpPath);
    void onClientExit();
    void onFinished(int exitCode, QProcess::ExitStatus status);

    QObject *m_receiver;
    QProcess *m_process = nullptr;
    QList<QString> m_lines;
    std::atomic<bool> m_crashed{false};
    CrashCallback m_crashCallback = nullptr;
    void *m_crashUserData = nullptr;
    std::unique_ptr<CrashGenerationServer> m_server;
};

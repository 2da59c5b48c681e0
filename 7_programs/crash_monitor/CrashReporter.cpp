/*
 * Starts the target with one end of a socket pair as its first argument and a dump server on the
 * other end, then turns the target's fate into events for the receiver. Output and process end
 * arrive as QProcess signals, a written dump through a callback on the server's thread. The two
 * paths meet in the atomic crash flag: the dump path sets it before posting, the process-end path
 * checks it before posting.
 */
#include "crash_monitor/CrashReporter.h"

#include "crash_monitor/CrashEvents.h"
#include "crash_monitor/CrashGenerationServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

CrashReporter::CrashReporter(QObject *receiver, QObject *parent) : QObject(parent), m_receiver(receiver) { }

CrashReporter::~CrashReporter()
{
    // The dump callback captures this and runs on the server's thread, so the server goes while
    // the members it uses still exist.
    if (m_server)
        m_server->stop();
    m_server.reset();
}

QString CrashReporter::dumpDirectory()
{
    return QDir::tempPath();
}

bool CrashReporter::start(const QString &program, const QStringList &arguments)
{
    int channel[2];
    // SOCK_SEQPACKET keeps each message whole. SOCK_CLOEXEC marks both ends at creation, so the
    // server end does not leak into a started program.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        qDebug("Failed to create report channel");
        return false;
    }
    const int serverEnd = channel[0];
    const int clientEnd = channel[1];
    // The child inherits the client end only.
    fcntl(clientEnd, F_SETFD, 0);
    m_server = std::make_unique<CrashGenerationServer>(
        serverEnd, [this](const QString &dumpPath) { onDumpWritten(dumpPath); }, true, dumpDirectory());
    if (!m_server->start()) {
        qDebug("Failed to create report channel");
        m_server.reset();
        close(clientEnd);
        return false;
    }
    const bool started = startTarget(clientEnd, program, arguments);
    // The running target holds its own copy. If this one stayed open, the server would not see the
    // channel close when the target ends.
    close(clientEnd);
    if (!started) {
        qDebug("Failed to start application");
        return false;
    }
    return true;
}

bool CrashReporter::startTarget(int clientDescriptor, const QString &program, const QStringList &arguments)
{
    // A descriptor keeps its number across fork and exec, so descriptor 7 is passed as "7" ahead
    // of the target's own arguments.
    const QStringList childArguments = QStringList{QString::number(clientDescriptor)} + arguments;
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CrashReporter::readOutput);
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &CrashReporter::onFinished);
    m_process->start(program, childArguments, QIODevice::ReadWrite);
    return m_process->waitForStarted(StartTimeoutMs);
}

void CrashReporter::readOutput()
{
    // Whole lines only: an unfinished last line stays in the process buffer until its newline
    // arrives.
    while (m_process->canReadLine()) {
        if (m_lines.size() >= MaxLines)
            m_lines.removeFirst();
        QByteArray line = m_process->readLine();
        const int zero = line.indexOf('\0');
        if (zero >= 0)
            line.truncate(zero);
        line.replace('\n', QByteArray()).replace('\r', QByteArray());
        m_lines.append(QString::fromLatin1(line));
        // Cutting at a zero byte can drop the newline, so one is put back for the echo: "ab\0cd\n"
        // is kept as "ab" and echoed as "ab\n".
        line.append('\n');
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    }
}

void CrashReporter::drainOutput()
{
    if (!m_process)
        return;
    // Each read of a wait emits readyReadStandardOutput, which reads the lines.
    while (m_process->waitForReadyRead(0)) { }
    readOutput();
}

void CrashReporter::onDumpWritten(const QString &dumpPath)
{
    m_crashed.store(true);
    if (m_crashCallback)
        m_crashCallback(m_crashUserData);
    QCoreApplication::postEvent(m_receiver, new CrashDumpEvent(dumpPath));
}

void CrashReporter::onClientExit()
{
    qDebug("Client process exit");
    if (m_crashed.load())
        return;
    if (m_crashCallback)
        m_crashCallback(m_crashUserData);
    QCoreApplication::postEvent(m_receiver, new SafeShutdownEvent);
}

void CrashReporter::onFinished(int, QProcess::ExitStatus status)
{
    // The last lines may still wait in the pipe.
    readOutput();
    // A non-zero exit code is still a normal exit here; death by a signal is what counts as a
    // crash.
    if (status == QProcess::NormalExit) {
        onClientExit();
        return;
    }
    // Died by a signal: a written dump has been posted already; without one the crash still goes
    // to the reporter, without a dump.
    if (m_crashed.exchange(true))
        return;
    qDebug("Client process crashed without a crash dump");
    QCoreApplication::postEvent(m_receiver, new CrashDumpEvent(QString()));
}

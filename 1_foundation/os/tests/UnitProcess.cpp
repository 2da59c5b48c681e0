/*
 * Runs the helper program in the sandbox's unit namespace and talks to it line by line. Output is
 * cut into whole lines that wait in a pending list until waitFor takes one by its prefix, so
 * answers may be taken in another order than they arrived. Sent and received lines both go into
 * the transcript.
 */
#include "UnitProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

QString unitHelperPath()
{
    return QCoreApplication::applicationDirPath() + "/net_unit_helper";
}

QString field(const QString &state, const QString &key)
{
    for (const QString &part : state.split(' ')) {
        // The "=" is part of the match, so key "a" in "state ab=2 a=1" skips "ab=2" and gives "1".
        if (part.startsWith(key + "="))
            return part.mid(key.size() + 1);
    }
    return QString();
}

UnitProcess::UnitProcess(NetworkSandbox &sandbox, const QStringList &arguments)
    : m_process(sandbox.startIn(sandbox.unitNamespace(),
                                QStringList{unitHelperPath(), "--interface", sandbox.unitInterface()} + arguments))
{ }

bool UnitProcess::isRunning() const
{
    return m_process->state() == QProcess::Running;
}

void UnitProcess::send(const QString &line)
{
    m_transcript += "> " + line + "\n";
    m_process->write((line + "\n").toUtf8());
    m_process->waitForBytesWritten(1000);
}

void UnitProcess::readAvailable()
{
    m_partial += QString::fromUtf8(m_process->readAllStandardOutput());
    int newline;
    while ((newline = m_partial.indexOf('\n')) >= 0) {
        const QString line = m_partial.left(newline);
        m_partial.remove(0, newline + 1);
        m_pending.append(line);
        m_transcript += line + "\n";
    }
}

QString UnitProcess::waitFor(const QString &prefix, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        readAvailable();
        for (int i = 0; i < m_pending.size(); ++i) {
            if (m_pending[i].startsWith(prefix))
                return m_pending.takeAt(i);
        }
        const qint64 left = timeoutMs - timer.elapsed();
        // Checked after reading and searching, so an answer printed just before the helper ended
        // is still found.
        if (left <= 0 || m_process->state() == QProcess::NotRunning)
            return QString();
        m_process->waitForReadyRead(int(std::min<qint64>(left, 100)));
    }
}

QString UnitProcess::ask(const QString &command, const QString &answerPrefix, int timeoutMs)
{
    send(command);
    return waitFor(answerPrefix, timeoutMs);
}

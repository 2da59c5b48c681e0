#include "hardware/ProcessCommandRunner.h"

#include <QProcess>

namespace Hardware {

int ProcessCommandRunner::execute(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments);
}

CommandResult ProcessCommandRunner::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(-1);
        return result;
    }
    result.finished = true;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    return result;
}

} // namespace Hardware

#include "testing/NetworkCarrier.h"

#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

namespace {

// What the command printed, or nothing when it failed.
QByteArray outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

bool interfaceTransmits(const QStringList &namespaceArguments, const QString &interface, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        // The link watch sets the state and then the queueing discipline, under the lock that tc's
        // request waits for: a state that reads up, then a discipline other than noop, is the one
        // frames go through. An interface that was only opened shows its discipline already.
        const QByteArray link = outputOf(QStringLiteral("ip"),
                                         namespaceArguments +
                                             QStringList{QStringLiteral("-o"), QStringLiteral("link"),
                                                         QStringLiteral("show"), QStringLiteral("dev"), interface});
        if (link.contains(" state UP ") || link.contains(" state UNKNOWN ")) {
            const QByteArray shown = outputOf(
                QStringLiteral("tc"),
                namespaceArguments +
                    QStringList{QStringLiteral("qdisc"), QStringLiteral("show"), QStringLiteral("dev"), interface});
            if (!shown.isEmpty() && !shown.contains("qdisc noop"))
                return true;
        }
        usleep(10000);
    }
    return false;
}

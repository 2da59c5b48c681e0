#include "testing/NetworkCarrier.h"

#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

bool interfaceTransmits(const QStringList &namespaceArguments, const QString &interface, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        QProcess tc;
        tc.start(QStringLiteral("tc"),
                 namespaceArguments +
                     QStringList{QStringLiteral("qdisc"), QStringLiteral("show"), QStringLiteral("dev"), interface});
        if (tc.waitForFinished(5000) && tc.exitCode() == 0) {
            const QByteArray shown = tc.readAllStandardOutput();
            if (!shown.isEmpty() && !shown.contains("qdisc noop"))
                return true;
        }
        usleep(10000);
    }
    return false;
}

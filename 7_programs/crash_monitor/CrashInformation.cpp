#include "crash_monitor/CrashInformation.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimeZone>

bool writeCrashInformation(QIODevice *device, const CrashInformation &information)
{
    QDataStream out(device);
    out << information.dumpPath << information.crashTime << information.outputLines;
    return out.status() == QDataStream::Ok;
}

bool readCrashInformation(QIODevice *device, CrashInformation &information)
{
    information = CrashInformation();
    QDataStream in(device);
    in >> information.dumpPath >> information.crashTime;
    if (in.status() != QDataStream::Ok)
        return false;
    // A time in a zone that this system does not know reads as a date-time without a zone, which
    // Qt then cannot even write.
    if (information.crashTime.timeSpec() == Qt::TimeZone && !information.crashTime.timeZone().isValid())
        return false;
    // The list is read string by string: the stream's own list reader reserves the claimed count
    // before it reads a single string, which a damaged file turns into gigabytes.
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > CrashInformation::MaxLines)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        QString line;
        in >> line;
        if (in.status() != QDataStream::Ok)
            return false;
        information.outputLines.append(line);
    }
    return true;
}

#pragma once
// The resident memory of this process in MiB (the second field of /proc/self/statm, in pages), 0
// when it cannot be read; the memory figures of the command benchmarks are differences of it.

#include <QFile>
#include <QList>

#include <unistd.h>

inline double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

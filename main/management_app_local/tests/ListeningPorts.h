// The TCP ports that a process listens on, for tests that start the program and look for its
// servers: its socket descriptors matched against /proc/net/tcp.
#pragma once

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <set>

inline std::set<uint16_t> listeningPorts(qint64 pid)
{
    std::set<QString> inodes;
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    const QRegularExpression socketLink(QStringLiteral("socket:\\[(\\d+)\\]"));
    for (const QString &entry : descriptors.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        const QRegularExpressionMatch match = socketLink.match(QFile::symLinkTarget(descriptors.filePath(entry)));
        if (match.hasMatch())
            inodes.insert(match.captured(1));
    }
    std::set<uint16_t> ports;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (inodes.empty() || !table.open(QIODevice::ReadOnly))
        return ports;
    table.readLine();
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine()).simplified().split(QLatin1Char(' '));
        // Local address at field 1, state at 3 (0A: listening), inode at 9.
        if (fields.size() > 9 && fields[3] == QLatin1String("0A") && inodes.count(fields[9]))
            ports.insert(uint16_t(fields[1].section(QLatin1Char(':'), 1).toUInt(nullptr, 16)));
    }
    return ports;
}

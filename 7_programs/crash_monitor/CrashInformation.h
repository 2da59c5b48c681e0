#pragma once
// The crash information file that the crash monitor writes after a crash and the crash reporter
// reads (and deletes): a QDataStream of the library's default version holding
//   QString         the absolute path of the dump file (empty when the crash left no dump)
//   QDateTime       the crash time
//   QList<QString>  the application's last output lines, oldest first (count, then each string)
// Any thread; the functions hold no state.

#include <QDateTime>
#include <QList>
#include <QString>

class QIODevice;

struct CrashInformation
{
    // The reader refuses a file that claims more lines than this (the monitor keeps 101).
    static constexpr quint32 MaxLines = 100000;

    QString dumpPath;
    QDateTime crashTime;
    QList<QString> outputLines;

    bool operator==(const CrashInformation &other) const
    {
        return dumpPath == other.dumpPath && crashTime == other.crashTime && outputLines == other.outputLines;
    }
};

// False when the device takes the stream not.
bool writeCrashInformation(QIODevice *device, const CrashInformation &information);
// False for a cut or malformed stream; information then holds what was read before the fault.
bool readCrashInformation(QIODevice *device, CrashInformation &information);

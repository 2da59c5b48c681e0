#pragma once
// The events that the crash programs post to their application object, each of a type of its
// own registered when the program starts (registerCrashEventTypes, before the first post).

#include <QEvent>
#include <QString>

namespace CrashEvents {

// Registers the three types once; later calls change nothing. Main thread, at start-up.
void registerCrashEventTypes();
QEvent::Type applicationLaunchedType();
QEvent::Type crashDumpType();
QEvent::Type safeShutdownType();

} // namespace CrashEvents

class ApplicationLaunchedEvent : public QEvent
{
public:
    ApplicationLaunchedEvent() : QEvent(CrashEvents::applicationLaunchedType()) { }
};

// The dump path is empty for a crash that left no dump.
class CrashDumpEvent : public QEvent
{
public:
    explicit CrashDumpEvent(const QString &dumpPath) : QEvent(CrashEvents::crashDumpType()), m_dumpPath(dumpPath) { }
    QString dumpPath() const { return m_dumpPath; }

private:
    QString m_dumpPath;
};

class SafeShutdownEvent : public QEvent
{
public:
    SafeShutdownEvent() : QEvent(CrashEvents::safeShutdownType()) { }
};

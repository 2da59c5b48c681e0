/*
 * Counts whole seconds down on a QObject timer and reports each step through signals. start arms
 * the timer, timerEvent takes one second off per tick, and both the last tick and cancel stop the
 * timer before they emit, so a slot that asks isCounting then already gets false.
 */
#include "appengine/project_loading/ProjectAutoLoader.h"

#include "vortan_core/Log.h"

#include <QFileInfo>
#include <QTimerEvent>

void ProjectAutoLoader::start(const QString &path, int seconds)
{
    m_projectPath = path;
    m_fileName = QFileInfo(path).fileName();
    m_secondsRemaining = seconds;
    if (seconds <= 0)
        return;
    // A second start replaces the running countdown rather than adding a second timer.
    stopTimer();
    m_timerId = startTimer(m_tickIntervalMs, Qt::CoarseTimer);
    logMessage(LogPriorities::Info, "Auto-load of %s in %d s", qPrintable(m_fileName), seconds);
    emit countdown(uint(seconds));
}

void ProjectAutoLoader::stopTimer()
{
    if (m_timerId == 0)
        return;
    killTimer(m_timerId);
    m_timerId = 0;
}

void ProjectAutoLoader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0)
        return;
    --m_secondsRemaining;
    const bool finished = m_secondsRemaining <= 0;
    if (finished)
        stopTimer();
    // With start(path, 3) the ticks emit 2, 1 and 0, and autoLoadReady follows the 0.
    emit countdown(uint(std::max(m_secondsRemaining, 0)));
    if (finished)
        emit autoLoadReady(m_projectPath);
}

void ProjectAutoLoader::cancel()
{
    const bool wasCounting = isCounting();
    if (wasCounting) {
        stopTimer();
        m_secondsRemaining = 0;
    }
    m_cancelled = true;
    emit countdown(0);
    if (wasCounting)
        emit autoLoadCancelled();
}

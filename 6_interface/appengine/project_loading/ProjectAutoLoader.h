#pragma once
// The countdown before the unit loads its most recent project by itself: `start` counts down whole
// seconds, announcing each with `countdown`, and says when to load with `autoLoadReady`; `cancel`
// stops it for good. The processor-side application owns it, starts it when the main window is
// up and does the loading; ProjectAutoLoadNotifier shows the countdown.
//
// No parent. Main thread only.

#include <QObject>
#include <QString>

class ProjectAutoLoader : public QObject
{
    Q_OBJECT

public:
    ProjectAutoLoader() = default;

    // With seconds above 0: emits countdown(seconds) at once, then counts down once a tick
    // (1000 ms); at 0 the timer stops, countdown(0) and then autoLoadReady(path) are emitted.
    // Otherwise nothing happens.
    void start(const QString &path, int seconds);
    // A timer runs.
    bool isCounting() const { return m_timerId != 0; }
    bool isCancelled() const { return m_cancelled; }

    const QString &projectPath() const { return m_projectPath; }
    // The file-name part of the project path.
    const QString &fileName() const { return m_fileName; }
    int secondsRemaining() const { return m_secondsRemaining; }

    // The length of one tick, for tests; takes effect at the next start.
    void setTickIntervalMs(int intervalMs) { m_tickIntervalMs = intervalMs; }

public slots:
    // Stops the countdown and marks the loader cancelled; emits countdown(0), then
    // autoLoadCancelled when a countdown was running.
    void cancel();

signals:
    void autoLoadReady(QString projectPath);
    void autoLoadCancelled();
    void countdown(uint timeRemaining);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void stopTimer();

    QString m_projectPath;
    QString m_fileName;
    int m_secondsRemaining = 0;
    int m_timerId = 0;
    bool m_cancelled = false;
    int m_tickIntervalMs = 1000;
};

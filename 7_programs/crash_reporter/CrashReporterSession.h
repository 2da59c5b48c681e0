#pragma once
// What the crash reporter does from its start to the restart or the switch-off: the watchdog kept
// alive, the launch (the switch-off page, or the report read from the crash information file),
// the crash page with its auto-save countdown, which a key press, a click or a mouse move of more
// than 9 pixels cancels, and the six actions of CrashHandlerInterface. The application object
// owns one; tests make one on their own application with recorders and a manual clock.
//
// An unattended report (no report screen, or a countdown that ran out) is saved and the unit
// restarted without the question whether to save it: nobody is there to answer, and a failed save
// is logged. The automatic save needs the crash-dump folder of the crash client information: a
// record without one saves nothing (logged). When the reporter restarts the unit or switches it
// off, the project snapshot and a dump that a package holds are removed.
//
// Main thread.

#include "appengine/notifications/Notification.h"
#include "crash_monitor/CrashHandlerInterface.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class ClockTimer;
class CrashReport;
class CrashWidget;
class QStackedWidget;
class ReporterDialogs;
class ReporterHardware;
class ShutdownWidget;
class WaitClock;

class CrashReporterSession : public QObject, public CrashHandlerInterface
{
    Q_OBJECT
public:
    static constexpr int WatchdogTimeoutSeconds = 60;
    static constexpr int WatchdogTickleMs = 30000;
    static constexpr int CountdownStepMs = 1000;
    static constexpr int CancelDistance = 9; // pixels, horizontal plus vertical
    static constexpr uint64_t MinimumFreeKiB = 100;
    static constexpr const char *TimeFormat = "yyyy-MM-dd_hh-mm-ss";

    CrashReporterSession(CrashReport &report, ReporterHardware &hardware, ReporterDialogs &dialogs, WaitClock &clock);
    ~CrashReporterSession() override;

    // Switches the watchdog on with its 60 s time-out and tickles it every 30 s from now on.
    void startWatchdog();
    // The launch: prints "connected", gives the switch-off page its picture, then shuts down
    // (fewer than two arguments) or reads and deletes the crash information file of the second
    // argument and shows the report.
    void launch(const QStringList &arguments);
    void showReport();
    void cancelCountdown();

    bool doSend() override;
    bool doSave() override;
    bool doAutoSave() override;
    bool doRestart() override;
    bool doShutdown() override;
    bool doExit() override;

    // "crash_report_<crash time>.cdp", cleaned as a file name.
    QString proposedFileName() const;
    NotificationId autoSaveNotificationId() const { return m_autoSaveId; }
    bool countdownRunning() const;
    uint32_t secondsLeft() const { return m_secondsLeft; }

    QStackedWidget *mainWindow() const { return m_mainWindow.get(); }
    ShutdownWidget *shutdownPage() const { return m_shutdownPage; }
    CrashWidget *crashPage() const { return m_crashPage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void countdownStep();
    void updateAutoSaveNotification();
    void askToSave();
    void restart(bool askFirst);
    void releaseKeyboard();

    CrashReport &m_report;
    ReporterHardware &m_hardware;
    ReporterDialogs &m_dialogs;
    std::unique_ptr<QStackedWidget> m_mainWindow;
    ShutdownWidget *m_shutdownPage = nullptr;
    CrashWidget *m_crashPage = nullptr;
    bool m_anchorSet = false;
    QPoint m_anchor;
    ClockTimer *m_countdownTimer;
    uint32_t m_secondsLeft = 0;
    ClockTimer *m_watchdogTimer;
    NotificationId m_autoSaveId;
};

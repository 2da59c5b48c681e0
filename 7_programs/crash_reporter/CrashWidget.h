#pragma once
// The crash page: the processor picture, a line and a menu of one page whose actions are "Save
// Report", "Restart" and "Shutdown" and whose content is the report form above the notification
// area. The area shows the auto-save notification while the notification controller holds it.
// Main thread.

#include "appengine/notifications/Notification.h"

#include <QWidget>

class MenuWidget;
class NotificationWidget;
class QAction;
class QDateTime;
class QLabel;
class ReportWidget;

class CrashWidget : public QWidget
{
    Q_OBJECT
public:
    CrashWidget(const NotificationId &autoSaveId, QWidget *parent = nullptr);
    ~CrashWidget() override;

    // By the processor type of the shared client information: 0 and 1 Casko, 3 Dunlo, 4 Ferro,
    // 7 Varro, 9 Orlen; any other none.
    void setPlatformPicture(int type);
    void setCrashTime(const QDateTime &time);
    void setVersion(const QString &version, const QString &revision);

    QLabel *pictureLabel() const { return m_picture; }
    MenuWidget *menu() const { return m_menu; }
    ReportWidget *reportWidget() const { return m_report; }
    NotificationWidget *notificationArea() const { return m_notification; }
    QAction *saveAction() const { return m_save; }
    QAction *restartAction() const { return m_restart; }
    QAction *shutdownAction() const { return m_shutdown; }

signals:
    void saveTriggered();
    void restartTriggered();
    void shutdownTriggered();

private:
    NotificationId m_autoSaveId;
    int m_listener = 0;
    QLabel *m_picture;
    MenuWidget *m_menu;
    ReportWidget *m_report;
    NotificationWidget *m_notification;
    QAction *m_save;
    QAction *m_restart;
    QAction *m_shutdown;
};

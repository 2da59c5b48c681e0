#pragma once
// One notification of the notification controller: its icon, its text and, unless it has the
// NoDismiss flag, the button "Don't show this notification again", which hides its id. It follows
// changes of the shown notification while it lives. Main thread.

#include "appengine/notifications/Notification.h"

#include <QWidget>

class QLabel;
class QPushButton;

class NotificationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationWidget(QWidget *parent = nullptr);
    ~NotificationWidget() override;

    // Selects the notification to show (a null id shows nothing).
    void setNotificationId(const NotificationId &id);
    NotificationId notificationId() const { return m_id; }

    QLabel *textLabel() const { return m_text; }
    QPushButton *dismissButton() const { return m_dismiss; }

private:
    void refresh();

    NotificationId m_id;
    int m_listener = 0;
    QLabel *m_icon;
    QLabel *m_text;
    QPushButton *m_dismiss;
};

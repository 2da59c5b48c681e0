#pragma once
// Shows the auto-load countdown of a ProjectAutoLoader as an on-screen notification with a Cancel
// action, under one fixed id, and cancels the countdown on any mouse button or wheel input or on
// Escape anywhere in the interface (the application offers it every event). The notification is
// removed at the countdown(0) that ends the count, before the loader says to load.
//
// No parent; the loader is not owned. Main thread only.

#include "appengine/notifications/Notification.h"

#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class ProjectAutoLoader;

class ProjectAutoLoadNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ProjectAutoLoadNotifier(ProjectAutoLoader *loader);

    // The id of the countdown notification, made when the program starts.
    static NotificationId notificationId();
    // Flags of the countdown notification: NoDismiss, TickerImmediate and TickerHold, and the bits
    // 16 and 32 read by the notification widgets.
    static constexpr uint NotificationFlags = 61;

    QAction *cancelAction() const { return m_cancelAction; }

    // Cancels the countdown on a mouse button press, release or double click, a wheel event or a
    // press of Escape, while the loader counts and is not cancelled. Never consumes the event.
    void filterEvent(const QEvent *event);

public slots:
    // Posts the countdown, or removes it when the loader no longer counts or was cancelled.
    void updateNotification();

private:
    QPointer<ProjectAutoLoader> m_loader;
    QAction *m_cancelAction;
};

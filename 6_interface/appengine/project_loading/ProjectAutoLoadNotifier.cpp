/*
 * Shows the loader's countdown as a single notification with a Cancel action and lets user input
 * stop it. Each countdown signal either posts the notification again under the same id or removes
 * it once counting has ended or was cancelled. Input events handed to filterEvent cancel the
 * loader directly; the method returns nothing, so it cannot hold an event back.
 */
#include "appengine/project_loading/ProjectAutoLoadNotifier.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/notifications/NotificationController.h"
#include "appengine/project_loading/ProjectAutoLoader.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Created once and shared by all instances, so each post and removal concerns the same
// notification.
const NotificationId autoLoadNotificationId = NotificationController::createId();

} // namespace

ProjectAutoLoadNotifier::ProjectAutoLoadNotifier(ProjectAutoLoader *loader)
    : m_loader(loader), m_cancelAction(new QAction(this))
{
    m_cancelAction->setText(tr("Cancel"));
    m_cancelAction->setIcon(
        iconFromFiles({QStringLiteral(":/icons/cancel_16x16.png"), QStringLiteral(":/icons/cancel_22x22.png")}));
    connect(m_cancelAction, &QAction::triggered, loader, &ProjectAutoLoader::cancel);
    connect(loader, &ProjectAutoLoader::countdown, this, &ProjectAutoLoadNotifier::updateNotification);
}

NotificationId ProjectAutoLoadNotifier::notificationId()
{
    return autoLoadNotificationId;
}

void ProjectAutoLoadNotifier::updateNotification()
{
    if (!m_loader || !m_loader->isCounting() || m_loader->isCancelled()) {
        NotificationController::remove(autoLoadNotificationId);
        return;
    }
    Notification notification;
    const QString fileName = m_loader->fileName();
    const int seconds = m_loader->secondsRemaining();
    // The text is a function, so translation happens when it is called. Name and seconds are
    // captured by value and stay those of this post, without asking the loader again.
    notification.text = [fileName, seconds] {
        return ProjectAutoLoadNotifier::tr("%1 will auto-load in %2 seconds").arg(fileName).arg(seconds);
    };
    notification.toolTip = [] { return QString(); };
    notification.action = m_cancelAction;
    notification.level = 0;
    notification.flags = NotificationFlags;
    NotificationController::post(notification, autoLoadNotificationId);
}

void ProjectAutoLoadNotifier::filterEvent(const QEvent *event)
{
    // Outside a running countdown, input must not reach cancel.
    if (!m_loader || !m_loader->isCounting() || m_loader->isCancelled())
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        m_loader->cancel();
        break;
    // Of the keys only Escape cancels, whereas any mouse button or the wheel does; mouse movement
    // falls to the default and leaves the countdown running.
    case QEvent::KeyPress:
        if (static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_loader->cancel();
        break;
    default:
        break;
    }
}

/*
 * Shows the notification whose id is in m_id and redraws it from the controller's data. The
 * constructor, setNotificationId and the controller's listener all lead to refresh, which reads
 * the state afresh and keeps no copy of the notification.
 */
#include "widgets/notifications/NotificationWidget.h"

#include "appengine/notifications/NotificationController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

NotificationWidget::NotificationWidget(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this)), m_dismiss(new QPushButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_dismiss);
    m_text->setWordWrap(true);
    m_dismiss->setText(tr("Don't show this notification again"));
    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        if (!m_id.isNull())
            NotificationController::setHidden(m_id, true);
    });
    // The listener gets this object as a bare pointer, so the destructor must remove it; otherwise
    // a later signal would reach a deleted widget. Signals for other ids are ignored.
    m_listener = NotificationController::addListener(
        [](const NotificationId &id, NotificationController::SignalType, void *context) {
            auto *self = static_cast<NotificationWidget *>(context);
            if (id == self->m_id)
                self->refresh();
        },
        this);
    refresh();
}

NotificationWidget::~NotificationWidget()
{
    NotificationController::removeListener(m_listener);
}

void NotificationWidget::setNotificationId(const NotificationId &id)
{
    m_id = id;
    refresh();
}

void NotificationWidget::refresh()
{
    const std::shared_ptr<Notification> notification =
        m_id.isNull() ? nullptr : NotificationController::notification(m_id);
    // A hidden notification is not shown, though the controller keeps it.
    if (!notification || NotificationController::isHidden(m_id)) {
        // Everything is cleared, since the labels may still hold the notification shown before.
        m_icon->clear();
        m_text->clear();
        m_dismiss->hide();
        return;
    }
    // The notification's own icon wins; without one, the icon of its level is used.
    const QIcon icon =
        notification->icon.isNull() ? NotificationController::icon(notification->level) : notification->icon;
    m_icon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(22, 22));
    // The text is a callable that may be empty, so it is tested before the call and evaluated
    // again at each refresh.
    m_text->setText(notification->text ? notification->text() : QString());
    m_dismiss->setVisible(!(notification->flags & Notification::NoDismiss));
}

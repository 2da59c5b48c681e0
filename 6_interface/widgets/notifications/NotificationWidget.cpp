#include "widgets/notifications/NotificationWidget.h"

#include "appengine/notifications/NotificationController.h"
#include "appengine/notifications/NotificationTicker.h"
#include "os/threads/ClockTimer.h"
#include "vortan_widgets/ElidedLabel.h"
#include "vortan_widgets/ToolWidget.h"
#include "widgets/style/ZentavoStyle.h"
#include "zentavo_objects/IconFiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

NotificationWidget::NotificationWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_iconLabel(new QLabel(this)),
      m_textLabel(new ElidedLabel(this)),
      m_actionWidget(new ToolWidget(this)),
      m_hideButton(new QToolButton(this))
{
    m_iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_textLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_actionWidget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_actionWidget->setAutoRaise(false);
    m_hideButton->setAutoRaise(true);
    m_hideButton->setIcon(iconFromFiles({QStringLiteral(":/icons/cancel_22x22.png")}));
    m_hideButton->setToolTip(tr("Don't show this notification again"));
    QSizePolicy hidePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    hidePolicy.setRetainSizeWhenHidden(true);
    m_hideButton->setSizePolicy(hidePolicy);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel, 1);
    layout->addWidget(m_actionWidget);
    layout->addWidget(m_hideButton);

    connect(m_hideButton, &QToolButton::clicked, this, [this] {
        if (!m_id.isNull())
            NotificationController::setHidden(m_id, true);
    });
    // An update of the shown notification (a new text, say) is shown at once.
    m_listener = NotificationController::addListener(
        [](const NotificationId &id, NotificationController::SignalType type, void *context) {
            auto *self = static_cast<NotificationWidget *>(context);
            if (type != NotificationController::Removed && !id.isNull() && id == self->m_id)
                self->setNotificationId(id);
        },
        this);
    setNotificationId(NotificationId());
}

NotificationWidget::~NotificationWidget()
{
    NotificationController::removeListener(m_listener);
}

QSize NotificationWidget::sizeHint() const
{
    return layout()->sizeHint();
}

QSize NotificationWidget::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void NotificationWidget::retranslate()
{
    m_hideButton->setToolTip(tr("Don't show this notification again"));
    if (m_notification) {
        m_textLabel->setText(m_notification->text ? m_notification->text() : QString());
        setToolTip(m_notification->toolTip ? m_notification->toolTip() : QString());
    }
}

void NotificationWidget::setNotificationId(const NotificationId &id)
{
    m_id = id;
    m_notification = id.isNull() ? nullptr : NotificationController::notification(id);
    if (!m_notification) {
        m_iconLabel->hide();
        m_textLabel->clear();
        m_actionWidget->setAction(nullptr);
        m_hideButton->hide();
        setToolTip(QString());
        return;
    }
    const Notification &shown = *m_notification;
    const QIcon icon = shown.icon.isNull() ? NotificationController::icon(shown.level) : shown.icon;
    if (icon.isNull()) {
        m_iconLabel->hide();
    } else {
        const int size = int(dpiScaled(22));
        m_iconLabel->setPixmap(icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off));
        m_iconLabel->show();
    }
    // Both texts must be set by whoever posts; an unset one shows as empty rather than failing.
    m_textLabel->setText(shown.text ? shown.text() : QString());
    m_actionWidget->setAction(shown.action);
    m_hideButton->setVisible(!(shown.flags & Notification::NoDismiss));
    setToolTip(shown.toolTip ? shown.toolTip() : QString());
}

NotificationTickerWidget::NotificationTickerWidget(QWidget *parent, WaitClock &clock)
    : NotificationWidget(parent),
      m_highlightAnimation(ZentavoStyle::createHighlightAnimation(this)),
      m_hoverTimer(new ClockTimer(clock, this))
{
    setAttribute(Qt::WA_Hover);
    setStatusTip(tr("Use the mouse wheel to scroll through notifications"));
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_highlightAnimation, &QVariantAnimation::finished, this, [this] { update(); });
    m_hoverTimer->setSingleShot(true);
    m_hoverTimer->setInterval(HoverPauseMs);
    connect(m_hoverTimer, &ClockTimer::timeout, this, &NotificationTickerWidget::hoverTimedOut);
}

NotificationTickerWidget::~NotificationTickerWidget()
{
    setTicker(nullptr);
}

void NotificationTickerWidget::setTicker(NotificationTicker *ticker)
{
    if (ticker == m_ticker)
        return;
    if (m_ticker)
        disconnect(m_ticker, nullptr, this, nullptr);
    m_ticker = ticker;
    if (m_ticker)
        connect(m_ticker, &NotificationTicker::currentChanged, this, &NotificationTickerWidget::onCurrentChanged);
}

bool NotificationTickerWidget::isHoverPending() const
{
    return m_hoverTimer->isActive();
}

void NotificationTickerWidget::onCurrentChanged(const NotificationId &id)
{
    setNotificationId(id);
    if (id.isNull())
        update();
    else
        restartHighlight();
}

void NotificationTickerWidget::restartHighlight()
{
    m_highlightAnimation->stop();
    m_highlightAnimation->start();
}

bool NotificationTickerWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        m_pausedByHover = false;
        m_hoverTimer->start();
        return true;
    case QEvent::HoverLeave:
        m_hoverTimer->stop();
        if (m_pausedByHover) {
            if (m_ticker)
                m_ticker->setPaused(false);
            m_pausedByHover = false;
        }
        return true;
    default:
        return NotificationWidget::event(event);
    }
}

void NotificationTickerWidget::hoverTimedOut()
{
    m_pausedByHover = true;
    if (m_ticker)
        m_ticker->setPaused(true);
}

void NotificationTickerWidget::wheelEvent(QWheelEvent *event)
{
    // Away from the user is the previous notification; every event is one step.
    if (m_ticker)
        m_ticker->advance(event->angleDelta().y() > 0 ? -1 : 1);
    event->accept();
}

void NotificationTickerWidget::paintEvent(QPaintEvent *)
{
    const std::shared_ptr<Notification> &shown = shownNotification();
    const QColor colour = shown && shown->level == Notification::Error ? ZentavoStyle::colours().error
                                                                       : ZentavoStyle::colours().highlight;
    QPainter painter(this);
    if (shown && (shown->flags & TickerHighlight)) {
        painter.fillRect(rect(), colour);
    } else if (m_highlightAnimation->state() == QAbstractAnimation::Running) {
        QColor faded = colour;
        faded.setAlphaF(m_highlightAnimation->currentValue().toInt() / 20.0);
        painter.fillRect(rect(), faded);
    }
}

#pragma once
// One row that shows one notification of the notification controller: its icon (the default icon
// of its level when it has none), its text elided to the width, its action as a tool button and,
// unless the notification must stay, a button that hides it for good. The widget keeps the record
// it shows (shared), so a notification removed from the store stays readable here until the
// widget is given another id; an update of the shown notification is shown again at once.
//
// NotificationTickerWidget follows a ticker instead: the row cycles through the current
// notifications, flashes when the shown one changes (or stays lit for a notification flagged to
// be highlighted), steps with the mouse wheel, and pauses the rotation once the pointer has
// rested on it for a second (on the given clock) until the pointer leaves. Main thread.

#include "appengine/notifications/Notification.h"
#include "os/threads/WaitClock.h"
#include "vortan_widgets/ElidedLabel.h"
#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

#include <memory>

class ClockTimer;
class NotificationTicker;
class QLabel;
class QToolButton;
class QVariantAnimation;
class ToolWidget;

class NotificationWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // The flag bit of a notification that the ticker keeps highlighted.
    static constexpr uint TickerHighlight = 0x20;

    explicit NotificationWidget(QWidget *parent = nullptr);
    ~NotificationWidget() override;

    NotificationId notificationId() const { return m_id; }
    // The record shown; null when none.
    const std::shared_ptr<Notification> &shownNotification() const { return m_notification; }

    QLabel *iconLabel() const { return m_iconLabel; }
    ElidedLabel *textLabel() const { return m_textLabel; }
    ToolWidget *actionWidget() const { return m_actionWidget; }
    QToolButton *hideButton() const { return m_hideButton; }
    QToolButton *dismissButton() const { return m_hideButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void retranslate() override;

public slots:
    // Shows the notification of the id; a null or unknown id empties the row.
    void setNotificationId(const NotificationId &id);

private:
    QLabel *m_iconLabel;
    ElidedLabel *m_textLabel;
    ToolWidget *m_actionWidget;
    QToolButton *m_hideButton;
    NotificationId m_id;
    std::shared_ptr<Notification> m_notification;
    int m_listener = 0;
};

class NotificationTickerWidget : public NotificationWidget
{
    Q_OBJECT
public:
    static constexpr int HoverPauseMs = 1000;

    explicit NotificationTickerWidget(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~NotificationTickerWidget() override;

    // Not owned. Nothing when it is the one followed.
    void setTicker(NotificationTicker *ticker);
    NotificationTicker *ticker() const { return m_ticker; }

    QVariantAnimation *highlightAnimation() const { return m_highlightAnimation; }
    bool isHoverPending() const;
    bool isPausedByHover() const { return m_pausedByHover; }

    // Starts the flash again from full strength.
    void restartHighlight();

public slots:
    void onCurrentChanged(const NotificationId &id);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void hoverTimedOut();

    QVariantAnimation *m_highlightAnimation;
    NotificationTicker *m_ticker = nullptr;
    ClockTimer *m_hoverTimer;
    bool m_pausedByHover = false;
};

#pragma once
// The full-page waiting screen of long operations: the processor picture, a heading (hidden while
// empty), the current step, a progress bar with its percentage (a busy bar while the total is 0)
// and a Cancel button that sets the cancel flag of the operation's progress reporter. Long
// operations call it between their steps without returning to the event loop, so it repaints its
// text at once and its bar at most every 30 ms of the monotonic clock when the counts did not
// change. Main thread; only the reporter's cancel flag is shared with the worker that polls it.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class DeviceRenderLabel;
class NotificationToolBar;
class PlatformDefinition;
class ProgressReporter;
class QLabel;
class QProgressBar;
class QPushButton;

class ZentavoProgressWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
public:
    // The milliseconds of a monotonic clock.
    using Clock = std::function<uint64_t()>;

    // The reporter (not owned, may be null) is the one whose cancel flag Cancel sets.
    explicit ZentavoProgressWidget(ProgressReporter *cancelReporter, QWidget *parent = nullptr);
    ~ZentavoProgressWidget() override;

    void retranslate() override;
    virtual void setProgress(quint64 done, quint64 total);
    virtual void setText(const QString &text);
    virtual void cancel();

    void setHeading(const QString &text);
    void setCancelVisible(bool visible);
    void setCancelReporter(ProgressReporter *reporter);
    void setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant);
    // Replaces the monotonic clock of the repaint throttle (tests).
    void setClock(Clock clock);

private:
    ProgressReporter *m_cancelReporter;
    NotificationToolBar *m_notificationBar;
    DeviceRenderLabel *m_renderLabel;
    QLabel *m_headingLabel;
    QLabel *m_textLabel;
    QLabel *m_percentageLabel;
    QProgressBar *m_progressBar;
    QPushButton *m_cancelButton;
    uint64_t m_lastRefreshMs = 0;
    Clock m_clock;
};

#pragma once
// The strip at the top of the start screen, the main work area, the settings and the progress
// pages that carries the notification ticker: a ticker widget following a ticker of its own (a
// child of the ticker widget), at least dpiScaled(22) plus its margins high. Main thread.

#include "os/threads/WaitClock.h"

#include <QWidget>

class NotificationTicker;
class NotificationTickerWidget;

class NotificationToolBar : public QWidget
{
public:
    // The clock counts the ticker widget's hover pause.
    explicit NotificationToolBar(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~NotificationToolBar() override;

    NotificationTickerWidget *tickerWidget() const { return m_tickerWidget; }
    NotificationTicker *ticker() const { return m_ticker; }

private:
    NotificationTickerWidget *m_tickerWidget;
    NotificationTicker *m_ticker;
};

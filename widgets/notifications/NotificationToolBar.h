#pragma once
// The tool bar at the top of the start screen, the main work area and the progress pages that
// carries the notification ticker. Main thread.

#include <QToolBar>

class NotificationToolBar : public QToolBar
{
public:
    explicit NotificationToolBar(QWidget *parent = nullptr);
};

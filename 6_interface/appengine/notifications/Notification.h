#pragma once
// One on-screen notification of the interface's notification bar and feed: an icon, a text and a
// tool tip (functions, evaluated when shown so that they follow the interface language), an
// optional action, a level and flags. Stored by value under its NotificationId
// (NotificationController.h).

#include <QIcon>
#include <QString>
#include <QUuid>

#include <functional>

class QAction;

using NotificationId = QUuid;

struct Notification
{
    enum Flag : uint {
        // No "Don't show this notification again" button.
        NoDismiss = 1,
        // Never shown by the ticker.
        TickerIgnore = 2,
        // The ticker shows it at once when it is added.
        TickerImmediate = 4,
        // The ticker does not rotate away from it on its timer.
        TickerHold = 8,
    };

    enum Level : int {
        Information = 1,
        Warning = 2,
        Error = 3,
    };

    // Null: the widgets use the default icon of the level.
    QIcon icon;
    std::function<QString()> text;
    std::function<QString()> toolTip;
    // Offered next to the text; not owned, may be null.
    QAction *action = nullptr;
    int level = Information;
    uint flags = 0;
};

/*
 * Sets up a tool bar that the user can neither move nor float.
 */
#include "widgets/notifications/NotificationToolBar.h"

NotificationToolBar::NotificationToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("notificationToolBar"));
    setMovable(false);
    setFloatable(false);
}

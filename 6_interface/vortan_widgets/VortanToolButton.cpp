/*
 * Copies the default action's visibility to the button, first when the button is polished and then
 * after the base class has handled an action event for that action.
 */
#include "vortan_widgets/VortanToolButton.h"

#include <QAction>
#include <QActionEvent>

VortanToolButton::VortanToolButton(QWidget *parent) : QToolButton(parent) { }

VortanToolButton::~VortanToolButton() = default;

bool VortanToolButton::event(QEvent *event)
{
    if (event->type() == QEvent::Polish && defaultAction())
        setVisible(defaultAction()->isVisible());
    return QToolButton::event(event);
}

void VortanToolButton::actionEvent(QActionEvent *event)
{
    QToolButton::actionEvent(event);
    if (event->action() && event->action() == defaultAction())
        setVisible(event->action()->isVisible());
}

/*
 * Builds each tool button around the action as its default action, so that a click on the button
 * triggers the action.
 */
#include "vortan_widgets/ToggleControlAction.h"

#include <QToolButton>

ToggleControlAction::ToggleControlAction(int kind, QObject *parent) : QWidgetAction(parent), m_kind(kind)
{
    setCheckable(kind != Button);
}

QWidget *ToggleControlAction::createWidget(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // Copied once, so the action needs its name before the widget is made.
    button->setObjectName(objectName());
    button->setDefaultAction(this);
    button->setProperty("toggleKind", m_kind);
    return button;
}

#include "vortan_widgets/ToggleControlAction.h"

ToggleControlAction::ToggleControlAction(QObject *parent) : QWidgetAction(parent) { }

ToggleControlAction::ToggleControlAction(int toggleStyle, QObject *parent) : QWidgetAction(parent)
{
    setToggleStyle(toggleStyle);
}

void ToggleControlAction::setToggleStyle(int toggleStyle)
{
    if (toggleStyle == m_toggleStyle)
        return;
    m_toggleStyle = toggleStyle;
    setCheckable(toggleStyle != 0);
}

QWidget *ToggleControlAction::createWidget(QWidget *parent)
{
    auto *button = new ToggleControlWidget(m_toggleStyle, parent);
    button->setDefaultAction(this);
    button->setObjectName(objectName());
    return button;
}

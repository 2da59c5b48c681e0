#include "vortan_widgets/StateAction.h"

#include <QAbstractState>
#include <QEvent>
#include <QStateMachine>

StateAction::StateAction(QAbstractState *state, QObject *parent) : QAction(parent), m_state(state)
{
    connect(state, &QAbstractState::entered, this, [this] { follow(true); });
    connect(state, &QAbstractState::exited, this, [this] { follow(false); });
    connect(this, &QAction::toggled, this, &StateAction::onToggled);
}

void StateAction::setStates(int enterType, int exitType)
{
    m_enterType = enterType;
    m_exitType = exitType;
    setCheckable(exitType != 0);
}

void StateAction::onToggled(bool checked)
{
    if (!m_postingAllowed)
        return;
    const int type = checked ? m_enterType : m_exitType;
    QStateMachine *machine = m_state->machine();
    if (type == 0 || !machine)
        return;
    machine->postEvent(new QEvent(QEvent::Type(type)));
}

void StateAction::follow(bool checked)
{
    m_postingAllowed = false;
    setChecked(checked);
    m_postingAllowed = true;
}

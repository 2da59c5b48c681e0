/*
 * Lets one tool button stand in for a QActionGroup. A choice in the menu and a turn of the wheel
 * both end in an action being triggered, and the group's triggered signal then runs
 * updateFromAction, so wheelEvent never touches the button's face itself.
 */
#include "widgets/controls/ActionGroupToolButton.h"

#include "vortan_widgets/DominantWheelDelta.h"

#include <QActionGroup>
#include <QMenu>
#include <QWheelEvent>

ActionGroupToolButton::ActionGroupToolButton(QAction *action, QWidget *parent)
    : TranslatableWidget<QToolButton, Ui::NoForm>(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setPopupMode(QToolButton::InstantPopup);
    if (action && action->menu())
        setMenu(action->menu());
}

ActionGroupToolButton::ActionGroupToolButton(QWidget *parent) : ActionGroupToolButton(nullptr, parent) { }

void ActionGroupToolButton::setActionGroup(QActionGroup *group)
{
    if (!group || group == m_group)
        return;
    if (m_group)
        disconnect(m_group, nullptr, this, nullptr);
    m_group = group;
    connect(group, &QActionGroup::triggered, this, &ActionGroupToolButton::updateFromAction);
    group->setExclusive(true);
    // The actions outlive the old menu, because addActions does not take ownership of them.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->addActions(group->actions());
    setMenu(m_menu);
    updateFromAction(group->checkedAction());
}

void ActionGroupToolButton::updateFromAction(QAction *action)
{
    const bool shown = action && m_menu && m_menu->actions().contains(action);
    setText(shown ? action->text() : QString());
    setIcon(shown ? action->icon() : QIcon());
    setCheckable(shown);
    setChecked(shown);
}

// retranslate invokes this by name, so it has to remain a slot.
void ActionGroupToolButton::doRetranslate()
{
    if (!m_group)
        return;
    if (QAction *checked = m_group->checkedAction())
        setText(checked->text());
}

void ActionGroupToolButton::retranslate()
{
    // After the actions have set their own texts again.
    QMetaObject::invokeMethod(this, "doRetranslate", Qt::QueuedConnection);
}

void ActionGroupToolButton::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (!m_group || !m_menu)
        return;
    const QList<QAction *> actions = m_menu->actions();
    const int n = actions.size();
    if (n == 0)
        return;
    const int delta = dominantWheelDelta(event).first;
    int current = actions.indexOf(m_group->checkedAction());
    // With nothing checked, the start is chosen so that the first step lands on an end: of three
    // actions, index 2 for a positive delta, index 0 otherwise.
    if (current < 0)
        current = delta > 0 ? 0 : n - 1;
    int next = current;
    for (;;) {
        // Adding n - 1 steps back without going negative: from 0 of 3 it gives 2.
        next = delta <= 0 ? (next + 1) % n : (next + n - 1) % n;
        if (actions[next]->isEnabled())
            break;
        // A full round found no enabled action, so the loop has to stop here.
        if (next == current)
            return;
    }
    actions[next]->activate(QAction::Trigger);
}

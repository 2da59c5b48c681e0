/*
 * Keeps a check box and an action in step in both directions. Changes of the action arrive as
 * action events, because the action is added to the widget, and updateFromAction copies its state.
 * A click goes through nextCheckState, which flips the box and then triggers the action.
 */
#include "vortan_widgets/ActionCheckBox.h"

#include <QAction>
#include <QActionEvent>
#include <QSignalBlocker>

ActionCheckBox::ActionCheckBox(QWidget *parent) : QCheckBox(parent) { }

ActionCheckBox::ActionCheckBox(QAction *action, QWidget *parent) : QCheckBox(parent)
{
    setAction(action);
}

void ActionCheckBox::setAction(QAction *action)
{
    if (QAction *previous = m_action) {
        // Cleared first because removeAction sends ActionRemoved at once; actionEvent then no
        // longer matches the action and does not enter setAction again.
        m_action = nullptr;
        removeAction(previous);
    }
    m_action = action;
    if (!action)
        return;
    action->setCheckable(true);
    addAction(action);
    updateFromAction();
}

void ActionCheckBox::setShowActionText(bool on)
{
    if (on == m_showActionText)
        return;
    m_showActionText = on;
    setText(on && m_action ? m_action->text() : QString());
}

void ActionCheckBox::updateFromAction()
{
    if (!m_action)
        return;
    // Copying the action's state must not look like a toggle of the box to its listeners, so the
    // box's signals are held back.
    const QSignalBlocker blocker(this);
    setEnabled(m_action->isEnabled());
    setChecked(m_action->isChecked());
    setVisible(m_action->isVisible());
    if (m_showActionText)
        setText(m_action->text());
    setToolTip(m_action->toolTip());
}

void ActionCheckBox::actionEvent(QActionEvent *event)
{
    if (m_action && event->action() == m_action) {
        if (event->type() == QEvent::ActionChanged)
            updateFromAction();
        else if (event->type() == QEvent::ActionRemoved)
            setAction(nullptr);
    }
    QCheckBox::actionEvent(event);
}

void ActionCheckBox::nextCheckState()
{
    QCheckBox::nextCheckState();
    if (m_action)
        m_action->activate(QAction::Trigger);
}

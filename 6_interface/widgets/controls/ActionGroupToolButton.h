#pragma once
// A tool button that stands for a whole exclusive action group: it shows the text and icon of the
// group's checked action (checkable and checked, the pressed look of a selected mode), opens a
// menu of all the group's actions on a click and steps through them with the wheel: away from the
// user to the previous action, towards the user to the next one, skipping disabled actions and
// wrapping around. An action that is not in the menu (one added to the group later) leaves the
// button without text and icon when it is triggered.
//
// The group is not owned; the menu is the button's child. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QActionGroup>
#include <QPointer>
#include <QToolButton>

class QAction;
class QMenu;
class QWheelEvent;

class ActionGroupToolButton : public TranslatableWidget<QToolButton, Ui::NoForm>
{
    Q_OBJECT

public:
    // The action's menu, when it has one, becomes the button's menu.
    ActionGroupToolButton(QAction *action, QWidget *parent);
    explicit ActionGroupToolButton(QWidget *parent);

    // group must not be null; nothing happens for the current group.
    void setActionGroup(QActionGroup *group);
    QActionGroup *actionGroup() const { return m_group; }

    // Shows the action when it is one of the menu's, else nothing.
    void updateFromAction(QAction *action);

    void retranslate() override;

public slots:
    // Copies the checked action's text.
    void doRetranslate();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<QActionGroup> m_group;
    QMenu *m_menu = nullptr;
};

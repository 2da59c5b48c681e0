#pragma once
// A check box that mirrors a checkable action: it shows the action's state, enabled state,
// visibility and tool tip (and its text when asked), and toggling the box triggers the action.
// The action is not owned; removing it from the box unbinds it. Main thread.

#include <QCheckBox>

class QAction;

class ActionCheckBox : public QCheckBox
{
public:
    explicit ActionCheckBox(QWidget *parent = nullptr);
    explicit ActionCheckBox(QAction *action, QWidget *parent = nullptr);

    void setAction(QAction *action);
    QAction *action() const { return m_action; }
    void setShowActionText(bool on);
    void updateFromAction();

protected:
    void actionEvent(QActionEvent *event) override;
    void nextCheckState() override;

private:
    QAction *m_action = nullptr;
    bool m_showActionText = false;
};

#pragma once
// An action shown as a toggle button: kind 0 a plain button, 1 a tile button, 2 a slide switch.
// It is checkable for every kind but 0. Each widget it makes for a tool bar or a panel is a
// toggle button that follows the action (text, tool tip, checked and enabled state) and carries
// the action's object name, so that tests and style sheets find it. The models that own such an
// action connect to its toggled(bool). Main thread.

#include <QWidgetAction>

class ToggleControlAction : public QWidgetAction
{
    Q_OBJECT

public:
    enum Kind { Button = 0, TileButton = 1, SlideSwitch = 2 };

    ToggleControlAction(int kind, QObject *parent);

    int kind() const { return m_kind; }

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    int m_kind;
};

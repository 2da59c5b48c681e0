#pragma once
// A checkable action shown as a ToggleControlWidget wherever it is placed (tool bars, panels,
// menus): style 0 (Button, NoToggle) draws nothing and is not checkable, 1 a push tile, 2 a
// sliding switch. Each widget it makes has the action as its default action, so it follows the
// action's checkable, checked and enabled state and triggers it when clicked, and carries the
// action's object name, so that tests and style sheets find it. The models that own such an
// action connect to its toggled(bool). Main thread.

#include "vortan_widgets/ToggleControlWidget.h"

#include <QWidgetAction>

class ToggleControlAction : public QWidgetAction
{
public:
    enum Kind {
        Button = ToggleControlWidget::NoToggle,
        TileButton = ToggleControlWidget::TileButton,
        SlideSwitch = ToggleControlWidget::SlideSwitch
    };

    explicit ToggleControlAction(QObject *parent);
    ToggleControlAction(int toggleStyle, QObject *parent);

    int toggleStyle() const { return m_toggleStyle; }
    int kind() const { return m_toggleStyle; }
    // Checkable exactly when the style is not 0; nothing changes when the style is the same.
    void setToggleStyle(int toggleStyle);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    int m_toggleStyle = 0;
};

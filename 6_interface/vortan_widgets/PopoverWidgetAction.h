#pragma once
// An action shown in tool bars and menus as a tool button that opens a widget in a popover below
// the button (dismiss area on). The action is enabled exactly while it has a widget; disabling it
// while its popover is open closes that popover (and any popover above it); enabling it again does
// not reopen it. The widget is not owned: once it is destroyed the buttons open nothing and the
// action keeps its enabled state.
//
// Main thread only.

#include <QKeySequence>
#include <QPointer>
#include <QWidgetAction>

class QToolButton;

class PopoverWidgetAction : public QWidgetAction
{
    Q_OBJECT

public:
    // The shortcut is given to every button the action creates.
    PopoverWidgetAction(QWidget *popoverWidget, const QKeySequence &shortcut, QObject *parent);
    explicit PopoverWidgetAction(QObject *parent);
    PopoverWidgetAction(QWidget *popoverWidget, QObject *parent);

    void setPopoverWidget(QWidget *widget);
    QWidget *popoverWidget() const { return m_popoverWidget; }

    // Opens the popover from the first of the action's buttons that lies inside container, after
    // closing every open popover; nothing while disabled, without a widget or without such a button.
    void showPopoverIn(QWidget *container);

public slots:
    // Run by a button's click: opens the popover below the clicked button.
    virtual void showPopover();

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    void showBelow(QToolButton *button);
    void closeWhenDisabled();

    const Qt::Edge m_side = Qt::BottomEdge;
    QKeySequence m_shortcut;
    QPointer<QWidget> m_popoverWidget;
};

#pragma once
// Shows the first action added to it as one auto-raised tool button (or as the widget of a
// QWidgetAction) and rebuilds what it shows when that action is replaced or removed; later
// actions wait behind it. The icon size, auto-raise and button style are passed to a shown tool
// button; an icon size not set (or invalid when given) leaves new buttons the style's button icon
// size, while an invalid size given with a button shown is passed on to it as it is.
//
// Main thread only.

#include <QAction>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QActionEvent;
class QStackedLayout;

class ToolWidget : public QWidget
{
public:
    explicit ToolWidget(QAction *action, QWidget *parent = nullptr);
    explicit ToolWidget(QWidget *parent = nullptr);
    ~ToolWidget() override;

    // Nothing when action is the shown one.
    void setAction(QAction *action);
    QAction *shownAction() const { return m_action; }
    QWidget *shownWidget() const { return m_widget; }

    void setIconSize(const QSize &size);
    void setAutoRaise(bool on);
    void setToolButtonStyle(Qt::ToolButtonStyle style);

protected:
    void actionEvent(QActionEvent *event) override;

private:
    void showAction(QAction *action);
    void release();
    QWidget *makeWidget(QAction *action);
    QSize effectiveIconSize() const;
    // The shown widget is a tool button of our own (not a QWidgetAction's).
    QWidget *ownButton() const;

    QPointer<QAction> m_action;
    QPointer<QWidget> m_widget;
    QSize m_iconSize{-1, -1};
    bool m_autoRaise = true;
    Qt::ToolButtonStyle m_toolButtonStyle = Qt::ToolButtonIconOnly;
    QStackedLayout *m_layout;
};

#pragma once
// The button column of MenuWidget: one tool button per action added to it (text beside icon,
// auto-raise, visible while its action is visible), in the order added, above a stretch. A removed
// action's button leaves the column at once (hidden, deleted later), and after each change the
// buttons take their places at once, shown or hidden, so the column's size is always that of the
// buttons it holds. Main thread only.

#include <QList>
#include <QMap>
#include <QSize>
#include <QWidget>

class QAction;
class QToolButton;
class QVBoxLayout;

class MenuToolBar : public QWidget
{
public:
    explicit MenuToolBar(QWidget *parent = nullptr);
    ~MenuToolBar() override;

    QSize iconSize() const { return m_iconSize; }
    // Given to every button, existing and later.
    void setIconSize(const QSize &size);
    // The buttons of the actions, top to bottom.
    QList<QToolButton *> actionButtons() const;

protected:
    void actionEvent(QActionEvent *event) override;

private:
    QVBoxLayout *m_layout;
    QMap<QAction *, QToolButton *> m_buttons;
    QSize m_iconSize{-1, -1};
};

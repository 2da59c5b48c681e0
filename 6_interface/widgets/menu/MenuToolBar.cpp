#include "widgets/menu/MenuToolBar.h"

#include <QAction>
#include <QActionEvent>
#include <QToolButton>
#include <QVBoxLayout>

MenuToolBar::MenuToolBar(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1);
}

MenuToolBar::~MenuToolBar() = default;

void MenuToolBar::setIconSize(const QSize &size)
{
    if (size == m_iconSize)
        return;
    m_iconSize = size;
    for (QToolButton *button : qAsConst(m_buttons))
        button->setIconSize(size);
}

QList<QToolButton *> MenuToolBar::actionButtons() const
{
    QList<QToolButton *> buttons;
    for (int i = 0; i < m_layout->count(); ++i) {
        // The layout holds the buttons of the actions and the stretch.
        if (auto *button = qobject_cast<QToolButton *>(m_layout->itemAt(i)->widget()))
            buttons << button;
    }
    return buttons;
}

void MenuToolBar::actionEvent(QActionEvent *event)
{
    QAction *action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(m_iconSize);
        button->setAutoRaise(true);
        button->setVisible(action->isVisible());
        m_buttons.insert(action, button);
        // Before the stretch, which is the last item.
        m_layout->insertWidget(m_layout->count() - 1, button, 0, Qt::AlignLeft);
        break;
    }
    case QEvent::ActionChanged:
        if (QToolButton *button = m_buttons.value(action))
            button->setVisible(action->isVisible());
        break;
    case QEvent::ActionRemoved:
        if (QToolButton *button = m_buttons.take(action)) {
            // Out of the column at once: until its deletion the button neither shows nor holds a
            // place, so the column is as large as the buttons that stay.
            m_layout->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        break;
    default:
        return;
    }
    // The buttons show as soon as they are added, so they take their places now rather than at the
    // next layout request (until then a new one would lie over the top button). This also gives the
    // parent's layout the column's new size while the column is hidden, when no request runs.
    m_layout->activate();
}

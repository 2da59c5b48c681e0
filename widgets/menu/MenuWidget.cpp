/*
 * Each page change rebuilds the tool bar from the actions of the new page. Both setCurrentPage and
 * goBack end in showPage, but only setCurrentPage adds to m_earlierPages, so going back never
 * creates a new step. The visibility of the back button is worked out in one place from that list
 * and the owner's flag.
 */
#include "widgets/menu/MenuWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

MenuToolBar::MenuToolBar(QWidget *parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_backButton(new QToolButton(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setIcon(iconFromFiles({QStringLiteral(":/icons/back_22x22.png")}));
    m_backButton->setAutoRaise(true);
    m_layout->addWidget(m_backButton);
    m_layout->addStretch(1);
}

void MenuToolBar::setActions(const QList<QAction *> &actions)
{
    // Deleting a button also takes it out of the layout, so position 1 is again just before the
    // stretch; two actions then land at 1 and 2.
    qDeleteAll(m_actionButtons);
    m_actionButtons.clear();
    // The buttons stand between the back button and the stretch.
    int position = 1;
    for (QAction *action : actions) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        m_layout->insertWidget(position++, button);
        m_actionButtons.append(button);
    }
}

MenuWidget::MenuWidget(QWidget *parent)
    : QWidget(parent), m_toolBar(new MenuToolBar(this)), m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_stack, 1);
    connect(m_toolBar->backButton(), &QToolButton::clicked, this, &MenuWidget::goBack);
    updateBackButton();
}

void MenuWidget::addPage(QWidget *page)
{
    m_stack->addWidget(page);
    // QStackedWidget makes its first widget current by itself; showPage is still needed to fill
    // the tool bar.
    if (m_stack->count() == 1)
        showPage(page);
}

void MenuWidget::setCurrentPage(QWidget *page)
{
    if (m_stack->indexOf(page) < 0 || page == m_stack->currentWidget())
        return;
    // Must come before showPage, which reads the list when it updates the back button.
    m_earlierPages.append(m_stack->currentWidget());
    showPage(page);
}

QWidget *MenuWidget::currentPage() const
{
    return m_stack->currentWidget();
}

void MenuWidget::setBackButtonAlwaysShown(bool shown)
{
    m_backAlwaysShown = shown;
    updateBackButton();
}

void MenuWidget::goBack()
{
    if (m_earlierPages.isEmpty()) {
        emit backPressed();
        return;
    }
    // After pages A, B and C the list holds A and B; this shows B and leaves A for the next press.
    showPage(m_earlierPages.takeLast());
}

void MenuWidget::showPage(QWidget *page)
{
    m_stack->setCurrentWidget(page);
    m_toolBar->setActions(page->actions());
    updateBackButton();
}

void MenuWidget::updateBackButton()
{
    m_toolBar->backButton()->setVisible(m_backAlwaysShown || !m_earlierPages.isEmpty());
}

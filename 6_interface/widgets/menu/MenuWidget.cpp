/*
 * Shows one page of a stack at a time, with that page's actions as a button column and a back
 * button beside it. A history list, root first, records the way to the current page: pushing
 * appends, going back drops the last entry and shows the one before. Each change of the current
 * page refills the column and updates the back button. At the root there is nothing to drop, so
 * going back is reported through backPressed instead.
 */
#include "widgets/menu/MenuWidget.h"

#include "widgets/base/StyledFrame.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

MenuWidget::MenuWidget(QWidget *parent)
    : TranslatableWidget(parent),
      m_backButton(new QToolButton(this)),
      m_toolBar(new MenuToolBar(this)),
      m_pages(new QStackedWidget(this))
{
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setIcon(iconFromFiles({QStringLiteral(":/icons/back_22x22.png")}));
    const int side = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    m_backButton->setIconSize(QSize(side, side));
    m_backButton->setAutoRaise(true);
    m_toolBar->setIconSize(QSize(side, side));
    retranslate();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_backButton, 0, Qt::AlignTop);
    layout->addWidget(m_toolBar);
    layout->addWidget(new StyledFrame(QFrame::VLine));
    layout->addWidget(m_pages, 1);

    connect(m_backButton, &QToolButton::clicked, this, &MenuWidget::backClicked);
    // Also runs when the first page is added, since the stack makes that one current by itself;
    // the history stays empty then.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] {
        fillToolBar();
        updateBackButton();
    });
    updateBackButton();
}

void MenuWidget::retranslate()
{
    m_backButton->setToolTip(tr("Back"));
}

void MenuWidget::addPage(QWidget *page)
{
    if (!page)
        return;
    // Actions added to or removed from the page on show change the button column.
    page->installEventFilter(this);
    m_pages->addWidget(page);
}

QWidget *MenuWidget::currentPage() const
{
    return m_pages->currentWidget();
}

void MenuWidget::showPage(QWidget *page)
{
    // The stack sends no currentChanged for the page it already shows, yet the history may have
    // changed: pushing A over A makes one entry two, and the back button must appear.
    if (page == m_pages->currentWidget()) {
        updateBackButton();
        return;
    }
    m_pages->setCurrentWidget(page);
}

void MenuWidget::pushPage(QWidget *page)
{
    if (!page || m_pages->indexOf(page) < 0)
        return;
    m_history.append(page);
    showPage(page);
}

void MenuWidget::setRootPage(QWidget *page)
{
    if (!page || m_pages->indexOf(page) < 0)
        return;
    // Set before the page is shown, because the resulting currentChanged reads the history's size
    // for the back button.
    m_history = {page};
    showPage(page);
}

void MenuWidget::popPage()
{
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    showPage(m_history.last());
}

void MenuWidget::setRootBack(bool rootBack)
{
    if (rootBack == m_rootBack)
        return;
    m_rootBack = rootBack;
    // With two or more entries the button shows whatever the flag says.
    if (m_history.size() == 1)
        updateBackButton();
}

void MenuWidget::backClicked()
{
    if (m_history.size() < 2)
        emit backPressed();
    else
        popPage();
}

void MenuWidget::keyPressEvent(QKeyEvent *event)
{
    // With A and B in the history, the first Escape returns to A; a second emits backPressed if
    // the root has a back, and otherwise goes on to the parent.
    if (event->key() == Qt::Key_Escape) {
        if (m_history.size() >= 2) {
            popPage();
            event->accept();
            return;
        }
        if (m_rootBack) {
            emit backPressed();
            event->accept();
            return;
        }
    }
    // Ignored, so that the parent receives it.
    QWidget::keyPressEvent(event);
}

bool MenuWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Changes to other pages can wait, as their actions are read afresh when they are shown.
    if (watched == m_pages->currentWidget() &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
        // The page's list already holds the change when the event is sent.
        fillToolBar();
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void MenuWidget::fillToolBar()
{
    // The loop walks the list copy that actions() returns, so removing entries does not disturb
    // it.
    for (QAction *action : m_toolBar->actions())
        m_toolBar->removeAction(action);
    if (QWidget *page = m_pages->currentWidget())
        m_toolBar->addActions(page->actions());
    // The column takes its new width now, with the page beside it, so that nothing is drawn with
    // the width of the page before.
    if (QLayout *own = layout())
        own->activate();
}

void MenuWidget::updateBackButton()
{
    m_backButton->setVisible(m_rootBack || m_history.size() > 1);
}

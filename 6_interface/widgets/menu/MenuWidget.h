#pragma once
// A page navigator: a stack of pages with a history (oldest first, the last one on show), a Back
// button ("backButton") and, in a column beside the pages, one tool button per action of the page
// on show (MenuToolBar), refilled whenever the current page changes and whenever the page on show
// gains or loses an action. Back and Escape return to the page before; on the first page of the
// history Back emits backPressed, and so does Escape while rootBack is set (without it Escape goes
// to the parent). The Back button shows while rootBack is set or the history holds an earlier
// page. Texts are translated in the context "MenuWidget". Free of the application's singletons
// (the crash reporter links it). Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/menu/MenuToolBar.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QToolButton;

class MenuWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit MenuWidget(QWidget *parent = nullptr);

    // Adds the page (owned) without touching the history; the first page added is current.
    void addPage(QWidget *page);
    // For a page added before: appended to the history and shown; otherwise nothing.
    void pushPage(QWidget *page);
    // For a page added before: the history's only entry, shown; otherwise nothing.
    void setRootPage(QWidget *page);
    // With two or more pages in the history: back to the one before.
    void popPage();
    void setRootBack(bool rootBack);
    bool rootBack() const { return m_rootBack; }

    QWidget *currentPage() const;
    QList<QWidget *> history() const { return m_history; }
    QToolButton *backButton() const { return m_backButton; }
    MenuToolBar *toolBar() const { return m_toolBar; }

    void retranslate() override;

signals:
    void backPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void backClicked();
    void showPage(QWidget *page);
    void fillToolBar();
    void updateBackButton();

    QToolButton *m_backButton;
    MenuToolBar *m_toolBar;
    QStackedWidget *m_pages;
    QList<QWidget *> m_history;
    bool m_rootBack = false;
};

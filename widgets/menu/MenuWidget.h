#pragma once
// A stack of pages under a tool bar: the tool bar shows a back button ("backButton") and one tool
// button for each action of the current page (QWidget::actions, in the page's order), refilled
// whenever the current page changes. The back button returns to the page shown before; with no
// earlier page it emits backPressed instead. It is shown only while there is an earlier page, or
// while the owner asks for it. Main thread.

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;

class MenuToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit MenuToolBar(QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_backButton; }
    // Replaces the action buttons by one for each action.
    void setActions(const QList<QAction *> &actions);
    QList<QToolButton *> actionButtons() const { return m_actionButtons; }

private:
    QHBoxLayout *m_layout;
    QToolButton *m_backButton;
    QList<QToolButton *> m_actionButtons;
};

class MenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MenuWidget(QWidget *parent = nullptr);

    // Adds the page to the stack (owned); the first page added becomes the current page.
    void addPage(QWidget *page);
    // Makes a page of the stack current; the page shown before is remembered for the back button.
    void setCurrentPage(QWidget *page);
    QWidget *currentPage() const;
    MenuToolBar *toolBar() const { return m_toolBar; }
    // Shows the back button also without an earlier page.
    void setBackButtonAlwaysShown(bool shown);

signals:
    void backPressed();

private:
    void goBack();
    void showPage(QWidget *page);
    void updateBackButton();

    MenuToolBar *m_toolBar;
    QStackedWidget *m_stack;
    QList<QWidget *> m_earlierPages;
    bool m_backAlwaysShown = false;
};

#pragma once
// A stack of pages selected by checkable actions. Each page is added with a text, an icon and an
// integer id and gets an action (parent: the page, data: the id, in one exclusive group) that an
// owner puts into a menu or tool bar. Before leaving a page that is a ZentavoToolPageWidget with
// uncommitted changes, and before hiding while one is shown, the widget asks (a modal
// ZentavoMessageBox "Discard changes") whether to apply them, discard them or stay; staying keeps
// the page shown and its action checked. When the checked action is disabled, hidden or removed,
// the first available page (lowest id, visible and enabled) is selected. pageChanged runs after
// the current page changed. Main thread only.

#include <QWidget>

#include <map>

class QAction;
class QActionEvent;
class QActionGroup;
class QIcon;
class QStackedWidget;

class ZentavoPagedToolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZentavoPagedToolWidget(QWidget *parent = nullptr);
    ~ZentavoPagedToolWidget() override;

    // Adding does not select the page. An id already present is given the new action; the older
    // page and action stay in the stack and the group.
    QAction *addPage(QWidget *page, const QString &text, const QIcon &icon, int id);
    // Null for an unknown id.
    QAction *action(int id) const;
    // -1 until a page is selected.
    int currentId() const { return m_currentId; }
    QStackedWidget *stack() const { return m_stack; }

    // Triggers the action of the id; an unknown id selects the first available page unless
    // noFallback is set.
    void setCurrentPage(int id, bool noFallback = false);
    void selectFirstAvailablePage();
    // True when the current page may be left: it is no ZentavoToolPageWidget, holds no uncommitted
    // changes, or the user chose Apply (committed) or Discard (discarded).
    bool canLeaveCurrentPage();
    // Selects the page of a page action (also what the actions' group calls).
    void onPageActionTriggered(QAction *action);

    void setVisible(bool visible) override;

protected:
    void actionEvent(QActionEvent *event) override;
    virtual void pageChanged(int id);

private:
    QStackedWidget *m_stack;
    QActionGroup *m_group;
    std::map<int, QAction *> m_actions;
    int m_currentId = -1;
};

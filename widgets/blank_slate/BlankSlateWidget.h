#pragma once
// The page shown while no project is open: the unit's project library as a list with a search
// field and a Name/Date sort control, the actions that create, open, import, export and delete
// projects, the new-project form and the log page. Every project operation goes to the
// delegate; the page never reads or writes project files itself. Main thread.

#include "widgets/base/TranslatableWidget.h"

#include <QString>
#include <QWidget>

#include <list>

class CreateProjectWidget;
class MenuWidget;
class ProjectLibraryFilterModel;
class ProjectManagementDelegate;
class QAbstractItemModel;
class QAction;
class QListView;
class SearchField;
class SegmentedControl;

class BlankSlateWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
public:
    // The log model is shown on the log page; the delegate is not owned.
    BlankSlateWidget(QAbstractItemModel *logModel, ProjectManagementDelegate *delegate, QWidget *parent = nullptr);
    ~BlankSlateWidget() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void retranslate() override;

private:
    void updateActions();
    // The file name of the only selected row, else empty.
    QString selectedProjectName() const;
    void deleteSelectedProjects();
    QWidget *createLogPage(QAbstractItemModel *logModel);

    ProjectManagementDelegate *m_delegate;
    bool m_canCreateProjects = true;
    QAction *m_newAction;
    QAction *m_openAction;
    QAction *m_importAction;
    QAction *m_exportAction;
    QAction *m_deleteAction;
    QAction *m_logAction;
    ProjectLibraryFilterModel *m_filterModel;
    QListView *m_listView;
    SearchField *m_searchField;
    SegmentedControl *m_sortControl;
    CreateProjectWidget *m_createForm;
    QWidget *m_logPage;
    MenuWidget *m_menuWidget;
};

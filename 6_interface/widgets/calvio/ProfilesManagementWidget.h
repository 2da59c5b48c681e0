#pragma once
// The settings page "Calvio Profiles": the tree of the manufacturers and fixture types that have
// profiles beside the profile table. Selecting a manufacturer filters the table to its profiles,
// a fixture type to that type's; no selection shows every profile. The models are the project's
// and are handed over after each project load. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>
#include <QWidget>

class QLabel;
class QTreeView;

namespace Calvio {

class OperationDelegate;

namespace Models {
class AvailableProfiles;
class ProfiledTypes;
} // namespace Models

namespace Widgets {

class ProfileTableWidget;

class ProfilesManagementWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // The delegate is not owned and must outlive the page; the flags are the table's.
    ProfilesManagementWidget(OperationDelegate *delegate, quint32 flags, QWidget *parent = nullptr);

    // Either may be null (no project); neither is owned. The table starts unfiltered.
    void setModels(Models::AvailableProfiles *available, Models::ProfiledTypes *types);

    void retranslate() override;

    QLabel *label() const { return m_label; }
    QTreeView *typeTree() const { return m_typeTree; }
    ProfileTableWidget *table() const { return m_table; }

signals:
    void cancelled();

private:
    void handleTypeSelectionChanged();

    QLabel *m_label;
    QTreeView *m_typeTree;
    ProfileTableWidget *m_table;
    QMetaObject::Connection m_selectionConnection;
};

} // namespace Widgets
} // namespace Calvio

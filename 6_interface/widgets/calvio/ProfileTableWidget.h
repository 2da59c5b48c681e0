#pragma once
// The table of the Calvio profiles known to the unit, seen through its own fixture-type filter,
// with the buttons Add and Remove and, by flag, Upload and Cancel. Add reads a ".kvp" file and
// hands it to the operation delegate, Remove asks first and removes through the delegate, Upload
// sends the selected profile to the delegate's upload targets. Removal failures and an upload
// that reached no panel are reported in a critical box; the upload then does not count as
// started. A profile added while the filter hides it is announced once the model has taken it.
// Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace Calvio {

class CachedProfile;
class OperationDelegate;

namespace Models {
class AvailableProfiles;
class FixTemplateKeyFilter;
} // namespace Models

namespace Widgets {

class ProfileTableWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Flag : quint32 {
        ShowUploadButton = 1,
        ShowCancelButton = 2,
        ShowFixtureTypeColumn = 4,
        ButtonsAbove = 8,
    };

    // The delegate is not owned and must outlive the widget.
    ProfileTableWidget(OperationDelegate *delegate, quint32 flags, QWidget *parent = nullptr);
    ~ProfileTableWidget() override;

    // Not owned; the table follows it until it is destroyed.
    void setModel(Models::AvailableProfiles *model);
    // Filters the rows by a 32-bit fixture-type key (all ones: every row) and clears the selection.
    void setFilterKey(quint32 key);
    quint32 filterKey() const;
    // The profile of the first selected row; null when nothing is selected.
    std::shared_ptr<const CachedProfile> selectedProfile() const;

    void retranslate() override;

    QTableView *table() const { return m_table; }
    QPushButton *uploadButton() const { return m_uploadButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    quint32 flags() const { return m_flags; }

signals:
    void uploadStarted();
    void cancelled();

private:
    void updateButtons();
    void handleAddClicked();
    void handleRemoveClicked();
    void handleUploadClicked();
    void handleNewProfile(quint32 key);

    OperationDelegate *m_delegate;
    quint32 m_flags;
    QPointer<Models::AvailableProfiles> m_model;
    Models::FixTemplateKeyFilter *m_filter;
    QTableView *m_table;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QPushButton *m_cancelButton = nullptr;
    QMetaObject::Connection m_newProfileConnection;
    QMetaObject::Connection m_selectionConnection;
};

} // namespace Widgets
} // namespace Calvio

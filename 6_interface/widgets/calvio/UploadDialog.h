#pragma once
// The dialog that sends one Calvio profile to the selected panels: the profile table with Upload
// and Cancel, filtered to the fixture type the user is working on (every profile when there is
// none). A started upload accepts the dialog, Cancel rejects it. openUploadDialog shows one
// modally without blocking; it deletes itself when closed. Main thread only.

#include "widgets/dialogs/ZentavoDialog.h"

namespace Calvio {

class OperationDelegate;

namespace Widgets {

class ProfileTableWidget;

class UploadDialog : public ZentavoDialog
{
public:
    // The delegate is not owned and must outlive the dialog.
    UploadDialog(OperationDelegate *delegate, QWidget *parent = nullptr);

    // 500 x 500 scaled pixels whatever the table holds.
    QSize minimumSizeHint() const override;

    ProfileTableWidget *table() const { return m_table; }

protected:
    void changeEvent(QEvent *event) override;

private:
    ProfileTableWidget *m_table;
};

// Creates the dialog on the parent, deleted on close, modal, and opens it; returns at once.
UploadDialog *openUploadDialog(OperationDelegate *delegate, QWidget *parent);

} // namespace Widgets
} // namespace Calvio

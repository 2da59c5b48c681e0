/*
 * Wraps the profile table in a modal dialog whose result follows the table: a started upload
 * accepts it and a cancel rejects it. The constructor takes the model and the initial filter from
 * the delegate once, so later changes of the current type do not reach an open dialog from here.
 */
#include "widgets/calvio/UploadDialog.h"

#include "widgets/calvio/AvailableProfiles.h"
#include "widgets/calvio/OperationDelegate.h"
#include "widgets/calvio/ProfileTableWidget.h"

#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace {

QString uploadDialogTitle()
{
    // The context is named explicitly because the class has no Q_OBJECT, so its own tr would look
    // under a base class's context.
    return QCoreApplication::translate("UploadDialog", "Upload profiles");
}

} // namespace

namespace Calvio::Widgets {

UploadDialog::UploadDialog(OperationDelegate *delegate, QWidget *parent)
    : ZentavoDialog(parent),
      m_table(new ProfileTableWidget(delegate,
                                     ProfileTableWidget::ShowUploadButton | ProfileTableWidget::ShowCancelButton, this))
{
    setObjectName(QStringLiteral("calvioUploadDialog"));
    setWindowTitle(uploadDialogTitle());
    // Without a delegate the table gets no model or filter from here. The cast gives null when the
    // delegate's object is of another type.
    if (delegate) {
        m_table->setModel(qobject_cast<Models::AvailableProfiles *>(delegate->availableProfiles()));
        // The delegate tells -1 for no current type: every profile.
        m_table->setFilterKey(quint32(delegate->currentPanelTypeKey()));
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    connect(m_table, &ProfileTableWidget::uploadStarted, this, &UploadDialog::accept);
    connect(m_table, &ProfileTableWidget::cancelled, this, &UploadDialog::reject);
}

void UploadDialog::changeEvent(QEvent *event)
{
    // The title is set by hand, so a language switch has to fetch it again; the base class still
    // receives the event.
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(uploadDialogTitle());
    ZentavoDialog::changeEvent(event);
}

QSize UploadDialog::minimumSizeHint() const
{
    return QSize(int(dpiScaled(500)), int(dpiScaled(500)));
}

UploadDialog *openUploadDialog(OperationDelegate *delegate, QWidget *parent)
{
    auto *dialog = new UploadDialog(delegate, parent);
    // The caller must not use the returned pointer after the dialog closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // open returns before the user has answered, so a caller learns the result from the dialog's
    // signals.
    dialog->open();
    return dialog;
}

} // namespace Calvio::Widgets

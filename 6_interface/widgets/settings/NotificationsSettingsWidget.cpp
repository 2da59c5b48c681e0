/*
 * Runs the settings page for e-mail recipients and notification conditions, shown as two tables
 * with import and export. The condition table has three leading columns and then one column per
 * recipient in row order, so adding, duplicating and removing a recipient must change the rows of
 * one model and the columns of the other together. The recipient model is bound through
 * setPlatformConfiguration, and its connections are kept in a list so that they can be dropped
 * before the next binding. Selections are remembered by their text as they change and looked up
 * again after a model reset, because a reset clears them.
 */
#include "widgets/settings/NotificationsSettingsWidget.h"

#include "models/NotificationSettingsModel.h"
#include "models/NotificationSettingsProxyModel.h"
#include "widgets/dialogs/FileDialogs.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// Recipient row r belongs to condition column r + 3: row 0 to column 3, row 2 to column 5.
constexpr int firstRecipientColumn = 3;

// A 32 x 32 picture of one of the style's standard icons.
QPixmap notificationsBoxIcon(QWidget *widget, QStyle::StandardPixmap icon)
{
    return widget->style()->standardIcon(icon, nullptr, widget).pixmap(32, 32);
}

// The rows a selection covers, when it is exactly one range of one row; -1 otherwise.
int singleSelectedRow(const QItemSelection &selection)
{
    // The size is tested first, so first() is not called on an empty selection. Rows 2 and 3
    // together form one range of height 2, and rows 1 and 4 form two ranges; both give -1.
    if (selection.size() != 1 || selection.first().height() != 1) {
        return -1;
    }
    return selection.first().top();
}

} // namespace

// Gives the test column a push button that is kept open as a persistent editor, so it is visible
// without the cell being edited. Other columns, or a view without a model, get the default editor.
QWidget *EmailDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    // The style option hands out the view as const, but the button later needs its model for
    // writing.
    auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget));
    if (index.column() != EmailSettingsModel::TestColumn || !view || !view->model()) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto *button = new QPushButton(tr("Send Test"), parent);
    // The view may be deleted while the button's handler still exists; the guarded pointer then
    // turns null.
    QPointer<QAbstractItemView> guardedView(view);
    connect(button, &QPushButton::clicked, button, [button, guardedView] {
        if (!guardedView || !guardedView->model()) {
            return;
        }
        // The cell is found from the button's position at the time of the click. The index given
        // at creation would be out of date once rows are inserted or removed above it.
        const QPoint at = button->mapTo(guardedView->viewport(), QPoint(button->width() / 2, button->height() / 2));
        const QModelIndex cell = guardedView->indexAt(at);
        if (cell.isValid()) {
            // Writing true to the test cell is how the click reaches the model; the delegate
            // itself sends nothing.
            guardedView->model()->setData(cell, true, Qt::EditRole);
        }
    });
    return button;
}

// The default would store the button's checked property in the cell whenever the editor's data is
// committed, and the model would receive that as a write to the test column.
void EmailDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (index.column() == EmailSettingsModel::TestColumn) {
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Limits entry in column 1 to whole numbers from 0 to 60. The base class moves the value between
// model and spin box, so only the editor's creation is overridden.
QWidget *NotificationDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() != 1) {
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    auto *spinBox = new QSpinBox(parent);
    spinBox->setRange(0, 60);
    return spinBox;
}

// Builds the widgets and their starting state; models, delegates and connections are added by the
// constructor and by setEmailSettingsModel.
void Ui::NotificationsSettingsWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("NotificationsSettingsWidget"));
    form->resize(339, 471);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    fileLayout = new QHBoxLayout();
    importButton = new QPushButton(form);
    importButton->setObjectName(QStringLiteral("importButton"));
    fileLayout->addWidget(importButton);
    exportButton = new QPushButton(form);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    // Stays off until setEmailSettingsModel finds a recipient or a condition to export.
    exportButton->setEnabled(false);
    fileLayout->addWidget(exportButton);
    fileLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(fileLayout, 0, 0);

    line_1 = new QFrame(form);
    line_1->setObjectName(QStringLiteral("line_1"));
    line_1->setFrameShape(QFrame::HLine);
    line_1->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line_1, 2, 0);

    emailLabel = new QLabel(form);
    emailLabel->setObjectName(QStringLiteral("emailLabel"));
    gridLayout->addWidget(emailLabel, 3, 0);

    recipientLayout = new QHBoxLayout();
    addButton = new QPushButton(form);
    addButton->setObjectName(QStringLiteral("addButton"));
    recipientLayout->addWidget(addButton);
    duplicateButton = new QPushButton(form);
    duplicateButton->setObjectName(QStringLiteral("duplicateButton"));
    // Duplicate and Remove depend on the selection, so they start disabled and are switched by
    // updateRecipientButtons.
    duplicateButton->setEnabled(false);
    recipientLayout->addWidget(duplicateButton);
    removeButton = new QPushButton(form);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setEnabled(false);
    recipientLayout->addWidget(removeButton);
    recipientLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(recipientLayout, 4, 0);

    emailLayout = new QGridLayout();
    emailLayout->setObjectName(QStringLiteral("emailLayout"));
    gridLayout->addLayout(emailLayout, 5, 0);

    emailSettingsView = new QTableView(form);
    emailSettingsView->setObjectName(QStringLiteral("emailSettingsView"));
    gridLayout->addWidget(emailSettingsView, 7, 0);

    line = new QFrame(form);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line, 8, 0);

    notificationsLabel = new QLabel(form);
    notificationsLabel->setObjectName(QStringLiteral("notificationsLabel"));
    gridLayout->addWidget(notificationsLabel, 9, 0);

    notificationsSettingsView = new QTableView(form);
    notificationsSettingsView->setObjectName(QStringLiteral("notificationsSettingsView"));
    gridLayout->addWidget(notificationsSettingsView, 10, 0);

    retranslateUi(form);
}

// Covers the fixed labels and buttons. The message boxes fetch their texts when they are opened,
// so they need nothing here.
void Ui::NotificationsSettingsWidget::retranslateUi(QWidget *form)
{
    const char *context = "NotificationsSettingsWidget";
    form->setWindowTitle(QCoreApplication::translate(context, "Form"));
    importButton->setText(QCoreApplication::translate(context, "Import"));
    exportButton->setText(QCoreApplication::translate(context, "Export"));
    emailLabel->setText(QCoreApplication::translate(context, "Email"));
    addButton->setText(QCoreApplication::translate(context, "Add"));
    duplicateButton->setText(QCoreApplication::translate(context, "Duplicate"));
    removeButton->setText(QCoreApplication::translate(context, "Remove"));
    notificationsLabel->setText(QCoreApplication::translate(context, "Notifications"));
}

NotificationsSettingsWidget::NotificationsSettingsWidget(NotificationsSettings *settings, QWidget *parent,
                                                         PathChooser chooseExportPath, PathChooser chooseImportPath)
    : TranslatableWidget(parent),
      m_settings(settings),
      m_conditionsModel(new NotificationSettingsModel(settings, this)),
      m_conditionsProxy(new NotificationSettingsProxyModel(settings, this)),
      m_chooseExportPath(std::move(chooseExportPath)),
      m_chooseImportPath(std::move(chooseImportPath))
{
    // A chooser given by the caller is kept; an empty one is replaced by the file dialog. The
    // default stores its guard in m_medium, so the medium stays held after the chooser returns,
    // until exportSettings or importSettings lets go of it.
    if (!m_chooseExportPath) {
        m_chooseExportPath = [this](QWidget *page) {
            return FileDialogs::getSaveFileName(page, tr("Choose a location for the data"), tr("XML files"),
                                                QStringLiteral("xml"), QStringLiteral("notifications_settings.xml"),
                                                QStringLiteral("File/LastNotificationsSettingsExport"), &m_medium,
                                                nullptr);
        };
    }
    if (!m_chooseImportPath) {
        m_chooseImportPath = [this](QWidget *page) {
            return FileDialogs::getNotificationSettingsFileName(page, &m_medium);
        };
    }
    // The table shows the proxy, not the condition model, so its row and column numbers are the
    // proxy's and need mapping when compared with the source.
    m_conditionsProxy->setSourceModel(m_conditionsModel);

    notificationsSettingsView->setModel(m_conditionsProxy);
    notificationsSettingsView->verticalHeader()->hide();
    // A view does not take ownership of its delegate, so the page is made its parent.
    notificationsSettingsView->setItemDelegate(new NotificationDelegate(this));
    notificationsSettingsView->setSelectionMode(QAbstractItemView::SingleSelection);
    notificationsSettingsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    notificationsSettingsView->resizeColumnsToContents();

    emailSettingsView->verticalHeader()->hide();
    emailSettingsView->setItemDelegate(new EmailDelegate(this));
    emailSettingsView->setSelectionBehavior(QAbstractItemView::SelectRows);

    // The selection model exists only since setModel above. This view keeps the same model for its
    // whole life, so one connection is enough.
    connect(notificationsSettingsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &NotificationsSettingsWidget::rememberConditionSelection);
    // A reset clears the selection without sending selectionChanged, so the remembered condition
    // survives it and can be sought again here.
    connect(m_conditionsModel, &QAbstractItemModel::modelReset, this, [this] {
        notificationsSettingsView->resizeColumnsToContents();
        restoreConditionSelection();
    });
    // Only the columns just inserted are sized, which leaves widths the user has set on the others
    // alone.
    connect(m_conditionsModel, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                for (int column = first; column <= last; ++column) {
                    notificationsSettingsView->resizeColumnToContents(column);
                }
            });
    connect(exportButton, &QPushButton::clicked, this, &NotificationsSettingsWidget::exportSettings);
    connect(importButton, &QPushButton::clicked, this, &NotificationsSettingsWidget::importSettings);
    connect(addButton, &QPushButton::clicked, this, &NotificationsSettingsWidget::addRecipient);
    connect(duplicateButton, &QPushButton::clicked, this, &NotificationsSettingsWidget::duplicateRecipient);
    connect(removeButton, &QPushButton::clicked, this, &NotificationsSettingsWidget::removeRecipients);
}

NotificationsSettingsWidget::~NotificationsSettingsWidget()
{
    // Done before the members go away, so that no signal of the recipient model can reach a
    // handler of a page half destroyed.
    disconnectRecipientModel();
}

// Binds the recipients and the platform definition together. Without a definition the recipients
// are unbound as well, whatever model was passed, and the proxy keeps the definition it had.
void NotificationsSettingsWidget::setPlatformConfiguration(EmailSettingsModel *recipients,
                                                           std::shared_ptr<const PlatformDefinition> definition)
{
    if (!definition) {
        setEmailSettingsModel(nullptr);
        return;
    }
    setEmailSettingsModel(recipients);
    m_conditionsProxy->setPlatformDefinition(std::move(definition));
    notificationsSettingsView->resizeColumnsToContents();
}

// Works through the stored handles because most handlers are lambdas, which cannot be named for
// disconnecting. Qt ignores a handle whose sender is already gone, so the old model need not exist
// any more.
void NotificationsSettingsWidget::disconnectRecipientModel()
{
    for (const QMetaObject::Connection &connection : m_recipientConnections) {
        disconnect(connection);
    }
    m_recipientConnections.clear();
}

void NotificationsSettingsWidget::setEmailSettingsModel(EmailSettingsModel *model)
{
    // Each binding drops the connections of the one before, so no handler runs twice.
    disconnectRecipientModel();
    m_recipientModel = model;
    // The view makes a new selection model here, so the connection to selectionChanged below has
    // to be renewed with each binding and must follow this call.
    emailSettingsView->setModel(model);
    if (model) {
        // Persistent editors belong to the old model's cells and have to be opened again. It is
        // done before sizing, so that the column gets room for the button.
        openTestButtons();
        emailSettingsView->resizeColumnsToContents();
        auto &c = m_recipientConnections;
        auto resizeAll = [this] { emailSettingsView->resizeColumnsToContents(); };
        c.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, resizeAll));
        c.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, resizeAll));
        // The view connected itself to the model in setModel, so it has already dropped its
        // editors and selection when this runs. The buttons are reopened first and the old row is
        // selected last.
        c.push_back(connect(model, &QAbstractItemModel::modelReset, this, [this] {
            onRecipientModelReset();
            restoreRecipientSelection();
        }));
        c.push_back(connect(emailSettingsView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            updateRecipientButtons();
            rememberRecipientSelection();
        }));
        // No selection signal has come yet for the new model, so the first state is set by hand.
        updateRecipientButtons();
        // The selection is remembered by address and server text, so editing the selected row must
        // refresh what is remembered, or a later reset would look for the old text.
        c.push_back(connect(model, &QAbstractItemModel::dataChanged, this,
                            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                onRecipientDataChanged(topLeft, bottomRight);
                                rememberRecipientSelection();
                            }));
        c.push_back(connect(model, &EmailSettingsModel::invalidDataEntered, this,
                            &NotificationsSettingsWidget::onInvalidDataEntered));
    }
    exportButton->setEnabled(!isEmpty());
}

// Recipients and conditions both count: one of either is enough to make the settings non-empty. No
// recipient model is the same as no recipients.
bool NotificationsSettingsWidget::isEmpty() const
{
    const bool noRecipients = !m_recipientModel || m_recipientModel->rowCount() == 0;
    return noRecipients && m_settings->data().notificationSettings.empty();
}

// The button itself comes from EmailDelegate::createEditor; opening it persistently keeps it in
// place without a double-click.
void NotificationsSettingsWidget::openTestButtons()
{
    if (!m_recipientModel) {
        return;
    }
    for (int row = 0; row < m_recipientModel->rowCount(); ++row) {
        emailSettingsView->openPersistentEditor(m_recipientModel->index(row, EmailSettingsModel::TestColumn));
    }
}

// Appends a recipient and its condition column. With 2 recipients the new row is 2 and the new
// column is 2 + 3 = 5, directly behind the columns of the others.
void NotificationsSettingsWidget::addRecipient()
{
    if (!m_recipientModel) {
        return;
    }
    const int row = m_recipientModel->rowCount();
    // If the row is refused, no column may be added, or the later columns would no longer match
    // their recipients.
    if (!m_recipientModel->insertRows(row, 1)) {
        return;
    }
    emailSettingsView->selectRow(row);
    emailSettingsView->openPersistentEditor(m_recipientModel->index(row, EmailSettingsModel::TestColumn));
    emailSettingsView->resizeColumnToContents(EmailSettingsModel::TestColumn);
    m_conditionsModel->insertColumns(row + firstRecipientColumn, 1);
}

// Needs exactly one selected row; with none or several the row is -1 and neither model is touched.
void NotificationsSettingsWidget::duplicateRecipient()
{
    if (!m_recipientModel) {
        return;
    }
    const int row = singleSelectedRow(emailSettingsView->selectionModel()->selection());
    if (row < 0 || !m_recipientModel->insertRows(row, 1)) {
        return;
    }
    emailSettingsView->selectRow(row);
    // A new row has no test button until one is opened for it.
    emailSettingsView->openPersistentEditor(m_recipientModel->index(row, EmailSettingsModel::TestColumn));
    // For row 1 the recipient's own condition column is 4, and the new column goes in at 5, right
    // behind it.
    m_conditionsModel->insertColumns(row + firstRecipientColumn + 1, 1);
}

void NotificationsSettingsWidget::removeRecipients()
{
    if (!m_recipientModel) {
        return;
    }
    // From the bottom up, so a removal does not move the rows of the ranges still to go.
    QList<QItemSelectionRange> ranges = emailSettingsView->selectionModel()->selection();
    std::sort(ranges.begin(), ranges.end(),
              [](const QItemSelectionRange &a, const QItemSelectionRange &b) { return a.top() > b.top(); });
    // The ranges are a copy, so the changes that the removals make to the view's selection do not
    // disturb the loop.
    for (const QItemSelectionRange &range : ranges) {
        const int top = range.top();
        const int count = range.height();
        const int column = top + firstRecipientColumn;
        // The whole range must exist in both models. With 5 recipients and 8 columns, a range of 2
        // rows from row 1 starts at column 4: 8 - 2 = 6 is not below 4 and 5 - 2 = 3 is not below
        // 1, so it passes. A range that fails ends the whole removal, while ranges already handled
        // stay removed.
        if (top < 0 || m_conditionsModel->columnCount() - count < column ||
            m_recipientModel->rowCount() - count < top) {
            return;
        }
        // The condition columns go first, and the rows follow only if that worked, so a refusal
        // leaves recipients and columns in step.
        if (m_conditionsModel->removeColumns(column, count)) {
            m_recipientModel->removeRows(top, count);
        }
    }
}

// An empty path means the user cancelled, and nothing is written.
void NotificationsSettingsWidget::exportSettings()
{
    const QString path = m_chooseExportPath(this);
    if (!path.isEmpty()) {
        m_conditionsModel->exportFile(path);
    }
    // Released only after the file is written, and after a cancelled choice too, so that the
    // medium is not held until the next use.
    m_medium.reset();
}

// Asks for consent before a file is chosen, then lets the condition model read the file.
void NotificationsSettingsWidget::importSettings()
{
    ZentavoMessageBox question(this);
    question.setIconPixmap(notificationsBoxIcon(this, QStyle::SP_MessageBoxWarning));
    question.setWindowTitle(tr("Overwrite Confirmation"));
    question.setText(tr("Settings are not empty. Overwrite?"));
    QPushButton *yes = question.addButton(tr("Yes"), QDialogButtonBox::AcceptRole);
    QPushButton *no = question.addButton(tr("No"), QDialogButtonBox::RejectRole);
    // Pressing Enter without reading must not overwrite the settings.
    no->setDefault(true);
    question.exec();
    // Comparing with the Yes button makes closing the box in another way count as a refusal.
    if (question.clickedButton() != yes) {
        return;
    }
    const QString path = m_chooseImportPath(this);
    // A cancelled file choice counts as success, so that it does not bring up the failure message.
    const bool imported = path.isEmpty() || m_conditionsModel->importFile(path);
    // Comes before the failure box, so the medium is not held while the box waits for the user.
    m_medium.reset();
    if (!imported) {
        ZentavoMessageBox failed(this);
        failed.setIconPixmap(notificationsBoxIcon(this, QStyle::SP_MessageBoxCritical));
        failed.setWindowTitle(tr("Import failed"));
        failed.setInformativeText(tr("Import of this file failed due to an error.\nSettings data unchanged."));
        failed.addStandardButton(QDialogButtonBox::Ok);
        failed.exec();
    }
}

// Reports failures only; a successful test shows nothing on this page.
void NotificationsSettingsWidget::onTestEmailResult(QString smtpServer, QString emailAddress, bool result)
{
    if (result) {
        return;
    }
    ZentavoMessageBox box(this);
    box.setIconPixmap(notificationsBoxIcon(this, QStyle::SP_MessageBoxWarning));
    box.setWindowTitle(tr("Test Email Failed"));
    // Passing both values in one arg call fills both places in a single pass, so a percent sign in
    // the server name is not taken for a placeholder.
    box.setInformativeText(tr("Test email to '%1:%2' was unsuccessful").arg(smtpServer, emailAddress));
    box.addStandardButton(QDialogButtonBox::Ok);
    box.exec();
}

void NotificationsSettingsWidget::onInvalidDataEntered(NotificationsSettings::ErrorType type)
{
    // The wording for error types other than the two tested below.
    QString what = tr("empty");
    if (type == NotificationsSettings::ErrorType::AlreadyExists) {
        what = tr("already exist");
    } else if (type == NotificationsSettings::ErrorType::InvalidFormat) {
        what = tr("format invalid");
    }
    ZentavoMessageBox box(this);
    box.setIconPixmap(notificationsBoxIcon(this, QStyle::SP_MessageBoxWarning));
    box.setWindowTitle(tr("Errors in email settings"));
    box.setText(tr("Email settings %1. Please enter new settings.").arg(what));
    box.addStandardButton(QDialogButtonBox::Ok);
    box.exec();
}

// Sets the three buttons from the selection: Add needs only a model, Remove at least one selected
// row, and Duplicate the stricter test in updateDuplicateButton.
void NotificationsSettingsWidget::updateRecipientButtons()
{
    QItemSelectionModel *selection = emailSettingsView->selectionModel();
    // A view that has not been given a model has no selection model, so the pointer is checked
    // before use.
    if (!selection || !m_recipientModel) {
        addButton->setEnabled(false);
        duplicateButton->setEnabled(false);
        removeButton->setEnabled(false);
        return;
    }
    addButton->setEnabled(true);
    updateDuplicateButton(selection->selection());
    removeButton->setEnabled(!selection->selection().isEmpty());
}

void NotificationsSettingsWidget::updateDuplicateButton(const QItemSelection &selection)
{
    const int row = singleSelectedRow(selection);
    // The row is tested before the model is asked, so emailSettingsAt does not see -1. No entry
    // leaves the button disabled, just as an invalid address does.
    const std::optional<EmailSettings> entry =
        row >= 0 && m_recipientModel ? m_recipientModel->emailSettingsAt(row) : std::nullopt;
    duplicateButton->setEnabled(entry && isValidEmailAddress(*entry));
}

// Reacts to the edit of a single cell; a change that covers a larger block is passed over. An edit
// can make an address valid or invalid, so Duplicate is judged again.
void NotificationsSettingsWidget::onRecipientDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft != bottomRight) {
        return;
    }
    updateDuplicateButton(emailSettingsView->selectionModel()->selection());
    const int column = topLeft.column();
    if (column == EmailSettingsModel::SmtpServerColumn || column == EmailSettingsModel::AddressColumn) {
        emailSettingsView->resizeColumnToContents(column);
    }
    if (column == EmailSettingsModel::AddressColumn) {
        // The recipient's column in the condition table is sized along with its address: row 1
        // means source column 4, mapped to the column shown. The mapping needs a cell, so when the
        // proxy shows none for the first source row, the source number is used as it is.
        const QModelIndex shown =
            m_conditionsProxy->mapFromSource(m_conditionsModel->index(0, topLeft.row() + firstRecipientColumn));
        notificationsSettingsView->resizeColumnToContents(shown.isValid() ? shown.column()
                                                                          : topLeft.row() + firstRecipientColumn);
    }
}

void NotificationsSettingsWidget::onRecipientModelReset()
{
    // The reset dropped the selection without a signal, so these would otherwise stay enabled with
    // nothing selected. If the old row is found again, selecting it switches them back through
    // selectionChanged.
    duplicateButton->setEnabled(false);
    removeButton->setEnabled(false);
    openTestButtons();
    emailSettingsView->resizeColumnsToContents();
}

// Keeps the address and server of the one selected row rather than its number, since a reset may
// bring the rows back in another order.
void NotificationsSettingsWidget::rememberRecipientSelection()
{
    // Cleared first, so that selecting no row or several leaves nothing to restore.
    m_rememberedAddress.clear();
    m_rememberedSmtpServer.clear();
    if (!m_recipientModel) {
        return;
    }
    const int row = singleSelectedRow(emailSettingsView->selectionModel()->selection());
    if (row < 0) {
        return;
    }
    m_rememberedAddress = m_recipientModel->index(row, EmailSettingsModel::AddressColumn).data();
    m_rememberedSmtpServer = m_recipientModel->index(row, EmailSettingsModel::SmtpServerColumn).data();
}

void NotificationsSettingsWidget::restoreRecipientSelection()
{
    if (!m_recipientModel || !m_rememberedAddress.isValid() || !m_rememberedSmtpServer.isValid() ||
        m_recipientModel->rowCount() == 0) {
        return;
    }
    // The limit of -1 asks for all hits instead of the first. The same address can occur with
    // different servers, so the loop below decides by the server.
    const QModelIndexList hits =
        m_recipientModel->match(m_recipientModel->index(0, EmailSettingsModel::AddressColumn), Qt::DisplayRole,
                                m_rememberedAddress, -1, Qt::MatchStartsWith | Qt::MatchWrap);
    for (const QModelIndex &hit : hits) {
        if (hit.siblingAtColumn(EmailSettingsModel::SmtpServerColumn).data() == m_rememberedSmtpServer) {
            // Selecting the row sends selectionChanged, which sets the buttons and the remembered
            // values again.
            emailSettingsView->selectRow(hit.row());
            return;
        }
    }
}

void NotificationsSettingsWidget::rememberConditionSelection()
{
    m_rememberedCondition.clear();
    const int row = singleSelectedRow(notificationsSettingsView->selectionModel()->selection());
    if (row < 0) {
        return;
    }
    // The view's rows are proxy rows, so the text is read from the proxy; column 0 serves as the
    // condition's key.
    m_rememberedCondition = m_conditionsProxy->index(row, 0).data().toString();
}

void NotificationsSettingsWidget::restoreConditionSelection()
{
    // With nothing remembered or no conditions in the settings there is no row to look for.
    if (!m_rememberedCondition.isValid() || m_settings->data().notificationSettings.empty()) {
        return;
    }
    const QModelIndexList hits =
        m_conditionsProxy->match(m_conditionsProxy->index(0, 0), Qt::DisplayRole, m_rememberedCondition, -1,
                                 Qt::MatchStartsWith | Qt::MatchWrap);
    // The match takes texts that begin with the remembered one, so a condition "Disk" would also
    // hit "Disk full". With two hits the row is not certain, and none is selected.
    if (hits.size() == 1) {
        notificationsSettingsView->selectRow(hits.first().row());
    }
}

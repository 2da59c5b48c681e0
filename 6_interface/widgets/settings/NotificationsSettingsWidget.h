#pragma once
// The settings page "Notifications": the e-mail recipients (server, address and a "Send Test"
// button per row) and, per notification condition, its delay, its error-cleared flag and which
// recipients it mails. Both tables show the models over the unit's NotificationsSettings, which
// store every accepted edit. The conditions model's recipient columns are kept in step with the
// recipient rows: column 3 + r belongs to row r. The settings can be exported to and imported
// from an XML file. Main thread only.

#include "models/EmailSettingsModel.h"
#include "widgets/base/TranslatableWidget.h"
#include "widgets/dialogs/FileDialogs.h"

#include <QItemSelection>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class NotificationSettingsModel;
class NotificationSettingsProxyModel;
class PlatformDefinition;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

// The recipient table's cells: a "Send Test" button in the test column that asks the model for a
// test e-mail of its row.
class EmailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The condition table's cells: the delay edited in a spin box of 0 to 60 seconds.
class NotificationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

namespace Ui {
// The form of the notification settings page.
struct NotificationsSettingsWidget
{
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *fileLayout = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *exportButton = nullptr;
    QFrame *line_1 = nullptr;
    QLabel *emailLabel = nullptr;
    QHBoxLayout *recipientLayout = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *duplicateButton = nullptr;
    QPushButton *removeButton = nullptr;
    QGridLayout *emailLayout = nullptr;
    QTableView *emailSettingsView = nullptr;
    QFrame *line = nullptr;
    QLabel *notificationsLabel = nullptr;
    QTableView *notificationsSettingsView = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class NotificationsSettingsWidget : public TranslatableWidget<QWidget, Ui::NotificationsSettingsWidget>
{
    Q_OBJECT

public:
    // How the page asks for the file to write and the file to read (empty: cancelled). Without
    // them the window's file dialogs ask.
    using PathChooser = std::function<QString(QWidget *parent)>;

    NotificationsSettingsWidget(NotificationsSettings *settings, QWidget *parent = nullptr,
                                PathChooser chooseExportPath = {}, PathChooser chooseImportPath = {});
    ~NotificationsSettingsWidget() override;

    // The parts of the platform configuration in use: its recipient model is bound and its
    // definition filters the conditions. No definition (no configuration) unbinds the recipient
    // table only; the conditions keep the filter they had.
    void setPlatformConfiguration(EmailSettingsModel *recipients, std::shared_ptr<const PlatformDefinition> definition);
    // Binds the recipient table to the model, or unbinds it (null).
    void setEmailSettingsModel(EmailSettingsModel *model);

    NotificationSettingsModel *conditionsModel() const { return m_conditionsModel; }
    NotificationSettingsProxyModel *conditionsProxy() const { return m_conditionsProxy; }
    // True when there is no recipient and no condition entry.
    bool isEmpty() const;

public slots:
    // Shows a box for a test e-mail that could not be sent.
    void onTestEmailResult(QString smtpServer, QString emailAddress, bool result);

    void addRecipient();
    void duplicateRecipient();
    void removeRecipients();
    void exportSettings();
    void importSettings();

private:
    void onInvalidDataEntered(NotificationsSettings::ErrorType type);
    void updateRecipientButtons();
    void updateDuplicateButton(const QItemSelection &selection);
    void onRecipientDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onRecipientModelReset();
    void rememberRecipientSelection();
    void restoreRecipientSelection();
    void rememberConditionSelection();
    void restoreConditionSelection();
    void openTestButtons();
    void disconnectRecipientModel();

    NotificationsSettings *m_settings;
    NotificationSettingsModel *m_conditionsModel;
    NotificationSettingsProxyModel *m_conditionsProxy;
    QPointer<EmailSettingsModel> m_recipientModel;
    QVariant m_rememberedCondition;
    QVariant m_rememberedSmtpServer;
    QVariant m_rememberedAddress;
    PathChooser m_chooseExportPath;
    PathChooser m_chooseImportPath;
    // The USB medium of the file chosen by the file dialogs, held while it is read or written.
    FileDialogs::MountGuardHold m_medium;
    std::vector<QMetaObject::Connection> m_recipientConnections;
};

/*
 * Shows the email settings held by NotificationsSettings as an editable table. The model keeps no
 * rows of its own: reads go to the settings object, and edits, insertions and removals change it
 * at once. The commit is a separate, later step, started through a single-shot timer after each
 * successful change. A change signalled by the settings object resets the whole table.
 */
#include "models/EmailSettingsModel.h"

#include <QColor>

#include <regex>

// The settings object is not owned here and must outlive the model, because the destructor may
// still call commit() on it.
EmailSettingsModel::EmailSettingsModel(NotificationsSettings *settings, QObject *parent, WaitClock &clock)
    : QAbstractTableModel(parent), m_settings(settings), m_commitTimer(clock)
{
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(CommitDelayMs);
    connect(&m_commitTimer, &ClockTimer::timeout, m_settings, &NotificationsSettings::commit);
    connect(m_settings, &NotificationsSettings::changed, this, &EmailSettingsModel::onSettingsChanged);
}

EmailSettingsModel::~EmailSettingsModel()
{
    // An active timer means changes that are not yet committed, so they are committed now instead
    // of being lost with the timer.
    if (m_commitTimer.isActive()) {
        m_commitTimer.stop();
        m_settings->commit();
    }
}

// Returns a copy, so setData() still holds the old values while the settings object changes the
// row.
std::optional<EmailSettings> EmailSettingsModel::emailSettingsAt(int row) const
{
    const EmailSettings *entry = m_settings->emailSettingsAt(row);
    return entry ? std::optional<EmailSettings>(*entry) : std::nullopt;
}

int EmailSettingsModel::rowCount(const QModelIndex &parent) const
{
    // A table: no cell has rows below it.
    if (parent.isValid())
        return 0;
    return m_settings->emailSettingsCount();
}

int EmailSettingsModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return ColumnCount;
}

QVariant EmailSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case SmtpServerColumn:
        return tr("SMTP Server");
    case AddressColumn:
        return tr("Email Address");
    case TestColumn:
        return tr("Test");
    default:
        return QVariant();
    }
}

// data() dereferences the entry pointer without a test and relies on this row bound.
bool EmailSettingsModel::isInside(const QModelIndex &index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.model() && index.row() < rowCount() &&
        index.column() < ColumnCount;
}

QVariant EmailSettingsModel::data(const QModelIndex &index, int role) const
{
    if (!isInside(index))
        return QVariant();
    const EmailSettings &entry = *m_settings->emailSettingsAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == SmtpServerColumn)
            return entry.smtpServer;
        if (index.column() == AddressColumn)
            return entry.address;
        return QVariant();
    case Qt::BackgroundRole: {
        const bool duplicate = m_settings->containsEmailSettings(entry, index.row());
        // A duplicate colours both cells, while a fault in one field colours its own cell only: an
        // empty server with a valid, unique address marks just the server.
        if (index.column() == SmtpServerColumn && (entry.smtpServer.isEmpty() || duplicate))
            return QColor(Qt::darkRed);
        if (index.column() == AddressColumn && (!isValidEmailAddress(entry.address) || duplicate))
            return QColor(Qt::darkRed);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags EmailSettingsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The test column lacks the editable flag, so views open no editor on it; it is triggered by a
    // direct setData() call.
    if (index.column() == SmtpServerColumn || index.column() == AddressColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EmailSettingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isInside(index))
        return false;
    const std::optional<EmailSettings> entry = emailSettingsAt(index.row());
    if (!entry)
        return false;
    // The value is ignored and nothing is stored or committed; the request goes out only for an
    // entry that passes the address check.
    if (index.column() == TestColumn) {
        if (isValidEmailAddress(*entry))
            emit testNotificationEventRequested(entry->smtpServer, entry->address);
        return true;
    }
    const QString text = value.toString().trimmed();
    const QString current = index.column() == SmtpServerColumn ? entry->smtpServer : entry->address;
    // The comparison uses trimmed text, so adding spaces around a value is no change and starts no
    // commit. Leaving an empty field empty is still reported as an error.
    if (text == current) {
        if (!text.isEmpty())
            return true;
        emit invalidDataEntered(ErrorType::Empty);
        return false;
    }
    // The row is identified to the setters by its old content, not by its number. A returned error
    // ends the edit before the timer is started.
    const std::optional<ErrorType> error = index.column() == SmtpServerColumn
        ? m_settings->setSmtpServer(*entry, text)
        : m_settings->setEmailAddress(*entry, text);
    if (error) {
        emit invalidDataEntered(*error);
        return false;
    }
    emit dataChanged(index, index, {Qt::EditRole});
    m_commitTimer.start();
    return true;
}

bool EmailSettingsModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (count != 1 || row < 0 || row > rowCount())
        return false;
    EmailSettings entry;
    // With 3 rows, row 1 asks for a copy of row 1, which lands at row 2; row 3 asks for an empty
    // entry at the end.
    if (row < rowCount()) {
        entry = *m_settings->emailSettingsAt(row);
        if (!isValidEmailAddress(entry))
            return false;
    } else if (m_settings->containsEmailSettings(entry)) {
        // A second empty row could not be told apart from the first.
        return false;
    }
    // addEmailSettings places a copy right after its original, under a new address.
    const int at = row < rowCount() ? row + 1 : row;
    // Views are told the position before the insertion, but addEmailSettings gets only the entry,
    // so the computed row must agree with where it puts it.
    beginInsertRows(parent, at, at);
    m_settings->addEmailSettings(entry);
    endInsertRows();
    m_commitTimer.start();
    return true;
}

bool EmailSettingsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || count < 1 || row + count > rowCount())
        return false;
    // Qt takes the last row, the settings object the row after it: removing 2 rows from row 1
    // gives 1 and 2 here, 1 and 3 below.
    beginRemoveRows(parent, row, row + count - 1);
    m_settings->removeEmailSettings(row, row + count);
    endRemoveRows();
    m_commitTimer.start();
    return true;
}

void EmailSettingsModel::onSettingsChanged(const NotificationsSettingsData &oldData,
                                           const NotificationsSettingsData &newData)
{
    // A reset makes views drop their selection and open editors, so it is skipped when the data
    // are equal.
    if (oldData == newData)
        return;
    beginResetModel();
    endResetModel();
}

/*
 * Turns table cells into reads and writes of a shared settings object and keeps no copy of it, so
 * the row and column counts are taken from that object on each call. setData changes the settings
 * at once, announces the cell and restarts the commit timer, whose timeout calls the settings'
 * commit. In the other direction, the settings' changed signal becomes a model reset when the data
 * differ. The settings object must outlive the model, because the destructor still uses it.
 */
#include "models/NotificationSettingsModel.h"

#include "vortan_core/Log.h"

NotificationSettingsModel::NotificationSettingsModel(NotificationsSettings *settings, QObject *parent, WaitClock &clock)
    : QAbstractTableModel(parent), m_settings(settings), m_commitTimer(clock, this)
{
    m_commitTimer.setSingleShot(true);
    m_commitTimer.setInterval(CommitDelayMs);
    connect(&m_commitTimer, &ClockTimer::timeout, m_settings, &NotificationsSettings::commit);
    connect(m_settings, &NotificationsSettings::changed, this,
            [this](const NotificationsSettingsData &oldData, const NotificationsSettingsData &newData) {
                // A reset makes views drop their selection and open editors, so a signal with
                // equal old and new data passes without one. Otherwise the whole table is reset,
                // since both rows and recipient columns may have changed in number.
                if (oldData != newData) {
                    beginResetModel();
                    endResetModel();
                }
            });
}

NotificationSettingsModel::~NotificationSettingsModel()
{
    // An active timer means that an edit sits in the settings uncommitted. With no edit waiting,
    // or with an empty condition map, nothing is committed here.
    if (m_commitTimer.isActive()) {
        m_commitTimer.stop();
        if (!m_settings->data().notificationSettings.empty())
            m_settings->commit();
    }
}

std::optional<Condition> NotificationSettingsModel::conditionOfRow(int row) const
{
    // The lookup is static and cannot see this object's map, so rows and conditions agree only
    // while the map holds the conditions from 0 upwards without gaps.
    return NotificationsSettings::conditionAt(row);
}

int NotificationSettingsModel::rowCount(const QModelIndex &parent) const
{
    // A table: no cell has rows below it.
    if (parent.isValid())
        return 0;
    return int(m_settings->data().notificationSettings.size());
}

int NotificationSettingsModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Two recipients give 2 + 3 = 5 columns, with their check boxes in columns 3 and 4.
    return m_settings->emailSettingsCount() + m_firstEmailColumn;
}

QVariant NotificationSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Condition");
    if (section == m_notifyAfterColumn)
        return tr("Notify After (seconds)");
    if (section == m_notifyOnErrorClearedColumn)
        return tr("Notify On Error Cleared");
    if (const EmailSettings *recipient = m_settings->emailSettingsAt(section - m_firstEmailColumn))
        return recipient->address;
    return QVariant();
}

QVariant NotificationSettingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const std::optional<Condition> condition = conditionOfRow(index.row());
    if (!condition)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return NotificationsSettings::conditionDisplayName(*condition);
        // The delay cell stays blank in two cases: the condition is not time-based, or the
        // settings hold no delay for it.
        if (column == m_notifyAfterColumn && isNotificationConditionTimeBased(*condition)) {
            if (const auto delay = m_settings->notifyAfter(*condition))
                return QVariant::fromValue<long>(long(delay->count()));
        }
        return QVariant();
    case Qt::CheckStateRole:
        if (column == m_notifyOnErrorClearedColumn)
            return int(m_settings->notifyOnErrorCleared(*condition) ? Qt::Checked : Qt::Unchecked);
        // Column 0 arrives here asking for recipient -3 and column 1 for -2, so these cells stay
        // without a check box only as long as the lookup gives null for a negative index.
        if (const EmailSettings *recipient = m_settings->emailSettingsAt(column - m_firstEmailColumn))
            return int(recipient->isEnabledForCondition(*condition) ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags NotificationSettingsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const std::optional<Condition> condition = conditionOfRow(index.row());
    if (!condition)
        return flags;
    const int column = index.column();
    // The error-cleared cell of an irreversible condition loses even the base flags, so it is
    // disabled and cannot be selected. A delay cell that cannot be edited keeps them.
    if (column == m_notifyAfterColumn && isNotificationConditionTimeBased(*condition))
        flags |= Qt::ItemIsEditable;
    else if (column == m_notifyOnErrorClearedColumn)
        flags = isNotificationConditionReversible(*condition) ? flags | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    else if (column >= m_firstEmailColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool NotificationSettingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    const int column = index.column();
    if (column != m_notifyAfterColumn && column != m_notifyOnErrorClearedColumn && column < m_firstEmailColumn)
        return false;
    const std::optional<Condition> condition = conditionOfRow(index.row());
    if (!condition)
        return false;

    if (role == Qt::EditRole && column == m_notifyAfterColumn) {
        if (isNotificationConditionTimeBased(*condition)) {
            // A text that is no number counts as 0.
            const uint seconds = value.toUInt();
            m_settings->setNotifyAfter(std::chrono::seconds(seconds), *condition);
        } else {
            // For a condition that is not time-based, the given value is ignored and the delay is
            // cleared.
            m_settings->setNotifyAfter(std::nullopt, *condition);
        }
    } else if (role == Qt::CheckStateRole) {
        // The state may come as the enum or as a plain number, so both forms are tested.
        // Qt::PartiallyChecked counts as unchecked.
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked || value.toInt() == Qt::Checked;
        if (column == m_notifyOnErrorClearedColumn) {
            m_settings->setNotifyOnErrorCleared(checked, *condition);
        } else if (EmailSettings *recipient = m_settings->emailSettingsAt(column - m_firstEmailColumn)) {
            recipient->setEnabledForCondition(*condition, checked);
        }
    }
    emit dataChanged(index, index, {Qt::DisplayRole});
    // Starting again restarts the full delay: edits at 0 s and 1 s lead to one commit at 2.5 s.
    m_commitTimer.start();
    return true;
}

bool NotificationSettingsModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    // A column equal to columnCount() is accepted, which appends after the last recipient.
    if (column < 0 || column > columnCount() || count != 1)
        return false;
    beginInsertColumns(parent, column, column);
    endInsertColumns();
    return true;
}

bool NotificationSettingsModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    // Subtracting count keeps column + count from overflowing. With 5 columns and count 2, the
    // highest accepted column is 3, which removes columns 3 and 4.
    if (column < 0 || count < 1 || column > columnCount() - count)
        return false;
    beginRemoveColumns(parent, column, column + count - 1);
    endRemoveColumns();
    return true;
}

bool NotificationSettingsModel::importFile(const QString &fileName)
{
    auto [loaded, messages] = NotificationsSettings::load(fileName);
    // The file was loaded into a separate object, so refusing it on a single message leaves the
    // current settings as they were.
    if (!messages.isEmpty()) {
        logQString(LogPriorities::Warning,
                   QStringLiteral("Errors while parsing XML data in imported file '%1':\n %2")
                       .arg(fileName, messages.join(QStringLiteral("\n "))));
        return false;
    }
    // Importing equal data still counts as success, but it skips both the update and the reset.
    if (loaded.data() != m_settings->data()) {
        beginResetModel();
        m_settings->updateSettings(loaded);
        endResetModel();
    }
    return true;
}

void NotificationSettingsModel::exportFile(const QString &fileName) const
{
    m_settings->save(fileName);
}

/*
 * Takes log lines from the threads that write them and shows them as a table, newest first. The
 * sink queues each line under a mutex and posts one delivery to the model's own thread, which
 * empties the queue and inserts the lines by time. Both stores are bounded: the queue drops its
 * oldest line beyond PendingCapacity and counts it, the table drops its last row beyond Capacity.
 * A critical line raises an alert that stays up until clearCriticalAlert.
 */
#include "models/LogModel.h"

#include "vortan_widgets/ModelCsvWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace {

constexpr LogPriority FirstLevel = 130;
constexpr LogPriority LastLevel = 135;

bool registerPriorityType()
{
    qRegisterMetaType<LogPriority>("LogPriority");
    return true;
}

} // namespace

QString logLevelText(LogPriority priority)
{
    static const std::array<QString, 6> names = {
        QCoreApplication::translate("QObject", "Critical"), QCoreApplication::translate("QObject", "Terse"),
        QCoreApplication::translate("QObject", "Normal"),   QCoreApplication::translate("QObject", "Extended"),
        QCoreApplication::translate("QObject", "Verbose"),  QCoreApplication::translate("QObject", "Debug"),
    };
    // The range test keeps the index inside the array: 130 gives names[0], Critical, and 135 gives
    // names[5], Debug. The priorities 128 and 129 pass the sink's test (128 / 8 = 16) but have no
    // name here.
    if (priority < FirstLevel || priority > LastLevel)
        return QStringLiteral("???");
    return names[priority - FirstLevel];
}

LogModel::LogModel(QObject *parent) : QAbstractTableModel(parent)
{
    static const bool registered = registerPriorityType();
    Q_UNUSED(registered);
    addLogSink(&LogModel::sink, this);
}

LogModel::~LogModel()
{
    // Once this returns no sink call runs, so nothing touches the pending queue any more.
    removeLogSink(&LogModel::sink, this);
}

void LogModel::sink(LogPriority priority, time_t time, const char *text, void *userData)
{
    // Runs on the logging thread under the log's lock: only queue the line, whatever the thread,
    // so a slot that logs while the line is inserted cannot deadlock on that lock.
    if (priority / 8 != 16)
        return;
    auto *model = static_cast<LogModel *>(userData);
    // The text is copied into a QString, so the queue does not depend on the caller's buffer after
    // the sink returns.
    model->enqueue({priority, QDateTime::fromSecsSinceEpoch(qint64(time)), QString::fromUtf8(text), true});
}

void LogModel::enqueue(LogEntry entry)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.push_back(std::move(entry));
    // The oldest waiting line makes room for the new one. Its time is kept so that deliverPending
    // can place the notice about the loss where the gap is.
    if (m_pending.size() > size_t(PendingCapacity)) {
        m_lastDropped = m_pending.front().timestamp;
        m_pending.pop_front();
        ++m_dropped;
    }
    // One posted call serves every line queued before it runs, so a burst of 1000 lines does not
    // flood the event loop with 1000 events.
    if (!m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
    }
}

void LogModel::deliverPending()
{
    std::deque<LogEntry> lines;
    quint64 dropped = 0;
    QDateTime lastDropped;
    {
        // The lock is held only for the swap. Inserting rows runs slots, and a slot that logs
        // comes back to enqueue, which takes this same mutex. Clearing the flag under the lock
        // lets a line that arrives from now on post its own delivery.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        lines.swap(m_pending);
        std::swap(dropped, m_dropped);
        lastDropped = m_lastDropped;
        m_deliveryQueued = false;
    }
    // Goes in before the waiting lines, so that it ends up below those of the same second.
    if (dropped != 0)
        prependMessage(LogPriorities::Warning, lastDropped,
                       QStringLiteral("%1 log lines were dropped while the interface was busy").arg(dropped));
    for (const LogEntry &line : lines)
        prependMessage(line.priority, line.timestamp, line.message, line.local);
}

void LogModel::prependMessage(LogPriority priority, const QDateTime &timestamp, const QString &message, bool local)
{
    if (priority / 8 != 16)
        return;
    // The first line whose time is not later than the new one: a line goes above the lines of
    // its own second that came before it.
    const auto position = std::partition_point(m_entries.begin(), m_entries.end(),
                                               [&](const LogEntry &entry) { return entry.timestamp > timestamp; });
    // The list is sorted by falling time: with lines of 12:05, 12:03 and 12:01, a new one of 12:03
    // gets row 1, above the earlier 12:03.
    const int row = int(position - m_entries.begin());
    // The list is full and every line in it is later, so this one would be trimmed at once.
    if (row >= Capacity)
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(position, LogEntry{priority, timestamp, message.trimmed(), local});
    endInsertRows();
    // Further critical lines emit nothing while the alert is up; clearCriticalAlert arms it again.
    if (priority == LogPriorities::Critical && !m_alertRaised) {
        m_alertRaised = true;
        emit criticalAlert(true);
    }
    // Each call adds one row at most, so removing the single row at index Capacity restores the
    // bound.
    if (m_entries.size() > size_t(Capacity)) {
        beginRemoveRows(QModelIndex(), Capacity, Capacity);
        m_entries.pop_back();
        endRemoveRows();
    }
}

void LogModel::clearCriticalAlert()
{
    if (!m_alertRaised)
        return;
    m_alertRaised = false;
    emit criticalAlert(false);
}

bool LogModel::saveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit, which runs only
    // after the CSV was written in full. On a failure an existing file at the path keeps its
    // content.
    if (file.open(QIODevice::WriteOnly) && writeModelAsCsv(&file, this, Qt::Horizontal, QBitArray(), Qt::DisplayRole) &&
        file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const LogEntry &entry = m_entries[size_t(index.row())];
    // This role and LocalRole answer in any column, so a caller need not pick a particular one.
    if (role == PriorityRole)
        return uint(entry.priority);
    if (role == LocalRole)
        return entry.local;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case TimestampColumn:
        return entry.timestamp;
    case LevelColumn:
        return logLevelText(entry.priority);
    case MessageColumn:
        return entry.message;
    }
    return QVariant();
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TimestampColumn:
        return QCoreApplication::translate("LogModel", "Timestamp");
    case LevelColumn:
        return QCoreApplication::translate("LogModel", "Level");
    case MessageColumn:
        return QCoreApplication::translate("LogModel", "Message");
    }
    return QVariant();
}

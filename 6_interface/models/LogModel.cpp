/*
 * Collects log lines from any thread and shows them as a flat table, newest first and limited to
 * Capacity rows. The sink puts each line in a ring under a mutex and queues one deliverPending
 * call, which swaps the ring out and merges the whole batch into the entries with few row signals.
 * prependMessage inserts a single line directly, by the same ordering rule. Both raise the
 * critical alert once, and it stays raised until clearCriticalAlert.
 */
#include "models/LogModel.h"

#include "vortan_widgets/ModelCsvWriter.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <iterator>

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
    // Guards both the pending ring and m_deliveryQueued, which deliverPending changes under the
    // same lock.
    std::lock_guard<std::mutex> lock(model->m_pendingMutex);
    model->m_pending.push(priority, time, text);
    // One queued call serves all lines that arrive before it runs, so a burst does not flood the
    // event queue.
    if (!model->m_deliveryQueued) {
        model->m_deliveryQueued = true;
        QMetaObject::invokeMethod(model, "deliverPending", Qt::QueuedConnection);
    }
}

// The ring is allocated at the first push. When it is full, the oldest line is overwritten and
// counted as dropped: with 4 slots, first 1 and count 4, the new line goes into slot 1 and first
// becomes 2.
void LogModel::PendingLines::push(LogPriority priority, time_t time, const char *text)
{
    if (ring.empty())
        ring.resize(size_t(PendingCapacity));
    Line *line = nullptr;
    if (count < ring.size()) {
        line = &ring[(first + count) % ring.size()];
        ++count;
    } else {
        line = &ring[first];
        first = (first + 1) % ring.size();
        ++dropped;
    }
    line->priority = priority;
    line->time = time;
    line->text.assign(text);
}

// Keeps the ring's slots, so later pushes need not allocate them again.
void LogModel::PendingLines::clear()
{
    first = 0;
    count = 0;
    dropped = 0;
}

// Remembers the last second converted, since neighbouring lines often share it.
QDateTime LogModel::timestampOf(time_t time)
{
    if (time != m_cachedTime) {
        m_cachedTime = time;
        m_cachedTimestamp = QDateTime::fromSecsSinceEpoch(qint64(time));
    }
    return m_cachedTimestamp;
}

void LogModel::deliverPending()
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // The swap keeps the lock short: the merge then works on m_delivering while the sink fills
        // the other ring. The flag is reset under the same lock, so a line pushed afterwards
        // queues a new call.
        std::swap(m_pending, m_delivering);
        m_deliveryQueued = false;
    }
    const size_t count = m_delivering.count;
    const quint64 dropped = m_delivering.dropped;
    if (count == 0) {
        m_delivering.clear();
        return;
    }
    // The batch in the order one-by-one insertion leaves it: newest second first, and within a
    // second the later line above. Index count stands for the line that counts dropped lines,
    // the newest of the batch.
    time_t newest = m_delivering.at(0).time;
    bool inTimeOrder = true;
    for (size_t i = 1; i < count; ++i) {
        const time_t time = m_delivering.at(i).time;
        inTimeOrder = inTimeOrder && newest <= time;
        newest = std::max(newest, time);
    }
    const auto timeOf = [&](size_t index) { return index == count ? newest : m_delivering.at(index).time; };
    std::vector<uint32_t> order;
    // Placed first and given the newest time, so the stable sort below leaves it on top.
    if (dropped != 0)
        order.push_back(uint32_t(count));
    if (inTimeOrder) {
        // The usual case: lines came in time order, so only the last Capacity can stay.
        const size_t oldest = count > size_t(Capacity) ? count - size_t(Capacity) : 0;
        order.reserve(count - oldest + 1);
        for (size_t i = count; i-- > oldest;)
            order.push_back(uint32_t(i));
    } else {
        order.reserve(count + 1);
        for (size_t i = count; i-- > 0;)
            order.push_back(uint32_t(i));
        // The indices start in reverse order of arrival and stability keeps that within a second:
        // times 10, 12, 11, 12 start as 3, 2, 1, 0 and end as 3, 1, 2, 0.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return timeOf(a) > timeOf(b); });
    }

    // Merge with the kept lines (newest first): a batch line goes above kept lines of its own
    // second. Only the first Capacity of the merge stay.
    struct Run
    {
        // The row in the finished table, whereas from is a position in order.
        int row;
        size_t from;
        size_t length;
    };
    std::vector<Run> runs;
    size_t kept = 0;
    size_t taken = 0;
    // Compared as QDateTimes of local time, which needs no conversion to the epoch (that reads
    // the time zone file every time).
    for (int row = 0; row < Capacity && (kept < m_entries.size() || taken < order.size()); ++row) {
        // With kept times 12, 10 and batch times 12, 11, the merge gives batch 12, kept 12, batch
        // 11, kept 10, so the runs start at rows 0 and 2.
        const bool fromBatch = taken < order.size() &&
            (kept == m_entries.size() || timestampOf(timeOf(order[taken])) >= m_entries[kept].timestamp);
        if (!fromBatch) {
            ++kept;
            continue;
        }
        if (!runs.empty() && runs.back().row + int(runs.back().length) == row)
            ++runs.back().length;
        else
            runs.push_back({row, taken, 1});
        ++taken;
    }

    // Whether a critical line entered the model when it came: fewer than Capacity lines above it.
    bool raiseAlert = false;
    if (!m_alertRaised) {
        for (size_t i = 0; i < count && !raiseAlert; ++i) {
            const PendingLines::Line &line = m_delivering.at(i);
            if (line.priority != LogPriorities::Critical)
                continue;
            const QDateTime timestamp = timestampOf(line.time);
            size_t above =
                size_t(std::partition_point(m_entries.begin(), m_entries.end(),
                                            [&](const LogEntry &entry) { return entry.timestamp > timestamp; }) -
                       m_entries.begin());
            // Earlier batch lines count only if their second is later; those of the same second
            // end up below this line.
            for (size_t j = 0; j < i && above < size_t(Capacity); ++j)
                if (m_delivering.at(j).time > line.time)
                    ++above;
            raiseAlert = above < size_t(Capacity);
        }
    }

    // The lines that fall out go first, so the inserts below never take the table over Capacity.
    if (kept < m_entries.size()) {
        beginRemoveRows(QModelIndex(), int(kept), int(m_entries.size()) - 1);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(kept), m_entries.end());
        endRemoveRows();
    }
    const QString droppedText = QStringLiteral("%1 log lines were dropped while the interface was busy").arg(dropped);
    // Runs go in by ascending row, so everything above a run is already in its final place and
    // run.row is valid as it stands.
    for (const Run &run : runs) {
        std::vector<LogEntry> lines;
        lines.reserve(run.length);
        for (size_t i = run.from; i < run.from + run.length; ++i) {
            const uint32_t index = order[i];
            if (index == count) {
                lines.push_back({LogPriorities::Warning, timestampOf(newest), droppedText, true});
                continue;
            }
            const PendingLines::Line &line = m_delivering.at(index);
            lines.push_back({line.priority, timestampOf(line.time),
                             QString::fromUtf8(line.text.data(), int(line.text.size())).trimmed(), true});
        }
        beginInsertRows(QModelIndex(), run.row, run.row + int(run.length) - 1);
        m_entries.insert(m_entries.begin() + run.row, std::make_move_iterator(lines.begin()),
                         std::make_move_iterator(lines.end()));
        endInsertRows();
    }
    // Must be empty before the next swap makes it the pending ring, or old lines would be
    // delivered again.
    m_delivering.clear();
    if (raiseAlert && !m_alertRaised) {
        m_alertRaised = true;
        emit criticalAlert(true);
    }
}

void LogModel::prependMessage(LogPriority priority, const QDateTime &timestamp, const QString &message, bool local)
{
    if (priority / 8 != 16)
        return;
    // The first line whose time is not later than the new one: a line goes above the lines of
    // its own second that came before it.
    const auto position = std::partition_point(m_entries.begin(), m_entries.end(),
                                               [&](const LogEntry &entry) { return entry.timestamp > timestamp; });
    const int row = int(position - m_entries.begin());
    // The table is full of lines later than this one, so it is discarded and raises no alert.
    if (row >= Capacity)
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(position, LogEntry{priority, timestamp, message.trimmed(), local});
    endInsertRows();
    if (priority == LogPriorities::Critical && !m_alertRaised) {
        // Set before the signal, so a slot that adds another critical line does not raise the
        // alert twice.
        m_alertRaised = true;
        emit criticalAlert(true);
    }
    // One insert exceeds the limit by one row at most, so removing the last, oldest row is enough.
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

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
// any step leaves an existing file as it was. The error text is optional.
bool LogModel::saveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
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
    // Answered for every column, so LogFilterModel can ask through whichever cell it has.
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

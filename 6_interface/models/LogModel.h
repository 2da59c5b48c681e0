#pragma once
// The interface's list of the newest log lines, newest first, in three columns: the time stamp, the
// level and the message ("Timestamp", "Level", "Message", translated in the context LogModel).
// PriorityRole (257) gives a line's priority (quint32, lower is more severe) and LocalRole (258)
// whether it was logged on this unit, in every column. The model keeps at most Capacity lines,
// ordered by time stamp; a line older than every kept line of a full model is dropped.
//
// The model attaches a sink to the process log. Lines from any thread are queued to the model's
// thread (never inserted from inside the sink, which runs under the log's lock): at most
// PendingCapacity lines wait; beyond that the oldest waiting lines are dropped, and the delivery
// adds one line saying how many as the newest line of its batch. A delivery inserts only the
// lines that end among the newest Capacity, each run of adjacent rows at once, and leaves the
// model as inserting its lines one by one would. The first critical line raises criticalAlert(true) until
// clearCriticalAlert. Everything but the sink runs on the model's thread.

#include "vortan_core/Log.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct LogEntry
{
    LogPriority priority = 0;
    QDateTime timestamp;
    QString message;
    bool local = true;
};

// The level name of a priority: "Critical", "Terse", "Normal", "Extended", "Verbose", "Debug"
// (translated once, in the context QObject) for 130 to 135, else "???".
QString logLevelText(LogPriority priority);

class LogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PriorityRole = Qt::UserRole + 1;
    static constexpr int LocalRole = Qt::UserRole + 2;
    static constexpr int Capacity = 1000;
    static constexpr int PendingCapacity = 10000;
    enum Column { TimestampColumn = 0, LevelColumn = 1, MessageColumn = 2, ColumnCount = 3 };

    explicit LogModel(QObject *parent = nullptr);
    ~LogModel() override;

    // Adds one line in time order (priorities 128 to 135 only; the text is trimmed).
    Q_INVOKABLE void prependMessage(LogPriority priority, const QDateTime &timestamp, const QString &message,
                                    bool local = true);

    void clearCriticalAlert();
    bool alertRaised() const { return m_alertRaised; }

    // Writes the header and every line as comma-separated text; the file is replaced only once
    // the whole text is written. False (with the reason in *error) when that fails.
    bool saveToFile(const QString &path, QString *error = nullptr) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The line of a row, 0 <= row < rowCount(): what data() gives for it, without the variants.
    const LogEntry &line(int row) const { return m_entries[size_t(row)]; }

signals:
    void criticalAlert(bool raised);

private:
    // The lines the sink hands over, oldest first, in a ring of PendingCapacity slots whose
    // strings keep their storage from one delivery to the next; a full ring overwrites its
    // oldest line and counts it. A line's text becomes a QString only when the line is shown.
    struct PendingLines
    {
        struct Line
        {
            LogPriority priority = 0;
            time_t time = 0;
            std::string text;
        };
        void push(LogPriority priority, time_t time, const char *text);
        // index < count, so first + index wraps at most once.
        const Line &at(size_t index) const
        {
            const size_t slot = first + index;
            return ring[slot < ring.size() ? slot : slot - ring.size()];
        }
        void clear();

        std::vector<Line> ring;
        size_t first = 0;
        size_t count = 0;
        quint64 dropped = 0;
    };

    static void sink(LogPriority priority, time_t time, const char *text, void *userData);
    Q_INVOKABLE void deliverPending();
    // The local time of a second since the epoch; the last one is kept, since lines come in runs.
    QDateTime timestampOf(time_t time);

    std::deque<LogEntry> m_entries;
    bool m_alertRaised = false;

    // Lock order: the log's lock (the sink runs under it), then this one.
    std::mutex m_pendingMutex;
    PendingLines m_pending; // under m_pendingMutex
    bool m_deliveryQueued = false; // under m_pendingMutex
    // The model thread's: the ring being delivered, exchanged with m_pending as a whole.
    PendingLines m_delivering;
    time_t m_cachedTime = -1;
    QDateTime m_cachedTimestamp;
};

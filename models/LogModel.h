#pragma once
// The interface's list of log lines, newest first, in three columns: the time stamp, the level and
// the message ("Timestamp", "Level", "Message", translated in the context LogModel). Column 0
// gives the time stamp (QDateTime) for the display role and the priority (quint32, the log
// priority number, lower is more severe) for PriorityRole. The engine record owns the one model;
// what feeds it and its bound on the lines come with the log view. Main thread.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <deque>

class LogModel : public QAbstractTableModel
{
public:
    static constexpr int PriorityRole = Qt::UserRole + 1;
    enum Column { TimestampColumn = 0, LevelColumn = 1, MessageColumn = 2, ColumnCount = 3 };

    explicit LogModel(QObject *parent = nullptr);
    ~LogModel() override;

    // Inserts the line at row 0.
    void prependMessage(quint32 priority, const QString &text, const QDateTime &time);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    struct Line
    {
        quint32 priority;
        QString text;
        QDateTime time;
    };
    // The line of a row, 0 <= row < rowCount(): what data() gives for it, without the variants.
    const Line &line(int row) const { return m_lines[size_t(row)]; }

private:
    std::deque<Line> m_lines;
};

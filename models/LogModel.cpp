#include "models/LogModel.h"

#include <QCoreApplication>

LogModel::LogModel(QObject *parent) : QAbstractTableModel(parent) { }

LogModel::~LogModel() = default;

void LogModel::prependMessage(quint32 priority, const QString &text, const QDateTime &time)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_lines.push_front({priority, text, time});
    endInsertRows();
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int LogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Line &line = m_lines[size_t(index.row())];
    if (role == PriorityRole && index.column() == TimestampColumn)
        return line.priority;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case TimestampColumn:
        return line.time;
    case LevelColumn:
        return line.priority;
    case MessageColumn:
        return line.text;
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

/*
 * Narrows the log list to lines up to a chosen priority number; setLevel stores the bound and has
 * filterAcceptsRow applied again.
 */
#include "models/LogFilterModel.h"

#include "models/LogModel.h"

LogFilterModel::LogFilterModel(LogModel *logModel, QObject *parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(logModel);
}

LogFilterModel::~LogFilterModel() = default;

void LogFilterModel::setLevel(quint32 level)
{
    if (level == m_level)
        return;
    m_level = level;
    invalidateFilter();
}

bool LogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, LogModel::TimestampColumn, sourceParent);
    // Lower numbers are more severe: level 132 keeps 130 to 132 and hides 133.
    return index.data(LogModel::PriorityRole).toUInt() <= m_level;
}

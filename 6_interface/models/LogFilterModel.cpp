/*
 * Decides which source rows and columns a view gets, and styles critical rows. Rows pass by
 * priority number, where a lower number is more severe, so a new threshold filters the source
 * again. The styling is worked out per cell when the view asks, and other roles go through to the
 * source.
 */
#include "models/LogFilterModel.h"

#include "models/LogModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>

LogFilterModel::LogFilterModel(LogModel *logModel, QObject *parent)
    : QSortFilterProxyModel(parent), m_logModel(logModel), m_criticalFont(QApplication::font())
{
    m_criticalFont.setWeight(QFont::Bold);
    setSourceModel(logModel);
}

LogFilterModel::~LogFilterModel() = default;

void LogFilterModel::setMaximumPriority(LogPriority priority)
{
    m_maximumPriority = priority;
    invalidateFilter();
}

bool LogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Read from the line itself: a burst of lines filters thousands of rows at once.
    if (m_logModel && sourceModel() == m_logModel && !sourceParent.isValid() && sourceRow >= 0 &&
        sourceRow < m_logModel->rowCount())
        return m_logModel->line(sourceRow).priority <= m_maximumPriority;
    // Used when m_logModel is null or is not the source: the priority then comes through the role,
    // which LogModel answers in any column.
    const QModelIndex index = sourceModel()->index(sourceRow, LogModel::TimestampColumn, sourceParent);
    return index.data(LogModel::PriorityRole).toUInt() <= m_maximumPriority;
}

bool LogFilterModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn != LogModel::LevelColumn;
}

bool LogFilterModel::isCritical(const QModelIndex &proxyIndex) const
{
    // Proxy rows skip hidden lines, so the index must be mapped before the source is read.
    const QModelIndex source = mapToSource(proxyIndex);
    return source.isValid() &&
        source.sibling(source.row(), LogModel::TimestampColumn).data(LogModel::PriorityRole).toUInt() ==
        LogPriorities::Critical;
}

QVariant LogFilterModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::FontRole && isCritical(index))
        return m_criticalFont;
    if (role == Qt::ForegroundRole && isCritical(index))
        return QBrush(QColor(225, 29, 37));
    return QSortFilterProxyModel::data(index, role);
}

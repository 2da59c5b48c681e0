#pragma once
// The log view's proxy over the LogModel: it shows the Timestamp and Message columns of the lines
// whose priority is not greater than the maximum priority (132, Normal, at first), and draws
// critical lines bold and red. Main thread.

#include "vortan_core/Log.h"

#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>

class LogModel;

class LogFilterModel : public QSortFilterProxyModel
{
public:
    explicit LogFilterModel(LogModel *logModel, QObject *parent = nullptr);
    ~LogFilterModel() override;

    LogPriority maximumPriority() const { return m_maximumPriority; }
    // Stores the threshold and filters again.
    void setMaximumPriority(LogPriority priority);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    bool isCritical(const QModelIndex &proxyIndex) const;

    LogPriority m_maximumPriority = LogPriorities::Warning;
    QPointer<LogModel> m_logModel;
    QFont m_criticalFont;
};

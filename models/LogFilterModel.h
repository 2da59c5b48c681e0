#pragma once
// The log view's proxy over the LogModel: a line shows when its priority number is not greater
// than the level (every line by default). Main thread.

#include <QSortFilterProxyModel>

#include <limits>

class LogModel;

class LogFilterModel : public QSortFilterProxyModel
{
public:
    explicit LogFilterModel(LogModel *logModel, QObject *parent = nullptr);
    ~LogFilterModel() override;

    quint32 level() const { return m_level; }
    // Stores the level and filters again.
    void setLevel(quint32 level);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    quint32 m_level = std::numeric_limits<quint32>::max();
};

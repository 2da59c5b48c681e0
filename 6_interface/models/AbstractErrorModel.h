#pragma once
// What every error table shares: two columns, "Alerts" (a severity icon and a description) and
// "Value", and the roles through which the tables are combined, filtered and sorted. Subclasses
// supply rowCount, index and data; their data answers SeverityRole and falls back on
// severityDecoration for the icon. Main thread.

#include "zentavo_objects/SeverityLevel.h"

#include <QAbstractTableModel>

class AbstractErrorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        // The object the row belongs to, a quint32 Archive::ObjectId.
        ObjectIdRole = Qt::UserRole + 1,
        // What the error is: a FixtureErrorType in fixture tables, a PID in panel tables.
        ErrorCodeRole,
        // The error's value; invalid when the error has none.
        ErrorValueRole,
        // The row's SeverityLevel.
        SeverityRole,
    };

    explicit AbstractErrorModel(QObject *parent = nullptr);

    // 2 for the root, 0 below it.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // "Alerts" and "Value" for the horizontal display role; invalid for everything else.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // For column 0 and the decoration role: the icon of the row's severity, or Qt::transparent
    // when the severity has none. Invalid for every other index and role.
    QVariant severityDecoration(const QModelIndex &index, int role) const;
};

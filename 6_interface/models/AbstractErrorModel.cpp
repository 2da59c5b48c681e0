/*
 * Supplies the fixed two-column header of the error tables and turns a row's severity into its
 * decoration, asking the subclass's data for that severity.
 */
#include "models/AbstractErrorModel.h"

#include "zentavo_objects/ModelNames.h"

#include <QColor>
#include <QIcon>

AbstractErrorModel::AbstractErrorModel(QObject *parent) : QAbstractTableModel(parent) { }

int AbstractErrorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AbstractErrorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Alerts");
    case 1:
        return tr("Value");
    default:
        return QVariant();
    }
}

QVariant AbstractErrorModel::severityDecoration(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || role != Qt::DecorationRole)
        return QVariant();
    const QVariant severity = data(index, SeverityRole);
    // A row whose data gives no SeverityLevel is treated as None.
    const SeverityLevel level =
        severity.canConvert<SeverityLevel>() ? severity.value<SeverityLevel>() : SeverityLevel::None;
    const QIcon icon = severityIcon(level);
    // The transparent colour still takes up the decoration's space in Qt's item views, so the text
    // lines up with rows that have an icon.
    if (icon.isNull())
        return QColor(Qt::transparent);
    return icon;
}

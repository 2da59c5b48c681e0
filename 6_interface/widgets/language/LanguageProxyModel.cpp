/*
 * While m_showText is off, answers the display role with nothing and, when the flag flips, reports
 * the rows with an empty role list, which Qt views read as any role changed.
 */
#include "widgets/language/LanguageProxyModel.h"

LanguageProxyModel::LanguageProxyModel(QObject *parent) : QIdentityProxyModel(parent) { }

void LanguageProxyModel::setShowText(bool showText)
{
    if (showText == m_showText)
        return;
    m_showText = showText;
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {});
}

QVariant LanguageProxyModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && !m_showText)
        return QVariant();
    return QIdentityProxyModel::data(index, role);
}

/*
 * Gives each edited cell a plain line edit, whatever its value type.
 */
#include "models/LayerDelegate.h"

#include <QLineEdit>

QWidget *LayerDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return new QLineEdit(parent);
}

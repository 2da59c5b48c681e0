#pragma once
// The item delegate of the layer list: a plain line edit for renaming, filled from and written
// back to Qt::EditRole. Main thread only.

#include <QStyledItemDelegate>

class LayerDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

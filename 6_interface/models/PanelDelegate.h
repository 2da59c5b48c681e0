#pragma once
// Draws the panel table's Progress column as a progress bar (none for a row without progress)
// and keeps every cell's text on one line. Main thread only.

#include <QStyledItemDelegate>

namespace ItemModels {

class PanelDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace ItemModels

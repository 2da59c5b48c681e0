/*
 * Paints progress cells as bars and leaves the other cells to the base delegate, whose painting
 * calls initStyleOption for the text options.
 */
#include "models/PanelDelegate.h"

#include "models/PanelModel.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QStyleOptionProgressBar>

namespace ItemModels {

void PanelDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Cleared after the base call, so that nothing filled in there can bring wrapping back.
    option->features &= ~QStyleOptionViewItem::WrapText;
}

void PanelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QModelIndex source = index;
    // The column is compared in the source model's numbering. Only one proxy layer is unwrapped,
    // so a chain of proxies would not reach the panel model.
    if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model()))
        source = proxy->mapToSource(index);
    if (source.column() == PanelModel::ProgressColumn) {
        const QVariant value = source.data(Qt::DisplayRole);
        bool ok = false;
        const uint progress = value.toUInt(&ok);
        if (ok) {
            // This value marks a row without progress and has to be caught before the cast below,
            // which would turn it into -1.
            if (progress == 0xFFFFFFFFu)
                return;
            QStyleOptionProgressBar bar;
            bar.rect = option.rect.adjusted(4, 4, -4, -4);
            bar.minimum = 0;
            bar.maximum = 100;
            bar.progress = int(progress);
            bar.text = QString::number(progress) + QLatin1Char('%');
            bar.textVisible = true;
            QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, source);
}

} // namespace ItemModels

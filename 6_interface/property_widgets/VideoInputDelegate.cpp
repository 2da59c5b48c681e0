/*
 * Appends the current-input marker to the prepared text and pads the row height; sizeHint prepares
 * its own copy of the option, so the height is measured with the font the row will use.
 */
#include "property_widgets/VideoInputDelegate.h"

#include "zentavo_objects/IconFiles.h"

#include <QFontMetrics>

#include <algorithm>

QSize paddedRowSizeHint(const QSize &base, const QStyleOptionViewItem &prepared)
{
    const int height = std::max(base.height(), QFontMetrics(prepared.font).height() + int(dpiScaled(8)));
    // An invalid base size has a width of -1, which becomes 0 here.
    return QSize(std::max(base.width(), 0), height);
}

QSize VideoInputDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    return paddedRowSizeHint(base, prepared);
}

void VideoInputDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(CurrentRole).toBool())
        option->text += QStringLiteral(" (") + tr("Current") + QLatin1Char(')');
}

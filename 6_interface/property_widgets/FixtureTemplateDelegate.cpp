/*
 * Takes the base delegate's size for a row and passes it to paddedRowSizeHint with an option
 * filled in from the index.
 */
#include "property_widgets/FixtureTemplateDelegate.h"

#include "property_widgets/VideoInputDelegate.h"

QSize FixtureTemplateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    return paddedRowSizeHint(base, prepared);
}

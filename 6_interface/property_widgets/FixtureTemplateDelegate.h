#pragma once
// Draws the rows of the output colour-space panel's fixture type list: no row is lower than its
// text plus dpiScaled(8). Main thread only.

#include <QStyledItemDelegate>

class FixtureTemplateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

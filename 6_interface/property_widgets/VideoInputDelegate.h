#pragma once
// Draws the rows of the colour-space panel's video input list: the current input's row ends with
// " (Current)", and no row is lower than its text plus dpiScaled(8). Main thread only.

#include <QStyledItemDelegate>

class VideoInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The data role that is true on the current input's row.
    static constexpr int CurrentRole = Qt::UserRole + 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The size hint of the list delegates: the base hint, at least as high as the text of the
// option (as the delegate prepares it) plus dpiScaled(8).
QSize paddedRowSizeHint(const QSize &base, const QStyleOptionViewItem &prepared);

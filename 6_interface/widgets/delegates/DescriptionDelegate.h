#pragma once
// The item delegate of the drop-down list of named ids: each entry is drawn as its display text in
// bold with its description below it in a font one point smaller, wrapped to the width of the
// combo box. The descriptions are given in row order; a row without one is drawn as a title only.
// Owned by its combo box. Main thread only.

#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <vector>

class QComboBox;

class DescriptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    DescriptionDelegate(const std::vector<QString> &descriptions, QComboBox *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QFont m_titleFont;
    QFont m_descriptionFont;
    // Laid out again to the current width by sizeHint.
    mutable std::vector<QStaticText> m_texts;
};

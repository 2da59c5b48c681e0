/*
 * Measures the model's rows to give the list view its size hint and keeps the result in
 * m_sizeHint. The model's signals, connected in setModel, lead to invalidateSizeHint, which drops
 * the kept hint and has the parent layout ask again; the next sizeHint call then measures anew.
 */
#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QStyle>

#include <algorithm>

ShrinkWrappedListView::ShrinkWrappedListView(QWidget *parent) : QListView(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void ShrinkWrappedListView::setShrinkWrapOrientations(Qt::Orientations orientations)
{
    if (orientations == m_orientations)
        return;
    m_orientations = orientations;
    invalidateSizeHint();
}

void ShrinkWrappedListView::invalidateSizeHint()
{
    m_sizeHint = QSize(-1, -1);
    updateGeometry();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel *newModel)
{
    if (QAbstractItemModel *previous = model())
        disconnect(previous, nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::modelReset, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ShrinkWrappedListView::invalidateSizeHint);
    invalidateSizeHint();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    // Both sides must be at least 1: (-1, -1) marks an invalidated hint, and one with a zero side
    // is stored below but measured again on the next call.
    if (m_sizeHint.width() >= 1 && m_sizeHint.height() >= 1)
        return m_sizeHint;
    const QSize areaHint = QAbstractScrollArea::sizeHint();
    if (m_orientations == Qt::Orientations()) {
        m_sizeHint = areaHint;
        return m_sizeHint;
    }
    int sum = 0;
    int widest = 0;
    QAbstractItemModel *items = model();
    // Without a model the loop is skipped, and the hint is made of spacing, scroll bar and frame
    // alone.
    const int rows = items ? items->rowCount(rootIndex()) : 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = items->index(row, 0, rootIndex());
        if (!index.isValid())
            continue;
        // Spacing counts on both sides of a row: with a spacing of 2, a row 20 high adds 24.
        sum += visualRect(index).height() + 2 * spacing();
        widest = std::max(widest, sizeHintForIndex(index).width());
    }
    // Room for the vertical scroll bar is included whether or not one is showing.
    QSize hint(widest + 2 * spacing() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth(),
               sum + 2 * frameWidth());
    if (!(m_orientations & Qt::Horizontal))
        hint.setWidth(areaHint.width());
    if (!(m_orientations & Qt::Vertical))
        hint.setHeight(areaHint.height());
    m_sizeHint = hint;
    return m_sizeHint;
}

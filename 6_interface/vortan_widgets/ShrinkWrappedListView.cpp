/*
 * Measures the rows of a list view to give it a size hint that fits them, and keeps the answer for
 * later calls. Inserts, removals, data changes and resets first adjust or drop the kept row hints,
 * then discard the total, and the next sizeHint call adds the rows up again. That call goes one of
 * two ways: summing the kept delegate hints when the arrangement allows it, or walking the
 * laid-out rows. The kept state is mutable because it is filled from within the const sizeHint.
 */
#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QAbstractItemDelegate>
#include <QStyle>

#include <algorithm>

ShrinkWrappedListView::ShrinkWrappedListView(QWidget *parent) : QListView(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

ShrinkWrappedListView::~ShrinkWrappedListView() = default;

void ShrinkWrappedListView::setShrinkWrapOrientations(Qt::Orientations orientations)
{
    if (orientations == m_orientations)
        return;
    m_orientations = orientations;
    invalidateSizeHint();
}

void ShrinkWrappedListView::invalidateSizeHint()
{
    // A size of -1 marks the total as unknown, and updateGeometry makes the enclosing layout ask
    // for it again.
    m_sizeHint = QSize(-1, -1);
    updateGeometry();
}

void ShrinkWrappedListView::setModel(QAbstractItemModel *newModel)
{
    // Without this, signals of the old model would go on editing row hints that now belong to the
    // new one.
    if (QAbstractItemModel *previous = model())
        disconnect(previous, nullptr, this, nullptr);
    forgetRowHints();
    QListView::setModel(newModel);
    if (!newModel)
        return;
    // The kept row hints follow the rows first, so that the hint computed after any of these
    // signals sees them in step.
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ShrinkWrappedListView::keepInsertedRows);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ShrinkWrappedListView::keepRemovedRows);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &ShrinkWrappedListView::forgetChangedRows);
    connect(newModel, &QAbstractItemModel::modelReset, this, &ShrinkWrappedListView::forgetRowHints);
    connect(newModel, &QAbstractItemModel::columnsInserted, this, &ShrinkWrappedListView::forgetRowHints);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this, &ShrinkWrappedListView::forgetRowHints);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &ShrinkWrappedListView::forgetRowHints);
    connect(newModel, &QAbstractItemModel::rowsMoved, this, &ShrinkWrappedListView::forgetRowHints);
    connect(newModel, &QAbstractItemModel::columnsMoved, this, &ShrinkWrappedListView::forgetRowHints);

    connect(newModel, &QAbstractItemModel::modelReset, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ShrinkWrappedListView::invalidateSizeHint);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &ShrinkWrappedListView::invalidateSizeHint);
    invalidateSizeHint();
}

QSize ShrinkWrappedListView::sizeHint() const
{
    if (m_sizeHint.width() >= 1 && m_sizeHint.height() >= 1)
        return m_sizeHint;
    const QSize areaHint = QAbstractScrollArea::sizeHint();
    if (m_orientations == Qt::Orientations()) {
        m_sizeHint = areaHint;
        return m_sizeHint;
    }
    QAbstractItemModel *items = model();
    const int rows = items ? items->rowCount(rootIndex()) : 0;
    QSize measured(0, 0);
    if (rows > 0)
        measured = rowsTallAsTheirHints() ? keptRowHints(rows) : laidOutRows(rows);
    // With a widest row of 120, three rows of 20, spacing 2, a scroll bar of 16 and a frame of 1,
    // the width is 120 + 4 + 16 + 2 = 142 and the height 3 * (20 + 4) + 2 = 74. The scroll bar's
    // width is added whether or not one shows, and an empty list keeps only these extras.
    QSize hint(measured.width() + 2 * spacing() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth(),
               measured.height() + 2 * frameWidth());
    if (!(m_orientations & Qt::Horizontal))
        hint.setWidth(areaHint.width());
    if (!(m_orientations & Qt::Vertical))
        hint.setHeight(areaHint.height());
    m_sizeHint = hint;
    return m_sizeHint;
}

bool ShrinkWrappedListView::rowsTallAsTheirHints() const
{
    // Qt's list layout makes a row of a plain list exactly as tall as the delegate's hint for it;
    // word wrap makes that hint depend on the width offered, which differs between the layout and
    // this measurement.
    return viewMode() == ListMode && flow() == TopToBottom && !isWrapping() && !gridSize().isValid() &&
        !uniformItemSizes() && !wordWrap() && layoutMode() == SinglePass && modelColumn() == 0 &&
        model()->columnCount(rootIndex()) > 0;
}

ShrinkWrappedListView::MeasuredWith ShrinkWrappedListView::measuringState() const
{
    MeasuredWith state;
    state.model = model();
    state.root = rootIndex();
    state.font = font();
    state.iconSize = iconSize();
    state.style = style();
    state.direction = layoutDirection();
    state.elideMode = textElideMode();
    state.locale = locale();
    return state;
}

bool ShrinkWrappedListView::MeasuredWith::operator==(const MeasuredWith &other) const
{
    return model == other.model && root == other.root && font == other.font && iconSize == other.iconSize &&
        style == other.style && direction == other.direction && elideMode == other.elideMode && locale == other.locale;
}

QSize ShrinkWrappedListView::laidOutRows(int rows) const
{
    // This arrangement does not use the kept hints, and dropping them makes a later return to a
    // plain list measure every row again.
    forgetRowHints();
    QAbstractItemModel *items = model();
    int sum = 0;
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = items->index(row, 0, rootIndex());
        if (!index.isValid())
            continue;
        sum += visualRect(index).height() + 2 * spacing();
        widest = std::max(widest, sizeHintForIndex(index).width());
    }
    return QSize(widest, sum);
}

QSize ShrinkWrappedListView::keptRowHints(int rows) const
{
    MeasuredWith state = measuringState();
    // Hints taken in another state, or for a different number of rows, no longer match row by row,
    // so all start again unmeasured.
    if (!m_rowHintsKept || !(state == m_measuredWith) || m_rowHints.size() != size_t(rows)) {
        m_rowHints.assign(size_t(rows), RowSize());
        m_measuredWith = std::move(state);
        m_rowHintsKept = true;
    }
    QAbstractItemModel *items = model();
    const QModelIndex root = rootIndex();
    const int rowSpacing = 2 * spacing();
    int sum = 0;
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = items->index(row, 0, root);
        if (!index.isValid())
            continue;
        RowSize &kept = m_rowHints[size_t(row)];
        QAbstractItemDelegate *delegate = itemDelegate(index);
        if (!kept.measured || kept.delegate != delegate) {
            // Many rows may share one delegate; the unique connection keeps its signal from
            // calling rowHintChanged once per row.
            if (delegate && delegate != kept.delegate)
                connect(delegate, &QAbstractItemDelegate::sizeHintChanged, this, &ShrinkWrappedListView::rowHintChanged,
                        Qt::UniqueConnection);
            kept = RowSize{sizeHintForIndex(index), delegate, true};
        }
        // A hidden row is laid out with no height.
        sum += (isRowHidden(row) ? 0 : kept.hint.height()) + rowSpacing;
        // A hidden row still counts for the width. With spacing 1 and three rows of height 20,
        // hidden and 24, the sum is 22 + 2 + 26 = 50.
        widest = std::max(widest, kept.hint.width());
    }
    return QSize(widest, sum);
}

void ShrinkWrappedListView::forgetRowHints() const
{
    m_rowHintsKept = false;
    m_rowHints.clear();
}

void ShrinkWrappedListView::keepInsertedRows(const QModelIndex &parent, int first, int last)
{
    if (!m_rowHintsKept || parent != rootIndex())
        return;
    const size_t count = size_t(last - first + 1);
    // The model has already grown when this signal arrives, so its count must equal the kept hints
    // plus the new rows. With 5 kept hints and rows 2 to 3 inserted it must be 7; otherwise the
    // vector is out of step and is dropped.
    if (first < 0 || size_t(first) > m_rowHints.size() ||
        size_t(model()->rowCount(parent)) != m_rowHints.size() + count) {
        forgetRowHints();
        return;
    }
    // Old hints from first on move up with their rows; the new entries are unmeasured, so only
    // they cost a delegate call.
    m_rowHints.insert(m_rowHints.begin() + first, count, RowSize());
}

void ShrinkWrappedListView::keepRemovedRows(const QModelIndex &parent, int first, int last)
{
    if (!m_rowHintsKept || parent != rootIndex())
        return;
    const size_t count = size_t(last - first + 1);
    // Checking last against the size first keeps the subtraction from wrapping below zero.
    // Removing rows 2 to 3 of 7 must leave a count of 5.
    if (first < 0 || size_t(last) >= m_rowHints.size() ||
        size_t(model()->rowCount(parent)) != m_rowHints.size() - count) {
        forgetRowHints();
        return;
    }
    m_rowHints.erase(m_rowHints.begin() + first, m_rowHints.begin() + last + 1);
}

void ShrinkWrappedListView::forgetChangedRows(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_rowHintsKept || topLeft.parent() != rootIndex())
        return;
    const int last = std::min(bottomRight.row(), int(m_rowHints.size()) - 1);
    // Only the flag is cleared: the delegate stays noted, so measuring the row again does not
    // connect it again.
    for (int row = std::max(topLeft.row(), 0); row <= last; ++row)
        m_rowHints[size_t(row)].measured = false;
}

void ShrinkWrappedListView::rowHintChanged(const QModelIndex &index)
{
    // A delegate's own change of size: asked again at the next computation, as a laid-out row is.
    if (!m_rowHintsKept || index.parent() != rootIndex() || index.row() < 0 || size_t(index.row()) >= m_rowHints.size())
        return;
    m_rowHints[size_t(index.row())].measured = false;
}

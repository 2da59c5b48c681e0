/*
 * Sets up a compact table for fast-growing text and limits how often its columns are measured.
 * Model changes reach contentsChanged, which fits at once while the timer is idle and otherwise
 * just sets m_fitPending; the timeout then fits and restarts the timer until an interval passes
 * without a change.
 */
#include "widgets/language/LogView.h"

#include <QFontMetricsF>
#include <QHeaderView>

LogView::LogView(QAbstractItemModel *model, QWidget *parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    QHeaderView *columns = horizontalHeader();
    columns->hide();
    columns->setStretchLastSection(true);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    // One text line per row; the rows are not measured one by one.
    const int lineHeight = int(QFontMetricsF(font()).height());
    rows->setMinimumSectionSize(lineHeight);
    rows->setDefaultSectionSize(lineHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette colours = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setBrush(group, QPalette::Base, Qt::transparent);
        colours.setBrush(group, QPalette::Text, Qt::white);
    }
    setPalette(colours);

    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(FitIntervalMs);
    connect(&m_fitTimer, &QTimer::timeout, this, [this] {
        if (!m_fitPending)
            return;
        fitColumns();
        // Changes at 0, 30 and 150 ms give fits at 0, 100 and 200 ms; the timeout at 300 ms finds
        // nothing pending and the timer rests.
        m_fitTimer.start();
    });
    setModel(model);
    if (model) {
        // Connected after setModel, so the view's own slots, connected earlier, have taken in a
        // change before the columns are measured.
        const auto changed = [this] { contentsChanged(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
    }
    fitColumns();
}

LogView::~LogView() = default;

void LogView::fitColumns()
{
    m_fitPending = false;
    QHeaderView *columns = horizontalHeader();
    for (int column = 0; column + 1 < columns->count(); ++column)
        resizeColumnToContents(column);
}

void LogView::contentsChanged()
{
    if (m_fitTimer.isActive()) {
        m_fitPending = true;
        return;
    }
    fitColumns();
    m_fitTimer.start();
}

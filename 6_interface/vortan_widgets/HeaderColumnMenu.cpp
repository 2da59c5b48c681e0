/*
 * A right click on the header reaches showAt, which has refresh bring the entries in line with the
 * model and then runs the menu. A chosen entry comes back through the action group to toggle,
 * which hides or shows the section. Each action carries its column number as data, and that number
 * is what ties an entry to its section.
 */
#include "vortan_widgets/HeaderColumnMenu.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QHeaderView>
#include <QSignalBlocker>

HeaderColumnMenu::HeaderColumnMenu(QHeaderView *header)
    : QMenu(header), m_header(header), m_group(new QActionGroup(this))
{
    // Several columns may be ticked at once; the group is there to funnel all entries into one
    // signal.
    m_group->setExclusive(false);
    connect(m_group, &QActionGroup::triggered, this, &HeaderColumnMenu::toggle);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &HeaderColumnMenu::showAt);
}

void HeaderColumnMenu::refresh()
{
    QAbstractItemModel *model = m_header->model();
    // A stored model deleted since reads as null; its entries are rebuilt too.
    if (m_built && model == m_model && (model || !m_builtWithModel)) {
        for (QAction *entry : m_group->actions()) {
            const int column = entry->data().toInt();
            entry->setChecked(!m_header->isSectionHidden(column));
            if (model)
                entry->setText(model->headerData(column, m_header->orientation(), Qt::DisplayRole).toString());
        }
        return;
    }
    for (QAction *entry : m_group->actions())
        delete entry;
    m_model = model;
    m_built = true;
    // Tells a menu built without a model from one whose model has died since, as m_model reads
    // null in both cases.
    m_builtWithModel = model != nullptr;
    if (!model)
        return;
    const int columns = model->columnCount(QModelIndex());
    for (int column = 0; column < columns; ++column) {
        auto *entry = new QAction(model->headerData(column, m_header->orientation(), Qt::DisplayRole).toString(), this);
        entry->setData(column);
        entry->setCheckable(true);
        entry->setChecked(!m_header->isSectionHidden(column));
        addAction(entry);
        m_group->addAction(entry);
    }
}

void HeaderColumnMenu::showAt(const QPoint &position)
{
    refresh();
    exec(m_header->mapToGlobal(position));
}

void HeaderColumnMenu::toggle(QAction *entry)
{
    const int column = entry->data().toInt();
    // The entry has already flipped when this runs, so unchecked means a request to hide. With 5
    // sections and 4 hidden, 5 == 4 + 1 holds and the tick is put back.
    if (!entry->isChecked() && m_header->count() == m_header->hiddenSectionCount() + 1) {
        // The last visible column cannot be hidden.
        const QSignalBlocker blocker(entry);
        entry->setChecked(true);
        return;
    }
    m_header->setSectionHidden(column, !entry->isChecked());
}

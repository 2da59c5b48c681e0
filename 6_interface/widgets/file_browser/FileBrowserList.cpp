/*
 * Lays a label over the list's viewport and shows it while the model has no rows and a text is
 * set. Model resets, row insertions and removals, a new text and a resize end in updateEmptyNote,
 * which works out the label's place and visibility afresh.
 */
#include "widgets/file_browser/FileBrowserList.h"

#include <QLabel>

FileBrowserList::FileBrowserList(QWidget *parent) : QListView(parent), m_emptyNote(new QLabel(this))
{
    m_emptyNote->setObjectName(QStringLiteral("emptyNote"));
    m_emptyNote->setAlignment(Qt::AlignCenter);
    m_emptyNote->setWordWrap(true);
    // The list keeps its clicks: a click on the note reaches no row, as on the empty list.
    m_emptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyNote->hide();
}

FileBrowserList::~FileBrowserList() = default;

void FileBrowserList::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *previous = this->model())
        disconnect(previous, nullptr, this, nullptr);
    QListView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &FileBrowserList::updateEmptyNote);
        connect(model, &QAbstractItemModel::rowsInserted, this, &FileBrowserList::updateEmptyNote);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &FileBrowserList::updateEmptyNote);
    }
    updateEmptyNote();
}

void FileBrowserList::setEmptyText(const QString &text)
{
    m_emptyNote->setText(text);
    updateEmptyNote();
}

void FileBrowserList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    updateEmptyNote();
}

void FileBrowserList::updateEmptyNote()
{
    // Rows are counted under the root index, the level the view shows; a missing model counts as
    // empty.
    const bool empty = !model() || model()->rowCount(rootIndex()) == 0;
    // The label is a child of the list, so the viewport's geometry, given in the list's
    // coordinates, fits it unchanged.
    m_emptyNote->setGeometry(viewport()->geometry());
    m_emptyNote->setVisible(empty && !m_emptyNote->text().isEmpty());
}

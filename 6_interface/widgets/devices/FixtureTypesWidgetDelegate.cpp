/*
 * Keeps one fixture type selected in a filtered tree while the rows around it come and go. The
 * three checkable actions and the search text each pass one setting to the proxy and then look the
 * current key up again, so the selection follows from a key and not from a remembered index.
 * Structural signals of the proxy start a zero-interval timer whose timeout runs the restore,
 * which may replace the key, reopens the recorded manufacturers and selects last. A pick in the
 * tree goes out through the callback, and it becomes the current type only if the owner hands it
 * back to setCurrentFixtureTemplate.
 */
#include "widgets/devices/FixtureTypesWidgetDelegate.h"

#include "models/AddFixtureProxyModel.h"

#include "archive/ArchiveException.h"
#include "command_helpers/ProjectTemplates.h"
#include "fixture_library/FixtureLibraryModels.h"
#include "vortan_widgets/SearchField.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/IconFiles.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace {

// The tree of fixture types. Qt's item view, in single selection, selects a neighbour (or the
// parent) of a current row that the model removes; here a filter that hides the current type
// would then hand a type the user never picked to the painter. The view keeps its current index
// moving as the selection model moves it, but selects nothing in its place.
class FixtureTypesTreeView : public QTreeView
{
protected:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override
    {
        // The base class looks for a replacement only in single selection mode, so the mode is off
        // while its handler runs and is put back afterwards. The base handler must still run,
        // because the view's own bookkeeping for the removed rows is done there.
        const SelectionMode mode = selectionMode();
        setSelectionMode(NoSelection);
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
        setSelectionMode(mode);
    }
};

// Whether the project or the library has a template of the key. A restore runs from the event
// loop, where no database error may escape: without a project database nothing counts as known.
bool fixtureTypesKnown(const FixTemplateKey &key)
{
    try {
        return findFixtureTemplate(key, nullptr) != nullptr;
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

FixTemplateKey fixtureTypesKeyOf(const QModelIndex &index)
{
    // The key is read from column 0, so an index in whichever column of the row gives the same
    // key. A row without a key in that role gives a default constructed one.
    const QVariant value = index.sibling(index.row(), 0).data(FixtureTypesWidgetDelegate::TemplateKeyRole);
    return value.canConvert<FixTemplateKey>() ? value.value<FixTemplateKey>() : FixTemplateKey();
}

} // namespace

// The filters and the search field work as soon as this returns, but selections and structural
// changes go unnoticed until connectModel is called.
FixtureTypesWidgetDelegate::FixtureTypesWidgetDelegate(AddFixtureProxyModel &model, FixtureChosen fixtureChosen,
                                                       QObject *parent)
    : QObject(parent), m_model(&model), m_fixtureChosen(std::move(fixtureChosen))
{
    m_usedAction = new QAction(this);
    m_usedAction->setObjectName(QStringLiteral("usedAction"));
    m_usedAction->setCheckable(true);
    connect(m_usedAction, &QAction::toggled, this, &FixtureTypesWidgetDelegate::setUsedFilter);
    m_onlineAction = new QAction(this);
    m_onlineAction->setObjectName(QStringLiteral("onlineAction"));
    m_onlineAction->setCheckable(true);
    connect(m_onlineAction, &QAction::toggled, this, &FixtureTypesWidgetDelegate::setOnlineFilter);
    m_supportedAction = new QAction(this);
    m_supportedAction->setObjectName(QStringLiteral("supportedAction"));
    m_supportedAction->setCheckable(true);
    connect(m_supportedAction, &QAction::toggled, this, &FixtureTypesWidgetDelegate::onSupportedToggled);

    m_searchField = new SearchField;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    connect(m_searchField, &SearchField::textChanged, this, &FixtureTypesWidgetDelegate::setFilterText);

    m_treeView = new FixtureTypesTreeView;
    m_treeView->setObjectName(QStringLiteral("fixtureTypesTree"));
    QPalette palette = m_treeView->palette();
    palette.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::white, Qt::SolidPattern));
    m_treeView->setPalette(palette);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setMinimumHeight(150);
    // The model is set before the column width, since the header has no section 0 to resize until
    // a model supplies its columns.
    m_treeView->setModel(m_model);
    m_treeView->header()->resizeSection(0, int(dpiScaled(200)));
    connect(m_treeView, &QTreeView::collapsed, this, &FixtureTypesWidgetDelegate::onCollapsed);
    connect(m_treeView, &QTreeView::expanded, this, &FixtureTypesWidgetDelegate::onExpanded);

    // With an interval of zero the timer fires when control is back in the event loop, after the
    // model has finished the change that it is signalling.
    m_restoreTimer.setInterval(0);
    m_restoreTimer.setSingleShot(true);
    connect(&m_restoreTimer, &QTimer::timeout, this, &FixtureTypesWidgetDelegate::restoreTreeState);
}

FixtureTypesWidgetDelegate::~FixtureTypesWidgetDelegate()
{
    disconnectModel();
    // Pieces the owner never placed are still the delegate's.
    if (m_searchField && !m_searchField->parent())
        delete m_searchField;
    if (m_treeView && !m_treeView->parent())
        delete m_treeView;
}

SearchField *FixtureTypesWidgetDelegate::searchField() const
{
    return m_searchField;
}

QTreeView *FixtureTypesWidgetDelegate::treeView() const
{
    return m_treeView;
}

void FixtureTypesWidgetDelegate::retranslate()
{
    m_usedAction->setText(tr("Used"));
    m_usedAction->setToolTip(tr("Only show used fixture types"));
    m_usedAction->setStatusTip(m_usedAction->toolTip());
    m_onlineAction->setText(tr("Online"));
    m_onlineAction->setToolTip(tr("Only show online fixture types"));
    m_onlineAction->setStatusTip(m_onlineAction->toolTip());
    m_supportedAction->setText(tr("Supported"));
    m_supportedAction->setToolTip(tr("Only show supported fixture types"));
    m_supportedAction->setStatusTip(m_supportedAction->toolTip());
}

void FixtureTypesWidgetDelegate::setCurrentFixtureTemplate(const FixTemplateKey &key)
{
    if (key == m_currentKey)
        return;
    // Stored before the row is selected: while connected, the selection calls the callback at
    // once, and an owner that answers with the same key then returns at the comparison above
    // instead of recursing.
    m_currentKey = key;
    selectCurrentFixtureTemplate();
}

void FixtureTypesWidgetDelegate::connectModel()
{
    // A non-empty connection list is the connected state, so a second call skips the wiring and
    // adds no duplicate connections.
    if (!isConnected() && m_treeView) {
        const auto schedule = &FixtureTypesWidgetDelegate::scheduleRestore;
        m_modelConnections.push_back(connect(m_model, &QAbstractItemModel::modelReset, this, schedule));
        m_modelConnections.push_back(connect(m_model, &QAbstractItemModel::rowsInserted, this, schedule));
        m_modelConnections.push_back(connect(m_model, &QAbstractItemModel::rowsMoved, this, schedule));
        m_modelConnections.push_back(connect(m_model, &QAbstractItemModel::rowsRemoved, this, schedule));
        m_modelConnections.push_back(connect(m_model, &QAbstractItemModel::layoutChanged, this, schedule));
        // This binds to the selection model that the tree has now. Giving the tree another model
        // would create a new one and leave this connection on the old.
        m_modelConnections.push_back(connect(m_treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                             &FixtureTypesWidgetDelegate::onSelectionChanged));
    }
    restoreTreeState();
}

void FixtureTypesWidgetDelegate::disconnectModel()
{
    // Only what connectModel recorded is cut. The filters, the search field and the tracking of
    // expanded manufacturers go on working.
    for (const QMetaObject::Connection &connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_restoreTimer.stop();
}

void FixtureTypesWidgetDelegate::setUsedFilter(bool on)
{
    // The filter goes to the proxy before the key is looked up, so that a type which the new
    // filter brings back is found and selected again. The other filter setters keep the same
    // order.
    m_model->setUsedOnly(on);
    selectCurrentFixtureTemplate();
}

void FixtureTypesWidgetDelegate::setOnlineFilter(bool on)
{
    m_model->setOnlineOnly(on);
    selectCurrentFixtureTemplate();
}

void FixtureTypesWidgetDelegate::onSupportedToggled(bool on)
{
    m_model->setSupportedOnly(on);
    selectCurrentFixtureTemplate();
}

void FixtureTypesWidgetDelegate::setFilterText(const QString &text)
{
    m_model->setFilterText(text);
    selectCurrentFixtureTemplate();
}

QModelIndex FixtureTypesWidgetDelegate::viewIndexOf(const FixTemplateKey &key) const
{
    const auto *library = qobject_cast<const QSortFilterProxyModel *>(m_model->sourceModel());
    if (!library)
        return QModelIndex();
    // The key is found in the library first and then mapped through the proxy. An unknown key
    // fails at the first step and a filtered row at the second, and callers see an invalid index
    // for both.
    const QModelIndex source = indexOfFixture(*library, key, 0);
    return source.isValid() ? m_model->mapFromSource(source) : QModelIndex();
}

void FixtureTypesWidgetDelegate::selectCurrentFixtureTemplate()
{
    if (!m_treeView)
        return;
    // Looked up afresh on every call: an index from before a re-filter or reset is never used.
    const QModelIndex index = viewIndexOf(m_currentKey);
    if (!index.isValid())
        return;
    // In single selection mode this also selects the row, which while connected leads to
    // onSelectionChanged and the callback. If the row is selected already, nothing changes and
    // nothing is reported.
    m_treeView->setCurrentIndex(index);
    const QModelIndex manufacturer = index.parent();
    // Outside a restore this expansion is recorded by onExpanded like one of the user's; during a
    // restore m_restoring keeps it out.
    if (manufacturer.isValid() && !m_treeView->isExpanded(manufacturer))
        m_treeView->expand(manufacturer);
    m_treeView->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void FixtureTypesWidgetDelegate::onSelectionChanged(const QItemSelection &selected, const QItemSelection &)
{
    // A change that only deselects, as when the current type is filtered away, is not a pick and
    // is not reported.
    if (selected.isEmpty())
        return;
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty())
        return;
    const QModelIndex index = indexes.first();
    // Top level rows are manufacturers, and selecting one picks no type.
    if (!index.parent().isValid())
        return;
    if (m_fixtureChosen)
        m_fixtureChosen(fixtureTypesKeyOf(index));
}

void FixtureTypesWidgetDelegate::onExpanded(const QModelIndex &index)
{
    if (m_restoring || index.parent().isValid())
        return;
    m_expandedManufacturers.insert(fixtureTypesKeyOf(index));
}

void FixtureTypesWidgetDelegate::onCollapsed(const QModelIndex &index)
{
    // A collapse during a restore must not reach the set: restoreTreeState is iterating over it,
    // and erasing the visited element would invalidate the iterator.
    if (m_restoring || index.parent().isValid())
        return;
    m_expandedManufacturers.erase(fixtureTypesKeyOf(index));
}

void FixtureTypesWidgetDelegate::scheduleRestore()
{
    // The first change of a burst starts the timer and later ones leave it running, so a reset
    // followed by three insertions in one pass gives one restore.
    if (!m_restoreTimer.isActive())
        m_restoreTimer.start();
}

FixTemplateKey FixtureTypesWidgetDelegate::defaultFixtureTemplate() const
{
    FixTemplateKey candidate;
    // The rows are counted in the proxy, not in the library, so only a type that the present
    // filters show can become the default.
    const int manufacturers = m_model->rowCount();
    for (int row = 0; row < manufacturers && !candidate.isComplete(); ++row) {
        const QModelIndex manufacturer = m_model->index(row, 0);
        const int types = m_model->rowCount(manufacturer);
        for (int child = 0; child < types; ++child) {
            const QModelIndex type = m_model->index(child, 0, manufacturer);
            const QVariant fixtureClass = type.data(FixtureClassRole);
            // A type row that carries no class is accepted as a fixture.
            if (!fixtureClass.canConvert<FixtureClass>() ||
                fixtureClass.value<FixtureClass>() == FixtureClass::Fixture) {
                candidate = fixtureTypesKeyOf(type);
                // This leaves only the inner loop; the outer one stops because the candidate is
                // complete. If the first manufacturer has no fixture, the search goes on with the
                // second.
                break;
            }
        }
    }
    return candidate;
}

void FixtureTypesWidgetDelegate::restoreTreeState()
{
    ++m_restoreCount;
    // connectModel also calls this directly, and a restore already pending would then only repeat
    // the work.
    m_restoreTimer.stop();
    // The project and the library are asked, not the tree, so a type that is merely filtered out
    // is not replaced by the default.
    if (!fixtureTypesKnown(m_currentKey)) {
        const FixTemplateKey candidate = defaultFixtureTemplate();
        setCurrentFixtureTemplate(candidate);
        // The selection made above reports nothing when the tree is empty or not connected, so the
        // owner is told here as well. It can therefore receive the same key twice.
        if (m_fixtureChosen)
            m_fixtureChosen(candidate);
    }
    if (!m_treeView)
        return;
    m_restoring = true;
    for (const FixTemplateKey &key : m_expandedManufacturers) {
        // Keys outlive a model reset where indexes do not. A manufacturer that is hidden now is
        // skipped but stays in the set, so a later restore that finds it opens it again.
        const QModelIndex index = viewIndexOf(key);
        if (index.isValid() && !m_treeView->isExpanded(index))
            m_treeView->expand(index);
    }
    // Selected after the expansions, because they shift rows and would move the current type out
    // of the place it was scrolled to.
    selectCurrentFixtureTemplate();
    m_restoring = false;
}

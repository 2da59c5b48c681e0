/*
 * Shows the library's model through a filter proxy and turns the user's pack choices into
 * preferences stored in the library. A choice takes one of two paths: the delegate's in-place
 * combo sets the preference of one row, and the combo below the tree sets that of the keys last
 * collected from the selection. The second path relies on refreshFirmwareList, which fills both
 * m_selectedKeys and the combo entries whose indexes setCurrentFirmwareVersion interprets.
 * Manufacturers are remembered as collapsed by id through the tree's signals, and that state is
 * applied again after a model reset.
 */
#include "widgets/settings/FixtureLibraryWidget.h"

#include "fixture_library/FixtureLibrary.h"
#include "fixture_library/FixtureLibraryRoles.h"
#include "zentavo_objects/FixtureTemplateNames.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QTreeView>

#include <iterator>

namespace {

// The Ui struct has no tr() of its own, so this context is passed by hand. It must match the
// context in the translation files, or the texts stay untranslated.
const char *const libraryContext = "FixtureLibraryWidget";

// A manufacturer row, an unreadable value (all ones) and any other key with a family or product
// id of 0xFF are no panel type.
bool libraryIsPanelType(const FixTemplateKey &key)
{
    return key.manufacturerId != 0xFFFF && key.familyId != 0xFF && key.productId != 0xFF;
}

// Works for proxy and source indexes alike, because the proxy forwards the role to its source. A
// value of another type gives a default key.
FixTemplateKey libraryKeyOf(const QModelIndex &index)
{
    const QVariant value = index.data(FixTemplateKeyRole);
    return value.canConvert<FixTemplateKey>() ? value.value<FixTemplateKey>() : FixTemplateKey();
}

// A class that cannot be read counts as no sub-device.
bool libraryIsSubdevice(const QModelIndex &index)
{
    const QVariant value = index.data(FixtureClassRole);
    // The role may hold the enum itself or a plain number. The exact type is tested first; an
    // empty value then fails toInt and gives false.
    if (value.userType() == qMetaTypeId<FixtureClass>())
        return value.value<FixtureClass>() == FixtureClass::Subdevice;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number == int(FixtureClass::Subdevice);
}

// The project's fixture usage tracker; null without a project database or tracker.
std::shared_ptr<const FixtureUsageTracker> libraryUsageTracker()
{
    // The filter calls this from inside Qt's model code, so the archive's exception is turned into
    // null here instead of passing through Qt.
    try {
        return Archive::getObject(fixtureUsageTrackerRef).shareAs<FixtureUsageTracker>();
    } catch (const Archive::archive_exception &) {
        return nullptr;
    }
}

} // namespace

void Ui::FixtureLibraryWidget::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("FixtureLibraryWidget"));
    form->resize(745, 514);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    fixtureTree = new QTreeView(form);
    fixtureTree->setObjectName(QStringLiteral("fixtureTree"));
    fixtureTree->header()->setStretchLastSection(false);
    gridLayout->addWidget(fixtureTree, 0, 0);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    packsCombo = new QComboBox(form);
    packsCombo->setObjectName(QStringLiteral("packsCombo"));
    packsCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout->addWidget(packsCombo);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    gridLayout->addLayout(horizontalLayout, 1, 0);
    retranslateUi(form);
}

void Ui::FixtureLibraryWidget::retranslateUi(QWidget *)
{
    label->setText(QCoreApplication::translate(libraryContext, "Source pack"));
}

// The filter model.

FixtureLibraryFilterModel::FixtureLibraryFilterModel(FixtureLibrary *library, QObject *parent)
    : QSortFilterProxyModel(parent), m_library(library)
{
    if (m_library)
        setSourceModel(m_library->fixtureLibraryModel());
}

void FixtureLibraryFilterModel::setHideUnused(bool hide)
{
    if (hide == m_hideUnused)
        return;
    // The flag has to change before invalidateFilter, which calls filterAcceptsRow again and so
    // reads the new value.
    m_hideUnused = hide;
    invalidateFilter();
}

bool FixtureLibraryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_hideUnused)
        return true;
    const QAbstractItemModel *source = sourceModel();
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    const auto tracker = libraryUsageTracker();
    // Without a tracker no type can be proved used, so every row is rejected and the tree is
    // empty.
    if (!tracker)
        return false;
    const auto used = [&tracker](const QModelIndex &type) {
        return tracker->templateObjectId(libraryKeyOf(type)) != -1;
    };
    // A row with a parent is a type and is judged by its own key; top-level rows fall through to
    // the child search.
    if (sourceParent.isValid())
        return used(index);
    // The proxy drops the children of a rejected row, so a manufacturer must stay while at least
    // one of its types is used. If only the third of eight types is used, the loop accepts at
    // child 2 and asks no further.
    const int children = source->rowCount(index);
    for (int child = 0; child < children; ++child) {
        if (used(source->index(child, 0, index)))
            return true;
    }
    return false;
}

Qt::ItemFlags FixtureLibraryFilterModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    // Without the editable flag the view opens no editor on this cell, so the delegate is never
    // asked to change a sub-device's pack by itself.
    if (index.column() == 1 && libraryIsSubdevice(index))
        flags &= ~Qt::ItemIsEditable;
    return flags;
}

// The delegate.

FixtureLibDelegate::FixtureLibDelegate(FixtureLibrary *library, QObject *parent, ProgressReporter *progressHandler)
    : QStyledItemDelegate(parent), m_library(library), m_progressHandler(progressHandler)
{ }

QWidget *FixtureLibDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (index.column() != 1)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // The combo starts empty; the view calls setEditorData next, which fills it for the row.
    return new QComboBox(parent);
}

void FixtureLibDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (index.column() != 1 || !combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    if (!m_library)
        return;
    const FixTemplateKey key = libraryKeyOf(index);
    fillSourcePackCombo(m_library->packsContainingFixture(key), *m_library, *combo, m_library->sourcePackOf(key));
}

void FixtureLibDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (index.column() != 1 || !combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // With no entry current, currentData is an invalid variant that cannot convert, so closing
    // such an editor leaves the preference alone.
    const QVariant data = combo->currentData(Qt::UserRole);
    if (!m_library || !data.canConvert<FixturePack::Id>())
        return;
    // The choice goes to the library as a set of one key; nothing is written through the model
    // argument.
    m_library->setPackPreference({libraryKeyOf(index)}, data.value<FixturePack::Id>(), *m_progressHandler);
}

QSize FixtureLibDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The style decides the width only. Type rows are 30 pixels high and manufacturer rows 20.
    return QSize(base.width(), index.parent().isValid() ? 30 : 20);
}

void fillSourcePackCombo(const FixturePackIdSet &packs, const FixtureLibrary &library, QComboBox &combo,
                         const FixturePack::Id &wanted)
{
    int target = -1;
    for (const FixturePack::Id &id : packs) {
        // The count before the append is the index this pack will get, including entries the
        // caller added earlier. If the wanted pack is second in the set, target is 1 in the
        // delegate's empty combo but 2 in the panel's, which already holds the priority entry.
        if (id == wanted)
            target = combo.count();
        const std::optional<QString> name = library.packDisplayName(id);
        combo.addItem(QIcon(), name ? *name : QCoreApplication::translate("QObject", "Unknown"),
                      QVariant::fromValue(id));
    }
    combo.setCurrentIndex(target);
}

// The panel.

FixtureLibraryWidget::FixtureLibraryWidget(FixtureLibrary *library, QWidget *parent, ProgressReporter *progressHandler)
    : TranslatableWidget(parent),
      m_library(library),
      m_filter(new FixtureLibraryFilterModel(library, this)),
      m_progressHandler(progressHandler ? progressHandler : &m_ownProgressHandler)
{
    // The model must be set before the selection signal is connected below, because setModel gives
    // the view a new selection model.
    fixtureTree->setModel(m_filter);
    fixtureTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fixtureTree->setItemDelegate(new FixtureLibDelegate(library, this, m_progressHandler));
    fixtureTree->setIconSize(QSize(0, 0));
    fixtureTree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixtureTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    fixtureTree->expandAll();

    connect(fixtureTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FixtureLibraryWidget::refreshFirmwareList);
    connect(fixtureTree, &QTreeView::collapsed, this, &FixtureLibraryWidget::onCollapsed);
    connect(fixtureTree, &QTreeView::expanded, this, &FixtureLibraryWidget::onExpanded);
    // The activated signal comes from user choices only, so the setCurrentIndex calls made while
    // refilling the combo cannot set off another preference change.
    connect(packsCombo, QOverload<int>::of(&QComboBox::activated), this,
            &FixtureLibraryWidget::setCurrentFirmwareVersion);
    // Queued, so the tree has finished its own handling of the reset before rows are expanded or
    // collapsed.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &FixtureLibraryWidget::onEndResetModel,
            Qt::QueuedConnection);
    retranslate();
}

FixtureLibraryWidget::~FixtureLibraryWidget() = default;

void FixtureLibraryWidget::retranslate()
{
    setWindowTitle(QCoreApplication::translate(libraryContext, "Fixture Library"));
    packsCombo->setToolTip(
        QCoreApplication::translate(libraryContext, "Select which source pack you want to use for the selected types"));
    // The priority entry and the "Unknown" names are translated only when the combo is filled, so
    // a language change has to refill it.
    refreshFirmwareList();
}

void FixtureLibraryWidget::refreshFirmwareList()
{
    // Starts with every loaded pack and is narrowed by each selected type. With A, B and C loaded,
    // a type in A and B leaves {A, B}, and a second type in B and C leaves {B}.
    FixturePackIdSet candidates = m_library ? m_library->loadedPackIds() : FixturePackIdSet();
    m_selectedKeys.clear();
    FixturePack::Id current;
    bool anyEditable = false;
    // The selected cells in selection order, one row at a time: the other cells of a row hold
    // the same key and class, so they would change nothing.
    bool first = true;
    const QItemSelection selection = m_library ? fixtureTree->selectionModel()->selection() : QItemSelection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QModelIndex index = m_filter->index(row, range.left(), range.parent());
            const FixTemplateKey key = libraryKeyOf(index);
            const bool isFirst = first;
            first = false;
            // A key already in the set is skipped, which also covers a row that appears in several
            // selection ranges. Keys are collected before the candidate check below, so
            // m_selectedKeys stays complete even when no common pack remains.
            if (!libraryIsPanelType(key) || !m_selectedKeys.insert(key).second)
                continue;
            if (!anyEditable && !libraryIsSubdevice(index))
                anyEditable = true;
            // Once no pack holds every type, the packs and sources of the rest change nothing.
            if (candidates.empty())
                continue;
            const FixturePackIdSet containing = m_library->packsContainingFixture(key);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            for (auto candidate = candidates.begin(); candidate != candidates.end();)
                candidate = containing.count(*candidate) != 0 ? std::next(candidate) : candidates.erase(candidate);
            // A source that differs from the one held so far resets current to a default id,
            // standing for a mixed selection.
            const FixturePack::Id source = m_library->sourcePackOf(key);
            if (isFirst)
                current = source;
            else if (!(current == source))
                current = FixturePack::Id();
        }
    }
    packsCombo->clear();
    // Must be added first: setCurrentFirmwareVersion takes index 0 as the return to pack priority,
    // and the packs follow from index 1.
    packsCombo->addItem(QCoreApplication::translate(libraryContext, "Use pack priority"));
    if (m_library)
        fillSourcePackCombo(candidates, *m_library, *packsCombo, current);
    else
        packsCombo->setCurrentIndex(-1);
    // One common pack leaves nothing to choose, and a selection of sub-devices alone has no source
    // of its own to set. An empty selection keeps all packs as candidates but has no editable
    // type, so the combo is disabled then too.
    packsCombo->setEnabled(candidates.size() >= 2 && anyEditable);
}

void FixtureLibraryWidget::setCurrentFirmwareVersion(int index)
{
    if (m_library) {
        if (index == 0) {
            m_library->clearPackPreference(m_selectedKeys, *m_progressHandler);
        } else {
            const QVariant data = packsCombo->itemData(index, Qt::UserRole);
            if (data.canConvert<FixturePack::Id>())
                m_library->setPackPreference(m_selectedKeys, data.value<FixturePack::Id>(), *m_progressHandler);
        }
    }
    // Reads the sources back from the library, so the combo shows the stored state rather than the
    // entry just clicked.
    refreshFirmwareList();
}

void FixtureLibraryWidget::onEndResetModel()
{
    // Blocked so that restoring the rows does not run onCollapsed and onExpanded, which would edit
    // the set being read here.
    const bool wasBlocked = fixtureTree->blockSignals(true);
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QModelIndex index = m_filter->index(row, 0);
        if (m_collapsedManufacturers.count(libraryKeyOf(index).manufacturerId) != 0)
            fixtureTree->collapse(index);
        else
            fixtureTree->expand(index);
    }
    fixtureTree->blockSignals(wasBlocked);
}

void FixtureLibraryWidget::onCollapsed(const QModelIndex &index)
{
    // The id is kept rather than the index, since model indexes do not survive a reset.
    m_collapsedManufacturers.insert(libraryKeyOf(index).manufacturerId);
}

void FixtureLibraryWidget::onExpanded(const QModelIndex &index)
{
    m_collapsedManufacturers.erase(libraryKeyOf(index).manufacturerId);
}

void FixtureLibraryWidget::setUnusedTypesHidden(bool hide)
{
    if (hide == m_filter->hideUnused())
        return;
    m_filter->setHideUnused(hide);
    // Rows that the filter lets back in start collapsed in a tree view, so they are opened here.
    if (!hide)
        fixtureTree->expandAll();
}
